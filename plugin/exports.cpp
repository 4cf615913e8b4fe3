// Export table of the plug-in. The host resolves these five functions by name, and calls them on
// the thread of its QApplication. DBSync and the feature exports catch no exception: errors
// reach the host (an export called after LibExit, after the end of the QApplication or from
// another thread raises a clear error and does nothing). LibExit lets none out: it answers by its
// return value (ResultadoLibExit), since a host written in C or built without unwind tables
// cannot take an exception. While an export runs, the library is in use: a LibExit that the
// host calls from inside it (a timer in the modal dialog it opened) is refused.
#include <cstdint>

#include "core/boundary/Lifecycle.h"
#include "price_table_mail/Ex_F_RTabelaPrecoEmail.h"
#include "ctrc_printing/ctrc_exports.h"
#include "platform/db/session.h"
#include "platform/ui/application.h"

#define KEVRA_EXPORT extern "C" __attribute__((visibility("default")))

// Load and unload of the library: the load-time units in their order, then the main block.
__attribute__((constructor)) static void P52816_TK40377_load() { kevra::core::carregaBiblioteca(); }
__attribute__((destructor)) static void P52816_TK40377_unload() { kevra::core::descarregaBiblioteca(); }

KEVRA_EXPORT void DBSync(std::int32_t, void* hostHandle, std::int32_t) {
  kevra::core::exigeBibliotecaAtiva("DBSync");
  const kevra::ui::Running running;
  kevra::core::DBSync(kevra::db::Session::fromHandle(hostHandle));
}
KEVRA_EXPORT std::int32_t LibExit() { return kevra::core::LibExit(); }
KEVRA_EXPORT void Ex_F_RTabelaPrecoEmail(std::int32_t, std::uint8_t modal) {
  kevra::core::exigeBibliotecaAtiva("Ex_F_RTabelaPrecoEmail");
  const kevra::ui::Running running;
  kevra::price::abrirTabelaPrecoEmailExport(modal != 0);
}
KEVRA_EXPORT void ex_Impressao_Frete_CTRC_Varnisco(void* formVariable) {
  kevra::core::exigeBibliotecaAtiva("ex_Impressao_Frete_CTRC_Varnisco");
  const kevra::ui::Running running;
  kevra::ctrc::imprimeFreteCtrcVarnisco(formVariable);
}
KEVRA_EXPORT void ex_impressao_frete_ctrc_dornefa(void* formVariable) {
  kevra::core::exigeBibliotecaAtiva("ex_impressao_frete_ctrc_dornefa");
  const kevra::ui::Running running;
  kevra::ctrc::imprimeFreteCtrcDornefa(formVariable);
}
