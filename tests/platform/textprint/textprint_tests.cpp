// The text-print component: width rule, placement and clipping, the job's refusals, the page
// dump, the ESC/P stream, the print targets and the preview.
#include "platform/i18n/language_dispatcher.h"
#include "platform/textprint/escp.h"
#include "platform/textprint/preview_dialog.h"
#include "platform/textprint/print_output.h"
#include "platform/textprint/textprint.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "support/window_fit_check.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMultiMap>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace kevra::textprint;

namespace {

// A component with the CTRC page set-up (lines, 140 columns, 6 lpi, 17 cpi) that keeps its pages.
void setUp(TextPrinter& p, int lines = 36, int columns = 140) {
  // The title also heads the component's message boxes: the refusal test expects "Teste" as the
  // box title.
  p.setTitle(QStringLiteral("Teste"));
  p.setLinesPerPage(lines);
  p.setColumns(columns);
  p.setLinesPerInch(6);
  p.setDefaultPitch(17);
  // Hold makes close() neither print nor open the preview, so a test can read the result through
  // pages(). Tests of the other outputs must call setOutput() again after this function.
  p.setOutput(Output::Hold);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Callers compare against non-empty bytes, which makes a missing file fail the comparison.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts `dir` alone on PATH for the life of the object.
struct PathOverride {
  // `saved` is initialised before the constructor body runs, so it holds the old PATH and not the
  // replacement. The environment belongs to the whole process: the object's scope must cover the
  // moment lp is looked up and end before anything that needs the usual PATH.
  explicit PathOverride(const QString& dir) : saved(qgetenv("PATH")) { qputenv("PATH", dir.toLocal8Bit()); }
  ~PathOverride() { qputenv("PATH", saved); }
  QByteArray saved;
};

}  // namespace

// The expected widths follow one rule: the ratio is the default pitch over the style's pitch, and
// n times the ratio, less 0.49, is rounded to whole columns. A single character is rounded without
// the 0.49: at 10 cpi on a 17 cpi page 1.7 gives 2, where 1.21 would give 1. Six characters at 15
// cpi on the same page give 6.8 - 0.49 = 6.31, so 6.
TEST(TextPrintWidth, RightAlignedWidthPerPitch) {
  struct Case { int n, style, defaultPitch, width; };
  const Case cases[] = {
      {5, 0, 17, 5},            // default pitch: n columns
      {1, 0, 17, 1},
      {9, Bold, 17, 9},         // emphasis without a pitch counts as the default pitch
      {8, Pitch17, 17, 7},      // 17 / 17.1 = 0.9942: "21000,00" takes 7 columns
      {7, Pitch17, 17, 6},      // 7 * 0.9942 - 0.49 = 6.47
      {5, Pitch17, 17, 4},      // "15,50": 4.48
      {1, Pitch17, 17, 1},      // 0.9942 rounds to 1
      {1, Pitch10, 17, 2},      // 1.7 rounds to 2
      {6, Pitch10, 17, 10},     // 6 * 1.7 - 0.49 = 9.71
      {7, Pitch10, 17, 11},     // "1234,50" at 10 cpi on the 17 cpi page
      {17, Pitch10, 17, 28},    // 28.41: the page's 17 is not read as 17.1 (that gives 29)
      {6, Pitch12, 17, 8},      // 1.4167
      {6, Pitch15, 17, 6},      // 1.1333
      {6, Pitch20, 17, 5},      // 0.85
      {6, Pitch5, 17, 12},      // a 5 cpi style counts as ratio 2
      {5, Pitch17, 10, 2},      // 10 / 17.1 = 0.5848
      {6, Pitch10 | Bold, 10, 6},
      {3, Pitch10, 15, 4},      // 1.5: 4.5 - 0.49 = 4.01
      {1, Pitch10, 15, 2},      // 1.5 exactly: half to even gives 2
      {1, Pitch20, 10, 0},      // 0.5 exactly: half to even gives 0
      {0, Pitch10, 17, 0},
  };
  // The failure message carries the three inputs, because the cases share one EXPECT and the line
  // number alone would not tell which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(textWidth(c.n, c.style, c.defaultPitch), c.width)
        << "n=" << c.n << " style=" << c.style << " default=" << c.defaultPitch;
}

// The column given to printRight() is the one after the text: the start is the column less the
// width, and not less than 1. So five characters against column 11 start at 11 - 5 = 6 and end in
// column 10.
TEST(TextPrintJob, RightAlignedTextEndsBeforeItsColumn) {
  kevra::ui::ScriptedMessageBoxes boxes;
  TextPrinter p;
  setUp(p);
  p.open();
  p.printRight(20, 11, QStringLiteral("12,50"));             // columns 6..10
  p.printRight(5, 1, QStringLiteral("X"));                   // would start at 0: starts at 1
  // The width comes from the pitch rule and not from the character count: 7 * 1.7 - 0.49 = 11.41,
  // so 11 columns, and 94 - 11 = 83.
  p.printRight(32, 94, QStringLiteral("1234,50"), Pitch10);  // 11 columns: starts at 83
  p.close();
  // ASSERT and not EXPECT: the lines below index the page and its runs, which must exist first.
  ASSERT_EQ(p.pages().size(), 1);
  const auto& runs = p.pages()[0].runs;
  ASSERT_EQ(runs.size(), 3);
  EXPECT_EQ(runs[0].column, 6);
  EXPECT_EQ(runs[0].width, 5);
  EXPECT_EQ(runs[1].column, 1);
  EXPECT_EQ(runs[2].column, 83);
  EXPECT_EQ(runs[2].width, 11);
  EXPECT_TRUE(boxes.empty());
}

// Clipping counts columns and not characters. From column 135 to 140 there are six columns; at 10
// cpi four characters take 4 * 1.7 - 0.49 = 6.31, so 6, while five would take 8.01, so 8, and no
// longer fit.
TEST(TextPrintJob, TextPastTheLastColumnIsClippedAtThePageEdge) {
  kevra::ui::ScriptedMessageBoxes boxes;
  TextPrinter p;
  setUp(p);
  p.open();
  p.print(1, 135, QStringLiteral("ABCDEFGHIJ"));           // six columns left
  p.print(2, 135, QStringLiteral("ABCDEFGHIJ"), Pitch10);  // four characters take six columns
  p.print(3, 140, QStringLiteral("Z"));
  p.print(4, 131, QStringLiteral("ABCDEFGHIJ"));           // fits exactly
  p.close();
  // A dump line holds the page, line, column, width in columns and style bits, then the text
  // between bars and a mark if it was cut. Style 16 in the second line is Pitch10.
  EXPECT_EQ(dumpPages(p.pages()),
            " 1   1  135   6   0 |ABCDEF| clipped\n"
            " 1   2  135   6  16 |ABCD| clipped\n"
            " 1   3  140   1   0 |Z|\n"
            " 1   4  131  10   0 |ABCDEFGHIJ|\n");
  // Losing the end of a text raises no box, unlike a start position outside the page, which is
  // refused with one.
  EXPECT_TRUE(boxes.empty());
}

// A misuse of the job is reported in a message box and not by an exception, and leaves the pages
// and the settings as they were. Both ends of the line range are tried, 0 and 37 on a 36-line
// page, and likewise columns 0 and 141 of 140.
TEST(TextPrintJob, RefusalsAreShownInTheComponentsBoxAndChangeNothing) {
  // `act` is run on a printer that already has an open job with one text, so the cases that need
  // no job have to close it themselves first.
  struct Case {
    const char* what;
    std::function<void(TextPrinter&)> act;
    QString message;
  };
  const Case cases[] = {
      {"print without a job", [](TextPrinter& p) { p.close(); p.print(1, 1, "A"); },
       "Nenhum relatório aberto. Abra o relatório antes de imprimir."},
      {"new page without a job", [](TextPrinter& p) { p.close(); p.newPage(); },
       "Nenhum relatório aberto. Abra o relatório antes de imprimir."},
      {"second open", [](TextPrinter& p) { p.open(); }, "Já existe um relatório aberto."},
      {"line 0", [](TextPrinter& p) { p.print(0, 1, "A"); },
       "Posição fora da página: linha 0, coluna 1 (a página tem 36 linhas e 140 colunas)."},
      {"line past the page", [](TextPrinter& p) { p.print(37, 1, "A"); },
       "Posição fora da página: linha 37, coluna 1 (a página tem 36 linhas e 140 colunas)."},
      {"column past the page", [](TextPrinter& p) { p.printRight(2, 141, "A"); },
       "Posição fora da página: linha 2, coluna 141 (a página tem 36 linhas e 140 colunas)."},
      {"column 0", [](TextPrinter& p) { p.print(2, 0, "A"); },
       "Posição fora da página: linha 2, coluna 0 (a página tem 36 linhas e 140 colunas)."},
      {"settings during a job", [](TextPrinter& p) { p.setLinesPerPage(48); },
       "As configurações da página não podem mudar com um relatório aberto."},
  };
  // The boxes and the printer are built anew for each case, so the count of one below belongs to
  // this case's refusal alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kevra::ui::ScriptedMessageBoxes boxes;
    TextPrinter p;
    setUp(p);
    p.open();
    p.print(1, 1, QStringLiteral("kept"));
    // The snapshot also serves the cases that call close(), since closing a held job keeps its
    // pages.
    const QString before = dumpPages(p.pages());
    c.act(p);
    // Exactly one box is required, and last() is read only after that has been established.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Teste"));
    EXPECT_EQ(boxes.last().text, c.message);
    EXPECT_EQ(dumpPages(p.pages()), before);
    // This matters for the "settings during a job" case: 48 lines were asked for and the page must
    // still have 36.
    EXPECT_EQ(p.settings().lines, 36);
  }
}

// Pages keep their runs in print order, while the dump sorts them by line and then column.
// "depois" is therefore the first run of page 1 but the last of its lines in the dump.
TEST(TextPrintJob, PagesAreHeldWholeAndDumpedInPageOrder) {
  kevra::ui::ScriptedMessageBoxes boxes;
  TextPrinter p;
  setUp(p, 10, 40);
  p.open();
  p.print(5, 20, QStringLiteral("depois"));
  p.print(2, 3, QStringLiteral("antes"), Bold | Pitch10);
  p.print(5, 2, QStringLiteral("esquerda"));
  p.print(6, 2, QString());  // an empty text puts nothing on paper
  // Two page breaks in a row leave page 2 empty. It counts among the three pages but gives no line
  // in the dump, which goes from page 1 to page 3.
  p.newPage();
  p.newPage();
  // The width of 4 in the dump counts characters, not the six UTF-8 bytes of the text. Style 6 is
  // Italic and Underline together, as 17 above is Bold with Pitch10.
  p.print(1, 1, QStringLiteral("Ação"), Italic | Underline);
  p.close();
  ASSERT_EQ(p.pages().size(), 3);
  EXPECT_EQ(p.pages()[0].runs[0].text, QStringLiteral("depois"));  // print order kept
  EXPECT_EQ(dumpPages(p.pages()),
            " 1   2    3   8  17 |antes|\n"
            " 1   5    2   8   0 |esquerda|\n"
            " 1   5   20   6   0 |depois|\n"
            " 3   1    1   4   6 |Ação|\n");
  EXPECT_FALSE(p.isOpen());
  // Opening again drops the pages of the closed job, so whoever needs them must read them between
  // close() and the next open().
  p.open();  // a new job starts empty
  EXPECT_EQ(p.pages().size(), 1);
  EXPECT_TRUE(p.pages()[0].runs.isEmpty());
}

TEST(TextPrintEscP, OnePageGivesTheExpectedStream) {
  kevra::ui::ScriptedMessageBoxes boxes;
  TextPrinter p;
  setUp(p, 4, 20);
  p.open();
  p.print(3, 5, QStringLiteral("Ç"), Bold | Pitch10);
  p.print(1, 1, QStringLiteral("AB"));
  p.close();
  const QByteArray expected =
      QByteArray("\x1b@", 2)                              // reset
      + QByteArray("\x1b(t\x03\x00\x01\x03\x00", 8)       // table 1 = code page 850
      + QByteArray("\x1bt\x01", 3)                        // select table 1
      + QByteArray("\x1b" "2", 2)                         // 1/6 inch line spacing
      + QByteArray("\x1b" "C\x04", 3)                     // page of 4 lines
      + QByteArray("\x0f", 1)                             // 17 cpi: condensed
      + QByteArray("\x1b$\x00\x00" "AB\r\n", 8)           // line 1 at column 1
      + QByteArray("\r\n", 2)                             // line 2 empty
      + QByteArray("\x1b$\x0e\x00\x12\x1b" "E\x80\r\n", 10)  // column 5 = 14/60 in, 10 cpi bold
      + QByteArray("\f", 1);
  // Comparing as spaced hex makes a failure show the differing control bytes, which would be
  // unreadable as raw text.
  EXPECT_EQ(escpStream(p.pages(), p.settings()).toHex(' '), expected.toHex(' '));
}

// The style set by one run stays in force for the next, across line ends too. The stream therefore
// carries only the differences, and must also switch off what the next run no longer wants.
TEST(TextPrintEscP, EmphasisAndPitchSwitchOnlyWhenTheyChange) {
  // The page is built by hand, without a TextPrinter, so that the styles and columns of
  // neighbouring runs are chosen exactly. The first four values of a run are line, column, width
  // and style.
  Page page;
  page.runs = {{1, 1, 2, Pitch12 | Underline, "ab", {}, false},
               {1, 10, 2, Pitch12 | Underline, "cd", {}, false},
               {2, 1, 1, Pitch5 | Italic, "e", {}, false},
               {3, 1, 1, Pitch20, "f", {}, false}};
  // Three lines of 40 columns at 8 lines per inch, with a default pitch of 10.
  const PageSettings settings{3, 40, 8, 10};
  const QByteArray stream = escpStream({page}, settings);
  // The set-up commands are skipped: the body starts after the three bytes of the page length
  // command. With a default pitch of 10 no condensed byte stands between them, as it does on the
  // 17 cpi page.
  const QByteArray body = stream.mid(stream.indexOf("\x1b" "C\x03") + 3);
  EXPECT_EQ(body.toHex(' '),
            (QByteArray("\x1b$\x00\x00\x1bM\x1b-\x01" "ab", 11)
             + QByteArray("\x1b$\x36\x00" "cd\r\n", 8)
             + QByteArray("\x1b$\x00\x00\x1bP\x1bW\x01\x1b" "4\x1b-\x00" "e\r\n", 17)
             + QByteArray("\x1b$\x00\x00\x1bM\x0f\x1bW\x00\x1b" "5f\r\n", 15)
             + QByteArray("\f", 1)).toHex(' '));
  EXPECT_NE(stream.indexOf("\x1b" "0"), -1);  // 8 lines per inch
}

// The output happens inside close(), so the file is read after it. Copies to a file are made by
// writing the whole stream once per copy, and the pages remain available afterwards to work out
// the expected bytes.
TEST(TextPrintOutput, PrintingWritesTheStreamToAFile) {
  kevra::ui::ScriptedMessageBoxes boxes;
  QTemporaryDir dir;
  TextPrinter p;
  setUp(p, 4, 20);
  p.setOutput(Output::Print);
  p.setCopies(2);
  // A target is a file path followed by a queue name. With a path set and no queue, the bytes go
  // to the file.
  p.setTarget({dir.filePath("job.prn"), {}});
  p.open();
  p.print(1, 1, QStringLiteral("AB"));
  p.close();
  const QByteArray one = escpStream(p.pages(), p.settings());
  EXPECT_EQ(readAll(dir.filePath("job.prn")), one + one);
}

// A small open job for `target` holding "AB" on its first page.
void openJob(TextPrinter& p, Output output, const PrintTarget& target) {
  // setUp() selects Hold, so the wanted output has to be set after it. The job is left open on
  // purpose: the caller's close() is the step that prints or shows the preview, and the caller may
  // need to arrange for the dialog or the error first.
  setUp(p, 4, 20);
  p.setOutput(output);
  p.setTarget(target);
  p.open();
  p.print(1, 1, QStringLiteral("AB"));
}

// A stand-in lp in `dir` that records its arguments (dir/args) and what it reads (dir/data).
void writeFakeLp(const QTemporaryDir& dir) {
  // An ASSERT in a helper returns from the helper alone; the calling test would go on and fail
  // later on the missing records.
  QFile f(dir.filePath("lp"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Each argument goes on a line of its own, so an argument split at a space would show up as
  // extra lines. arg() replaces %1 and %2 and leaves the %s for the script's printf.
  f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\ncat > '%2'\n")
              .arg(dir.filePath("args"), dir.filePath("data"))
              .toLocal8Bit());
  // Without the execute permission the script could not be started as a program from PATH.
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The title holds a semicolon and spaces that a shell would act on. It must reach lp as a single
// argument, and the bytes must arrive unchanged on its standard input.
TEST(TextPrintOutput, PrintingToCupsHandsTheBytesToLpWithoutAShell) {
  kevra::ui::ScriptedMessageBoxes boxes;
  QTemporaryDir dir;
  writeFakeLp(dir);
  const QByteArray bytes("\x1b@hello\f");
  {
    PathOverride path(dir.path() + ":/usr/bin:/bin");
    // The records are read right after this call, which therefore has to return only when lp has
    // finished writing them.
    sendToTarget(bytes, {{}, QStringLiteral("matricial_1")}, QStringLiteral("Emissão; rm -rf /"), 3);
  }
  EXPECT_EQ(readAll(dir.filePath("data")), bytes);
  // "-o raw" asks CUPS to pass the ESC/P bytes through unfiltered, and "--" ends the options.
  EXPECT_EQ(QString::fromLocal8Bit(readAll(dir.filePath("args"))),
            QStringLiteral("-d\nmatricial_1\n-n\n3\n-o\nraw\n-t\nEmissão; rm -rf /\n--\n"));
}

// With direct printing a failure leaves close() as an exception whose text tells the user what is
// wrong. The job must be closed all the same, with its pages kept.
TEST(TextPrintOutput, FailuresGiveClearErrorsAndCloseTheJob) {
  kevra::ui::ScriptedMessageBoxes boxes;
  QTemporaryDir empty;
  struct Case { const char* what; PrintTarget target; const char* message; };
  const Case cases[] = {
      {"no lp", {{}, "matricial"}, "pacote cups-client"},
      {"a file that cannot be written", {empty.filePath("no/such/dir/job.prn"), {}},
       "Não foi possível gravar a impressão"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty directory is the whole PATH, so the "no lp" case gives the same result on machines
    // where CUPS is installed.
    PathOverride path(empty.path());
    TextPrinter p;
    openJob(p, Output::Print, c.target);
    try {
      p.close();
      // Reached only if close() returned normally. ADD_FAILURE records this without throwing, so
      // the checks below still run.
      ADD_FAILURE() << "close() should have failed";
    } catch (const std::runtime_error& e) {
      // Only a telling part of the message is compared, so the rest, such as a path or a system
      // error, may vary.
      EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QString::fromUtf8(c.message)), -1) << e.what();
    }
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(p.pages().size(), 1);
  }
  // The queue name becomes an argument of lp: a leading dash could be read as an option, and
  // spaces or path parts are refused as well. Dashes, dots, underscores and "@" inside a name are
  // accepted.
  EXPECT_FALSE(isValidQueueName(QStringLiteral("-oraw")));
  EXPECT_FALSE(isValidQueueName(QStringLiteral("fila com espaço")));
  EXPECT_FALSE(isValidQueueName(QStringLiteral("../fila")));
  EXPECT_TRUE(isValidQueueName(QStringLiteral("Epson_LX-350@servidor.local")));
}

TEST(TextPrintPreview, CloseShowsThePagesInThePreviewDialog) {
  kevra::ui::ScriptedMessageBoxes boxes;
  TextPrinter p;
  setUp(p, 12, 60);
  p.setOutput(Output::Preview);
  p.open();
  p.print(2, 5, QStringLiteral("Primeira página"), Bold);
  p.newPage();
  p.printRight(3, 40, QStringLiteral("Segunda"), Pitch10);
  QString firstLabel, lastLabel;
  bool nextEnabledAtEnd = true;
  // The handler has to be registered before close(), which does not return while the dialog is
  // open. It copies what it sees into locals, to be checked once the dialog is gone.
  kevra::ui::whenModal([&](QWidget* dialog) {
    firstLabel = dialog->findChild<QLabel*>("L_Pagina")->text();
    dialog->findChild<QPushButton*>("B_Proxima")->click();
    lastLabel = dialog->findChild<QLabel*>("L_Pagina")->text();
    nextEnabledAtEnd = dialog->findChild<QPushButton*>("B_Proxima")->isEnabled();
    // Without this click the dialog would stay open and close() below would not return.
    dialog->findChild<QPushButton*>("B_Fechar")->click();
  });
  p.close();
  EXPECT_EQ(firstLabel, QStringLiteral("Página 1 de 2"));
  EXPECT_EQ(lastLabel, QStringLiteral("Página 2 de 2"));
  EXPECT_FALSE(nextEnabledAtEnd);
  EXPECT_FALSE(p.isOpen());
}

// Here a failed print is shown in an error box over the preview, and not thrown from close() as
// with direct printing. The preview closes itself after a successful print and stays open after a
// failure, so that the user can choose another printer.
TEST(TextPrintPreview, PrintingFromThePreviewSendsTheStreamOrShowsWhyNot) {
  kevra::ui::ScriptedMessageBoxes boxes;
  QTemporaryDir dir;
  struct Case { const char* what; PrintTarget target; bool printed; };
  const Case cases[] = {
      {"to a file", {dir.filePath("preview.prn"), {}}, true},
      {"to CUPS without lp", {{}, "matricial"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PathOverride path(dir.path());  // no lp here
    // The box recorder is shared by both cases, so it is emptied to keep the counts apart.
    boxes.clear();
    TextPrinter p;
    openJob(p, Output::Preview, c.target);
    bool stillOpen = false;
    kevra::ui::whenModal([&](QWidget* dialog) {
      dialog->findChild<QPushButton*>("B_Imprimir")->click();
      stillOpen = dialog->isVisible();
      // After a failure the handler must close the preview itself, or close() would wait on it for
      // good.
      if (stillOpen) dialog->findChild<QPushButton*>("B_Fechar")->click();
    });
    p.close();
    EXPECT_EQ(stillOpen, !c.printed);
    if (c.printed) {
      EXPECT_EQ(readAll(c.target.filePath), escpStream(p.pages(), p.settings()));
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.count(), 1);
      EXPECT_EQ(boxes.last().icon, kevra::ui::MessageBox::Icon::Error);
      EXPECT_NE(boxes.last().text.indexOf("cups-client"), -1);
    }
  }
}

// In a Spanish or English session the component's own messages are in that language: the title
// it gives a job by default, its refusals, and the preview's box when lp is missing.
TEST(TextPrintPreview, TheComponentsMessagesFollowTheSessionsLanguage) {
  kevra::i18n::LanguageDispatcher language;
  QTemporaryDir dir;
  // The language is the number given to the dispatcher: 1 Portuguese, 2 Spanish, 3 English. The
  // texts are full messages, so a half-translated one fails too.
  struct Case { int language; const char* title; const char* refusal; const char* noLp; };
  const Case cases[] = {
      {1, "Relatório", "Já existe um relatório aberto.",
       "O comando \"lp\" do CUPS não está instalado (pacote cups-client): não é possível enviar a "
       "impressão à fila. Instale-o ou imprima para um arquivo."},
      {2, "Informe", "Ya hay un informe abierto.",
       "El comando \"lp\" de CUPS no está instalado (paquete cups-client): no es posible enviar la "
       "impresión a la cola. Instálelo o imprima en un archivo."},
      {3, "Report", "A report is already open.",
       "The CUPS command \"lp\" is not installed (package cups-client): the print cannot be sent to "
       "the queue. Install it or print to a file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The language is set before the printer is built, because the default title is checked on a
    // new printer with no setTitle() call.
    language.setActiveLanguage(c.language);
    kevra::ui::ScriptedMessageBoxes boxes;
    TextPrinter p;
    EXPECT_EQ(p.title().toStdString(), c.title);
    p.setOutput(Output::Preview);
    p.setTarget({{}, QStringLiteral("matricial")});
    p.open();
    p.print(1, 1, QStringLiteral("AB"));
    // The second open() is refused but leaves the first job open, so the close() further down
    // still has a page to preview.
    p.open();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title.toStdString(), c.title);
    EXPECT_EQ(boxes.last().text.toStdString(), c.refusal);

    PathOverride path(dir.path());  // no lp here
    kevra::ui::whenModal([&](QWidget* dialog) {
      kevra::test::saveScreenshot(dialog, QStringLiteral("textprint_preview_language_%1.png").arg(c.language));
      dialog->findChild<QPushButton*>("B_Imprimir")->click();
      if (dialog->isVisible()) dialog->findChild<QPushButton*>("B_Fechar")->click();
    });
    p.close();
    // The refusal was the first box and the missing lp is the second, so the recorder must not be
    // emptied in between.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().title.toStdString(), c.title);
    EXPECT_EQ(boxes.last().icon, kevra::ui::MessageBox::Icon::Error);
    EXPECT_EQ(boxes.last().text.toStdString(), c.noLp);
  }
  // The other tests expect Portuguese texts, so the English of the last case must not stay active.
  language.setActiveLanguage(1);
}

// The list in the preview starts on the job's own target, and a choice made there replaces it.
// Which way the pages went is told by what exists afterwards: lp's recorded arguments, or the
// file.
TEST(TextPrintPreview, ThePrinterChosenInThePreviewTakesThePages) {
  kevra::ui::ScriptedMessageBoxes boxes;
  QTemporaryDir dir;
  writeFakeLp(dir);
  const QString file = dir.filePath("job.prn");
  struct Case {
    const char* what;
    PrintTarget target;
    const char* shownFirst;  // the printer selected when the preview opens
    const char* choose;      // the printer picked before printing ("" keeps the first)
    const char* lpArgs;      // what lp was given (nullptr: lp not run, the file was written)
  };
  const Case cases[] = {
      {"the job's queue", {{}, "matricial_1"}, "matricial_1", "", "-d\nmatricial_1\n"},
      {"queue changed to the default", {{}, "matricial_1"}, "matricial_1", "Impressora padrão do sistema", ""},
      {"the job's file", {file, {}}, "Arquivo ", "", nullptr},
      {"file changed to the default printer", {file, {}}, "Arquivo ", "Impressora padrão do sistema", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leftovers of the case before would look like output of this one, since the existence of
    // these two files is what tells the routes apart.
    QFile::remove(file);
    QFile::remove(dir.filePath("args"));
    PathOverride path(dir.path() + ":/usr/bin:/bin");
    TextPrinter p;
    openJob(p, Output::Preview, c.target);
    QString shown;
    kevra::ui::whenModal([&](QWidget* dialog) {
      auto* printer = dialog->findChild<QComboBox*>("CB_Impressora");
      shown = printer->currentText();
      // An empty `choose` leaves the list alone, which tests that the preselected target is really
      // used and not just shown.
      if (*c.choose) printer->setCurrentIndex(printer->findText(QString::fromUtf8(c.choose)));
      dialog->findChild<QPushButton*>("B_Imprimir")->click();
      if (dialog->isVisible()) dialog->findChild<QPushButton*>("B_Fechar")->click();
    });
    p.close();
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.shownFirst))) << shown.toStdString();
    // last() is read only when there is a box, since the message expression could otherwise ask an
    // empty recorder for one.
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.last().text.toStdString());
    const QByteArray bytes = escpStream(p.pages(), p.settings());
    if (c.lpArgs) {
      EXPECT_FALSE(QFile::exists(file));
      EXPECT_EQ(readAll(dir.filePath("data")), bytes);
      // Adding "-n" shows what follows the queue. For the system's default printer `lpArgs` is "",
      // so the arguments must begin with "-n", which means that no "-d" was given.
      EXPECT_TRUE(QString::fromLocal8Bit(readAll(dir.filePath("args"))).startsWith(QString::fromUtf8(c.lpArgs) + "-n\n"));
    } else {
      EXPECT_EQ(readAll(file), bytes);
      EXPECT_FALSE(QFile::exists(dir.filePath("args")));
    }
  }
}

TEST(TextPrintPreview, PageImageHasThePaperSizeAndInk) {
  Page page;
  page.runs = {{1, 1, 3, 0, "XYZ", {}, false}};
  const QImage image = renderPage(page, PageSettings{36, 140, 6, 17}, 96);
  // 140 columns at 120/7 cpi and 36 lines at 6 lpi, plus a quarter inch each side.
  EXPECT_EQ(image.width(), int(48 + 140 * 96 * 7 / 120.0 + 0.5));
  // At 96 dpi the margin is 24 pixels a side, 48 in all, and a line at 6 per inch is 96 / 6 = 16
  // pixels: 48 + 576 = 624. The width works out as 48 + 784 = 832.
  EXPECT_EQ(image.height(), 48 + 36 * 16);
  bool ink = false;
  for (int y = 24; y < 40 && !ink; ++y)
    for (int x = 25; x < 40 && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
  EXPECT_TRUE(ink);
}

namespace {

// Pages of the CTRC form size, each with its number at the top.
QList<Page> numberedPages(int count) {
  QList<Page> pages;
  for (int i = 1; i <= count; ++i) {
    Page page;
    page.runs = {{1, 1, 1, 0, QString::number(i), {}, false}};
    pages << page;
  }
  return pages;
}

// A wheel turn over the page view: one notch down (towards the end) or up.
void turnWheel(QWidget* view, bool down) {
  // Qt counts a usual wheel notch as 120, negative when turning towards the user. sendEvent()
  // delivers the event before returning, so callers can check the label at once.
  const QPointF at(view->width() / 2.0, view->height() / 2.0);
  QWheelEvent wheel(at, view->mapToGlobal(at), {}, {0, down ? -120 : 120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
}

}  // namespace

TEST(TextPrintPreview, KeysAndTheWheelTurnThePagesWhereverTheFocusIs) {
  PreviewDialog preview(numberedPages(4), PageSettings{48, 140, 6, 17}, QStringLiteral("CTRC"));
  // A fixed size keeps the zoom and scroll checks below independent of the size the dialog would
  // choose for itself.
  preview.resize(1000, 700);
  preview.show();
  auto* label = preview.findChild<QLabel*>("L_Pagina");
  auto* zoom = preview.findChild<QComboBox*>("CB_Zoom");
  auto* printer = preview.findChild<QComboBox*>("CB_Impressora");
  auto* view = preview.findChild<QScrollArea*>("SA_Pagina");
  EXPECT_EQ(label->text(), "Página 1 de 4");

  // With the whole page in view, every paging key turns a page.
  zoom->setCurrentIndex(zoom->findText("Página Inteira"));
  QCoreApplication::processEvents();  // the view takes the page's new size
  // The steps run in order and each starts from the page the one before left, so a step cannot be
  // moved or removed without changing the labels after it.
  struct Step { QWidget* focus; Qt::Key key; const char* label; };
  const Step steps[] = {
      {view, Qt::Key_PageDown, "Página 2 de 4"},  {view, Qt::Key_End, "Página 4 de 4"},
      {view, Qt::Key_PageDown, "Página 4 de 4"},  // the last page stays
      {zoom, Qt::Key_PageUp, "Página 3 de 4"},    // the lists do not take the paging keys
      {printer, Qt::Key_Home, "Página 1 de 4"},   {&preview, Qt::Key_PageDown, "Página 2 de 4"},
      {&preview, Qt::Key_PageUp, "Página 1 de 4"}, {&preview, Qt::Key_PageUp, "Página 1 de 4"},
  };
  // A combo box would normally take PgUp, PgDn, Home and End to change its own choice. The values
  // are kept to show that the keys sent to the lists turned pages and left the choices alone.
  const int zoomBefore = zoom->currentIndex();
  const QString printerBefore = printer->currentText();
  for (const Step& s : steps) {
    QTest::keyClick(s.focus, s.key);
    EXPECT_EQ(label->text(), QString::fromUtf8(s.label)) << s.focus->objectName().toStdString();
  }
  EXPECT_EQ(zoom->currentIndex(), zoomBefore);
  EXPECT_EQ(printer->currentText(), printerBefore);

  // And so does every notch of the wheel.
  EXPECT_LE(preview.findChild<QLabel*>("Pagina")->pixmap().height(), view->viewport()->height());
  turnWheel(view->viewport(), true);
  turnWheel(view->viewport(), true);
  EXPECT_EQ(label->text(), "Página 3 de 4");
  turnWheel(view->viewport(), false);
  EXPECT_EQ(label->text(), "Página 2 de 4");

  // Larger than the view, the wheel first scrolls down the page, then turns it at its end.
  zoom->setCurrentIndex(zoom->findText("150%"));
  QCoreApplication::processEvents();
  QScrollBar* bar = view->verticalScrollBar();
  // Without room to scroll, the checks below would test the page turn again and not the scrolling.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(0);
  turnWheel(view->viewport(), true);
  EXPECT_EQ(label->text(), "Página 2 de 4");
  EXPECT_GT(bar->value(), 0);
  // Jumps to the page's end, so that the next notch finds nothing left to scroll and has to turn
  // the page.
  bar->setValue(bar->maximum());
  turnWheel(view->viewport(), true);
  EXPECT_EQ(label->text(), "Página 3 de 4");
  EXPECT_EQ(bar->value(), 0);  // the next page shows from its top
}

TEST(TextPrintPreview, AtPageWidthThePagingKeysScrollThroughThePageBeforeTurningIt) {
  PreviewDialog preview(numberedPages(3), PageSettings{48, 140, 6, 17}, QStringLiteral("CTRC"));
  preview.show();  // opens at page width, the 48-line page taller than the view
  auto* label = preview.findChild<QLabel*>("L_Pagina");
  auto* view = preview.findChild<QScrollArea*>("SA_Pagina");
  QScrollBar* bar = view->verticalScrollBar();
  // The scroll range is known only after the view has laid out the page, so pending events are
  // handled before it is read.
  QCoreApplication::processEvents();
  ASSERT_GT(bar->maximum(), 0);
  ASSERT_EQ(bar->value(), 0);

  // PgDn goes down a view at a time; the page's last lines come into view before the next page.
  int presses = 0;
  // The limit of 20 ends the loop if a key press stops moving the page; the position check after
  // it then fails instead of the test hanging.
  while (bar->value() < bar->maximum() && presses < 20) {
    const int before = bar->value();
    QTest::keyClick(view, Qt::Key_PageDown);
    ++presses;
    EXPECT_GT(bar->value(), before);
    EXPECT_EQ(label->text(), "Página 1 de 3");
  }
  EXPECT_EQ(bar->value(), bar->maximum());
  // The presses are bounded by the view height, so the key may not creep down line by line. With a
  // range of 500 and a page step of 400 the bound is 1 + 1 = 2. The max() prevents a division by
  // zero.
  EXPECT_LE(presses, 1 + bar->maximum() / std::max(1, bar->pageStep()));
  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_EQ(label->text(), "Página 2 de 3");
  EXPECT_EQ(bar->value(), 0);  // the next page from its top

  // PgUp at the top turns back to the previous page's end, then goes up it.
  QTest::keyClick(view, Qt::Key_PageUp);
  EXPECT_EQ(label->text(), "Página 1 de 3");
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(view, Qt::Key_PageUp);
  EXPECT_EQ(label->text(), "Página 1 de 3");
  EXPECT_LT(bar->value(), bar->maximum());

  // End shows the end of the last page, Home the top of the first.
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_EQ(label->text(), "Página 3 de 3");
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(view, Qt::Key_PageDown);  // nothing after the end
  EXPECT_EQ(label->text(), "Página 3 de 3");
  QTest::keyClick(view, Qt::Key_Home);
  EXPECT_EQ(label->text(), "Página 1 de 3");
  EXPECT_EQ(bar->value(), 0);
}

namespace {

// The accelerator letters of the window's buttons and labels, with the texts that carry them.
QMultiMap<QChar, QString> acceleratorsOf(const QWidget* window) {
  // A multimap keeps an entry for every text using a letter, so a clash shows as a count above 1
  // along with the texts involved.
  QMultiMap<QChar, QString> letters;
  const auto add = [&](const QString& text) {
    // "&&" is a literal ampersand and gives no accelerator. Moving on by two skips both
    // characters, so "A&&B &C" yields just "c". Letters are lowered because Alt+S and Alt+s are
    // the same key, and an ampersand at the very end is ignored.
    for (qsizetype i = text.indexOf('&'); i >= 0 && i + 1 < text.size(); i = text.indexOf('&', i + 2))
      if (text[i + 1] != '&') letters.insert(text[i + 1].toLower(), text);
  };
  for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) add(b->text());
  for (const QLabel* l : window->findChildren<QLabel*>()) add(l->text());
  return letters;
}

}  // namespace

TEST(TextPrintPreview, EveryAcceleratorIsUniqueInEachLanguage) {
  // An empty catalogue stands for the Portuguese texts of the source, with no translator
  // installed.
  struct Case { const char* catalogue; const char* printerAccelerator; };
  const Case cases[] = {{"", "I&mpressora:"}, {":/kevra/i18n/kevra_es.qm", "Im&presora:"},
                        {":/kevra/i18n/kevra_en.qm", "Print&er:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.catalogue);
    QTranslator translator;
    if (*c.catalogue) {
      ASSERT_TRUE(translator.load(QString::fromUtf8(c.catalogue)));
      QCoreApplication::installTranslator(&translator);
    }
    PreviewDialog preview(numberedPages(2), PageSettings{48, 140, 6, 17}, QStringLiteral("CTRC"));
    // The dialog takes its texts while it is constructed, so the translator can go at once and
    // does not affect later dialogs. Removing one that was not installed, as in the first case,
    // does nothing.
    QCoreApplication::removeTranslator(&translator);
    const QMultiMap<QChar, QString> letters = acceleratorsOf(&preview);
    // The total guards the uniqueness check: a text that lost its accelerator would otherwise pass
    // unnoticed.
    EXPECT_EQ(letters.size(), 7);  // previous, next, zoom, printer, print, save, close
    for (const QChar letter : letters.uniqueKeys())
      EXPECT_EQ(letters.count(letter), 1) << "Alt+" << QString(letter).toStdString() << ": "
                                          << QStringList(letters.values(letter)).join(", ").toStdString();
    bool printer = false;
    for (const QLabel* l : preview.findChildren<QLabel*>()) printer = printer || l->text() == c.printerAccelerator;
    EXPECT_TRUE(printer);
  }
  // Alt+S is "Salvar": it opens the save dialog, not the printer list.
  PreviewDialog preview(numberedPages(1), PageSettings{48, 140, 6, 17}, QStringLiteral("CTRC"));
  preview.show();
  preview.activateWindow();
  // Shortcuts work only in the active window, so the Alt key press has to wait for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
  QString opened;
  kevra::ui::whenModal(
      [&](QWidget* dialog) {
        opened = dialog->objectName();
        dialog->close();
      },
      5000);
  QTest::keyClick(&preview, Qt::Key_S, Qt::AltModifier);
  // The save dialog appears some time after the key press, so the loop keeps events running until
  // the handler has filled `opened`, for about five seconds at the most.
  for (int waited = 0; opened.isEmpty() && waited < 5000; waited += 20) QTest::qWait(20);  // the click is animated
  EXPECT_EQ(opened, "FD_Salvar");
}

TEST(TextPrintPreview, SavingAddsTheStreamsExtensionToANameTypedWithoutOne) {
  QTemporaryDir dir;
  struct Case { const char* typed; const char* saved; };
  // The extension is added just when the name has none: a different one, such as .txt, is kept as
  // typed.
  const Case cases[] = {{"ctrc", "ctrc.prn"}, {"ctrc.prn", "ctrc.prn"}, {"fretes.txt", "fretes.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QList<Page> pages = numberedPages(1);
    PreviewDialog preview(pages, PageSettings{36, 140, 6, 17}, QStringLiteral("CTRC"));
    preview.show();
    kevra::ui::whenModal([&](QWidget* dialog) {
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      // A full path makes the result independent of the folder in which the dialog opens.
      name->setText(dir.filePath(QString::fromUtf8(c.typed)));
      QTest::keyClick(name, Qt::Key_Return);
    });
    // The click returns only after the save dialog has been answered, so the handler above must be
    // in place first and the file can be read straight after.
    preview.findChild<QPushButton*>("B_Salvar")->click();
    EXPECT_EQ(readAll(dir.filePath(QString::fromUtf8(c.saved))), escpStream(pages, PageSettings{36, 140, 6, 17}));
    // The second case saves under the same name as the first, so the file has to be gone before it
    // starts.
    QFile::remove(dir.filePath(QString::fromUtf8(c.saved)));
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty());  // nothing else was written
}

// A typed pattern narrows the list of files and the dialog asks again; only the plain name given
// the second time is saved.
TEST(TextPrintPreview, ANameTypedWithWildcardsIsAFilterAndNeverAFile) {
  QTemporaryDir dir;
  struct Case { const char* typed; const char* filter; };
  // A name typed without an extension gets the stream's, filters too.
  const Case cases[] = {{"*.prn", "*.prn"}, {"ctrc?.prn", "ctrc?.prn"}, {"*", "*.prn"}};
  for (const auto& [typed, filter] : cases) {
    SCOPED_TRACE(typed);
    const QList<Page> pages = numberedPages(1);
    PreviewDialog preview(pages, PageSettings{36, 140, 6, 17}, QStringLiteral("CTRC"));
    preview.show();
    // The timer lives outside the handler because it has to go on firing after the handler has
    // returned, while the dialog is being shown for the second time.
    QTimer again;  // once the name with wildcards is in, the dialog asks again: a name this time
    QStringList filtersAsked;
    kevra::ui::whenModal([&](QWidget* dialog) {
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(dir.filePath(QString::fromUtf8(typed)));
      QTest::keyClick(name, Qt::Key_Return);
      QPointer<QFileDialog> files = qobject_cast<QFileDialog*>(dialog);
      // `files` is captured by value because it is local to the handler and gone when the timer
      // fires; the rest outlives the click below and may be captured by reference. The QPointer
      // turns null if the dialog is deleted.
      QObject::connect(&again, &QTimer::timeout, [&, files] {
        // While the dialog is between its two appearances this tick does nothing, and the next
        // one, 20 ms later, looks again.
        if (!files || !files->isVisible()) return;
        // Stopped before Return is sent, so that another tick cannot type into the dialog while
        // the save is under way.
        again.stop();
        filtersAsked = files->nameFilters();
        auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
        // No folder is given this time: finding the file in `dir` below shows that the dialog
        // moved to the folder typed with the pattern.
        edit->setText(QStringLiteral("ctrc"));
        QTest::keyClick(edit, Qt::Key_Return);
      });
      again.start(20);
    });
    preview.findChild<QPushButton*>("B_Salvar")->click();
    // Hidden files are listed too, and the list must match exactly, so a file named after the
    // pattern would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ctrc.prn"});
    EXPECT_EQ(filtersAsked, QStringList{QString::fromUtf8(filter)});
    QFile::remove(dir.filePath(QStringLiteral("ctrc.prn")));
  }
}

TEST(TextPrintPreview, TheFortyEightLinePageOpensWithinALaptopsScreen) {
  // The available area leaves out panels and task bars, which a window of the full screen height
  // would run under.
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  PreviewDialog preview(numberedPages(2), PageSettings{48, 140, 6, 17}, QStringLiteral("CTRC"));
  preview.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(available.contains(kevra::test::frameOf(&preview)));
  // The buttons are on the screen, below the page view.
  for (const char* name : {"B_Anterior", "B_Proxima", "B_Imprimir", "B_Salvar", "B_Fechar"}) {
    const QWidget* button = preview.findChild<QWidget*>(name);
    // Child widgets are placed relative to their parent, so the corner is mapped to screen
    // coordinates before comparing with the screen's area.
    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_TRUE(available.contains(onScreen)) << name;
  }
  kevra::test::saveScreenshot(&preview, "textprint_preview_48_lines.png");
}

TEST(TextPrintPreview, ZoomChoicesAreThoseOfTheReportPreview) {
  PreviewDialog preview(numberedPages(1), PageSettings{36, 140, 6, 17}, QStringLiteral("CTRC"));
  preview.resize(900, 700);
  preview.show();
  auto* zoom = preview.findChild<QComboBox*>("CB_Zoom");
  QStringList items;
  for (int i = 0; i < zoom->count(); ++i) items << zoom->itemText(i);
  EXPECT_EQ(items, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%",
                                "50%", "75%", "100%", "150%"}));
  EXPECT_EQ(zoom->currentText(), "Largura da Página");  // as the report preview opens

  const auto* paper = preview.findChild<QLabel*>("Pagina");
  const auto* view = preview.findChild<QScrollArea*>("SA_Pagina");
  struct Case { const char* item; int dpi; };
  // The percentages refer to 96 dpi and the result is cut to a whole number: 10% is 9.6 and gives
  // 9.
  const Case percentages[] = {{"Tamanho Normal", 96}, {"50%", 48}, {"150%", 144}, {"10%", 9}};
  for (const Case& c : percentages) {
    zoom->setCurrentIndex(zoom->findText(c.item));
    EXPECT_EQ(preview.pageDpi(), c.dpi) << c.item;
    // A blank page is enough for the comparison, because the size of the image depends on the
    // settings and the resolution and not on the text.
    EXPECT_EQ(paper->pixmap().size(), renderPage(Page{}, PageSettings{36, 140, 6, 17}, c.dpi).size())
        << c.item;
  }
  // The fitting choices follow the view: page width fills its width, the whole page fits.
  zoom->setCurrentIndex(zoom->findText("Largura da Página"));
  const int viewWidth = view->viewport()->width();
  EXPECT_LE(paper->pixmap().width(), viewWidth);
  // The lower bound rules out a page that merely fits: it may miss the view's width by less than
  // 40 pixels.
  EXPECT_GT(paper->pixmap().width(), viewWidth - 40);
  zoom->setCurrentIndex(zoom->findText("Página Inteira"));
  EXPECT_LE(paper->pixmap().width(), view->viewport()->width());
  EXPECT_LE(paper->pixmap().height(), view->viewport()->height());
  // The fitting choice stays in force: making the window smaller must refit the page without the
  // zoom being chosen again.
  preview.resize(600, 500);
  EXPECT_LE(paper->pixmap().height(), view->viewport()->height());
}

TEST(TextPrintPreview, ItsTextsAreInTheSpanishAndEnglishCatalogues) {
  struct Case { const char* catalogue; const char* title; const char* next; const char* zoom; const char* page; };
  const Case cases[] = {
      {":/kevra/i18n/kevra_es.qm", "Vista previa - CTRC", "&Siguiente >", "Ancho de página", "Página 1 de 2"},
      {":/kevra/i18n/kevra_en.qm", "Preview - CTRC", "&Next >", "Page width", "Page 1 of 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.catalogue);
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString::fromUtf8(c.catalogue)));
    QCoreApplication::installTranslator(&translator);
    PreviewDialog preview(numberedPages(2), PageSettings{36, 140, 6, 17}, QStringLiteral("CTRC"));
    // As the texts were fixed in the constructor, they can be checked after the translator has
    // been removed, and a failing check cannot leave it installed.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(preview.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(preview.findChild<QPushButton*>("B_Proxima")->text(), QString::fromUtf8(c.next));
    // Item 0 is the page width choice in all languages; the position is used because the text
    // itself is what is being checked.
    EXPECT_EQ(preview.findChild<QComboBox*>("CB_Zoom")->itemText(0), QString::fromUtf8(c.zoom));
    EXPECT_EQ(preview.findChild<QLabel*>("L_Pagina")->text(), QString::fromUtf8(c.page));
  }
}
