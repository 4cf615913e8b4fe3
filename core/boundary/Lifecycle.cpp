#include "core/boundary/Lifecycle.h"

#include "core/boundary/FormatSettings.h"
#include "core/boundary/HostHooks.h"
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
#include "platform/ui/own_windows.h"
#include "platform/ui/protected_files.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <dlfcn.h>
#include <pthread.h>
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

// The text of a refusal, or of a failure, of LibExit goes where the library's other warnings go:
// Qt's message handler, the host's if it installed one.
void avisa(const QString& texto) { qWarning("kevra: %s", qUtf8Printable(texto)); }

// The window a refused LibExit names: the newest of the library's own loops that runs with one,
// else the active modal window where it is the library's (a dialog of Qt's that one of the
// library's tasks opened); never a window of the host's.
QString janelaEmUso() {
  const QWidget* janela = kevra::ui::Running::innermostWindow();
  if (!janela) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && kevra::ui::isOwnWindow(modal)) janela = modal;
  }
  return janela ? janela->windowTitle().trimmed() : QString();
}

QString textoEmUso() {
  const QString janela = janelaEmUso();
  return janela.isEmpty()
             ? QCoreApplication::translate(
                   "kevra::core",
                   "LibExit: a biblioteca P52816_TK40377 ainda está em uso: uma de suas janelas ou tarefas "
                   "não terminou. Nada foi liberado; chame LibExit de novo quando ela terminar.")
             : QCoreApplication::translate(
                   "kevra::core",
                   "LibExit: a biblioteca P52816_TK40377 ainda está em uso: a janela \"%1\" está aberta. "
                   "Nada foi liberado; chame LibExit de novo depois de fechá-la.")
                   .arg(janela);
}

QString textoOutraThread(const char* exportName) {
  return QCoreApplication::translate("kevra::core",
                                     "%1: chamada fora da thread da QApplication do host. A biblioteca "
                                     "P52816_TK40377 só atende na thread da interface; nada foi feito.")
      .arg(QLatin1String(exportName));
}

QString textoLiberada(const char* exportName) {
  return QCoreApplication::translate("kevra::core", "%1: a biblioteca P52816_TK40377 já foi finalizada por LibExit.")
      .arg(QLatin1String(exportName));
}

QString textoAplicacaoEncerrada(const char* exportName) {
  return QCoreApplication::translate("kevra::core",
                                     "%1: a QApplication do host terminou, e com ela a biblioteca "
                                     "P52816_TK40377; ela não pode mais ser usada.")
      .arg(QLatin1String(exportName));
}

// What a window of the library's left open after LibExit answers in place of any failure: its
// data module and dialogs are gone.
QString textoJanelaAposLibExit() {
  return QCoreApplication::translate("kevra::core",
                                     "A biblioteca P52816_TK40377 já foi finalizada por LibExit: esta janela "
                                     "não pode mais ser usada. Feche-a.");
}

// After a release, on the QApplication's thread: what only this thread may free goes now (the
// windows left to the application object, the icons' renders, the file dialogs' icon provider,
// the fonts the forms asked for), unless the user still has one of the library's windows open:
// that one, and what it uses, go with the unload.
void liberaOQueSoAThreadDaInterfaceLibera() {
  if (!kevra::ui::Application::instance().showsWindow()) undoGuiThreadHostHooks();
}

// The reference the library holds on its own code from the host's load to the end of its
// unload, so that an unload on a thread other than the QApplication's can leave to that thread
// what only it may free (the unload posts it there) with the code still mapped.
void* referenciaPropria = nullptr;
// Set by such an unload, cleared once the QApplication's thread has run the release.
std::atomic<bool> liberacaoPendente{false};

void* tomaReferenciaPropria() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&tomaReferenciaPropria), &info) == 0 || !info.dli_fname) return nullptr;
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// What the unload frees of the host's session with the library: everything the load did not
// install (HostHooks.h), on the QApplication's thread, or on any thread once no QApplication is
// left (its end took the windows). The library is then as a fresh load leaves it.
void concluiLiberacao() {
  liberacaoPendente = false;
  undoHostHooks(HostHookEnd::Unload);
  kevra::ui::Application::instance().setFinishedText(QString());
  estado = EstadoBiblioteca::Descarregada;
}

// Drops `referencia` once the QApplication's thread has run every event posted before now (the
// release among them) and has returned from them, from a thread of its own: the loader calls
// dlclose at that thread's exit, from the C library's code, so that no frame of the library's is
// left on any thread when its code goes. Where no thread can be had, the reference stays, and the
// library stays mapped (and fresh: a later load finds it released).
struct Soltura {
  void* referencia;
  QThread* threadDaInterface;
  pthread_key_t chave;
};

void* soltaAoFim(void* dados) {
  const Soltura soltura = *static_cast<Soltura*>(dados);
  delete static_cast<Soltura*>(dados);
  auto* marca = new QObject;
  marca->moveToThread(soltura.threadDaInterface);
  // Returns once the thread has run this call, or once its QApplication has ended and discarded
  // it; the marker's deletion is Qt's own.
  QMetaObject::invokeMethod(marca, "deleteLater", Qt::BlockingQueuedConnection);
  pthread_setspecific(soltura.chave, soltura.referencia);
  return nullptr;
}

void soltaDepoisDaThreadDaInterface(void* referencia) {
  // A function that returns int called as one that returns nothing: the return register is
  // ignored on every ABI Linux runs on (the cast goes through void (*)(), the generic function
  // pointer type).
  auto* fechamento = reinterpret_cast<void (*)(void*)>(reinterpret_cast<void (*)()>(&dlclose));
  auto* soltura = new Soltura{referencia, QCoreApplication::instance()->thread(), {}};
  pthread_attr_t atributos;
  pthread_t thread;
  bool iniciada = false;
  if (pthread_key_create(&soltura->chave, fechamento) == 0 && pthread_attr_init(&atributos) == 0) {
    pthread_attr_setdetachstate(&atributos, PTHREAD_CREATE_DETACHED);
    iniciada = pthread_create(&thread, &atributos, &soltaAoFim, soltura) == 0;
    pthread_attr_destroy(&atributos);
  }
  if (!iniciada) {
    delete soltura;
    avisa(QStringLiteral("a biblioteca P52816_TK40377 fica carregada: não foi possível criar a thread que a libera."));
  }
}

// A step of the load: nothing may escape into the loader; a failure is kept for every export to raise.
template <class Passo>
void passoDaCarga(Passo passo) noexcept {
  try {
    passo();
  } catch (const std::exception& e) {
    falhaNaCarga = e.what();
  } catch (...) {
    falhaNaCarga = "erro desconhecido";
  }
}

template <class T>
void freeInstance(T*& variable) {
  T* object = variable;
  variable = nullptr;
  delete object;
}

}  // namespace

void criaInstanciasCompartilhadas() {
  auto& app = kevra::ui::Application::instance();
  F_PesquisaGlobal = app.create<TF_PesquisaGlobal>();
  F_PesquisaGlobal2 = app.create<TF_PesquisaGlobal2>();
  F_PesquisaGlobal5 = app.create<TF_PesquisaGlobal5>();
  F_PesquisaGlobal5Report = app.create<TF_PesquisaGlobal5Report>();
  F_Erro = app.create<TF_Erro>();
  DataModule_Library = TDataModule_Library::create();
}

void liberaInstanciasCompartilhadas() {
  freeInstance(F_PesquisaGlobal);
  freeInstance(F_PesquisaGlobal2);
  freeInstance(F_PesquisaGlobal5);
  freeInstance(F_Erro);
  freeInstance(DataModule_Library);
}

bool instanciasCompartilhadasExistem() {
  return F_PesquisaGlobal || F_PesquisaGlobal2 || F_PesquisaGlobal5 || F_Erro || DataModule_Library;
}

void liberaJanelasDaAplicacao() {
  F_PesquisaGlobal5Report = nullptr;
  kevra::ui::Application::instance().freeOwned();
}

EstadoBiblioteca estadoBiblioteca() { return estado; }

void InicializaBiblioteca() {
  kevra::ui::Application::instance().setFinishedText(QString());
  // The post routine, the plug-in's own window rules (its windows fit the user's screen whatever
  // host shows them, and its dialogs never open the files they list), and the shared instances.
  installHostHooks(HostHookStart::MainBlock);
  resetFormatSettings();
  formatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  publishFormatSettings();
  estado = EstadoBiblioteca::Carregada;
}

void carregaNucleo() noexcept { passoDaCarga([] { installHostHooks(HostHookStart::Load); }); }

void descarregaNucleo() noexcept {
  try {
    // On whatever thread the loader unmaps the code; the host's unload took out the rest.
    undoLoadHostHooks();
  } catch (...) {
    // Nothing may escape into the loader.
  }
}

void carregaBiblioteca() noexcept {
  passoDaCarga([] {
    if (!referenciaPropria) referenciaPropria = tomaReferenciaPropria();
    if (hasWidgetApplication() && kevra::ui::onApplicationThread()) {
      // What an unload on another thread left to this one goes before the library starts afresh.
      if (liberacaoPendente) concluiLiberacao();
      InicializaBiblioteca();
    }
  });
}

void descarregaBiblioteca() noexcept {
  try {
    void* referencia = referenciaPropria;
    referenciaPropria = nullptr;
    if (QCoreApplication::instance() && !kevra::ui::onApplicationThread()) {
      // Nothing of the QApplication's is touched here: its thread frees it, then the reference
      // goes (HostHooks.h).
      liberacaoPendente = true;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [] { if (liberacaoPendente) concluiLiberacao(); }, Qt::QueuedConnection);
      if (referencia) soltaDepoisDaThreadDaInterface(referencia);
      return;
    }
    concluiLiberacao();
    // Inside the host's dlclose the loader only counts this one down, and unmaps the library's
    // code once that dlclose has run every destructor.
    if (referencia) dlclose(referencia);
  } catch (...) {
    // Nothing may escape into the host's unload.
  }
}

void encerraComAAplicacao() noexcept {
  try {
    if (estado == EstadoBiblioteca::Carregada || estado == EstadoBiblioteca::Liberada)
      estado = EstadoBiblioteca::AplicacaoEncerrada;
    undoHostHooks(HostHookEnd::Application);
  } catch (const std::exception& e) {
    avisa(QString::fromUtf8(e.what()));
  } catch (...) {
    // Nothing may escape into the QApplication's destruction.
  }
}

void exigeBibliotecaAtiva(const char* exportName) {
  if (QCoreApplication::instance() && !kevra::ui::onApplicationThread())
    throw std::runtime_error(textoOutraThread(exportName).toStdString());
  if (liberacaoPendente && QCoreApplication::instance()) concluiLiberacao();
  if (!falhaNaCarga.empty())
    throw std::runtime_error(std::string("A biblioteca P52816_TK40377 não foi carregada: ") +
                             falhaNaCarga);
  if (estado == EstadoBiblioteca::AplicacaoEncerrada)
    throw std::runtime_error(textoAplicacaoEncerrada(exportName).toStdString());
  if (estado == EstadoBiblioteca::Liberada) throw std::runtime_error(textoLiberada(exportName).toStdString());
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

std::int32_t LibExit() noexcept {
  try {
    // Everything went with the host's QApplication; before the main block there is nothing.
    if (estado == EstadoBiblioteca::AplicacaoEncerrada || estado == EstadoBiblioteca::Descarregada)
      return LibExitLiberada;
    if (!kevra::ui::onApplicationThread()) {
      avisa(textoOutraThread("LibExit"));
      return LibExitOutraThread;
    }
    // Freeing the dialogs under a loop that still runs in one of them would pull them from under
    // it, and an unload under one (a window left open after a release, its box that says so)
    // would pull its code: the host hears so, and calls again once the loop has returned.
    if (kevra::ui::Running::any()) {
      avisa(textoEmUso());
      return LibExitEmUso;
    }
    if (estado == EstadoBiblioteca::Carregada) {
      // Said in the session's language, before its translators go.
      const QString depois = textoJanelaAposLibExit();
      undoHostHooks(HostHookEnd::LibExit);
      estado = EstadoBiblioteca::Liberada;
      kevra::ui::Application::instance().setFinishedText(depois);
    }
    liberaOQueSoAThreadDaInterfaceLibera();
    return LibExitLiberada;
  } catch (const std::exception& e) {
    avisa(QStringLiteral("LibExit: ") + QString::fromUtf8(e.what()));
  } catch (...) {
    avisa(QStringLiteral("LibExit: erro desconhecido."));
  }
  return LibExitFalhou;
}

}  // namespace kevra::core
