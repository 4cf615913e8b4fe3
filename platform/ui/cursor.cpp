/*
 * Sets a cursor on construction and puts the earlier one back on destruction, for one form or
 * through Qt's stack of override cursors.
 */
#include "platform/ui/cursor.h"

#include <QGuiApplication>

namespace kevra::ui {

HourglassCursor::HourglassCursor() { QGuiApplication::setOverrideCursor(QCursor(kHourglassShape)); }
HourglassCursor::~HourglassCursor() { QGuiApplication::restoreOverrideCursor(); }

SqlWaitCursor::SqlWaitCursor(QWidget* form) : form_(form), onForm_(form != nullptr) {
  if (onForm_) {
    // Without an own cursor, cursor() gives the inherited one; setting that back would pin it, so
    // unsetCursor() is used then.
    hadCursor_ = form_->testAttribute(Qt::WA_SetCursor);
    previous_ = form_->cursor();
    form_->setCursor(kSqlWaitShape);
  } else {
    QGuiApplication::setOverrideCursor(QCursor(kSqlWaitShape));
  }
}

SqlWaitCursor::~SqlWaitCursor() {
  if (onForm_) {
    if (form_.isNull()) return;  // the form went away meanwhile
    if (hadCursor_) form_->setCursor(previous_);
    else form_->unsetCursor();
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

}  // namespace kevra::ui
