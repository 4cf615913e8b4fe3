#pragma once
// CTRC on the pre-printed form of 48 lines by 140 columns, mostly in 10 cpi (style 16) with
// some items in the page's 17 cpi (style 64).
#include "ctrc_printing/ctrc_layout.h"

namespace kevra::ctrc {

// Prints the CTRC rows selected in the host's CTRC form, one page each. formVariable is the
// address of the host's variable holding the form (TF_Fretes_CTRC*).
void ImprimeCTRCDornefa(void* formVariable);

// The items of the current CTRC row `q`, with `p` the rural-property query, handed to `emite`
// one by one in the order they are printed; each block is read at its place.
void paginaDornefa(const LeCampo& q, const PropriedadeRural& p, const Emite& emite);
// The same items collected as a page.
Pagina paginaDornefa(const LeCampo& q, const PropriedadeRural& p);

}  // namespace kevra::ctrc
