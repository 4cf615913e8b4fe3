/*
 * Lays out a paged list of inconsistencies as bands of positioned texts and lines, and prints it.
 * The layout function binds the detail texts to data fields by name and leaves the header's
 * company and period as "-" until a before-print handler fills them from a callback. The print
 * function feeds it the query and the captions of a form, and the initializer registers that print
 * function with the form class.
 */
#include "core/report/RelatorioInconsistencia.h"

#include "core/erro/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/report/Document.h"
#include "platform/report/QueryDataSource.h"
#include "platform/report/Render.h"

namespace kevra::core {

using namespace kevra::report;

void montaRelatorioInconsistencia(Report& r, DataSource& dados, CabecalhoInconsistencia cabecalho) {
  // A4 portrait; positions in millimetres from each band's top left corner.
  r.setPage({210.079, 296.863}, QMarginsF(6.35, 6.35, 6.35, 19.05));
  r.setDocumentName(QStringLiteral("Relação Inconsistências Contabilização"));
  const Font italic9{9, false, true};
  const Font plain8{8};
  const Font plain9{9};

  Band& header = r.pageHeader();
  header.setHeight(38.1);
  header.add<Text>("titulo", QRectF(99.748, 11.377, 97.102, 5.821), QStringLiteral("Relação Inconsistências Contabilização"),
                   Font{14, true}, Qt::AlignRight);
  header.add<Line>("linha1", QRectF(0.265, 18.256, 202.142, 1.058));
  header.add<Text>("lbEmpresa", QRectF(0.794, 20.638, 14.023, 3.969), QStringLiteral("Empresa:"), italic9);
  header.add<Text>("pplbEmpresa", QRectF(15.610, 20.638, 113.242, 3.969), QStringLiteral("-"), italic9);
  header.add<Text>("lbPeriodo", QRectF(2.117, 25.400, 12.700, 3.969), QStringLiteral("Período:"), italic9);
  header.add<Text>("pplbPeriodo", QRectF(15.610, 25.400, 67.733, 3.969), QStringLiteral("-"), italic9);
  header.add<Line>("linha2", QRectF(0, 32.808, 202.142, 0.265));
  // The left edges follow the detail columns below. "Chave" starts at 40.217 although its column
  // starts at 30.956, because the values are right-aligned and end at 30.956 + 17.463 = 48.419.
  const std::pair<const char*, double> titulos[] = {{"Empresa", 0.794}, {"Data", 13.229}, {"Chave", 40.217},
                                                    {"Espécie", 49.477}, {"Documento", 86.519}, {"Descrição", 107.950}};
  for (const auto& [titulo, left] : titulos)
    header.add<Text>(QStringLiteral("tit") + QString::fromUtf8(titulo), QRectF(left, 33.338, 20, 3.704),
                     QString::fromUtf8(titulo), plain8);
  header.add<Line>("linha3", QRectF(0, 37.306, 202.142, 0.265));

  Band& detail = r.detail();
  detail.setHeight(3.704);
  detail.add<Text>("CODIGO_EMPRESA", QRectF(0.529, 0, 11.113, 3.704), QString(), plain8, Qt::AlignRight).setField("CODIGO_EMPRESA");
  detail.add<Text>("DATA", QRectF(13.229, 0, 16.933, 3.704), QString(), plain8).setField("DATA");
  detail.add<Text>("CHAVE", QRectF(30.956, 0, 17.463, 3.704), QString(), plain8, Qt::AlignRight).setField("CHAVE");
  detail.add<Text>("ESPECIE", QRectF(49.213, 0, 35.983, 3.704), QString(), plain8).setField("ESPECIE");
  detail.add<Text>("DOCUMENTO", QRectF(86.519, 0, 20.638, 3.704), QString(), plain8).setField("DOCUMENTO");
  // The column ends at 107.950 + 85.461 = 193.411, within the 197.379 left between the side
  // margins (210.079 - 2 × 6.35).
  detail.add<Text>("DESCRICAO_ERRO", QRectF(107.950, 0, 85.461, 3.704), QString(), plain8)
      .setField("DESCRICAO_ERRO")
      .setStretch(true);

  Band& footer = r.pageFooter();
  footer.setHeight(5.027);
  footer.add<Line>("linha4", QRectF(0, 0, 202.142, 1.058));
  footer.add<Text>("sistema", QRectF(0, 0.529, 52.652, 3.969), QStringLiteral("Kevra - Sistemas Corporativos - RB"), plain9);
  footer.add<Text>("lbEmissao", QRectF(138.377, 0.529, 14.023, 3.969), QStringLiteral("Emissão:"), plain9);
  footer.add<Text>("emissao", QRectF(153.723, 0.529, 16.404, 3.969), QString(), plain9).setSystem(Text::System::Date);
  footer.add<Text>("lbPagina", QRectF(178.859, 0.529, 7.408, 3.969), QStringLiteral("Pag.:"), plain9);
  footer.add<Text>("pagina", QRectF(194.998, 0.529, 1.852, 3.969), QString(), plain9, Qt::AlignRight)
      .setSystem(Text::System::PageNumber);

  // The source is handed over by address, so it has to outlive every layout of this report.
  r.setDataSource(&dados);
  // The callback is moved into the handler and lives as long as it does. Both lookups go by
  // element name, so a rename in the header band has to be repeated here.
  r.setBeforePrint([cabecalho = std::move(cabecalho)](Report& rel) {
    const auto [empresa, periodo] = cabecalho();
    rel.element<Text>("pplbEmpresa").setText(empresa);
    rel.element<Text>("pplbPeriodo").setText(periodo);
  });
}

void imprimeRelatorioInconsistencia(TF_ProcessarContabilizacaoInconsistencia& form) {
  // Declared before the report so that it is destroyed after it, since the report keeps its
  // address.
  QueryDataSource dados(form.Q_Inconsistencia());
  Report relatorio;
  montaRelatorioInconsistencia(relatorio, dados, [&form] {
    return std::make_pair(form.sEmpresaContabil, form.sPeriodoContabil);
  });
  PrintOptions options;
  options.dialogParent = &form;
  // The pages are complete before print is entered, so the callback's reference to the form is
  // used only while this call runs.
  print(layout(relatorio), options);
}

void RelatorioInconsistencia_Initialize() {
  TF_ProcessarContabilizacaoInconsistencia::setImprimeRelatorio(&imprimeRelatorioInconsistencia);
}

}  // namespace kevra::core
