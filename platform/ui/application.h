#pragma once
// The plug-in's own application object: it owns the forms and data modules the plug-in creates
// (the host's QApplication is shared, this object is the plug-in's bookkeeping on top of it),
// frees whatever is still owned when the plug-in unloads, and holds the exception-handler slot
// that DBSync points at the error dialog. Before a handler is installed, an escaped exception is
// shown in a plain error box.
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace kevra::ui {

class Application {
 public:
  using ExceptionHandler = std::function<void(const std::exception&)>;

  static Application& instance();

  // Creates an object owned by the application object (freed by freeOwned unless freed before).
  template <class T, class... Args>
  T* create(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    adopt(object);
    return object;
  }
  // Takes ownership of an existing object. Deleting it earlier is fine: it is forgotten then.
  void adopt(QObject* object);
  bool owns(const QObject* object) const;
  // Frees `object` once the event loop runs again (deleteLater).
  void release(QObject* object);
  // Frees every object still owned, newest first. Called when the plug-in unloads.
  void freeOwned();
  int ownedCount() const;

  // The exception handler (the error dialog's Translate once DBSync has run).
  void setExceptionHandler(ExceptionHandler handler);
  void clearExceptionHandler();
  bool hasExceptionHandler() const { return static_cast<bool>(handler_); }
  // Shows `e` through the installed handler, or a plain error box when there is none. An
  // exception thrown by the handler itself is shown in a plain error box.
  void handleException(const std::exception& e);
  // The plain error box that stands in before a handler is installed.
  void showException(const std::exception& e);

  // The application object's window: a hidden widget created on first use.
  QWidget* handle();
  bool hasHandle() const { return !handle_.isNull(); }
  // Runs the pending events (the forms' creation handlers do this first).
  void processMessages();

  // Title of the plain error box: the host program's name unless set.
  QString title() const;
  void setTitle(const QString& title) { title_ = title; }

 private:
  Application() = default;
  std::vector<QPointer<QObject>> owned_;
  ExceptionHandler handler_;
  QPointer<QWidget> handle_;
  QString title_;
};

}  // namespace kevra::ui
