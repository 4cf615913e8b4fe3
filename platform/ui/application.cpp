#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

#include "platform/ui/message_box.h"

namespace kevra::ui {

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
  if (object != nullptr) object->deleteLater();
}

void Application::freeOwned() {
  // Newest first, like a component owner destroying its components; an object freed by an
  // earlier one (a child) is already null here.
  while (!owned_.empty()) {
    QPointer<QObject> last = owned_.back();
    owned_.pop_back();
    delete last.data();
  }
  delete handle_.data();
}

int Application::ownedCount() const {
  return static_cast<int>(std::count_if(owned_.begin(), owned_.end(),
                                        [](const QPointer<QObject>& p) { return !p.isNull(); }));
}

void Application::setExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }
void Application::clearExceptionHandler() { handler_ = nullptr; }

void Application::handleException(const std::exception& e) {
  if (!handler_) {
    showException(e);
    return;
  }
  try {
    handler_(e);
  } catch (const std::exception& inner) {
    showException(inner);
  } catch (...) {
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
