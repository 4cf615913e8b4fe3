#include "ctrc_printing/ctrc_exports.h"

#include "ctrc_printing/U_Impressao_Frete_CTRC_Dornefa.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Varnisco.h"

namespace kevra::ctrc {
// The address goes on unchanged: the print routines read the form through it at every use.
void imprimeFreteCtrcVarnisco(void* formVariable) { ImprimeCTRCVarnisco(formVariable); }
void imprimeFreteCtrcDornefa(void* formVariable) { ImprimeCTRCDornefa(formVariable); }
}  // namespace kevra::ctrc
