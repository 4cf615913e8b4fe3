/*
 * Collects positioned text into pages and hands them to the chosen output when the job closes. The
 * flag open_ drives it: page settings change only while no job is open, and pages and text are
 * accepted only while one is. print and printRight both end in place, which checks the position,
 * cuts what does not fit and appends a run to the last page. textWidth turns character counts into
 * page columns for both alignment and clipping. The pages outlive close and are dropped by the
 * next open.
 */
#include "platform/textprint/textprint.h"

#include "platform/textprint/escp.h"
#include "platform/textprint/print_output.h"
#include "platform/textprint/preview_dialog.h"
#include "platform/ui/message_box.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace kevra::textprint {

namespace {

// A style's pitch in the ratio rule: a 17 characters-per-inch style counts as 17.1 (what the
// printer's condensed mode really gives). The job's default pitch counts as it is.
double stylePitchForRatio(int cpi) { return cpi == 17 ? 17.1 : double(cpi); }

// Integer division of a non-negative numerator by 10000, halves to the even neighbour.
long long roundTenThousandths(long long numerator) {
  // Halves go to the even side: 25000 gives 2 and 35000 gives 4.
  long long q = numerator / 10000;
  const long long rem = numerator % 10000;
  if (rem > 5000 || (rem == 5000 && (q % 2) != 0)) ++q;
  return q;
}

}  // namespace

// With several pitch bits set the first test that matches wins, so Pitch17 with Pitch20 gives 17;
// Pitch15 comes last.
int stylePitch(int style) {
  if (style & Pitch5) return 5;
  if (style & Pitch10) return 10;
  if (style & Pitch12) return 12;
  if (style & Pitch17) return 17;
  if (style & Pitch20) return 20;
  if (style & Pitch15) return 15;
  return 0;
}

int pitchStyle(int cpi) {
  switch (cpi) {
    case 5: return Pitch5;
    case 10: return Pitch10;
    case 12: return Pitch12;
    case 15: return Pitch15;
    case 17: return Pitch17;
    case 20: return Pitch20;
    default: return 0;
  }
}

// Works in whole ten-thousandths so that halves are met exactly. Ten characters of Pitch17 on a 10
// cpi page: k = 5848, 58480 - 4900 = 53580, width 5. A width can be 0: one Pitch20 character on a
// 5 cpi page has k = 2500.
int textWidth(int n, int style, int defaultPitch) {
  if (n <= 0) return 0;
  const int pitch = stylePitch(style);
  double ratio = 1.0;
  if (style != 0 && pitch != 0)
    ratio = pitch == 5 ? 2.0 : double(defaultPitch) / stylePitchForRatio(pitch);
  const long long k = std::llround(ratio * 10000.0);
  const long long numerator = n == 1 ? k : std::max(0LL, n * k - 4900);
  return int(roundTenThousandths(numerator));
}

QList<TextRun> Page::runsInPageOrder() const {
  QList<TextRun> ordered = runs;
  // The sort must be stable: runs at the same line and column keep their print order. It works on
  // a copy, so the stored order stays.
  std::stable_sort(ordered.begin(), ordered.end(), [](const TextRun& a, const TextRun& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return ordered;
}

QString dumpPages(const QList<Page>& pages) {
  QString out;
  for (qsizetype p = 0; p < pages.size(); ++p) {
    for (const TextRun& run : pages[p].runsInPageOrder()) {
      out += QStringLiteral("%1 %2 %3 %4 %5 |%6|%7\n")
                 .arg(p + 1, 2)
                 .arg(run.line, 3)
                 .arg(run.column, 4)
                 .arg(run.width, 3)
                 .arg(run.style, 3)
                 .arg(run.text)
                 .arg(run.clipped ? QStringLiteral(" clipped") : QString());
    }
  }
  return out;
}

TextPrinter::TextPrinter() : title_(QCoreApplication::translate("kevra::textprint", "Relatório")) {}

void TextPrinter::refuse(const QString& message) const {
  kevra::ui::MessageBox::warningTitled(title_, message);
}

// Returns true when the change was refused, so a setter must return at once on true.
bool TextPrinter::refuseDuringJob() {
  if (!open_) return false;
  refuse(QCoreApplication::translate(
      "kevra::textprint", "As configurações da página não podem mudar com um relatório aberto."));
  return true;
}

void TextPrinter::setLinesPerPage(int lines) {
  if (refuseDuringJob()) return;
  if (lines < 1 || lines > 127)
    return refuse(
        QCoreApplication::translate("kevra::textprint", "Número de linhas por página inválido: %1.")
            .arg(lines));
  settings_.lines = lines;
}

void TextPrinter::setColumns(int columns) {
  if (refuseDuringJob()) return;
  if (columns < 1 || columns > 999)
    return refuse(
        QCoreApplication::translate("kevra::textprint", "Número de colunas inválido: %1.")
            .arg(columns));
  settings_.columns = columns;
}

void TextPrinter::setLinesPerInch(int linesPerInch) {
  if (refuseDuringJob()) return;
  if (linesPerInch != 6 && linesPerInch != 8)
    return refuse(
        QCoreApplication::translate("kevra::textprint",
                                    "Linhas por polegada inválidas: %1 (use 6 ou 8).")
            .arg(linesPerInch));
  settings_.linesPerInch = linesPerInch;
}

void TextPrinter::setDefaultPitch(int cpi) {
  if (refuseDuringJob()) return;
  // pitchStyle doubles as the list of accepted pitches: 0 means there is no such pitch.
  if (pitchStyle(cpi) == 0)
    return refuse(
        QCoreApplication::translate("kevra::textprint", "Caracteres por polegada inválidos: %1.")
            .arg(cpi));
  settings_.defaultPitch = cpi;
}

void TextPrinter::open() {
  if (open_)
    return refuse(QCoreApplication::translate("kevra::textprint", "Já existe um relatório aberto."));
  pages_.clear();
  // A job starts with one page, so place can rely on pages_.last() existing.
  pages_.append(Page{});
  open_ = true;
}

bool TextPrinter::refuseUnlessOpen() {
  if (open_) return false;
  refuse(QCoreApplication::translate("kevra::textprint",
                                     "Nenhum relatório aberto. Abra o relatório antes de imprimir."));
  return true;
}

// place writes to the last page only, so earlier pages can no longer receive text after this.
void TextPrinter::newPage() {
  if (refuseUnlessOpen()) return;
  pages_.append(Page{});
}

void TextPrinter::print(int line, int column, const QString& text, int style, const QColor& colour) {
  if (refuseUnlessOpen()) return;
  place(line, column, text, style, colour);
}

void TextPrinter::printRight(int line, int column, const QString& text, int style,
                             const QColor& colour) {
  if (refuseUnlessOpen()) return;
  // The column is tested before the width is subtracted. Otherwise column 85 on an 80-column page
  // with a text 10 wide would start at 75 and be accepted.
  if (column < 1 || column > settings_.columns) {
    place(line, column, text, style, colour);  // refused there with the position
    return;
  }
  const int start = column - textWidth(int(text.size()), style, settings_.defaultPitch);
  // A text too wide for the space on its left starts at column 1 and then runs past `column`: 5
  // columns of text before column 3 cover 1 to 5.
  place(line, std::max(1, start), text, style, colour);
}

void TextPrinter::place(int line, int start, const QString& text, int style, const QColor& colour) {
  if (line < 1 || line > settings_.lines || start < 1 || start > settings_.columns) {
    return refuse(QCoreApplication::translate("kevra::textprint",
                                              "Posição fora da página: linha %1, coluna %2 (a página "
                                              "tem %3 linhas e %4 colunas).")
                      .arg(line)
                      .arg(start)
                      .arg(settings_.lines)
                      .arg(settings_.columns));
  }
  if (text.isEmpty()) return;  // nothing to put on paper
  // As on paper, what runs past the last column is lost: keep the characters that fit.
  TextRun run{line, start, 0, style, text, colour, false};
  // Start 78 of 80 columns leaves room for 3. On a 10 cpi page 7 characters of Pitch17 measure 4
  // and 6 measure 3, so the loop below keeps 6.
  const int room = settings_.columns - start + 1;
  qsizetype n = text.size();
  while (n > 0 && textWidth(int(n), style, settings_.defaultPitch) > room) --n;
  // n can reach 0, as for a Pitch5 character in the last column, which needs 2 columns; the run is
  // then still stored, with empty text and marked as clipped.
  if (n < text.size()) {
    run.text = text.left(n);
    run.clipped = true;
  }
  run.width = textWidth(int(run.text.size()), style, settings_.defaultPitch);
  pages_.last().runs.append(run);
}

void TextPrinter::close() {
  if (refuseUnlessOpen()) return;
  // Cleared before any output, so an exception from sendToTarget leaves the job closed with its
  // pages kept, and a new job can be opened.
  open_ = false;
  switch (output_) {
    case Output::Hold:
      return;
    case Output::Print: {
      sendToTarget(escpStream(pages_, settings_), target_, title_, copies_);
      return;
    }
    case Output::Preview: {
      // The dialog gets its own copy of the pages. Its constructor selects an empty target, so the
      // job's target is set afterwards, before exec. Errors while printing from the dialog are
      // shown there and do not reach the caller of close.
      PreviewDialog preview(pages_, settings_, title_);
      preview.setTarget(target_);
      preview.setCopies(copies_);
      preview.exec();
      return;
    }
  }
}

}  // namespace kevra::textprint
