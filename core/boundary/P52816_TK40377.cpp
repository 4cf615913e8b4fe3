#include "core/boundary/P52816_TK40377.h"

#include "core/boundary/FormatSettings.h"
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
#include <QFont>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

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
bool postRoutineInstalled = false;

// The application object frees what it still owns while the QApplication is still alive: at its
// destruction (the host does not unload the library while Qt is in use), or at unload.
void freeApplicationObjects() { kevra::ui::Application::instance().freeOwned(); }

bool hasWidgetApplication() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// What the plug-in hooks into the host's application (filters, the protected files' source)
// comes out again: at LibExit, and at unload for a host that never called it.
void unhookFromHost() {
  kevra::ui::removeWindowPlacement();
  kevra::ui::removeFileDialogGuard();
  kevra::ui::clearProtectedFilesSource();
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
  if (!postRoutineInstalled) {
    qAddPostRoutine(&freeApplicationObjects);
    postRoutineInstalled = true;
  }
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
    if (postRoutineInstalled) {
      qRemovePostRoutine(&freeApplicationObjects);
      postRoutineInstalled = false;
      if (QCoreApplication::instance()) freeApplicationObjects();
    }
    unhookFromHost();
    kevra::ui::releaseNameOnlyIconProvider();
    // Qt's font cache keeps the font descriptions it has seen, the family names the plug-in's
    // forms and pages asked for among them, whose text may lie in the library: it starts
    // afresh (fonts in use find their faces again on their next use).
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
      QFont::cleanup();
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
  freeInstance(F_PesquisaGlobal);
  freeInstance(F_PesquisaGlobal2);
  freeInstance(F_PesquisaGlobal5);
  freeInstance(F_Erro);
  freeInstance(DataModule_Library);
  unhookFromHost();
  if (estado == EstadoBiblioteca::Carregada) estado = EstadoBiblioteca::Liberada;
  return 0;
}

}  // namespace kevra::core
