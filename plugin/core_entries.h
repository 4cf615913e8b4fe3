#pragma once
// The entry points of the plug-in's core (libP52816_TK40377_core.so), which the export table
// (exports.cpp, libP52816_TK40377.so) forwards to. The host loads the export table; the core,
// beside it, is its only dependency of the project's. The export table's constructor and
// destructor are the host's load and unload: the core holds a reference on itself between the
// two, so that an unload on a thread other than the QApplication's can leave to that thread what
// only it may free (Lifecycle.h).
#include <cstdint>

#define KEVRA_CORE_ENTRY extern "C" __attribute__((visibility("default")))

KEVRA_CORE_ENTRY void kevra_plugin_load() noexcept;
KEVRA_CORE_ENTRY void kevra_plugin_unload() noexcept;
KEVRA_CORE_ENTRY void kevra_plugin_DBSync(void* hostHandle);
KEVRA_CORE_ENTRY std::int32_t kevra_plugin_LibExit() noexcept;
KEVRA_CORE_ENTRY void kevra_plugin_Ex_F_RTabelaPrecoEmail(bool modal);
KEVRA_CORE_ENTRY void kevra_plugin_ex_Impressao_Frete_CTRC_Varnisco(void* formVariable);
KEVRA_CORE_ENTRY void kevra_plugin_ex_impressao_frete_ctrc_dornefa(void* formVariable);
