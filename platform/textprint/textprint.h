#pragma once
// Dot-matrix text printing: a job of pages laid out on a grid of lines by columns.
//
// TextPrinter is the printing component a form owns: page settings, a job state machine
// (open, new page, text at a position, close) and the job's output (preview dialog, ESC/P
// byte stream to a file or a CUPS queue, or nothing but the pages held in memory).
// A page is held whole until the job closes, so text may be placed in any order.
#include <QColor>
#include <QList>
#include <QString>


namespace kevra::textprint {

// Style bits: emphasis plus at most one pitch. 0 is the job's default pitch, no emphasis.
enum Style : int {
  Bold = 1,
  Italic = 2,
  Underline = 4,
  Pitch5 = 8,
  Pitch10 = 16,
  Pitch12 = 32,
  Pitch17 = 64,
  Pitch20 = 128,
  Pitch15 = 256,
};
constexpr int kPitchBits = Pitch5 | Pitch10 | Pitch12 | Pitch17 | Pitch20 | Pitch15;

// Characters per inch of a style's pitch bit; 0 when the style carries none.
int stylePitch(int style);
// The style bit of a pitch in characters per inch (5, 10, 12, 15, 17, 20); 0 for others.
int pitchStyle(int charactersPerInch);

// Width in page columns of a text of n characters printed in `style` on a page whose
// default pitch is `defaultPitch`. The ratio r = default pitch / style pitch is taken to four
// decimals, a 17 cpi style counting as 17.1 (on a 17 cpi page r = 0.9942) and a 5 cpi style as
// r = 2; one character rounds n*r, longer texts round n*r - 0.49, halves to even. Style 0 or a
// style without a pitch bit gives n.
int textWidth(int n, int style, int defaultPitch);

struct PageSettings {
  int lines = 66;
  int columns = 80;
  int linesPerInch = 6;   // 6 or 8
  int defaultPitch = 10;  // 5, 10, 12, 15, 17 or 20 characters per inch
};

// One piece of text on a page. column is where it starts (from 1), width its page columns.
struct TextRun {
  int line = 0;
  int column = 0;
  int width = 0;
  int style = 0;
  QString text;
  QColor colour;  // invalid: the component's default font colour
  bool clipped = false;  // characters past the last column were dropped
};

// A page as held by the job: its runs in the order they were printed.
struct Page {
  QList<TextRun> runs;
  // The runs ordered as they appear on paper: by line, then column, then print order.
  QList<TextRun> runsInPageOrder() const;
};

// One line per run: "page line column width style |text|", numbers right-aligned, so a
// dump compares exactly and reads like a listing of the page.
QString dumpPages(const QList<Page>& pages);

enum class Output {
  Preview,  // close() shows the pages in the preview dialog, from which the user prints
  Print,    // close() sends the pages to the print target
  Hold,     // close() only keeps the pages (pages() still answers)
};

// Where printed bytes go: a file when filePath is set, else a CUPS queue through `lp`
// (queue empty: the system's default destination).
struct PrintTarget {
  QString filePath;
  QString queue;
};

class TextPrinter {
 public:
  TextPrinter();

  // Page settings: only between jobs (a change during a job is refused).
  void setLinesPerPage(int lines);
  void setColumns(int columns);
  void setLinesPerInch(int linesPerInch);
  void setDefaultPitch(int charactersPerInch);
  const PageSettings& settings() const { return settings_; }

  void setTitle(const QString& title) { title_ = title; }
  const QString& title() const { return title_; }
  void setOutput(Output output) { output_ = output; }
  Output output() const { return output_; }
  void setTarget(const PrintTarget& target) { target_ = target; }
  const PrintTarget& target() const { return target_; }
  void setCopies(int copies) { copies_ = copies < 1 ? 1 : copies; }
  int copies() const { return copies_; }

  // The job. Refusals (a job already open, no job open, a position outside the page, a
  // setting out of range) are shown in the component's message box and change nothing.
  // An empty text at a valid position places nothing.
  void open();
  void newPage();
  void print(int line, int column, const QString& text, int style = 0, const QColor& colour = {});
  // Prints text so that it ends just before `column`: it starts textWidth() columns to the
  // left of it, or at column 1 when that would be less than 1.
  void printRight(int line, int column, const QString& text, int style = 0,
                  const QColor& colour = {});
  // Ends the job and hands its pages to the output. The job is closed even when the output
  // fails; an output failure is thrown as std::runtime_error with its reason.
  void close();

  bool isOpen() const { return open_; }
  // The pages of the open job, or of the last job after close().
  const QList<Page>& pages() const { return pages_; }

 private:
  bool refuseUnlessOpen();
  void place(int line, int start, const QString& text, int style, const QColor& colour);
  void refuse(const QString& message) const;
  bool refuseDuringJob();

  PageSettings settings_;
  QString title_;
  Output output_ = Output::Preview;
  PrintTarget target_;
  int copies_ = 1;
  bool open_ = false;
  QList<Page> pages_;
};

}  // namespace kevra::textprint
