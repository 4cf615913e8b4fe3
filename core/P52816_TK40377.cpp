// Export table of the plug-in. The host resolves these five functions by name.
#include <cstdint>

#include "core/price_export/Ex_F_RTabelaPrecoEmail.h"
#include "ctrc_printing/ctrc_exports.h"

// C linkage keeps each name unmangled, so a lookup by name finds it; default visibility exports it
// even when the build hides symbols.
#define KEVRA_EXPORT extern "C" __attribute__((visibility("default")))

KEVRA_EXPORT void DBSync(std::int32_t, void* hostHandle, std::int32_t) {}
KEVRA_EXPORT std::int32_t LibExit() { return 0; }
// The modal flag arrives as a byte, and every nonzero value counts as true.
KEVRA_EXPORT void Ex_F_RTabelaPrecoEmail(std::int32_t, std::uint8_t modal) {
  kevra::core::abrirTabelaPrecoEmailExport(modal != 0);
}
KEVRA_EXPORT void ex_Impressao_Frete_CTRC_Varnisco(void* formVariable) {
  kevra::ctrc::imprimeFreteCtrcVarnisco(formVariable);
}
KEVRA_EXPORT void ex_impressao_frete_ctrc_dornefa(void* formVariable) {
  kevra::ctrc::imprimeFreteCtrcDornefa(formVariable);
}
