#pragma once
// CTRC on the pre-printed form of 36 lines by 140 columns, all in the page's 17 cpi.
#include "ctrc_printing/ctrc_layout.h"

namespace kevra::ctrc {

// Prints the CTRC rows selected in the host's CTRC form, one page each. formVariable is the
// address of the host's variable holding the form (TF_Fretes_CTRC*).
void ImprimeCTRCVarnisco(void* formVariable);

// The items of the current CTRC row `q`, with `p` the rural-property query and the CTRC's
// payment type (the collection kind of its invoice's receivables, "AV" when it has none),
// handed to `emite` one by one in the order they are printed; each block is read at its place.
void paginaVarnisco(const LeCampo& q, const PropriedadeRural& p, const QString& tipoPagamento,
                    const Emite& emite);
// The same items collected as a page.
Pagina paginaVarnisco(const LeCampo& q, const PropriedadeRural& p, const QString& tipoPagamento);

}  // namespace kevra::ctrc
