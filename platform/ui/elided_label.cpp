/*
 * Cuts the text anew at every paint to fit the label's current width, and lets a layout shrink the
 * label below its full text.
 */
#include "platform/ui/elided_label.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace kevra::ui {

QSize ElidedLabel::minimumSizeHint() const {
  const QSize whole = QLabel::minimumSizeHint();
  const QMargins m = contentsMargins();
  const int few = fontMetrics().horizontalAdvance(QStringLiteral("Wwww…"));
  // A text 300 pixels wide with 40 for the sample asks for 40 plus margins; one of 20 keeps its
  // own smaller width.
  return {std::min(whole.width(), few + m.left() + m.right() + 2 * margin()), whole.height()};
}

QString ElidedLabel::shownText() const {
  const int room = contentsRect().width() - 2 * margin();
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  const QString shown = shownText();
  // The tool tip holds the whole text only while it is cut.
  const QString tip = shown == text() ? QString() : text();
  // Set only on a change, since setToolTip sends the label an event each time.
  if (toolTip() != tip) setToolTip(tip);
  QPainter painter(this);
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shown, foregroundRole());
}

}  // namespace kevra::ui
