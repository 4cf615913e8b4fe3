// PDF output read back with poppler's tools: titles, values, page numbers, page size, title
// metadata; failures say why and leave no file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <future>
#include <vector>

#include "platform/report/Render.h"

using namespace kevra::report;

namespace {

// Blocks until the program ends or 60 seconds have passed, then returns its standard output as
// UTF-8. Nothing reports a program that failed to start: the string is just empty, so a caller has
// to check for text it expects.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Fills r with a two-column price list over 80 rows. r is handed the address of s, so a caller
// declares s first and keeps both alive until the report has been laid out.
void priceLikeReport(Report& r, MemoryDataSource& s) {
  // In millimetres: 296.863 / 25.4 * 72 is about 841.5 points and 210.079 gives about 595.5, the
  // size the pdfinfo check looks for. The margins leave 284.163 by 197.379 for the bands.
  r.setPage({296.863, 210.079}, QMarginsF(6.35, 6.35, 6.35, 6.35));
  r.setDocumentName("Tabela de Preço");
  r.setColumns(2, 142.081);
  r.setDecimalSeparator(',');
  r.pageHeader().setHeight(20);
  r.pageHeader().add<Text>("titulo", QRectF(150, 5, 132.415, 8), "Relatório de Tabela de Preço",
                           Font{16, true}, Qt::AlignRight);
  r.pageFooter().setHeight(10);
  r.pageFooter().add<Text>("lbpag", QRectF(240, 3, 20, 4), "Pagina:", Font{9});
  r.pageFooter().add<Text>("pag", QRectF(262, 3, 10, 4), QString(), Font{9}).setSystem(Text::System::PageNumber);
  Group& g = r.addGroup("TABELA");
  g.header().setHeight(8);
  g.header().add<Text>("tabela", QRectF(2, 2, 130, 5), QString(), Font{10, true}).setField("TABELA");
  r.detail().setHeight(6.615);
  CellRow& row = r.detail().add<CellRow>("linha", QPointF(1.674, 0), 6.615);
  row.addCell("cod", 10.1).setField("COD").setFont(Font{6}).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row.addCell("nome", 34.7).setField("NOME").setFont(Font{6});
  row.addCell("preco", 13).setField("PRECO").setFormat("0.00").setFont(Font{6}).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  s.setFields({"TABELA", "COD", "NOME", "PRECO"});
  // i / 70 is an integer division, so rows 1 to 69 belong to table 100 and rows 70 to 80 to table
  // 101. The 167.379 left between page header and footer hold at most 25 rows of 6.615 in a
  // column, 50 on a page, so 80 rows need the second page.
  for (int i = 1; i <= 80; ++i)
    s.addRow({QStringLiteral("Tabela: 10%1 - Varejo").arg(i / 70), 1000 + i,
              QStringLiteral("Produto %1").arg(i), 10.5 + i});
  r.setDataSource(&s);
}

}  // namespace

TEST(ReportPdf, TextTitlePageSizeAndPageNumbersReadBack) {
  QTemporaryDir dir;
  MemoryDataSource s;
  Report r;
  priceLikeReport(r, s);
  const Document d = layout(r);
  ASSERT_EQ(d.pageCount(), 2);
  const QString file = dir.filePath("tabela.pdf");
  writePdf(d, file);
  // The temporary directory goes away with the test; setting this variable keeps a copy for
  // viewing.
  if (const QString out = qEnvironmentVariable("KEVRA_TEST_OUTPUT"); !out.isEmpty()) {
    QDir().mkpath(out);
    // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
    QFile::remove(out + "/report_pdf_test.pdf");
    QFile::copy(file, out + "/report_pdf_test.pdf");
  }

  const QString info = run("pdfinfo", {file});
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Tabela de Preço"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12](\\.[0-9]+)? x 595(\\.[0-9]+)? pts"))) << info.toStdString();

  const QString page1 = run("pdftotext", {"-f", "1", "-l", "1", "-layout", file, "-"});
  const QString page2 = run("pdftotext", {"-f", "2", "-l", "2", "-layout", file, "-"});
  EXPECT_TRUE(page1.contains("Relatório de Tabela de Preço"));
  EXPECT_TRUE(page1.contains("Tabela: 100 - Varejo"));
  // The trailing space keeps Produto 10 to 19 from matching.
  EXPECT_TRUE(page1.contains("Produto 1 "));
  EXPECT_TRUE(page1.contains("11,50"));
  EXPECT_TRUE(page1.contains(QRegularExpression("Pagina:\\s+1\\b")));
  EXPECT_TRUE(page2.contains("Tabela: 101 - Varejo"));
  EXPECT_TRUE(page2.contains("90,50"));  // last row, 10.5 + 80
  EXPECT_TRUE(page2.contains(QRegularExpression("Pagina:\\s+2\\b")));
}

TEST(ReportPdf, AnUnwritableTargetSaysWhyAndLeavesNoFile) {
  QTemporaryDir dir;
  MemoryDataSource s;
  Report r;
  priceLikeReport(r, s);
  const QString missing = dir.filePath("nao-existe/tabela.pdf");
  try {
    writePdf(r, missing);
    FAIL() << "no error";
  } catch (const ReportError& e) {
    EXPECT_TRUE(e.message().contains(missing)) << e.what();
    EXPECT_TRUE(e.message().startsWith("Não foi possível gravar o arquivo")) << e.what();
  }
  EXPECT_FALSE(QFile::exists(missing));
}

TEST(ReportPdf, AnExistingFileIsReplacedWhole) {
  QTemporaryDir dir;
  const QString file = dir.filePath("tabela.pdf");
  {
    // Closed at the end of this block, so this handle is not open on the file when writePdf
    // replaces it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old content");
  }
  MemoryDataSource s;
  Report r;
  priceLikeReport(r, s);
  writePdf(r, file);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Appending would leave the old text in front, and these five bytes would read "old c".
  EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

// Files written on the writer threads, several at once, read back as the caller's thread writes
// them; one that cannot be written gives its error through its own future and leaves no file.
TEST(ReportPdf, WriterThreadsWriteWhatTheCallerWouldAndSayWhyOneFailed) {
  QTemporaryDir dir;
  MemoryDataSource s;
  Report r;
  priceLikeReport(r, s);
  const Document d = layout(r);
  const QString here = dir.filePath("aqui.pdf");
  writePdf(d, here, PdfFile::Scratch);
  const QString missing = dir.filePath("nao-existe/tabela.pdf");
  // Three threads for seven writes, so the jobs outnumber the threads. Declared after d and dir,
  // the pool is destroyed before the document and directory its jobs use.
  PdfWriterThreads writers(3);
  EXPECT_EQ(writers.threads(), 3);
  std::vector<std::future<void>> done;
  for (int i = 0; i < 6; ++i) done.push_back(writers.write(d, dir.filePath(QString("f%1.pdf").arg(i)), PdfFile::Scratch));
  std::future<void> failed = writers.write(d, missing, PdfFile::Scratch);
  const QString expected = run("pdftotext", {"-layout", here, "-"});
  // Without this, two empty outputs from a pdftotext that did not run would compare equal below.
  ASSERT_TRUE(expected.contains("Tabela: 101 - Varejo"));
  for (int i = 0; i < 6; ++i) {
    // get waits for the write to end and rethrows its error, so the file is read only once it is
    // complete.
    done[size_t(i)].get();
    EXPECT_EQ(run("pdftotext", {"-layout", dir.filePath(QString("f%1.pdf").arg(i)), "-"}), expected) << i;
  }
  try {
    failed.get();
    FAIL() << "no error";
  } catch (const ReportError& e) {
    EXPECT_TRUE(e.message().contains(missing)) << e.what();
  }
  EXPECT_FALSE(QFile::exists(missing));
}
