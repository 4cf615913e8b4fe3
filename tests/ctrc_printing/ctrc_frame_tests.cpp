// The print frame through the host's CTRC form: selected rows, page breaks, the payment-type
// query, closing and refreshing in every case, errors reaching the caller, the preview.
#include "ctrc_database.h"
#include "ctrc_golden.h"
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Dornefa.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Varnisco.h"
#include "ctrc_printing/ctrc_exports.h"
#include "host/app/HostOptions.h"
#include "platform/db/query.h"
#include "platform/i18n/language_dispatcher.h"
#include "platform/textprint/escp.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kevra::textprint::dumpPages;

namespace {

class CtrcForm : public ::testing::Test {
 protected:
  void SetUp() override { ctrc_fixture::prepareForm(form); }
  void select(std::initializer_list<int> rows) { ctrc_fixture::selectRows(form, rows); }
  int listedRows() { return form.Q_Fretes.recordCount(); }

  ctrc_fixture::CtrcDatabase database;
  kevra::ui::ScriptedMessageBoxes boxes;
  TF_Fretes_CTRC form;
  TF_Fretes_CTRC* variavel = &form;  // the host's form variable
};

// A piece of text as an ESC/P printer puts it on a page of 17 cpi (condensed) columns: the line
// counted by line feeds, the column from the absolute position (ESC $, 1/60 inch; a condensed
// column is 7/120 inch), and whether it came out condensed (SI) or at 10 cpi (DC2).
struct Printed {
  int line;
  int column;
  bool condensed;
  QByteArray text;
  bool operator==(const Printed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Printed& p) {
  return os << "line " << p.line << " column " << p.column << (p.condensed ? " 17cpi " : " 10cpi ")
            << "|" << p.text.toStdString() << "|";
}

// Reads the first page of a stream; commands other than positions and pitch are skipped.
std::vector<Printed> readFirstPage(const QByteArray& stream) {
  std::vector<Printed> out;
  int line = 1;
  bool condensed = false;
  for (qsizetype i = 0; i < stream.size(); ++i) {
    const char c = stream[i];
    if (c == '\f') break;
    if (c == '\n') { ++line; continue; }
    if (c == '\r') continue;
    if (c == 0x0F) { condensed = true; continue; }
    if (c == 0x12) { condensed = false; continue; }
    if (c == 0x1B) {
      const char command = stream[++i];
      if (command == '$') {
        const int at = quint8(stream[i + 1]) | (quint8(stream[i + 2]) << 8);
        i += 2;
        out.push_back({line, int(at * 120.0 / 7.0 / 60.0 + 0.5) + 1, condensed, {}});
      } else if (command == '(') {
        i += 2 + quint8(stream[i + 2]) + 1;  // ESC ( t n 0 data
      } else if (command == 't' || command == 'C' || command == '-' || command == 'W') {
        ++i;  // one argument byte
      }
      continue;
    }
    if (out.back().text.isEmpty()) out.back().condensed = condensed;  // the pitch set for it
    out.back().text += c;
  }
  return out;
}

}  // namespace

TEST_F(CtrcForm, ThreeSelectedRowsGiveThreePagesOfEachLayout) {
  ASSERT_EQ(listedRows(), 3);
  select({2, 0, 1});  // printed in the grid's order
  kevra::ctrc::imprimeFreteCtrcVarnisco(&variavel);
  EXPECT_FALSE(form.RDprint1.isOpen());
  ASSERT_EQ(form.RDprint1.pages().size(), 3);
  // The payment types come from the receivables: none for 501 and for no invoice ("AV"),
  // "BL" for 502; the pages equal the layout's golden over the same rows.
  expectGolden("varnisco.txt", dumpPages(form.RDprint1.pages()));
  EXPECT_EQ(form.RDprint1.settings().lines, 36);
  EXPECT_EQ(form.RDprint1.settings().columns, 140);
  EXPECT_EQ(form.RDprint1.settings().defaultPitch, 17);

  select({0, 1, 2});
  kevra::ctrc::imprimeFreteCtrcDornefa(&variavel);
  expectGolden("dornefa.txt", dumpPages(form.RDprint1.pages()));
  EXPECT_EQ(form.RDprint1.settings().lines, 48);
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}

TEST_F(CtrcForm, AnEmptySelectionOpensAndClosesAnEmptyJobAndRefreshes) {
  form.cbPendentes->setChecked(false);  // the refresh after printing shows only printed rows
  select({});
  kevra::ctrc::ImprimeCTRCDornefa(&variavel);
  EXPECT_FALSE(form.RDprint1.isOpen());
  ASSERT_EQ(form.RDprint1.pages().size(), 1);
  EXPECT_TRUE(form.RDprint1.pages()[0].runs.isEmpty());
  EXPECT_EQ(listedRows(), 1);
  EXPECT_EQ(form.Q_Fretes.paramByName("Pendentes").value().toString(), " ");
  EXPECT_EQ(form.Q_Fretes.paramByName("Impressos").value().toString(), "I");
  EXPECT_EQ(form.Q_Fretes.paramByName("Cancelados").value().toString(), " ");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CtrcForm, AnErrorOnTheSecondRowClosesTheJobRefreshesAndReachesTheCaller) {
  // Only the second row reads a rural property (its sender's), and that query now fails: the
  // second page keeps the items placed before the sender block, and no third page starts.
  form.Q_PropriedadeRural.setSql({"SELECT * FROM KEVRA_PEC.NAO_EXISTE WHERE ID = :Propriedade"});
  form.cbCancelados->setChecked(true);
  struct Case {
    const char* layout;
    void (*print)(void*);
    int firstPageRuns;
    const char* secondPage;
  };
  const Case cases[] = {
      {"36 lines", kevra::ctrc::ImprimeCTRCVarnisco, 37,
       " 1   2  120   6   0 |6353.1|\n"
       " 1   3  120   6   0 |001235|\n"
       " 1   4  120  10   0 |28/11/2024|\n"
       " 1   8   12  19   0 |José Carlos Menezes|\n"},
      {"48 lines", kevra::ctrc::ImprimeCTRCDornefa, 49,
       " 1   6   86  10  16 |6353.1|\n"
       " 1   8   83   3  16 |28|\n"
       " 1   8   90   3  16 |11|\n"
       " 1   8   97   6  16 |2024|\n"
       " 1  10   11  32  16 |José Carlos Menezes|\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    select({0, 1, 2});
    EXPECT_THROW(c.print(&variavel), kevra::db::DatabaseError);
    EXPECT_FALSE(form.RDprint1.isOpen());
    ASSERT_EQ(form.RDprint1.pages().size(), 2);
    EXPECT_EQ(form.RDprint1.pages()[0].runs.size(), c.firstPageRuns);
    EXPECT_EQ(dumpPages({form.RDprint1.pages()[1]}), QString::fromUtf8(c.secondPage));
    // Refreshed with the form's filters of now.
    EXPECT_TRUE(form.Q_Fretes.active());
    EXPECT_EQ(form.Q_Fretes.paramByName("Cancelados").value().toString(), "C");
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CtrcForm, WhenPrintAndRefreshFailThePrintErrorReachesTheCallerAndTheOtherIsShown) {
  form.Q_PropriedadeRural.setSql({"SELECT * FROM KEVRA_PEC.NAO_EXISTE WHERE ID = :Propriedade"});
  select({1});
  form.DBLookupComboBox1->setCurrentIndex(-1);  // no company: the refresh cannot convert it
  try {
    kevra::ctrc::ImprimeCTRCDornefa(&variavel);
    ADD_FAILURE() << "the print error should reach the caller";
  } catch (const kevra::db::DatabaseError& e) {
    EXPECT_NE(e.message().indexOf("NAO_EXISTE"), -1) << e.what();
  }
  EXPECT_FALSE(form.RDprint1.isOpen());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().icon, kevra::ui::MessageBox::Icon::Error);
  EXPECT_EQ(boxes.last().text,
            "Além do erro da impressão, a lista de CTRC não pôde ser atualizada: '' não é um "
            "valor numérico válido.");
}

// In a Spanish or English session the print routines' own messages are in that language, and so
// is what they quote of the form's, which is the host's and speaks the language the host hands
// the plug-in.
TEST_F(CtrcForm, ItsMessagesFollowTheSessionsLanguage) {
  kevra::i18n::LanguageDispatcher language;
  struct Case { int language; const char* noForm; const char* both; };
  const Case cases[] = {
      {2, "No se indicó el formulario de CTRC.",
       "Además del error de impresión, no se pudo actualizar la lista de CTRC: '' no es un valor "
       "numérico válido."},
      {3, "No CTRC form was given.",
       "Besides the printing error, the CTRC list could not be refreshed: '' is not a valid numeric "
       "value."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    kevra::host::useHostLanguage(c.language);
    language.setActiveLanguage(c.language);
    ctrc_fixture::prepareForm(form);
    form.Q_PropriedadeRural.setSql({"SELECT * FROM KEVRA_PEC.NAO_EXISTE WHERE ID = :Propriedade"});
    try {
      kevra::ctrc::ImprimeCTRCVarnisco(nullptr);
      ADD_FAILURE() << "no form: refused";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.noForm);
    }
    boxes.clear();
    select({1});
    form.DBLookupComboBox1->setCurrentIndex(-1);
    EXPECT_THROW(kevra::ctrc::ImprimeCTRCDornefa(&variavel), kevra::db::DatabaseError);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text.toStdString(), c.both);
  }
  language.setActiveLanguage(1);
  kevra::host::useHostLanguage(1);
}

TEST_F(CtrcForm, ARefreshErrorAloneReachesTheCallerAfterTheJobClosed) {
  select({0});
  form.DBLookupComboBox1->setCurrentIndex(-1);
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(&variavel), std::runtime_error);
  EXPECT_FALSE(form.RDprint1.isOpen());
  EXPECT_EQ(form.RDprint1.pages().size(), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CtrcForm, TheFormIsReadThroughTheHostsVariable) {
  select({0});
  TF_Fretes_CTRC* nenhum = nullptr;
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(&nenhum), std::invalid_argument);
  EXPECT_THROW(kevra::ctrc::ImprimeCTRCVarnisco(nullptr), std::invalid_argument);
  EXPECT_EQ(TF_Fretes_CTRC::RemoverQuebrasLinha("fim\r\n"), "fim  ");
}

TEST_F(CtrcForm, PreviewOfAPrintedPageIsSavedAsAScreenshot) {
  form.RDprint1.setOutput(kevra::textprint::Output::Preview);
  select({0});
  QImage shot;
  kevra::ui::whenModal([&](QWidget* preview) {
    preview->resize(1000, 800);
    shot = preview->grab().toImage();
    preview->close();
  });
  kevra::ctrc::ImprimeCTRCDornefa(&variavel);
  ASSERT_FALSE(shot.isNull());
  const QString dir = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/ctrc_dornefa_preview.png"));
  EXPECT_FALSE(form.RDprint1.isOpen());
}

TEST_F(CtrcForm, TheFortyEightLineStreamPutsEveryValueAtItsColumn) {
  QTemporaryDir dir;
  form.RDprint1.setOutput(kevra::textprint::Output::Print);
  form.RDprint1.setTarget({dir.filePath("ctrc.prn"), {}});
  select({0});
  kevra::ctrc::ImprimeCTRCDornefa(&variavel);
  QFile file(dir.filePath("ctrc.prn"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::vector<Printed> page = readFirstPage(file.readAll());

  // The freight values: the right-aligned 17 cpi ones are measured at 17 / 17.1 of a column
  // per character, the 10 cpi ones at 1.7.
  std::vector<Printed> line32;
  for (const Printed& p : page)
    if (p.line == 32) line32.push_back(p);
  const std::vector<Printed> expected = {
      {32, 9, true, "12500,00"},  {32, 24, false, "1100,00"}, {32, 43, true, "15,50"},
      {32, 54, true, "34,50"},    {32, 63, true, "42,00"},    {32, 72, true, "58,00"},
      {32, 83, false, "1234,50"}, {32, 99, false, "1234,50"}, {32, 113, false, "12,0"},
      {32, 120, false, "148,14"},
  };
  EXPECT_EQ(line32, expected);

  // Every other item is where the page dump (and its golden) has it, in its pitch.
  std::vector<Printed> dumped;
  for (const auto& run : form.RDprint1.pages()[0].runsInPageOrder())
    dumped.push_back({run.line, run.column, run.style == kevra::textprint::Pitch17,
                      kevra::textprint::toCodePage850(run.text)});
  EXPECT_EQ(page, dumped);
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}
