#pragma once
// Preview of a text-print job: the pages as the printer will put them on paper, one at a
// time, with page navigation, printing to the job's target and saving the printer stream.
#include "platform/textprint/textprint.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace kevra::textprint {

// One page drawn on white paper at `dpi` dots per inch: each character in its cell of its
// pitch, lines at the job's line spacing, bold, italic and underline as printed.
QImage renderPage(const Page& page, const PageSettings& settings, int dpi = 96);

class PreviewDialog : public QDialog {
  Q_OBJECT
 public:
  PreviewDialog(QList<Page> pages, PageSettings settings, const QString& title,
                QWidget* parent = nullptr);

  void setTarget(const PrintTarget& target) { target_ = target; }
  void setCopies(int copies) { copies_ = copies; }
  int currentPage() const { return current_; }  // from 0
  void showPage(int index);

 private:
  void printPages();
  void savePages();

  QList<Page> pages_;
  PageSettings settings_;
  QString title_;
  PrintTarget target_;
  int copies_ = 1;
  int current_ = 0;
  QLabel* paper_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
};

}  // namespace kevra::textprint
