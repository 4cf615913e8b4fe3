/*
 * Edits a number whose only store is the text of the box: Value parses that text on demand and
 * setValue writes it back with the current number of decimals. A key press goes from keyPressEvent
 * through typedChar to filterKey, which refuses it, rearranges the text, or passes it on to
 * typeText or QLineEdit. Gaining the focus rewrites the text in fixed form, and losing it checks
 * the bounds. Thousands separators exist only in the unfocused painting and are not put into the
 * text.
 */
#include "core/numedit/TNumEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

#include "platform/db/query.h"

namespace {

// One handler shared by all boxes; while it is empty, beep falls back to QApplication::beep.
std::function<void()>& beepHandler() {
  static std::function<void()> handler;
  return handler;
}

// The value with exactly `decimals` places, the run-time separator and no thousands separators.
QString fixedFormat(long double v, int decimals) {
  QString s = QString::number(double(std::fabs(v)), 'f', decimals);
  // The sign is added only if a nonzero digit survived the rounding, so -0.001 with 2 places gives
  // 0.00 and not -0.00.
  if (v < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]")))) s.prepend('-');
  return s.replace('.', TNumEdit::decimalSeparator());
}

constexpr QChar kCtrlC(3), kBackspace(8), kCtrlV(22), kCtrlX(24);

// The character a key press types, as the edit's filter sees it; null for keys that type
// nothing (arrows, Home, Delete...), which the edit handles as usual.
QChar typedChar(const QKeyEvent* e) {
  // Ctrl with any other key falls through to the checks below and is judged by the text it
  // carries, if any.
  if (e->modifiers() & Qt::ControlModifier) {
    switch (e->key()) {
      case Qt::Key_C: return kCtrlC;
      case Qt::Key_V: return kCtrlV;
      case Qt::Key_X: return kCtrlX;
      default: break;
    }
  }
  if (e->key() == Qt::Key_Backspace) return kBackspace;
  // Enter and Escape get codes that filterKey does not accept, so they beep and do not reach
  // QLineEdit.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return QChar(13);
  if (e->key() == Qt::Key_Escape) return QChar(27);
  const QString t = e->text();
  return t.isEmpty() ? QChar() : t.at(0);
}

}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
  QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setText(fixedText());
}

TNumEdit::~TNumEdit() = default;

void TNumEdit::setBeepHandler(std::function<void()> handler) { beepHandler() = std::move(handler); }

void TNumEdit::beep() {
  if (beepHandler()) beepHandler()();
  else QApplication::beep();
}

QChar TNumEdit::decimalSeparator() { return kevra::db::displayFormat().decimalSeparator; }

void TNumEdit::setAlignment(Qt::Alignment a) {
  // Only the horizontal part counts; the vertical one stays centred whatever the caller passes.
  if ((a & Qt::AlignHorizontal_Mask) == (alignment() & Qt::AlignHorizontal_Mask)) return;
  QLineEdit::setAlignment((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
  if (hasFocus()) selectAll();
  update();
}

void TNumEdit::setDecimals(std::uint8_t d) {
  // Read before the places change, then written back rounded. Going from 2 places to 1 turns 12.34
  // into 12.3, and the lost digit does not come back.
  const long double v = Value();
  decimals_ = d;
  setValue(v);
}

void TNumEdit::setShowSeparator(bool s) {
  if (s == showSeparator_) return;
  showSeparator_ = s;
  update();
}

void TNumEdit::setValue(long double v) {
  setText(fixedFormat(v, decimals_));
  if (hasFocus()) selectAll();
  update();
}

long double TNumEdit::Value() const {
  // Digits and the first separator count; everything else (thousands separators, blanks,
  // letters, a minus sign past the first character) is dropped.
  const QChar sep = decimalSeparator();
  // The leading zero keeps the conversion valid for an empty text or a lone separator. With a
  // comma as separator, "-12,5" collects "012.5" and yields -12.5.
  QString collected = QStringLiteral("0");
  bool hasSep = false;
  const QString t = text();
  for (QChar c : t) {
    if (c.isDigit() && c.unicode() < 128) collected += c;
    else if (c == sep && !hasSep) {
      collected += '.';
      hasSep = true;
    }
  }
  long double v = collected.toDouble();
  // A lone "-" leaves just the starting "0" and so counts as plain zero.
  if (collected != QLatin1String("0") && t.startsWith('-')) v = -v;
  return v;
}

QString TNumEdit::fixedText() const { return fixedFormat(Value(), decimals_); }

QString TNumEdit::displayText() const {
  QString s = fixedText();
  if (!showSeparator_) return s;
  const QChar sep = decimalSeparator();
  // The group character is the opposite of the decimal separator, so the two cannot coincide.
  const QChar group = sep == ',' ? QChar('.') : QChar(',');
  const int start = s.startsWith('-') ? 1 : 0;
  int end = int(s.indexOf(sep));
  if (end < 0) end = int(s.size());
  // Works leftwards from the separator, so an insertion does not shift the positions still to
  // come: 1234567,89 gets a point at 4, then at 1, giving 1.234.567,89. Stopping above start keeps
  // -123,00 from becoming -.123,00.
  for (int i = end - 3; i > start; i -= 3) s.insert(i, group);
  return s;
}

void TNumEdit::typeText(const QString& s) {
  // The box does not scroll: what would not fit in its visible width is not typed.
  QString after = text();
  // Typing replaces the selection, so the width is measured on the text as it would be afterwards.
  // A box that is not visible skips the width test.
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  after.replace(start, int(selectedText().size()), s);
  const int room = contentsRect().width() - 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) - 4;
  if (isVisible() && fontMetrics().horizontalAdvance(after) > room) return;
  insert(s);
}

bool TNumEdit::event(QEvent* event) {
  // The form's shortcuts come before the box's own key handling (Ctrl+Z, Esc...): the box
  // never claims a key that a shortcut of its window wants.
  if (event->type() == QEvent::ShortcutOverride) return false;
  return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
  const QChar key = typedChar(event);
  if (key.isNull()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  filterKey(event, key);
}

void TNumEdit::filterKey(QKeyEvent* event, QChar key) {
  const QChar sep = decimalSeparator();
  if (key == ',' || key == '.') key = sep;
  const bool editingKey = key == kCtrlC || key == kBackspace || key == kCtrlV || key == kCtrlX;
  const bool accepted = editingKey || key == sep || key == '-' || (key >= '0' && key <= '9');
  const QString t = text();
  const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
  const int selLength = int(selectedText().size());
  // Also true for an empty text, where both lengths are 0.
  const bool wholeSelected = selLength == t.size();
  // With the caret before the minus sign only another "-" is taken; a digit there would land in
  // front of the sign.
  if (!accepted || (Value() < 0 && caret == 0 && selLength == 0 && key != '-') ||
      (key == sep && decimals_ == 0)) {
    beep();
    return;
  }
  if (key == '-') {
    if (wholeSelected) {
      typeText(QStringLiteral("-"));
      return;
    }
    // Toggles the sign and moves the caret along with its digit: "12" with the caret at 1 becomes
    // "-12" with the caret at 2. A value of zero stays as it is, without a beep.
    const long double v = Value();
    if (v > 0) {
      setText('-' + t);
      setCursorPosition(caret + 1);
    } else if (v < 0) {
      setText(t.mid(1));
      setCursorPosition(std::max(0, caret - 1));
    }
    return;
  }
  const int sepAt = int(t.indexOf(sep));
  if (key == sep) {
    // There is a separator already, so the key just moves the caret behind it.
    if (sepAt >= 0 && !wholeSelected) {
      setCursorPosition(sepAt + 1);
      return;
    }
    // A separator put inside a number turns the digits after it into decimals, so the excess is
    // cut first. With 2 places, "12345" and the caret at 1 is cut to "123" and ends as "1,23".
    if (!wholeSelected && t.size() - caret > decimals_) {
      setText(t.left(caret + decimals_));
      setCursorPosition(caret);
    }
    typeText(QString(sep));
    return;
  }
  // Backspace, copy and cut do not lengthen the decimal part, so they pass even when it is full;
  // paste does not.
  const bool exemptFromFull = key == kBackspace || key == kCtrlC || key == kCtrlX;
  if (!exemptFromFull && sepAt >= 0 && caret > sepAt && t.size() - sepAt - 1 >= decimals_ && selLength == 0) {
    if (caret >= t.size()) {
      beep();
      return;
    }
    // Gives up the last decimal to make room at the caret: in "1,23" with the caret at 3, typing 9
    // gives "1,29". At the very end there is nothing to push out, hence the beep above.
    setText(t.left(t.size() - 1));
    setCursorPosition(caret);
  }
  if (editingKey) QLineEdit::keyPressEvent(event);
  else typeText(QString(key));
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
  // Brings leftovers of earlier typing into fixed form, such as "12," into "12,00" with 2 places.
  setText(fixedText());
  QLineEdit::focusInEvent(event);
  emit entered();
  // Comes after the signal, so a text set by a slot of entered ends up selected too.
  selectAll();
}

bool TNumEdit::inRange() const {
  // Both bounds at 0 mean no limits. Otherwise both are checked, inclusively, so -10 to 0 is a
  // real range.
  if (minValue_ == 0 && maxValue_ == 0) return true;
  const long double v = Value();
  return minValue_ <= v && v <= maxValue_;
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (inRange()) {
    update();
    emit exited();
    return;
  }
  // exited is not emitted on this path, so its listeners hear only of values in range.
  if (OnOutOfRange) OnOutOfRange(this);
  else beep();
  selectAll();
  // take the focus back once the focus change in progress is over
  QTimer::singleShot(0, this, [this] {
    setFocus(Qt::OtherFocusReason);
    selectAll();
  });
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
  const bool hadFocus = hasFocus();
  QLineEdit::mousePressEvent(event);
  if (!hadFocus && event->button() == Qt::LeftButton) selectAll();
}

void TNumEdit::paintEvent(QPaintEvent* event) {
  // The focused box paints its raw text as usual; otherwise only the frame is drawn by the style
  // and displayText goes on top, leaving text() untouched.
  if (hasFocus()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter p(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  r.adjust(2, 0, -2, 0);
  p.setFont(font());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  p.setClipRect(r);
  p.drawText(r, int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, displayText());
}
