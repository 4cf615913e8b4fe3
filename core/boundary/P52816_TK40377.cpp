#include "core/boundary/P52816_TK40377.h"

#include "core/boundary/FormatSettings.h"
#include "core/boundary/HostHooks.h"
#include "core/boundary/LoadUnits.h"
#include "core/boundary/SharedInstances.h"
#include "core/datamodule/U_Datamodule_Library.h"
#include "core/erro/TF_Erro.h"
#include "core/lookup/TF_PesquisaGlobal.h"
#include "core/lookup/TF_PesquisaGlobal2.h"
#include "core/lookup/TF_PesquisaGlobal5.h"
#include "core/lookup/TF_PesquisaGlobal5Report.h"
#include "core/routines/U_KEVRA.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/ui/application.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/protected_files.h"
#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QWidget>

#include <dlfcn.h>
#include <sys/auxv.h>
#include <unwind.h>

#include <cstdint>
#include <stdexcept>
#include <string>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;
TF_Erro* F_Erro = nullptr;

namespace kevra::core {
namespace {

EstadoBiblioteca estado = EstadoBiblioteca::Descarregada;
std::string falhaNaCarga;  // message of a failed load, raised by every export

bool hasWidgetApplication() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The files of the session's database (main and attached), as its connection lists them; an
// engine without such a list (a server database) has none on this machine.
QStringList databaseFilesOf(const kevra::db::Session& session) {
  QSqlDatabase db = session.database();
  QStringList files;
  if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE")) return files;
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("PRAGMA database_list"))) return files;
  while (query.next()) {
    const QString file = query.value(2).toString();
    if (!file.isEmpty()) files << file;
  }
  return files;
}

// Whether code of this library runs further down the stack than the export that asks: one of
// its windows' modal loops (or a long task's event processing) in which the host's timer or
// event handler has called that export. From the top, the unwinder's own frames come first, then
// the library's that lead from the host into the asking export; past them, any other frame of the
// library's is such a loop.
bool libraryRunsBelow() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&libraryRunsBelow), &self) == 0) return false;
  // Linked into a program (its tests) rather than loaded, the program's frames are all ours.
  Dl_info program{};
  if (dladdr(reinterpret_cast<void*>(getauxval(AT_PHDR)), &program) != 0 && program.dli_fbase == self.dli_fbase)
    return false;
  struct Walk {
    const void* library;
    enum { BeforeTheExport, InTheExport, BelowTheExport } where = BeforeTheExport;
    bool found = false;
  } walk{self.dli_fbase};
  _Unwind_Backtrace(
      [](_Unwind_Context* context, void* argument) -> _Unwind_Reason_Code {
        auto& w = *static_cast<Walk*>(argument);
        const std::uintptr_t ip = _Unwind_GetIP(context);
        if (ip == 0) return _URC_END_OF_STACK;
        Dl_info frame{};
        // ip - 1: the call instruction, not the one after it (which may start another function).
        const bool ours = dladdr(reinterpret_cast<void*>(ip - 1), &frame) != 0 && frame.dli_fbase == w.library;
        if (ours && w.where == Walk::BeforeTheExport) {
          w.where = Walk::InTheExport;
        } else if (!ours && w.where == Walk::InTheExport) {
          w.where = Walk::BelowTheExport;
        } else if (ours && w.where == Walk::BelowTheExport) {
          w.found = true;
          return _URC_END_OF_STACK;
        }
        return _URC_NO_REASON;
      },
      &walk);
  return walk.found;
}

// The refusal of a LibExit that comes while the library still runs (libraryRunsBelow).
[[noreturn]] void recusaLibExitEmUso() {
  const QWidget* modal = QApplication::activeModalWidget();
  const QString janela = modal ? modal->windowTitle().trimmed() : QString();
  const QString texto =
      janela.isEmpty()
          ? QCoreApplication::translate(
                "kevra::core",
                "LibExit: a biblioteca P52816_TK40377 ainda está em uso: uma de suas janelas ou tarefas "
                "não terminou. Nada foi liberado; chame LibExit de novo quando ela terminar.")
          : QCoreApplication::translate(
                "kevra::core",
                "LibExit: a biblioteca P52816_TK40377 ainda está em uso: a janela \"%1\" está aberta. "
                "Nada foi liberado; chame LibExit de novo depois de fechá-la.")
                .arg(janela);
  throw std::runtime_error(texto.toStdString());
}

template <class T>
void freeInstance(T*& variable) {
  T* object = variable;
  variable = nullptr;
  delete object;
}

}  // namespace

EstadoBiblioteca estadoBiblioteca() { return estado; }

void InicializaBiblioteca() {
  auto& app = kevra::ui::Application::instance();
  hookApplicationObjectsRelease();
  // The plug-in's own windows fit the user's screen whatever host shows them, and its dialogs
  // never open the files they list.
  kevra::ui::installWindowPlacement();
  kevra::ui::installFileDialogGuard();
  F_PesquisaGlobal = app.create<TF_PesquisaGlobal>();
  F_PesquisaGlobal2 = app.create<TF_PesquisaGlobal2>();
  F_PesquisaGlobal5 = app.create<TF_PesquisaGlobal5>();
  F_PesquisaGlobal5Report = app.create<TF_PesquisaGlobal5Report>();
  F_Erro = app.create<TF_Erro>();
  DataModule_Library = TDataModule_Library::create();
  resetFormatSettings();
  formatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  publishFormatSettings();
  estado = EstadoBiblioteca::Carregada;
}

void carregaBiblioteca() noexcept {
  try {
    initializeLoadUnits();
    if (hasWidgetApplication()) InicializaBiblioteca();
  } catch (const std::exception& e) {
    falhaNaCarga = e.what();
  } catch (...) {
    falhaNaCarga = "erro desconhecido";
  }
}

void descarregaBiblioteca() noexcept {
  try {
    undoHostHooks(HostHookEnd::Unload);
    finalizeLoadUnits();
  } catch (...) {
    // Nothing may escape into the host's unload.
  }
}

void exigeBibliotecaAtiva(const char* exportName) {
  if (!falhaNaCarga.empty())
    throw std::runtime_error(std::string("A biblioteca P52816_TK40377 não foi carregada: ") +
                             falhaNaCarga);
  if (estado == EstadoBiblioteca::Liberada)
    throw std::runtime_error(std::string(exportName) +
                             ": a biblioteca P52816_TK40377 já foi finalizada por LibExit.");
  if (estado == EstadoBiblioteca::Descarregada) {
    if (!hasWidgetApplication())
      throw std::runtime_error(std::string(exportName) +
                               ": a biblioteca P52816_TK40377 precisa da QApplication do host.");
    InicializaBiblioteca();
  }
}

void DBSync(kevra::db::Session* hostHandle) {
  if (!hostHandle) throw std::invalid_argument("DBSync: o host não passou sua sessão de banco de dados.");
  auto& app = kevra::ui::Application::instance();
  // 1. The application object's window.
  app.handle();
  // 2. The error dialog becomes the exception handler.
  app.setExceptionHandler([](const std::exception& e) {
    if (F_Erro) F_Erro->Translate(e);
    else kevra::ui::Application::instance().showException(e);
  });
  kevra::db::Database& db = DataModule_Library->Database1();
  // 3. Close the datasets on the database, then the database.
  db.closeDatasets();
  db.close();
  // 4. Adopt the host's handle: no login, no after-connect handler.
  db.adoptHandle(hostHandle);
  // 5. The host's parameter rows (a failure leaves the handle adopted and the list unchanged).
  const QString parametros = LeParametrosSessao();
  // 6. Drop the handle; the host's connection stays open.
  db.dropHandle();
  // 7. The rows become the whole parameter list.
  db.setParamsText(parametros);
  // 8. Adopt the handle again.
  db.adoptHandle(hostHandle);
  // What the user chooses to print or export to is never one of this session's database files.
  kevra::ui::setProtectedFilesSource([hostHandle] { return databaseFilesOf(*hostHandle); });
  // 9. The user-interface language, default 1 (Portuguese).
  const int language = TryStrToInt(db.paramValue(QStringLiteral("LANGUAGE"))).value_or(1);
  DataModule_Library->siLangDispatcher_Main().setActiveLanguage(language);
}

int LibExit() {
  // Freeing the dialogs under a loop that still runs in one of them would pull them from under
  // it: the host hears so, and calls again once the loop has returned.
  if (estado == EstadoBiblioteca::Carregada && libraryRunsBelow()) recusaLibExitEmUso();
  freeInstance(F_PesquisaGlobal);
  freeInstance(F_PesquisaGlobal2);
  freeInstance(F_PesquisaGlobal5);
  freeInstance(F_Erro);
  freeInstance(DataModule_Library);
  undoHostHooks(HostHookEnd::LibExit);
  if (estado == EstadoBiblioteca::Carregada) estado = EstadoBiblioteca::Liberada;
  return 0;
}

}  // namespace kevra::core
