// The two CTRC layouts over the fixture rows, their formats and blocks.
#include "ctrc_golden.h"
#include "ctrc_rows.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Dornefa.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Varnisco.h"
#include "ctrc_printing/ctrc_layout.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

#include "platform/db/query.h"

#include <gtest/gtest.h>

using namespace kevra::ctrc;
using kevra::textprint::TextPrinter;

namespace {

// Scans the keys instead of calling value(), because QVariantMap lookup is case-sensitive while
// the name's case may differ from the key's. A key that holds a null QVariant is returned quietly;
// only an absent name fails the test, and the caller then goes on with a null.
QVariant fieldOf(const QVariantMap& row, const QString& name) {
  for (auto it = row.begin(); it != row.end(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
  ADD_FAILURE() << "no field " << name.toStdString();
  return {};
}

// The rural-property query over the fixture's properties; records the ids it was opened for.
struct FakeProperties {
  QMap<int, QVariantMap> rows = ctrc_fixture::properties();
  QVariantMap current;
  // Kept in call order with repeats, so a test can check both which parties caused an open and in
  // what order.
  QList<double> opened;
  // Both lambdas capture this, so the FakeProperties must outlive the returned PropriedadeRural
  // and any copy of it.
  PropriedadeRural query() {
    return {[this](double id) {
              opened << id;
              // An id without a property leaves an empty map, which the field reader below treats
              // as no row.
              current = rows.value(int(id));
            },
            [this](const QString& name) {
              return current.isEmpty() ? QVariant() : fieldOf(current, name);
            }};
  }
};

LeCampo reader(const QVariantMap& row) {
  // The row is captured by value, so the reader stays valid after the caller's map is changed or
  // gone.
  return [row](const QString& name) { return fieldOf(row, name); };
}

void setUpPage(TextPrinter& p, int lines) {
  p.setLinesPerPage(lines);
  p.setColumns(140);
  p.setLinesPerInch(6);
  p.setDefaultPitch(17);
  p.setOutput(kevra::textprint::Output::Hold);
}

// The order matters: paymentTypes is indexed in step with it, and the expected property ids follow
// from it.
const std::vector<QVariantMap> kRows = {ctrc_fixture::entityRow(),
                                        ctrc_fixture::ruralWithOwnAddressRow(),
                                        ctrc_fixture::ruralAndNullsRow()};

}  // namespace

TEST(CtrcLayouts, VarniscoPagesMatchTheGolden) {
  kevra::ui::ScriptedMessageBoxes boxes;
  // Paired with QUEMPAGA 0, 1 and 3 of the rows, so both payment types and all three payers reach
  // the golden.
  const QStringList paymentTypes = {"AV", "BL", "AV"};  // X at 24, 57 and 30
  FakeProperties properties;
  TextPrinter p;
  setUpPage(p, 36);
  p.open();
  for (size_t i = 0; i < kRows.size(); ++i) {
    if (i > 0) p.newPage();
    imprimePagina(p, paginaVarnisco(reader(kRows[i]), properties.query(), paymentTypes[int(i)]));
  }
  p.close();
  expectGolden("varnisco.txt", kevra::textprint::dumpPages(p.pages()));
  // One open for each rural party: none for row 0, 10 (sender) then 20 (recipient) for row 1, and
  // 20 for row 2, whose sender is a plain entity.
  EXPECT_EQ(properties.opened, (QList<double>{10, 20, 20}));
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}

TEST(CtrcLayouts, DornefaPagesMatchTheGolden) {
  kevra::ui::ScriptedMessageBoxes boxes;
  FakeProperties properties;
  TextPrinter p;
  setUpPage(p, 48);
  p.open();
  for (size_t i = 0; i < kRows.size(); ++i) {
    if (i > 0) p.newPage();
    imprimePagina(p, paginaDornefa(reader(kRows[i]), properties.query()));
  }
  p.close();
  expectGolden("dornefa.txt", kevra::textprint::dumpPages(p.pages()));
  EXPECT_EQ(properties.opened, (QList<double>{10, 20, 20}));
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}

TEST(CtrcLayouts, VarniscoMarksWhoPaysByPaymentTypeAndPayer) {
  struct Case { const char* tipo; int quemPaga; int column; };
  // The type picks the pair of columns, 24/30 for AV and 50/57 otherwise, an empty type included;
  // payer 0 takes the first of the pair, 1 and 3 the second.
  const Case cases[] = {{"AV", 0, 24}, {"AV", 1, 30}, {"AV", 3, 30},
                        {"BL", 0, 50}, {"BL", 1, 57}, {"", 3, 57}};
  FakeProperties properties;
  for (const Case& c : cases) {
    QVariantMap row = ctrc_fixture::entityRow();
    row["QUEMPAGA"] = c.quemPaga;
    const Pagina page = paginaVarnisco(reader(row), properties.query(), c.tipo);
    // Finds the first item whose whole text is X; the assertion after it must stay ahead of the
    // dereferences, since a page without a mark yields end().
    const auto mark = std::find_if(page.begin(), page.end(),
                                   [](const ItemPagina& i) { return i.texto == "X"; });
    ASSERT_NE(mark, page.end());
    EXPECT_EQ(mark->linha, 17);
    EXPECT_EQ(mark->coluna, c.column) << c.tipo << " " << c.quemPaga;
  }
}

TEST(CtrcLayouts, NumberAndTextFormats) {
  struct Case { QVariant value; const char* format; const char* text; };
  // Halves round away from zero on the decimal digits: 2.675 is stored slightly below that value,
  // so rounding the stored double would give 2,67. The zeros of 000000 are a minimum width, so
  // seven digits are not cut, and null or empty input counts as zero.
  const Case cases[] = {
      {1234.5, "0.00", "1234,50"},     {2.675, "0.00", "2,68"},  // as written, not as stored
      {1.005, "0.00", "1,01"},         {12.0, "0.0", "12,0"},
      {-3.14159, "0.0", "-3,1"},       {0.5, "0", "1"},
      {7, "000000", "000007"},         {1234567, "000000", "1234567"},
      {QVariant(), "0.00", "0,00"},    {QVariant(), "000000", "000000"},
      {QString(), "0", "0"},           {77881.4, "000000", "077881"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formata(c.value, c.format), QString::fromUtf8(c.text))
        << c.value.toString().toStdString() << " " << c.format;

  EXPECT_EQ(texto(QDate(2024, 3, 5)), "05/03/2024");
  EXPECT_EQ(texto(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "05/03/2024");  // a date column
  EXPECT_EQ(texto(38.5), "38,5");
  EXPECT_EQ(texto(3.0), "3");
  // Unlike formata, which prints a null as zero, texto leaves it blank.
  EXPECT_EQ(texto(QVariant()), "");
  EXPECT_EQ(texto(QStringLiteral("Caixas")), "Caixas");
}

TEST(CtrcLayouts, LineBreaksBecomeBlanksAndNothingIsTrimmed) {
  struct Case { const char* in; const char* out; };
  // Each CR and each LF becomes one blank, so a CRLF gives two and the length of the text never
  // changes.
  const Case cases[] = {
      {"uma\r\nduas", "uma  duas"},
      {"uma\nduas\r", "uma duas "},
      {"  fim com quebra\r\n", "  fim com quebra  "},
      {"sem quebra", "sem quebra"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(removerQuebrasLinha(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  // The printed observation is trimmed first, then its inner breaks become blanks.
  EXPECT_EQ(observacao(QStringLiteral(" \tlinha 1\r\nlinha 2  \r\n")), "linha 1  linha 2");
}
