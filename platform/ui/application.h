#pragma once
// The plug-in's own application object: it owns the forms and data modules the plug-in creates
// (the host's QApplication is shared, this object is the plug-in's bookkeeping on top of it),
// frees whatever is still owned when the plug-in unloads, and holds the exception-handler slot
// that DBSync points at the error dialog. Before a handler is installed, an escaped exception is
// shown in a plain error box. It also knows, from the marks its code sets (Running), whether one
// of its loops or long tasks runs, and on which thread the QApplication it works in runs.
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace kevra::ui {

// Marks, for as long as it lives, that code of this module runs on the user-interface thread and
// may turn the event loop meanwhile: a dialog's modal loop (with its window), a long task that
// processes events, an export, an event handler. The module is in use while one lives: what it
// holds may not be freed under it. Made on another thread, it marks nothing (the module's loops
// all run on the QApplication's thread).
class Running {
 public:
  explicit Running(QWidget* window = nullptr);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // Whether a mark lives now.
  static bool any();
  // The window of the newest living mark that has one still open, or null.
  static QWidget* innermostWindow();

 private:
  bool counted_ = false;
};

// Whether the calling thread is the one of the QApplication (false when there is none).
bool onApplicationThread();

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
  // Whether one of the owned windows is shown (a non-modal dialog the user still has open).
  bool showsWindow() const;

  // The exception handler (the error dialog's Translate once DBSync has run).
  void setExceptionHandler(ExceptionHandler handler);
  void clearExceptionHandler();
  bool hasExceptionHandler() const { return static_cast<bool>(handler_); }
  // Shows `e` through the installed handler, or a plain error box when there is none. An
  // exception thrown by the handler itself is shown in a plain error box.
  void handleException(const std::exception& e);
  // The plain error box that stands in before a handler is installed.
  void showException(const std::exception& e);
  // Once the library is finished (LibExit), an exception that escapes a handler of one of its
  // windows still open says so: `text` is shown in its place. An empty text ends that.
  void setFinishedText(const QString& text) { finishedText_ = text; }
  const QString& finishedText() const { return finishedText_; }
  bool finished() const { return !finishedText_.isEmpty(); }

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
  QString finishedText_;
};

}  // namespace kevra::ui
