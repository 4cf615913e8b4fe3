// The C interface of qt_shim.h over Qt Widgets.
#include "qt_shim.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps one QApplication, its repeating timers and a record of Qt's messages in file-level state,
// which plain C calls then drive. shim_application_start comes first, as the timers, event loops
// and window lookups rely on a live application. Windows are found by object name among the
// top-level widgets. Texts handed back point into that state, so a caller copies one it needs past
// the next change.
int argc = 1;
char program[] = "plain_host";
// QApplication keeps referring to argc and argv after its constructor, so both live as long as the
// process.
char* argv[] = {program, nullptr};
std::unique_ptr<QApplication> application;
std::vector<std::unique_ptr<QTimer>> timers;
std::string lastWarning;
int threadWarnings = 0;
std::string modalClass;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const QByteArray text = message.toUtf8();
  // A text with this prefix replaces the last one and is not counted below, even if it mentions a
  // thread.
  if (text.startsWith("kevra:")) lastWarning = text.toStdString();
  else if (message.contains(QLatin1String("thread"), Qt::CaseInsensitive)) ++threadWarnings;
  std::fprintf(stderr, "%s\n", text.constData());
  if (type == QtFatalMsg) std::abort();
}

QWidget* visibleWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(name)) return w;
  return nullptr;
}

}  // namespace

extern "C" {

void shim_application_start(void) {
  qInstallMessageHandler(&captureWarnings);
  // The handler is already in place here, so messages from the constructor are recorded too.
  application = std::make_unique<QApplication>(argc, argv);
}

void shim_application_end(void) {
  // The timers go while the application still exists, so no callback fires during its destruction.
  timers.clear();
  application.reset();
}

void shim_every(int ms, shim_callback callback, void* data) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(ms);
  // The lambda copies only the pointer, so what `data` points to has to last until the timers are
  // cleared.
  QObject::connect(timer.get(), &QTimer::timeout, [callback, data] { callback(data); });
  timer->start();
  timers.push_back(std::move(timer));
}

void shim_stop_timers(void) { timers.clear(); }

void shim_spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

int shim_click(const char* window, const char* button) {
  QWidget* w = visibleWindow(window);
  auto* b = w ? w->findChild<QToolButton*>(QLatin1String(button)) : nullptr;
  if (!b) return 0;
  // The click runs its slots before returning: one that opens a dialog with exec() holds this call
  // until the dialog ends, and meanwhile only callbacks from the event loop can act.
  b->click();
  return 1;
}

int shim_close(const char* window) {
  QWidget* w = visibleWindow(window);
  if (!w) return 0;
  w->close();
  return 1;
}

const char* shim_active_modal_class(void) {
  QWidget* modal = QApplication::activeModalWidget();
  modalClass = modal && modal->isVisible() ? modal->metaObject()->className() : "";
  return modalClass.c_str();
}

void shim_reject_active_modal(void) {
  QWidget* modal = QApplication::activeModalWidget();
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  else if (modal) modal->close();
}

const char* shim_last_library_warning(void) { return lastWarning.c_str(); }

int shim_mapped(const char* path) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return 0;
  // The kernel lists resolved paths, so symbolic links are followed before comparing.
  QString library = QFileInfo(QString::fromLocal8Bit(path)).canonicalFilePath();
  const QByteArray mapped = maps.readAll();
  if (mapped.contains(library.toLocal8Bit())) return 1;
  // For example, "/x/libfoo.so" becomes "/x/libfoo_core.so".
  library.chop(3);  // ".so"
  return mapped.contains((library + QStringLiteral("_core.so")).toLocal8Bit()) ? 1 : 0;
}

int shim_window_exists(const char* window) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(window)) return 1;
  return 0;
}

void shim_screenshot(const char* window, const char* name) {
  QWidget* w = visibleWindow(window);
  const QString folder = qEnvironmentVariable("KEVRA_TEST_OUTPUT");
  if (!w || folder.isEmpty()) return;
  QDir().mkpath(folder);
  w->grab().save(QDir(folder).filePath(QStringLiteral("plain_host_%1.png").arg(QString::fromLocal8Bit(name))));
}

int shim_thread_warnings(void) { return threadWarnings; }

}  // extern "C"
