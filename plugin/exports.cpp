// Export table of the plug-in: the five functions the host resolves by name and calls on the
// thread of its QApplication, each forwarded to the core beside it (core_entries.h). Its
// constructor and destructor are the host's load and unload of the library.
#include "plugin/core_entries.h"

#include <cstdint>

#define KEVRA_EXPORT extern "C" __attribute__((visibility("default")))

__attribute__((constructor)) static void P52816_TK40377_load() { kevra_plugin_load(); }
__attribute__((destructor)) static void P52816_TK40377_unload() { kevra_plugin_unload(); }

KEVRA_EXPORT void DBSync(std::int32_t, void* hostHandle, std::int32_t) { kevra_plugin_DBSync(hostHandle); }
KEVRA_EXPORT std::int32_t LibExit() { return kevra_plugin_LibExit(); }
KEVRA_EXPORT void Ex_F_RTabelaPrecoEmail(std::int32_t, std::uint8_t modal) {
  kevra_plugin_Ex_F_RTabelaPrecoEmail(modal != 0);
}
KEVRA_EXPORT void ex_Impressao_Frete_CTRC_Varnisco(void* formVariable) {
  kevra_plugin_ex_Impressao_Frete_CTRC_Varnisco(formVariable);
}
KEVRA_EXPORT void ex_impressao_frete_ctrc_dornefa(void* formVariable) {
  kevra_plugin_ex_impressao_frete_ctrc_dornefa(formVariable);
}
