#pragma once
// Scoped cursors: the hourglass for the whole screen, and the SQL-wait cursor of a form (or of
// the whole screen without a form). The previous cursor comes back when the guard goes out of
// scope, also when the action fails.
#include <QCursor>
#include <QPointer>
#include <QWidget>

namespace kevra::ui {

class HourglassCursor {
 public:
  HourglassCursor();
  ~HourglassCursor();
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;
};

class SqlWaitCursor {
 public:
  explicit SqlWaitCursor(QWidget* form = nullptr);
  ~SqlWaitCursor();
  SqlWaitCursor(const SqlWaitCursor&) = delete;
  SqlWaitCursor& operator=(const SqlWaitCursor&) = delete;

 private:
  QPointer<QWidget> form_;
  bool onForm_ = false;
  bool hadCursor_ = false;
  QCursor previous_;
};

// The shapes, for tests and for code that sets them itself.
inline constexpr Qt::CursorShape kHourglassShape = Qt::WaitCursor;
inline constexpr Qt::CursorShape kSqlWaitShape = Qt::BusyCursor;

}  // namespace kevra::ui
