#pragma once
// CTRC on the pre-printed form of 36 lines by 140 columns, all in the page's 17 cpi.
#include "ctrc_printing/ctrc_layout.h"

namespace kevra::ctrc {

// The page of the current CTRC row `q`, with `p` the rural-property query and the CTRC's
// payment type (the collection kind of its invoice's receivables, "AV" when it has none).
Pagina paginaVarnisco(const LeCampo& q, const PropriedadeRural& p, const QString& tipoPagamento);

}  // namespace kevra::ctrc
