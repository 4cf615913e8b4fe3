#include "core/boundary/HostHooks.h"

#include "core/boundary/SharedInstances.h"
#include "core/datamodule/U_Datamodule_Library.h"
#include "platform/i18n/language_dispatcher.h"
#include "platform/ui/application.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/protected_files.h"
#include "platform/ui/window_placement.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QThread>

#include <cstddef>

// The library's Qt resources: the translation catalogues and the embedded database's scripts.
// Their static objects register them at load and take them out when the library's statics go;
// the unload takes them out first, so that no later step of it finds them.
static void cleanupLibraryResources() {
  Q_CLEANUP_RESOURCE(kevra_translations);
  Q_CLEANUP_RESOURCE(erpdb);
}

namespace kevra::core {
namespace {

bool postRoutineInstalled = false;

// The application object frees what it still owns while the QApplication is still alive: at the
// QApplication's destruction when the host ends with the library still loaded, or at unload.
void freeApplicationObjects() { kevra::ui::Application::instance().freeOwned(); }

void releaseApplicationObjects() {
  if (postRoutineInstalled) {
    qRemovePostRoutine(&freeApplicationObjects);
    postRoutineInstalled = false;
  }
  if (QCoreApplication::instance()) freeApplicationObjects();
}

bool applicationObjectsInPlace() {
  return postRoutineInstalled || kevra::ui::Application::instance().ownedCount() > 0;
}

void removeSessionTranslators() {
  if (DataModule_Library) DataModule_Library->siLangDispatcher_Main().removeTranslators();
}

bool sessionTranslatorsInPlace() {
  return DataModule_Library && DataModule_Library->siLangDispatcher_Main().hasInstalledTranslators();
}

// Qt's font cache keeps the font descriptions it has seen, the family names the plug-in's forms
// and pages asked for among them, whose text may lie in the library: it starts afresh (fonts in
// use find their faces again on their next use).
void clearFontCache() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      QThread::currentThread() == QCoreApplication::instance()->thread())
    QFont::cleanup();
}

struct HostHook {
  const char* what;
  HostHookEnd end;
  void (*undo)();
  bool (*inPlace)();  // null where the process cannot tell
};

// In the order the undos must not run: each entry is taken out before those above it (the
// windows before the icon provider their file models use, the font cache once no window is
// left). No Qt meta-type of the library's own is among them: the library registers none (its
// models hand alignments over as int), since Qt cannot take one out again.
constexpr HostHook kHostHooks[] = {
    {"Qt resources of the library", HostHookEnd::Unload, &cleanupLibraryResources, nullptr},
    {"font descriptions in Qt's font cache", HostHookEnd::Unload, &clearFontCache, nullptr},
    {"icon provider of the file dialogs", HostHookEnd::Unload, &kevra::ui::releaseNameOnlyIconProvider,
     &kevra::ui::nameOnlyIconProviderExists},
    {"windows of the application object and the post routine that frees them", HostHookEnd::Unload,
     &releaseApplicationObjects, &applicationObjectsInPlace},
    {"window placement filter on the application", HostHookEnd::LibExit, &kevra::ui::removeWindowPlacement,
     &kevra::ui::windowPlacementInstalled},
    {"file dialog guard on the application", HostHookEnd::LibExit, &kevra::ui::removeFileDialogGuard,
     &kevra::ui::fileDialogGuardInstalled},
    {"translators of the session's language", HostHookEnd::LibExit, &removeSessionTranslators,
     &sessionTranslatorsInPlace},
    {"protected files source (the session's database files)", HostHookEnd::LibExit,
     &kevra::ui::clearProtectedFilesSource, &kevra::ui::hasProtectedFilesSource},
};

}  // namespace

void hookApplicationObjectsRelease() {
  if (postRoutineInstalled) return;
  qAddPostRoutine(&freeApplicationObjects);
  postRoutineInstalled = true;
}

void undoHostHooks(HostHookEnd end) {
  for (std::size_t i = std::size(kHostHooks); i-- > 0;) {
    const HostHook& hook = kHostHooks[i];
    if (end == HostHookEnd::Unload || hook.end == end) hook.undo();
  }
}

QStringList hostHooksInPlace() {
  QStringList names;
  for (const HostHook& hook : kHostHooks)
    if (hook.inPlace && hook.inPlace()) names << QString::fromLatin1(hook.what);
  return names;
}

}  // namespace kevra::core
