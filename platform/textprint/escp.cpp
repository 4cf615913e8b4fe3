/*
 * Turns laid-out pages of styled text runs into one byte stream of ESC/P printer commands and code
 * page 850 text. The stream opens with a reset and the page setup, then each run is placed by
 * absolute position, and the mode is switched only where it differs from what was last sent. That
 * remembered mode carries over lines and pages, so bytes that change the printer's mode must go
 * through the same bookkeeping.
 */
#include "platform/textprint/escp.h"

namespace kevra::textprint {

namespace {

constexpr char ESC = 0x1B;
constexpr char SI = 0x0F;   // condensed on
constexpr char DC2 = 0x12;  // condensed off

// Code page 850 for U+00A0 to U+00FF.
constexpr unsigned char kLatin1To850[96] = {
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE,
    0xAA, 0xF0, 0xA9, 0xEE, 0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA,
    0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8, 0xB7, 0xB5, 0xB6, 0xC7,
    0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA,
    0x9A, 0xED, 0xE8, 0xE1, 0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87,
    0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B, 0xD0, 0xA4, 0x95, 0xA2,
    0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98,
};

// The printer's mode as far as the stream has set it.
struct Mode {
  char base = 'P';  // ESC P 10 cpi, ESC M 12 cpi, ESC g 15 cpi
  bool condensed = false;
  bool doubleWidth = false;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// A style without a pitch of its own (0) takes the default. Pitches with no base command are built
// from two settings: 20 cpi is 12 cpi condensed, 5 cpi is 10 cpi at double width.
Mode modeOf(int style, int defaultPitch) {
  const int pitch = stylePitch(style) != 0 ? stylePitch(style) : defaultPitch;
  Mode m;
  switch (pitch) {
    case 5: m.doubleWidth = true; break;
    case 12: m.base = 'M'; break;
    case 15: m.base = 'g'; break;
    case 17: m.condensed = true; break;
    case 20: m.base = 'M'; m.condensed = true; break;
    default: break;
  }
  m.bold = style & Bold;
  m.italic = style & Italic;
  m.underline = style & Underline;
  return m;
}

// Going from 20 to 5 cpi sends ESC P, DC2 and ESC W 1; equal modes send nothing.
void switchMode(QByteArray& out, Mode& current, const Mode& wanted) {
  if (wanted.base != current.base) out.append(ESC).append(wanted.base);
  if (wanted.condensed != current.condensed) out.append(wanted.condensed ? SI : DC2);
  if (wanted.doubleWidth != current.doubleWidth)
    out.append(ESC).append('W').append(char(wanted.doubleWidth ? 1 : 0));
  if (wanted.bold != current.bold) out.append(ESC).append(wanted.bold ? 'E' : 'F');
  if (wanted.italic != current.italic) out.append(ESC).append(wanted.italic ? '4' : '5');
  if (wanted.underline != current.underline)
    out.append(ESC).append('-').append(char(wanted.underline ? 1 : 0));
  current = wanted;
}

// Absolute horizontal position of a page column, in 1/60 inch (17 cpi is 120/7 cpi).
int sixtiethsOf(int column, int defaultPitch) {
  // Columns count from 1. At 17 cpi a column is 3.5 units, with halves rounded up: column 2 gives
  // 4, column 3 gives 7.
  const int offset = column - 1;
  switch (defaultPitch) {
    case 17: return (offset * 7 + 1) / 2;
    default: return offset * 60 / defaultPitch;
  }
}

}  // namespace

// Gives one byte per UTF-16 unit, so a surrogate pair becomes two question marks. Control
// characters become '?' too, which keeps an ESC in the text from starting a command.
QByteArray toCodePage850(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F) out.append(char(u));
    else if (u >= 0xA0 && u <= 0xFF) out.append(char(kLatin1To850[u - 0xA0]));
    else out.append('?');
  }
  return out;
}

QByteArray escpStream(const QList<Page>& pages, const PageSettings& settings) {
  QByteArray out;
  out.append(ESC).append('@');
  // Assign code page 850 to character table 1 and select it.
  out.append(ESC).append("(t", 2).append(char(3)).append(char(0))
      .append(char(1)).append(char(3)).append(char(0));
  out.append(ESC).append('t').append(char(1));
  out.append(ESC).append(settings.linesPerInch == 8 ? '0' : '2');
  // The length counts lines at the spacing in force, so the spacing command has to come before it.
  out.append(ESC).append('C').append(char(settings.lines));
  Mode mode;
  switchMode(out, mode, modeOf(0, settings.defaultPitch));

  for (const Page& page : pages) {
    const QList<TextRun> runs = page.runsInPageOrder();
    // Runs on across the lines, which needs the runs in ascending line order from 1.
    qsizetype next = 0;
    const int lastLine = runs.isEmpty() ? 0 : runs.last().line;
    for (int line = 1; line <= lastLine; ++line) {
      for (; next < runs.size() && runs[next].line == line; ++next) {
        const TextRun& run = runs[next];
        // Uses the default pitch even for a run with its own, so columns line up whatever the
        // styles.
        const int at = sixtiethsOf(run.column, settings.defaultPitch);
        // Low byte first: column 51 at 10 cpi is 300, sent as 44 and 1.
        out.append(ESC).append('$').append(char(at & 0xFF)).append(char(at >> 8));
        switchMode(out, mode, modeOf(run.style, settings.defaultPitch));
        out.append(toCodePage850(run.text));
      }
      out.append("\r\n");
    }
    out.append('\f');
  }
  return out;
}

}  // namespace kevra::textprint
