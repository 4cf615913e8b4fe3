#pragma once
// A one-line label whose text never widens its window: laid out, it asks only for the room of a
// few letters, and a text longer than the room it has is shown cut with an ellipsis, the whole
// text in its tool tip. text() is always the whole text.
#include <QLabel>

namespace kevra::ui {

class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  QSize minimumSizeHint() const override;
  // The text as it shows at the label's present width.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kevra::ui
