#pragma once
// Preview of a text-print job: the pages as the printer will put them on paper, one at a
// time, with page navigation (buttons, PgDn/PgUp/Home/End and the mouse wheel, which scroll
// through a page taller than the view before turning it), the zoom choices of the report
// preview, the choice of printer, printing and saving the printer stream.
#include "platform/textprint/textprint.h"

#include <QDialog>
#include <QImage>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kevra::textprint {

// One page drawn on white paper at `dpi` dots per inch: each character in its cell of its
// pitch, lines at the job's line spacing, bold, italic and underline as printed.
QImage renderPage(const Page& page, const PageSettings& settings, int dpi = 96);

class PreviewDialog : public QDialog {
  Q_OBJECT
 public:
  PreviewDialog(QList<Page> pages, PageSettings settings, const QString& title,
                QWidget* parent = nullptr);

  // The job's target is the printer chosen first: its file, or its queue (empty: the system's
  // default destination). The CUPS destinations of this machine are offered besides.
  void setTarget(const PrintTarget& target);
  // Where "Imprimir" sends the pages: the printer chosen in the dialog.
  PrintTarget chosenTarget() const;
  void setCopies(int copies) { copies_ = copies; }
  int currentPage() const { return current_; }  // from 0
  void showPage(int index);
  // Dots per inch the page is drawn at now (96 is the paper's size on a common screen).
  int pageDpi() const { return dpi_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void printPages();
  void savePages();
  // The file the user names in the save dialog, with ".prn" when typed without an extension;
  // empty when cancelled.
  QString askSavePath();
  // PgDn/PgUp: a view further down or up the page, the next or previous page at its end;
  // Home/End: the top of the first page, the end of the last; false for other keys.
  bool pageByKey(const QKeyEvent* event);
  // The wheel turns the page once the view is scrolled to that end of the page.
  bool pageByWheel(const QWheelEvent* event);
  // Draws the current page at the zoom chosen in the zoom list.
  void applyZoom();

  QList<Page> pages_;
  PageSettings settings_;
  QString title_;
  PrintTarget target_;
  int copies_ = 1;
  int current_ = 0;
  int dpi_ = 96;
  QScrollArea* scroll_ = nullptr;
  QComboBox* zoom_ = nullptr;
  QLabel* paper_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QComboBox* printer_ = nullptr;
  QBoxLayout* controls_ = nullptr;  // the paging and the output controls, in one row or two
};

// The CUPS destinations known on this machine, by name, that can be handed to `lp`.
QStringList availableQueues();

}  // namespace kevra::textprint
