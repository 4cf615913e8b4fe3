// A price-list report of 50 A4 landscape pages in two columns: groups, bordered cell rows,
// page header and footer with page numbers. Measures the layout alone and layout plus PDF.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/report/Render.h"

using namespace kevra::report;

namespace {

// Builds the synthetic price list that both benchmarks lay out: the constructor fills the rows,
// then describes the page, the two nested groups and the detail band, and last ties the report to
// the rows. The benchmarks construct it before their timed loops, so filling the data is not
// measured, and every iteration lays out the same report again.
struct PriceReport {
  MemoryDataSource rows{{"TABELA", "LINHA", "COD", "NOME", "P1", "P2", "P3", "PESO"}};
  Report report;

  explicit PriceReport(int rowCount) {
    for (int i = 0; i < rowCount; ++i)
      rows.addRow({QStringLiteral("Tabela: %1 - Atacado").arg(i / 600), QStringLiteral("Linha %1").arg(i / 60),
                   1000 + i, QStringLiteral("Produto de exemplo número %1").arg(i), 10.0 + i * 0.01,
                   9.5 + i * 0.01, 9.0 + i * 0.01, 1.25});
    Report& r = report;
    r.setPage({296.863, 210.079}, QMarginsF(6.35, 6.35, 6.35, 6.35));
    r.setDocumentName("Tabela de Preço");
    r.setColumns(2, 142.081);
    r.setDecimalSeparator(',');
    r.pageHeader().setHeight(32.808);
    r.pageHeader().add<Text>("titulo", QRectF(150, 9.638, 132.415, 7), "Relatório de Tabela de Preço",
                             Font{16, true}, Qt::AlignRight);
    r.pageHeader().add<Line>("r1", QRectF(0, 17.198, 284.428, 1));
    r.pageHeader().add<Line>("r2", QRectF(0, 31.75, 284.428, 1));
    r.pageFooter().setHeight(12.435);
    r.pageFooter().add<Text>("emissao", QRectF(158.819, 8.467, 40, 4), QString(), Font{9})
        .setSystem(Text::System::DateTime).setFormat("dd/mm/yyyy hh:nn");
    r.pageFooter().add<Text>("pag", QRectF(266.769, 8.467, 15, 4), QString(), Font{9}).setSystem(Text::System::PageNumber);
    Group& outer = r.addGroup("TABELA");
    outer.setKeepTogether(true);
    outer.header().setHeight(9.26);
    outer.header().add<Text>("tab", QRectF(2.646, 3.175, 133.513, 5), QString(), Font{10, true}).setField("TABELA");
    Group& inner = r.addGroup("LINHA");
    inner.header().setHeight(11.642);
    inner.header().add<Text>("linha", QRectF(1.852, 2.094, 130, 3), QString(), Font{7, true}, Qt::AlignHCenter).setField("LINHA");
    CellRow& titles = inner.header().add<CellRow>("titulos", QPointF(1.674, 5.558), 6.085);
    // The widths must match those of the detail row below, which starts at the same x of 1.674:
    // 34.7 plus five times 12.7 makes 98.2 in both, so titles stand over their values. Comparing
    // through QString compares the text, not the pointers.
    for (const char* t : {"Código", "Descrição", "1 a 10 Un.", "11 a 20 Un.", "21 Un. ou +", "Peso Médio"})
      titles.addCell(t, t == QString("Descrição") ? 34.7 : 12.7).setText(t).setFont(Font{5, true, false, Qt::white})
          .setFill(QColor(0, 100, 149)).setWordWrap(true).setAlignment(Qt::AlignCenter);
    r.detail().setHeight(6.615);
    CellRow& row = r.detail().add<CellRow>("linha", QPointF(1.674, 0), 6.615);
    row.addCell("cod", 12.7).setField("COD").setFont(Font{6}).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.addCell("nome", 34.7).setField("NOME").setFont(Font{6});
    for (const char* p : {"P1", "P2", "P3", "PESO"})
      row.addCell(p, 12.7).setField(p).setFormat("0.00").setFont(Font{6}).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The report is given the address of a member, so a copied or moved PriceReport could still
    // refer to the rows of the old one; build it in place.
    r.setDataSource(&rows);
  }
};

// 2 columns of 22 rows and some group headers a page: about 2,150 rows make 50 pages.
constexpr int kRows = 2150;

void BM_Layout50Pages(benchmark::State& state) {
  PriceReport p(kRows);
  int pages = 0;
  for (auto _ : state) {
    Document d = layout(p.report);
    pages = d.pageCount();
    benchmark::DoNotOptimize(d);
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_Layout50Pages)->Unit(benchmark::kMillisecond);

// Repeats the layout inside the timed loop, so the PDF's share is the difference from the
// layout-only time. Each iteration writes to the same path, in a directory removed when the
// function ends.
void BM_LayoutAndWritePdf50Pages(benchmark::State& state) {
  PriceReport p(kRows);
  QTemporaryDir dir;
  const QString file = dir.filePath("tabela.pdf");
  int pages = 0;
  for (auto _ : state) {
    Document d = layout(p.report);
    pages = d.pageCount();
    writePdf(d, file);
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_LayoutAndWritePdf50Pages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QGuiApplication, which picks its platform plugin on construction. A non-empty
  // value from the environment wins; otherwise no display is needed.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
