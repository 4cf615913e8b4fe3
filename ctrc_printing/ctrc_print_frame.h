#pragma once
// The print frame both CTRC layouts share: page set-up, one page per selected row, and
// closing the job and refreshing the host's list in every case.
#include "ctrc_printing/ctrc_layout.h"

#include <functional>

namespace kevra::ctrc {

// What a layout reads for the current CTRC: the list query's row, the rural-property query,
// and the payment type of the CTRC's invoice (queried on demand).
struct FonteCtrc {
  LeCampo q;
  PropriedadeRural p;
  std::function<QString()> tipoPagamento;
};

// Prints the current CTRC's items through `emite`, in their order.
using LayoutCtrc = std::function<void(const FonteCtrc&, const Emite&)>;

// Prints the selected rows of the host's CTRC form on pages of `linhas` lines by 140 columns
// at 17 cpi, one page per row through `layout`. formVariable is the address of the host's
// variable that holds the form (TF_Fretes_CTRC*); the form is read through it at every use.
// The job is closed and the list refreshed also after an error; the first error (of the
// printing, else of the closing, else of the refresh) then goes on to the caller, and a later
// one is shown in an error box so that it is not lost.
void imprimeCtrcs(void* formVariable, int linhas, const LayoutCtrc& layout);

// The collection kind of the receivables of the freight's invoice: the TIPO of the first row,
// or "AV" when the invoice has none.
QString tipoPagamentoCtrc(const QVariant& sequencialNotaFrete);

}  // namespace kevra::ctrc
