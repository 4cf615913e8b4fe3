// The accounting-inconsistency report: header with company and period, one row per
// inconsistency with the description wrapping, footer with the page number; read back from PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/erro/TF_ProcessarContabilizacaoInconsistencia.h"
#include "core/report/RelatorioInconsistencia.h"
#include "platform/report/Document.h"
#include "platform/report/Render.h"

using namespace kevra::report;

// Checks the layout twice: first on the drawing operations, where positions can be measured, then
// on the text extracted from the written PDF.
TEST(RelatorioInconsistencia, HeaderRowsWrappedDescriptionsAndPageNumbers) {
  MemoryDataSource dados({"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"});
  // Eighty rows force a second page. Row 2 gets a description repeated three times so that it must
  // wrap; the others stay short.
  for (int i = 1; i <= 80; ++i)
    dados.addRow({1, QDate(2026, 3, 7), 1000 + i, "NF SAÍDA", QStringLiteral("%1").arg(i, 6, 10, QChar('0')),
                  i == 2 ? QString("Conta contábil não cadastrada para o histórico padrão ").repeated(3)
                         : QStringLiteral("Conta contábil %1 não cadastrada").arg(i)});
  Report r;
  // Counts the calls for company and period, which must be fetched once although the report spans
  // two pages.
  int asked = 0;
  kevra::core::montaRelatorioInconsistencia(r, dados, [&] {
    ++asked;
    return std::make_pair(QStringLiteral("Frigorífico Modelo S/A"), QStringLiteral("07/03/2026 a 07/03/2026"));
  });
  const Document d = layout(r);
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(d.pageCount(), 2);  // 270.8 mm of page leave room for some 62 rows
  const Page& p1 = d.pages[0];
  for (const char* t : {"Relação Inconsistências Contabilização", "Empresa:", "Frigorífico Modelo S/A", "Período:",
                        "07/03/2026 a 07/03/2026", "Espécie", "Descrição", "Kevra - Sistemas Corporativos - RB",
                        "Emissão:", "Pag.:", "1001", "000001", "07/03/2026", "NF SAÍDA"})
    EXPECT_EQ(p1.find(QString::fromUtf8(t)).size() > 0, true) << t;
  // the long description takes several lines and pushes the next row down
  const double row2 = p1.find("1002")[0]->rect.top();
  // The tops of rows 2 and 3 bound the wrapped text: its lines are the text operations of the
  // description column that start between the two.
  const double row3 = p1.find("1003")[0]->rect.top();
  int descriptionLines = 0;
  for (const DrawOp& op : p1.ops)
    descriptionLines += op.kind == DrawOp::Kind::Text && op.rect.left() == 107.950 && op.rect.top() >= row2 && op.rect.top() < row3;
  EXPECT_GE(descriptionLines, 3);
  // Three lines need more than two line steps, so the gap must exceed 2 × 3.704 = 7.408.
  EXPECT_GT(row3 - row2, 2 * 3.704);
  // the page number sits in the footer, right-aligned at its box
  ASSERT_EQ(d.pages[1].find("2").size(), 1u);
  // The sum comes to 266.965. The single hit for "2" also shows that find() compares whole texts,
  // as document numbers such as "1072" on this page contain that digit.
  EXPECT_NEAR(d.pages[1].find("2")[0]->rect.top(), 296.863 - 6.35 - 19.05 - 5.027 + 0.529, 1e-6);

  QTemporaryDir dir;
  writePdf(d, dir.filePath("r.pdf"));
  if (const QString out = qEnvironmentVariable("KEVRA_TEST_OUTPUT"); !out.isEmpty()) {
    QDir().mkpath(out);
    // QFile::copy() does not overwrite, so the copy of an earlier run has to go first.
    QFile::remove(out + "/relatorio_inconsistencia.pdf");
    QFile::copy(dir.filePath("r.pdf"), out + "/relatorio_inconsistencia.pdf");
  }
  QProcess pdftotext;
  // The final "-" sends the text to standard output, and `-layout` keeps the columns in place.
  pdftotext.start("pdftotext", {"-layout", dir.filePath("r.pdf"), "-"});
  pdftotext.waitForFinished(30000);
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
  EXPECT_TRUE(text.contains("Relação Inconsistências Contabilização"));
  // Number 80 is the last row, so finding it shows that the rows ran through to the end of the
  // PDF.
  EXPECT_TRUE(text.contains("Conta contábil 80 não cadastrada"));
  EXPECT_TRUE(text.contains(QRegularExpression("Pag\\.:\\s+2")));
}

TEST(RelatorioInconsistencia, TheFormPrintsThroughTheHookSetAtLoad) {
  // The form reaches the report through a function pointer, which this call sets; the test
  // compares addresses and prints nothing.
  kevra::core::RelatorioInconsistencia_Initialize();
  EXPECT_EQ(TF_ProcessarContabilizacaoInconsistencia::imprimeRelatorio(),
            &kevra::core::imprimeRelatorioInconsistencia);
}
