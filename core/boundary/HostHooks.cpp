#include "core/boundary/HostHooks.h"

#include "core/boundary/LoadUnits.h"
#include "core/boundary/Lifecycle.h"
#include "core/boundary/SharedInstances.h"
#include "core/datamodule/U_Datamodule_Library.h"
#include "platform/i18n/language_dispatcher.h"
#include "platform/ui/application.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/own_icons.h"
#include "platform/ui/protected_files.h"
#include "platform/ui/window_placement.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QThread>

#include <cstddef>

// The library's Qt resources: the translation catalogues and the embedded database's scripts.
// Registering twice is harmless (Qt keeps one), so the embedded database's own registration on
// its first read finds them in place.
static void initLibraryResources() {
  Q_INIT_RESOURCE(kevra_translations);
  Q_INIT_RESOURCE(erpdb);
}
static void cleanupLibraryResources() {
  Q_CLEANUP_RESOURCE(kevra_translations);
  Q_CLEANUP_RESOURCE(erpdb);
}

namespace kevra::core {
namespace {

bool postRoutineInstalled = false;

// Qt calls its post routines at the start of the QApplication's destruction, while the
// application still stands; it forgets each one once called.
void atApplicationEnd() {
  postRoutineInstalled = false;
  encerraComAAplicacao();
}

void installPostRoutine() {
  if (postRoutineInstalled) return;
  qAddPostRoutine(&atApplicationEnd);
  postRoutineInstalled = true;
}

void removePostRoutine() {
  if (!postRoutineInstalled) return;
  qRemovePostRoutine(&atApplicationEnd);
  postRoutineInstalled = false;
}

bool postRoutineInPlace() { return postRoutineInstalled; }

// Freed while a QApplication stands; once it has ended its windows went with it.
void releaseApplicationObjects() {
  if (QCoreApplication::instance()) liberaJanelasDaAplicacao();
}

bool onGuiThread() { return kevra::ui::onApplicationThread(); }

bool applicationObjectsInPlace() { return kevra::ui::Application::instance().ownedCount() > 0; }

void removeSessionTranslators() {
  if (DataModule_Library) DataModule_Library->siLangDispatcher_Main().removeTranslators();
}

bool sessionTranslatorsInPlace() {
  return DataModule_Library && DataModule_Library->siLangDispatcher_Main().hasInstalledTranslators();
}

void clearExceptionHandler() { kevra::ui::Application::instance().clearExceptionHandler(); }
bool exceptionHandlerInPlace() { return kevra::ui::Application::instance().hasExceptionHandler(); }

bool ownIconRendersInPlace() { return kevra::ui::ownIconRendersInCache() > 0; }

// Qt's font cache keeps the font descriptions it has seen, the family names the plug-in's forms
// and pages asked for among them, whose text may lie in the library: it starts afresh (fonts in
// use find their faces again on their next use).
void clearFontCache() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      QThread::currentThread() == QCoreApplication::instance()->thread())
    QFont::cleanup();
}

// Where an entry's undo may run.
enum class UndoThread {
  Any,  // any thread (data of the library's, Qt's registries behind their own locks)
  Gui,  // the QApplication's thread only: widgets and their timers, Qt's caches of the GUI,
        // the application's event filters and translators
};

struct HostHook {
  const char* what;
  HostHookStart start;
  void (*install)();  // null where the entry goes in at the place its start names
  void (*undo)();     // takes it out; doing nothing when it is not in place
  bool (*inPlace)();  // null where the process cannot tell
  HostHookEnd end;
  UndoThread thread;
};

// In the order of installing; the undos run the other way, so that each entry comes out before
// those above it (the session's translators before the data module that holds them, the windows
// before the icon provider their file models use, the font cache once no window is left). No Qt
// meta-type of the library's own is among them: the library registers none (its models hand
// alignments over as int), since Qt cannot take one out again.
constexpr HostHook kHostHooks[] = {
    {"Qt resources of the library", HostHookStart::Load, &initLibraryResources, &cleanupLibraryResources,
     nullptr, HostHookEnd::Unmap, UndoThread::Any},
    {"load-time units (SOAP contracts, JSON column map, inconsistency report)", HostHookStart::Load,
     &initializeLoadUnits, &finalizeLoadUnits, nullptr, HostHookEnd::Unmap, UndoThread::Any},
    // Installed by the first window that asks Qt for a font.
    {"font descriptions in Qt's font cache", HostHookStart::OnUse, nullptr, &clearFontCache, nullptr,
     HostHookEnd::Unload, UndoThread::Gui},
    // Installed by each of the library's icons as it renders (own_icons.h); an icon takes its
    // renders out as it goes, this takes out what is left.
    {"renders of the library's icons in Qt's pixmap cache", HostHookStart::OnUse, nullptr,
     &kevra::ui::releaseOwnIconRenders, &ownIconRendersInPlace, HostHookEnd::Application, UndoThread::Gui},
    // Made by the first file dialog of the library's.
    {"icon provider of the file dialogs", HostHookStart::OnUse, nullptr, &kevra::ui::releaseNameOnlyIconProvider,
     &kevra::ui::nameOnlyIconProviderExists, HostHookEnd::Application, UndoThread::Gui},
    {"post routine that releases the library when the QApplication ends", HostHookStart::MainBlock,
     &installPostRoutine, &removePostRoutine, &postRoutineInPlace, HostHookEnd::Application, UndoThread::Any},
    // Created by the main block (below) and the feature exports.
    {"windows of the application object", HostHookStart::MainBlock, nullptr, &releaseApplicationObjects,
     &applicationObjectsInPlace, HostHookEnd::Application, UndoThread::Gui},
    {"window placement filter on the application", HostHookStart::MainBlock, &kevra::ui::installWindowPlacement,
     &kevra::ui::removeWindowPlacement, &kevra::ui::windowPlacementInstalled, HostHookEnd::LibExit, UndoThread::Gui},
    {"file dialog guard on the application", HostHookStart::MainBlock, &kevra::ui::installFileDialogGuard,
     &kevra::ui::removeFileDialogGuard, &kevra::ui::fileDialogGuardInstalled, HostHookEnd::LibExit, UndoThread::Gui},
    {"shared instances (lookup dialogs, error dialog, data module)", HostHookStart::MainBlock,
     &criaInstanciasCompartilhadas, &liberaInstanciasCompartilhadas, &instanciasCompartilhadasExistem,
     HostHookEnd::LibExit, UndoThread::Gui},
    // DBSync, step 2.
    {"error dialog as the exception handler", HostHookStart::Session, nullptr, &clearExceptionHandler,
     &exceptionHandlerInPlace, HostHookEnd::LibExit, UndoThread::Any},
    // DBSync, step 9.
    {"translators of the session's language", HostHookStart::Session, nullptr, &removeSessionTranslators,
     &sessionTranslatorsInPlace, HostHookEnd::LibExit, UndoThread::Gui},
    // DBSync, once the host's handle is adopted again.
    {"protected files source (the session's database files)", HostHookStart::Session, nullptr,
     &kevra::ui::clearProtectedFilesSource, &kevra::ui::hasProtectedFilesSource, HostHookEnd::LibExit,
     UndoThread::Any},
};

}  // namespace

void installHostHooks(HostHookStart start) {
  for (const HostHook& hook : kHostHooks)
    if (hook.start == start && hook.install) hook.install();
}

void undoHostHooks(HostHookEnd end) {
  for (std::size_t i = std::size(kHostHooks); i-- > 0;) {
    const HostHook& hook = kHostHooks[i];
    if (hook.end <= end) hook.undo();
  }
}

void undoLoadHostHooks() {
  for (std::size_t i = std::size(kHostHooks); i-- > 0;)
    if (kHostHooks[i].end == HostHookEnd::Unmap) kHostHooks[i].undo();
}

void undoGuiThreadHostHooks() {
  if (!onGuiThread()) return;
  for (std::size_t i = std::size(kHostHooks); i-- > 0;) {
    const HostHook& hook = kHostHooks[i];
    if (hook.thread == UndoThread::Gui) hook.undo();
  }
}

QStringList hostHooksInPlace() {
  QStringList names;
  for (const HostHook& hook : kHostHooks)
    if (hook.inPlace && hook.inPlace()) names << QString::fromLatin1(hook.what);
  return names;
}

}  // namespace kevra::core
