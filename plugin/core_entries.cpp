// The core's entry points (core_entries.h): each export's checks and its mark of use, then the
// export itself. DBSync and the feature exports catch no exception: errors reach the host (an
// export called after LibExit, after the end of the QApplication or from another thread raises a
// clear error and does nothing). LibExit lets none out: it answers by its return value
// (ResultadoLibExit), since a host written in C or built without unwind tables cannot take an
// exception. While an export runs, the library is in use: a LibExit that the host calls from
// inside it (a timer in the modal dialog it opened) is refused.
#include "plugin/core_entries.h"

#include "core/boundary/Lifecycle.h"
#include "ctrc_printing/ctrc_exports.h"
#include "platform/db/session.h"
#include "platform/ui/application.h"
#include "price_table_mail/Ex_F_RTabelaPrecoEmail.h"

// The core's code mapped and unmapped: the load-time units in their order.
__attribute__((constructor)) static void P52816_TK40377_core_load() { kevra::core::carregaNucleo(); }
__attribute__((destructor)) static void P52816_TK40377_core_unload() { kevra::core::descarregaNucleo(); }

void kevra_plugin_load() noexcept { kevra::core::carregaBiblioteca(); }
void kevra_plugin_unload() noexcept { kevra::core::descarregaBiblioteca(); }

void kevra_plugin_DBSync(void* hostHandle) {
  kevra::core::exigeBibliotecaAtiva("DBSync");
  const kevra::ui::Running running;
  kevra::core::DBSync(kevra::db::Session::fromHandle(hostHandle));
}
std::int32_t kevra_plugin_LibExit() noexcept { return kevra::core::LibExit(); }
void kevra_plugin_Ex_F_RTabelaPrecoEmail(bool modal) {
  kevra::core::exigeBibliotecaAtiva("Ex_F_RTabelaPrecoEmail");
  const kevra::ui::Running running;
  kevra::price::abrirTabelaPrecoEmailExport(modal);
}
void kevra_plugin_ex_Impressao_Frete_CTRC_Varnisco(void* formVariable) {
  kevra::core::exigeBibliotecaAtiva("ex_Impressao_Frete_CTRC_Varnisco");
  const kevra::ui::Running running;
  kevra::ctrc::imprimeFreteCtrcVarnisco(formVariable);
}
void kevra_plugin_ex_impressao_frete_ctrc_dornefa(void* formVariable) {
  kevra::core::exigeBibliotecaAtiva("ex_impressao_frete_ctrc_dornefa");
  const kevra::ui::Running running;
  kevra::ctrc::imprimeFreteCtrcDornefa(formVariable);
}
