// Export table of the plug-in. The host resolves these five functions by name. No export catches
// an exception: errors reach the host. An export called after LibExit raises a clear error.
#include <cstdint>

#include "core/boundary/P52816_TK40377.h"
#include "price_table_mail/Ex_F_RTabelaPrecoEmail.h"
#include "ctrc_printing/ctrc_exports.h"
#include "platform/db/session.h"

#define KEVRA_EXPORT extern "C" __attribute__((visibility("default")))

// Load and unload of the library: the load-time units in their order, then the main block.
__attribute__((constructor)) static void P52816_TK40377_load() { kevra::core::carregaBiblioteca(); }
__attribute__((destructor)) static void P52816_TK40377_unload() { kevra::core::descarregaBiblioteca(); }

KEVRA_EXPORT void DBSync(std::int32_t, void* hostHandle, std::int32_t) {
  kevra::core::exigeBibliotecaAtiva("DBSync");
  kevra::core::DBSync(kevra::db::Session::fromHandle(hostHandle));
}
KEVRA_EXPORT std::int32_t LibExit() {
  if (kevra::core::estadoBiblioteca() == kevra::core::EstadoBiblioteca::Descarregada) return 0;
  return kevra::core::LibExit();
}
KEVRA_EXPORT void Ex_F_RTabelaPrecoEmail(std::int32_t, std::uint8_t modal) {
  kevra::core::exigeBibliotecaAtiva("Ex_F_RTabelaPrecoEmail");
  kevra::price::abrirTabelaPrecoEmailExport(modal != 0);
}
KEVRA_EXPORT void ex_Impressao_Frete_CTRC_Varnisco(void* formVariable) {
  kevra::core::exigeBibliotecaAtiva("ex_Impressao_Frete_CTRC_Varnisco");
  kevra::ctrc::imprimeFreteCtrcVarnisco(formVariable);
}
KEVRA_EXPORT void ex_impressao_frete_ctrc_dornefa(void* formVariable) {
  kevra::core::exigeBibliotecaAtiva("ex_impressao_frete_ctrc_dornefa");
  kevra::ctrc::imprimeFreteCtrcDornefa(formVariable);
}
