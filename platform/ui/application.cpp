/*
 * Keeps a per-module list of owned QObjects and a stack of running marks beside the shared
 * QApplication. Both hold QPointers, so an object deleted elsewhere turns into a null entry
 * instead of a dangling one. A mark counts only on the QApplication's thread, which lets the stack
 * do without a lock. An exception passed to handleException ends in the finished text, the
 * installed handler or a plain box, in that order.
 */
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

#include "platform/ui/message_box.h"

namespace kevra::ui {

namespace {
// The living marks, oldest first: the window of each (null for a mark without one). Touched on
// the QApplication's thread only.
std::vector<QPointer<QWidget>>& runningMarks() {
  static std::vector<QPointer<QWidget>> marks;
  return marks;
}
}  // namespace

Running::Running(QWidget* window) : counted_(onApplicationThread()) {
  if (counted_) runningMarks().emplace_back(window);
}

Running::~Running() {
  // Drops the newest entry, whichever mark it belongs to, so marks must end in reverse order of
  // their making, as scoped locals do. The stored counted_ keeps a mark made on another thread
  // from removing someone else's.
  if (counted_) runningMarks().pop_back();
}

bool Running::any() { return onApplicationThread() && !runningMarks().empty(); }

QWidget* Running::innermostWindow() {
  if (!onApplicationThread()) return nullptr;
  const auto& marks = runningMarks();
  for (auto it = marks.rbegin(); it != marks.rend(); ++it)
    if (!it->isNull()) return it->data();
  return nullptr;
}

bool onApplicationThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

Application& Application::instance() {
  static Application app;
  return app;
}

void Application::adopt(QObject* object) {
  if (object == nullptr || owns(object)) return;
  owned_.emplace_back(object);
}

bool Application::owns(const QObject* object) const {
  return std::any_of(owned_.begin(), owned_.end(),
                     [object](const QPointer<QObject>& p) { return p.data() == object; });
}

void Application::release(QObject* object) {
  // The object stays in owned_, and is still counted, until the event loop deletes it and its
  // entry turns null.
  if (object != nullptr) object->deleteLater();
}

void Application::freeOwned() {
  // Newest first, like a component owner destroying its components; an object freed by an
  // earlier one (a child) is already null here.
  while (!owned_.empty()) {
    QPointer<QObject> last = owned_.back();
    // Taken off the list before the delete, so a destructor that asks owns() no longer finds its
    // object, and one that adopts another leaves it for the next round.
    owned_.pop_back();
    delete last.data();
  }
  delete handle_.data();
}

int Application::ownedCount() const {
  return static_cast<int>(std::count_if(owned_.begin(), owned_.end(),
                                        [](const QPointer<QObject>& p) { return !p.isNull(); }));
}

bool Application::showsWindow() const {
  return std::any_of(owned_.begin(), owned_.end(), [](const QPointer<QObject>& p) {
    const auto* w = qobject_cast<const QWidget*>(p.data());
    return w && w->isWindow() && w->isVisible();
  });
}

void Application::setExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }
void Application::clearExceptionHandler() { handler_ = nullptr; }

void Application::handleException(const std::exception& e) {
  // Comes before the handler, so once a finished text is set the installed handler is not called
  // at all.
  if (!finishedText_.isEmpty()) {
    showException(std::runtime_error(finishedText_.toStdString()));
    return;
  }
  if (!handler_) {
    showException(e);
    return;
  }
  try {
    handler_(e);
  } catch (const std::exception& inner) {
    showException(inner);
  } catch (...) {
    // What was thrown carries no text here, so the original exception is shown.
    showException(e);
  }
}

void Application::showException(const std::exception& e) {
  MessageBox::show({MessageBox::Icon::Error, title(), QString::fromUtf8(e.what()),
                    MessageBox::Ok, MessageBox::Ok});
}

QWidget* Application::handle() {
  if (handle_.isNull()) {
    handle_ = new QWidget(nullptr, Qt::Tool);
    handle_->setObjectName(QStringLiteral("kevra_application_handle"));
    handle_->winId();  // a real window handle, never shown
  }
  return handle_.data();
}

void Application::processMessages() { QCoreApplication::processEvents(); }

QString Application::title() const {
  if (!title_.isEmpty()) return title_;
  return QCoreApplication::applicationName();
}

}  // namespace kevra::ui
