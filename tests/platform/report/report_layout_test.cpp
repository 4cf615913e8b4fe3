// The page list of synthetic reports: page and column breaks, groups, balanced columns, cell
// rows with hidden and moved cells, growing memos, events and display masks.
#include <gtest/gtest.h>

#include <QBuffer>

#include "platform/report/Document.h"
#include "platform/report/QueryDataSource.h"

using namespace kevra::report;

namespace {

// Rows "item 1".."item n"; group key g = (i-1) / perGroup.
MemoryDataSource rows(int n, int perGroup = 1000) {
  MemoryDataSource s({"ITEM", "VALOR", "GRUPO"});
  for (int i = 1; i <= n; ++i)
    s.addRow({QStringLiteral("item %1").arg(i), i * 1.5, QStringLiteral("G%1").arg((i - 1) / perGroup)});
  return s;
}

// A4 portrait, margins 10: printable 190 x 277; header 20 and footer 10 leave 247 mm.
void basicReport(Report& r, DataSource& s) {
  r.setPage({210, 297}, QMarginsF(10, 10, 10, 10));
  r.pageHeader().setHeight(20);
  r.pageHeader().add<Text>("titulo", QRectF(0, 0, 190, 8), "Relatório de Teste", Font{14, true});
  r.pageFooter().setHeight(10);
  r.pageFooter().add<Text>("pagina", QRectF(150, 2, 40, 5)).setSystem(Text::System::PageNumber);
  r.detail().setHeight(5);
  r.detail().add<Text>("item", QRectF(0, 0, 60, 5)).setField("ITEM");
  r.setDataSource(&s);
}

std::vector<const DrawOp*> textsStarting(const Page& p, const QString& prefix) {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : p.ops)
    if (op.kind == DrawOp::Kind::Text && op.text.startsWith(prefix)) out.push_back(&op);
  return out;
}

}  // namespace

TEST(ReportLayout, DetailRowsBreakIntoPagesWithHeaderFooterAndPageNumbers) {
  MemoryDataSource s = rows(100);
  Report r;
  basicReport(r, s);
  const Document d = layout(r);
  ASSERT_EQ(d.pageCount(), 3);  // 49 + 49 + 2 rows
  EXPECT_EQ(textsStarting(d.pages[0], "item ").size(), 49u);
  EXPECT_EQ(textsStarting(d.pages[1], "item ").size(), 49u);
  EXPECT_EQ(textsStarting(d.pages[2], "item ").size(), 2u);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(d.pages[p].find("Relatório de Teste").size(), 1u);
    ASSERT_EQ(d.pages[p].find(QString::number(p + 1)).size(), 1u) << "page " << p;
    EXPECT_NEAR(d.pages[p].find(QString::number(p + 1))[0]->rect.top(), 277 - 10 + 2, 1e-6);
  }
  // rows follow each other below the page header
  EXPECT_NEAR(d.pages[1].find("item 50")[0]->rect.top(), 20, 1e-6);
  EXPECT_NEAR(d.pages[1].find("item 51")[0]->rect.top(), 25, 1e-6);
  EXPECT_EQ(d.pages[2].texts().filter("item").join(","), "item 99,item 100");
}

TEST(ReportLayout, EmptySourcePrintsOnePageWithHeaderAndFooter) {
  MemoryDataSource s({"ITEM"});
  Report r;
  basicReport(r, s);
  const Document d = layout(r);
  ASSERT_EQ(d.pageCount(), 1);
  EXPECT_EQ(d.pages[0].texts(), QStringList({"Relatório de Teste", "1"}));
}

TEST(ReportLayout, GroupHeadersPrintOnEveryBreakAndOuterBreaksRepeatInnerHeaders) {
  MemoryDataSource s({"A", "B", "ITEM"});
  for (auto [a, b, item] : {std::tuple{"x", "1", "r1"}, {"x", "1", "r2"}, {"x", "2", "r3"},
                            {"y", "2", "r4"}, {"y", "2", "r5"}})
    s.addRow({a, b, item});
  Report r;
  basicReport(r, s);
  Group& outer = r.addGroup("A");
  outer.header().setHeight(6);
  outer.header().add<Text>("a", QRectF(0, 0, 50, 5)).setField("A");
  Group& inner = r.addGroup("B");
  inner.header().setHeight(6);
  inner.header().add<Text>("b", QRectF(5, 0, 50, 5)).setField("b");  // field names ignore case
  r.detail().elements()[0]->setGeometry(QRectF(10, 0, 50, 5));
  static_cast<Text&>(*r.detail().elements()[0]).setField("ITEM");
  const Document d = layout(r);
  ASSERT_EQ(d.pageCount(), 1);
  EXPECT_EQ(d.pages[0].texts().mid(1, 10).join(" "), "x 1 r1 r2 2 r3 y 2 r4 r5");
}

TEST(ReportLayout, KeptTogetherGroupMovesToTheNextPageAndHeadersAreNeverOrphaned) {
  // 247 mm a page: 40 rows of group G0 take 6 + 200 mm; group G1 (6 + 10 x 5) does not fit
  // in the 41 mm left: kept together it starts the next page, otherwise it starts right away.
  MemoryDataSource s({"ITEM", "GRUPO"});
  for (int i = 1; i <= 40; ++i) s.addRow({QStringLiteral("a%1").arg(i), "G0"});
  for (int i = 1; i <= 10; ++i) s.addRow({QStringLiteral("b%1").arg(i), "G1"});
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    Report r;
    basicReport(r, s);
    Group& g = r.addGroup("GRUPO");
    g.setKeepTogether(keep);
    g.header().setHeight(6);
    g.header().add<Text>("g", QRectF(0, 0, 50, 6)).setField("GRUPO");
    const Document d = layout(r);
    ASSERT_EQ(d.pageCount(), 2);
    const Page& p = d.pages[keep ? 1 : 0];
    ASSERT_EQ(p.find("G1").size(), 1u);
    EXPECT_NEAR(p.find("G1")[0]->rect.top(), keep ? 20 : 20 + 206, 1e-6);
  }
  // A header that would be the last thing in a column goes on with its first row.
  MemoryDataSource t({"ITEM", "GRUPO"});
  for (int i = 1; i <= 48; ++i) t.addRow({QStringLiteral("a%1").arg(i), "G0"});
  t.addRow({"b1", "G1"});
  Report r;
  basicReport(r, t);
  Group& g = r.addGroup("GRUPO");
  g.header().setHeight(2);
  g.header().add<Text>("g", QRectF(0, 0, 50, 2), QString(), Font{4}).setField("GRUPO");
  const Document d = layout(r);  // 2 + 48 x 5 = 242: 5 mm left, header 2 + row 5 do not fit
  ASSERT_EQ(d.pageCount(), 2);
  EXPECT_EQ(d.pages[1].texts().mid(1, 2), QStringList({"G1", "b1"}));
}

// The second outer group (header O2, inner header I2, rows b1..b60: taller than a page, so it is
// not moved whole) follows a first group whose row count sets the room left in the column. The
// headers and the first row start together: where they do not all fit, the column ends with a
// row of the first group and they open the next column or page.
TEST(ReportLayout, OuterAndInnerHeadersStartTheNextColumnWithTheirFirstRow) {
  struct Case { const char* room; int firstRows; bool chainStaysHere; };
  const Case cases[] = {
      {"neither header (5 mm)", 46, false},
      {"the outer header only (10 mm)", 45, false},
      {"both headers, no row (15 mm)", 44, false},
      {"the whole chain (20 mm)", 43, true},
  };
  for (int columns : {1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << columns << " column(s), room for " << c.room);
      MemoryDataSource s({"O", "I", "ITEM"});
      for (int i = 1; i <= c.firstRows; ++i) s.addRow({"O1", "I1", QStringLiteral("a%1").arg(i)});
      for (int i = 1; i <= 60; ++i) s.addRow({"O2", "I2", QStringLiteral("b%1").arg(i)});
      Report r;
      basicReport(r, s);  // 247 mm a column; O1 + I1 + the rows take 12 + 5 x firstRows
      r.setColumns(columns);
      Group& outer = r.addGroup("O");
      outer.setKeepTogether(true);
      outer.header().setHeight(6);
      outer.header().add<Text>("o", QRectF(0, 0, 50, 6)).setField("O");
      Group& inner = r.addGroup("I");
      inner.header().setHeight(6);
      inner.header().add<Text>("i", QRectF(0, 0, 50, 6)).setField("I");
      const Document d = layout(r);
      const double width = 190.0 / columns;
      // (page, column, top) of a text
      auto where = [&](const QString& text) {
        for (int p = 0; p < d.pageCount(); ++p)
          if (const auto ops = d.pages[size_t(p)].find(text); !ops.empty())
            return std::tuple{p, int(std::lround(ops[0]->rect.left() / width)), ops[0]->rect.top()};
        ADD_FAILURE() << "no " << text.toStdString();
        return std::tuple{-1, -1, 0.0};
      };
      const auto [op, oc, ot] = where("O2");
      const auto [ip, ic, it] = where("I2");
      const auto [bp, bc, bt] = where("b1");
      EXPECT_EQ(std::tuple(ip, ic), std::tuple(op, oc));
      EXPECT_EQ(std::tuple(bp, bc), std::tuple(op, oc));
      EXPECT_NEAR(it, ot + 6, 1e-6);
      EXPECT_NEAR(bt, it + 6, 1e-6);
      const auto [lp, lc, lt] = where(QStringLiteral("a%1").arg(c.firstRows));
      if (c.chainStaysHere) {
        EXPECT_EQ(std::tuple(op, oc), std::tuple(lp, lc));
        EXPECT_NEAR(ot, lt + 5, 1e-6);
      } else {  // the column of the first group ends with its last row; the chain opens the next
        EXPECT_EQ(op * columns + oc, lp * columns + lc + 1);
        EXPECT_NEAR(ot, 20, 1e-6);
      }
    }
  }
}

// Balancing the columns of the last page never cuts a group kept together: a short group and a
// long one (16 rows) in two columns give each its own column, not halves of the rows.
TEST(ReportLayout, BalancedColumnsKeepAGroupTogether) {
  MemoryDataSource s({"ITEM", "GRUPO"});
  for (int i = 1; i <= 2; ++i) s.addRow({QStringLiteral("a%1").arg(i), "G0"});
  for (int i = 1; i <= 16; ++i) s.addRow({QStringLiteral("b%1").arg(i), "G1"});
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    Report r;
    basicReport(r, s);
    r.setColumns(2);
    Group& g = r.addGroup("GRUPO");
    g.setKeepTogether(keep);
    g.header().setHeight(6);
    g.header().add<Text>("g", QRectF(0, 0, 50, 6)).setField("GRUPO");
    const Document d = layout(r);
    ASSERT_EQ(d.pageCount(), 1);
    const Page& p = d.pages[0];
    const double column2 = 95;
    ASSERT_EQ(p.find("G1").size(), 1u);
    ASSERT_EQ(p.find("b16").size(), 1u);
    if (keep) {  // G1 with all its rows starts the second column
      EXPECT_NEAR(p.find("G1")[0]->rect.left(), column2, 1e-6);
      EXPECT_NEAR(p.find("G1")[0]->rect.top(), 20, 1e-6);
      EXPECT_NEAR(p.find("b16")[0]->rect.left(), column2, 1e-6);
    } else {  // balanced halves: G1 starts in the first column
      EXPECT_NEAR(p.find("G1")[0]->rect.left(), 0, 1e-6);
    }
  }
}

TEST(ReportLayout, ColumnsFillTopToBottomAndBalanceOnTheLastPage) {
  struct Case { int columns; int rows; std::vector<int> perColumnFirstPage; std::vector<int> perColumnLastPage; int pages; };
  const std::vector<Case> cases = {
      {2, 10, {5, 5}, {5, 5}, 1},
      {3, 10, {4, 4, 2}, {4, 4, 2}, 1},
      {2, 100, {49, 49}, {1, 1}, 2},
      {3, 160, {49, 49, 49}, {5, 5, 3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, " << c.rows << " rows");
    MemoryDataSource s = rows(c.rows);
    Report r;
    basicReport(r, s);
    r.setColumns(c.columns);
    const Document d = layout(r);
    ASSERT_EQ(d.pageCount(), c.pages);
    const double width = 190.0 / c.columns;
    auto perColumn = [&](const Page& p) {
      std::vector<int> n(size_t(c.columns), 0);
      for (const DrawOp* op : textsStarting(p, "item ")) ++n[size_t(std::lround(op->rect.left() / width))];
      return n;
    };
    EXPECT_EQ(perColumn(d.pages.front()), c.perColumnFirstPage);
    EXPECT_EQ(perColumn(d.pages.back()), c.perColumnLastPage);
    // filled top to bottom: the second row is below the first, in the same column
    EXPECT_NEAR(d.pages[0].find("item 2")[0]->rect.top(), 25, 1e-6);
  }
}

TEST(ReportLayout, HiddenCellsCloseUpAndMovedCellsTakeTheirNewPlace) {
  MemoryDataSource s({"COD", "NOME", "P1", "PESO"});
  s.addRow({7, "Picanha", 59.9, 1.25});
  Report r;
  basicReport(r, s);
  CellRow& row = r.detail().add<CellRow>("linha", QPointF(2, 0), 5);
  row.addCell("cod", 10).setField("COD").setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row.addCell("nome", 30).setField("NOME");
  row.addCell("p1", 12).setField("P1").setFormat("0.00");
  row.addCell("peso", 12).setField("PESO").setFormat("0.00");
  r.setDecimalSeparator(',');

  auto cellLefts = [&]() {
    const Document d = layout(r);
    std::vector<std::pair<QString, double>> out;
    for (const DrawOp& op : d.pages[0].ops)
      if (op.kind == DrawOp::Kind::Rect && op.pen.alpha() > 0) out.emplace_back(QString(), op.rect.left());
    int k = 0;
    for (const DrawOp& op : d.pages[0].ops)
      if (op.kind == DrawOp::Kind::Text && k < int(out.size()) && op.rect.top() >= 20 && op.rect.top() < 25)
        out[size_t(k++)].first = op.text;
    return out;
  };
  using V = std::vector<std::pair<QString, double>>;
  EXPECT_EQ(cellLefts(), (V{{"7", 2}, {"Picanha", 12}, {"59,90", 42}, {"1,25", 54}}));
  row.setCellVisible("nome", false);
  EXPECT_EQ(cellLefts(), (V{{"7", 2}, {"59,90", 12}, {"1,25", 24}}));
  EXPECT_DOUBLE_EQ(row.visibleWidth(), 34);
  row.setCellVisible("nome", true);
  row.moveCell("peso", 2);
  EXPECT_EQ(cellLefts(), (V{{"7", 2}, {"Picanha", 12}, {"1,25", 42}, {"59,90", 54}}));
  EXPECT_THROW(row.cell("nada"), ReportError);
}

TEST(ReportLayout, GroupEventsChangeTheBandsThatFollowAndMemosGrow) {
  MemoryDataSource s({"GRUPO", "DESTAQUE", "ITEM", "MEMO"});
  s.addRow({"A", 1, "a1", "curto"});
  s.addRow({"A", 1, "a2", QString("palavra ").repeated(30).trimmed()});
  s.addRow({"B", 0, "b1", "curto"});
  Report r;
  basicReport(r, s);
  r.detail().elements()[0]->setVisible(false);
  CellRow& row = r.detail().add<CellRow>("linha", QPointF(0, 0), 5);
  row.addCell("item", 20).setField("ITEM");
  r.detail().add<Text>("memo", QRectF(30, 0, 40, 5)).setField("MEMO").setStretch(true);
  Group& g = r.addGroup("GRUPO");
  g.header().setHeight(5);
  g.header().add<Text>("grupo", QRectF(0, 0, 100, 5)).setField("GRUPO");
  g.header().setBeforePrint([&](const DataSource& current) {
    const bool strong = current.value("DESTAQUE").toInt() == 1;
    row.cell("item").fill = strong ? QColor(Qt::lightGray) : QColor(Qt::white);
    row.cell("item").font.bold = strong;
    r.element<Text>("grupo").setText(QStringLiteral("Grupo ") + current.value("GRUPO").toString());
    r.element<Text>("grupo").setField({});
  });
  int reportEvents = 0;
  r.setBeforePrint([&](Report&) { ++reportEvents; });
  const Document d = layout(r);
  EXPECT_EQ(reportEvents, 1);
  const Page& p = d.pages[0];
  EXPECT_EQ(p.find("Grupo A").size(), 1u);
  EXPECT_TRUE(p.find("a1")[0]->font.bold);
  EXPECT_TRUE(p.find("a2")[0]->font.bold);
  EXPECT_FALSE(p.find("b1")[0]->font.bold);
  // the long memo wraps into several lines and pushes the next group down
  const auto memoLines = textsStarting(p, "palavra");
  ASSERT_GT(memoLines.size(), 3u);
  const double memoBottom = memoLines.back()->rect.bottom();
  EXPECT_GE(p.find("Grupo B")[0]->rect.top(), memoBottom - 1e-6);
  for (const DrawOp* line : memoLines) EXPECT_LE(line->rect.width(), 40 + 1e-6);
}

// A report laid out again keeps its text measurements: each layout breaks its lines as a fresh
// report would, also after a font changed in between.
TEST(ReportLayout, ALayoutAgainBreaksLinesAsAFreshReportWould) {
  MemoryDataSource s({"ITEM", "MEMO"});
  s.addRow({"a1", QString("palavra larga ").repeated(12).trimmed()});
  auto build = [&](Report& r, Font memo) {
    basicReport(r, s);
    r.detail().add<Text>("memo", QRectF(30, 0, 40, 5)).setField("MEMO").setStretch(true).setFont(memo);
  };
  auto lines = [](const Document& d) {
    QStringList out;
    for (const DrawOp& op : d.pages[0].ops)
      if (op.kind == DrawOp::Kind::Text && (op.text.contains("palavra") || op.text.contains("larga"))) out << op.text;
    return out;
  };
  auto fresh = [&](Font memo) {
    Report r;
    build(r, memo);
    return lines(layout(r));
  };
  Report again;
  build(again, Font{8});
  const QStringList small = lines(layout(again));
  EXPECT_EQ(small, fresh(Font{8}));
  again.element<Text>("memo").setFont(Font{12});
  const QStringList large = lines(layout(again));
  EXPECT_EQ(large, fresh(Font{12}));
  EXPECT_GT(large.size(), small.size());
  again.element<Text>("memo").setFont(Font{8});
  EXPECT_EQ(lines(layout(again)), small);
}

TEST(ReportLayout, AMemoTallerThanAPageGoesOnOverTheNextPages) {
  // 247 mm of body per page; the memo's 300 numbered lines need about four pages.
  QStringList words;
  for (int i = 1; i <= 300; ++i) words << QStringLiteral("linha%1").arg(i, 3, 10, QLatin1Char('0'));
  MemoryDataSource s({"ITEM", "MEMO"});
  s.addRow({"antes", "curto"});
  s.addRow({"longo", words.join('\n')});
  s.addRow({"depois", "curto"});
  Report r;
  basicReport(r, s);
  r.detail().add<Text>("memo", QRectF(70, 0, 100, 5)).setField("MEMO").setStretch(true);
  const Document d = layout(r);
  ASSERT_GE(d.pageCount(), 3);
  QStringList printed;
  for (int p = 0; p < d.pageCount(); ++p) {
    SCOPED_TRACE(p);
    const Page& page = d.pages[p];
    EXPECT_EQ(page.find(QString::number(p + 1)).size(), 1u);  // every page has its footer
    for (const DrawOp& op : page.ops) {
      if (op.text == QString::number(p + 1)) continue;
      // nothing of the body runs into the footer or off the page
      EXPECT_LE(op.rect.bottom(), 277 - 10 + 1e-6) << op.text.toStdString();
      EXPECT_GE(op.rect.top(), 0);
      if (op.text.startsWith("linha")) printed << op.text;
    }
  }
  EXPECT_EQ(printed, words);  // each line once, in order
  const int lastPage = d.pageCount() - 1;
  EXPECT_EQ(d.pages[0].find("antes").size(), 1u);
  EXPECT_EQ(d.pages[lastPage].find("depois").size(), 1u);

  // A band designed taller than a page: its rule is drawn on each page over that page's part,
  // its texts on the page where they fall.
  MemoryDataSource one({"ITEM"});
  one.addRow({"x"});
  Report tall;
  basicReport(tall, one);
  tall.detail().setHeight(400);
  tall.detail().add<Line>("regua", QRectF(5, 0, 0, 400), 0.75, true);
  tall.detail().add<Text>("fim", QRectF(10, 390, 40, 5), "fim");
  const Document t = layout(tall);
  ASSERT_EQ(t.pageCount(), 2);
  double ruled = 0;
  for (const Page& page : t.pages)
    for (const DrawOp& op : page.ops)
      if (op.kind == DrawOp::Kind::Line) {
        EXPECT_LE(op.rect.bottom(), 20 + 247 + 1e-6);
        ruled += op.rect.height();
      }
  EXPECT_NEAR(ruled, 400, 1e-6);
  ASSERT_EQ(t.pages[1].find("fim").size(), 1u);
  EXPECT_NEAR(t.pages[1].find("fim")[0]->rect.top(), 20 + 390 - 247, 1e-6);
}

TEST(ReportLayout, ImagesComeFromBlobsAndUndecodableOnesAreLeftOut) {
  QImage logo(8, 4, QImage::Format_RGB32);
  logo.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  logo.save(&buffer, "PNG");
  MemoryDataSource s({"ITEM"});
  s.addRow({"x"});
  Report r;
  basicReport(r, s);
  Image& image = r.pageHeader().add<Image>("logo", QRectF(0, 10, 40, 10));
  ASSERT_TRUE(image.loadFromData(png));
  auto images = [&] {
    int n = 0;
    const Document d = layout(r);
    for (const DrawOp& op : d.pages[0].ops) n += op.kind == DrawOp::Kind::Image;
    return n;
  };
  EXPECT_EQ(images(), 1);
  EXPECT_FALSE(image.loadFromData("not a picture"));
  EXPECT_EQ(images(), 0);
}

TEST(ReportFormat, MasksOfNumbersAndDates) {
  const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 0));
  struct Case { QVariant value; QString mask; QString expected; };
  const std::vector<Case> cases = {
      {1234.5, "0.00", "1234,50"},
      {1234.5, "#,0.00", "1.234,50"},
      {-0.004, "0.00", "0,00"},
      {-12.345, "0.00", "-12,35"},
      {42, "000000", "000042"},
      {7, "Total:,0", "Total:7"},
      {1536.0 / 1024, "#.## Kb", "1,5 Kb"},
      {QVariant(), "0.00", ""},
      {1234.5, "", "1234,5"},
      {when, "dd/mm/yyyy hh:nn", "07/03/2026 09:05"},
      {when.date(), "", "07/03/2026"},
      {"00123", "", "00123"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatValue(c.value, c.mask, ','), c.expected) << c.mask.toStdString();
}

TEST(ReportLayout, ReadsItsRowsFromADatabaseQuery) {
  auto q = kevra::db::Query::inMemory();
  q->addFieldDef("CODIGO", kevra::db::FieldType::Integer);
  q->addFieldDef("NOME", kevra::db::FieldType::String);
  q->createDataSet();
  for (int i = 1; i <= 3; ++i) {
    q->append();
    q->fieldByName("CODIGO").setAsInteger(i);
    q->fieldByName("NOME").setAsString(QStringLiteral("nome %1").arg(i));
    q->post();
  }
  QueryDataSource source(*q);
  Report r;
  basicReport(r, source);
  static_cast<Text&>(*r.detail().elements()[0]).setField("nome");
  r.detail().add<Text>("codigo", QRectF(70, 0, 10, 5)).setField("CODIGO").setFormat("000");
  const Document d = layout(r);
  EXPECT_EQ(d.pages[0].texts().mid(1, 6), QStringList({"nome 1", "001", "nome 2", "002", "nome 3", "003"}));
}
