/*
 * Writes the SQL and the banded layout of the price-table report and fits the layout to the rows
 * at hand. The constructor lays out the bands and cells once; preparar then binds an open query,
 * picks two or three page columns and places the weight cell, and cabecalhoGrupo shows or hides
 * price cells as each table and condition begins. The parts meet by name: cells are bound to the
 * column aliases that ramo writes, and later calls look elements up by the names given in the
 * constructor. The public members reach the page when printing starts, so they must be set before
 * that.
 */
#include "price_table_mail/RelatorioTabelaPreco.h"

#include "core/routines/U_KEVRA.h"
#include "platform/db/query.h"

using namespace kevra::report;

namespace kevra::price {

namespace {

// One branch of the union; both read the same inner query and differ in the surcharge row, the
// price type and how the surcharge of a band is computed.
QString ramo(const QString& marcador, const QString& linhaAcrescimo, const QString& tipo, bool porLinha) {
  // Gives the surcharge on a price already moved by the band's discount, cut off, not rounded, at
  // TC.precisao places. With PRECO 10, a discount value of -0.50, Acrescimo 3 and two places, 9.50
  // * 0.03 = 0.285 becomes 0.28 and the band costs 9.78. In the per-line branch this holds for
  // TIPO_REGRA 'P'; otherwise Acrescimo is an amount added as it is.
  auto acrescimo = [&](const QString& desconto) {
    QString pct = QStringLiteral("trunc(((V.PRECO + V.%1)*(TC.Acrescimo/100)),tc.precisao )").arg(desconto);
    return porLinha ? QStringLiteral("CASE WHEN TC.TIPO_REGRA ='P' THEN %1 ELSE TC.Acrescimo END").arg(pct) : pct;
  };
  // Band 1 stands apart because a product may have no bands: with FAIXA1 null its plain PRECO
  // fills the first price cell. NVL keeps that price when no surcharge row was joined, since
  // adding null would make the sum null.
  QString precos = QStringLiteral(
                       "DECODE(V.FAIXA1,NULL,V.PRECO,V.PRECO + V.VLR_DESCONTO_FAIXA) + NVL(%1,0) PRECO_FAIXA1,\n")
                       .arg(acrescimo(QStringLiteral("VLR_DESCONTO_FAIXA")));
  for (int n = 2; n <= 6; ++n)
    precos += QStringLiteral("DECODE(V.FAIXA%1,NULL,0,V.PRECO + V.VLR_DESCONTO_FAIXA%1 + %2) PRECO_FAIXA%1,\n")
                  .arg(n)
                  .arg(acrescimo(QStringLiteral("VLR_DESCONTO_FAIXA%1").arg(n)));
  // Titles derive from the upper limits FAIXA1 to FAIXA6, a band starting one unit after the limit
  // before it. With a minimum of 1 and limits 10, 50 and 100 they read '1 a 10 Un.', '11 a 50 Un.'
  // and '51 Un. ou +': the last band is open, so its own limit is not shown.
  QString titulos = QStringLiteral(
      "DECODE(V.FAIXA2,NULL,V.FAIXA1||' Un. ou mais',V.quantidade_minima||' a ' || V.FAIXA1||' Un.') TITULO_FAIXA1,\n");
  // Bands 2 to 5 look at n + 1 to learn whether they are the last and at n - 1 for their start;
  // band 6 has no successor and is written out below. The + 1 needs no brackets because Oracle
  // ranks + and || alike and works from left to right.
  for (int n = 2; n <= 5; ++n)
    titulos += QStringLiteral(
                   "DECODE(V.FAIXA%1,NULL,'',DECODE(V.FAIXA%2,NULL,V.FAIXA%3+1||' Un. ou +',V.FAIXA%3+1||' a ' || V.FAIXA%1||' Un.')) TITULO_FAIXA%1,\n")
                   .arg(n)
                   .arg(n + 1)
                   .arg(n - 1);
  titulos += QStringLiteral("DECODE(V.FAIXA6,NULL,'',V.FAIXA5+1||' Un. ou mais') TITULO_FAIXA6,\n");
  // One arg call puts in all five fragments in a single pass, so a percent sign inside an inserted
  // text is not taken for a marker. The title and price lists must end in a comma, as another
  // column follows them. A CLAUSULA_IN key without rows switches its filter off through the NOT
  // EXISTS half, so an empty selection means all.
  return QStringLiteral(
             "SELECT DISTINCT X.* FROM (\n"
             "SELECT '%1' VALOR,\n"
             "V.SEQUENCIAL_ITEM_PRECO, V.SEQUENCIAL_PRODUTO, V.SEQUENCIAL_TABELA_PRECO, V.PRECO,\n"
             "C.SEQUENCIAL_CONDICAO_PAGAMENTO, V.PERMITE_DESCONTO, V.CALCULO_AUTOMATICO, V.COMISSAO,\n"
             "V.DESCONTO, V.ALTERADO, V.VENDA_LIBERADA, V.PERMITE_ALTERAR_PRECO, V.ALTERADO2,\n"
             "V.PRECO_CUSTO, V.VENCIMENTO_CUSTO, V.PERCENTUAL_MARGEM, V.FORMA_APURACAO, V.FATOR_APURACAO,\n"
             "V.CODIGO_MATERIAL, V.SEQUENCIAL_LINHA, V.NOME_PRODUTO, V.VARIACAO_UNIDADE_VENDIDA,\n"
             "V.CODIGO_PRODUTO, V.SOB_CONSULTA, M.PESO_LIQUIDO, V.NUMERO_TABELA,\n"
             "decode(V.SOB_CONSULTA,1,'*','')|| V.NOME_PRODUTO NOME_PRODUTO_SOB_CONSULTA,\n"
             "c.deScricao || ' ' FORMAPAGAMENTO,\n"
             "V.numero_tabela || ' - ' || V.DESCRICAO_TABELA_PRECO || ' ' NomeTabela,\n"
             "V.DESCRICAO_LINHA NomeLinha,\n"
             "NVL(V.QUANTIDADE_FAIXA,1) QUANTIDADE_FAIXA,\n"
             "%4%5"
             "DECODE(PA.UTILIZA_CUSTO_TABELA, 1, V.PRECO_CUSTO, V.CUSTO_PRECO_VENDA) CUSTO_PRECO_VENDA,\n"
             "NVL(V.PRECO, 0) PRECO_BASE,\n"
             "DECODE(V.CALCULO_AUTOMATICO, 1, ROUND(((V.CUSTO_PRECO_VENDA+V.FRETE_KG) * ((V.PERCENTUAL_MARGEM_TABELA/100)+1)) * ((V.PERCENTUAL_COMISSAO/100)+1), 2), 0) PRECO_CALCULADO,\n"
             "DECODE(PA.RELACIONAR_ESTOQUE_TABELA, 1, (SELECT S.PESO_DISPONIVEL_PRODUCAO FROM "
             "TABLE(KEVRA_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL(V.CODIGO_EMPRESA, 0, V.CODIGO_MATERIAL, "
             "TRUNC(SYSDATE))) S), 0) ESTOQUE_COMERCIAL\n"
             "FROM KEVRA_VEN.V_TABELA_PRECO_VARIACAO V,\n"
             "KEVRA_VEN.TABELA_PRECO_CONDICAO TC,\n"
             "KEVRA_VEN.CONDICAO_PAGAMENTO C,\n"
             "KEVRA_MAT.MATERIAL M,\n"
             "KEVRA_VEN.PARAMETROS PA\n"
             "%2\n"
             "%3\n"
             "AND TC.SEQUENCIAL_TABELA_PRECO(+)     = V.SEQUENCIAL_TABELA_PRECO\n"
             "AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO  = C.SEQUENCIAL_CONDICAO_PAGAMENTO(+)\n"
             "AND M.CODIGO_MATERIAL                 = V.CODIGO_MATERIAL\n"
             "AND V.CODIGO_EMPRESA                  = PA.CODIGO_EMPRESA\n"
             "AND V.VENDA_LIBERADA                  = 1\n"
             "AND V.CANCELADO                       = 0\n"
             "AND (EXISTS (SELECT 1 FROM KEVRA_VEN.TABELA_PRECO_REPRESENTANTE RT, KEVRA.CLAUSULA_IN CI "
             "WHERE RT.SEQUENCIAL_TABELA_PRECO = V.Sequencial_Tabela_Preco AND CI.CHAVE = 0 "
             "AND CI.NUMERO = RT.Codigo_Representante) "
             "OR NOT EXISTS (SELECT 1 FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 0))\n"
             "AND (C.CODIGO_CONDICAO_PAGAMENTO IN (SELECT CARACTER FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 1) "
             "OR NOT EXISTS (SELECT 1 FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 1))\n"
             "AND (V.CODIGO_LINHA IN (SELECT NUMERO FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 2) "
             "OR NOT EXISTS (SELECT 1 FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 2))\n"
             "AND (V.NUMERO_TABELA IN (SELECT CARACTER FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 3) "
             "OR NOT EXISTS (SELECT 1 FROM KEVRA.CLAUSULA_IN WHERE CHAVE = 3))\n"
             "ORDER BY V.NUMERO_TABELA,C.DESCRICAO,V.DESCRICAO_LINHA, V.NOME_PRODUTO) X")
      .arg(marcador, linhaAcrescimo, tipo, titulos, precos);
}

}  // namespace

// The first branch takes surcharge rows that name no product line, and tables with no condition
// row at all, but gives way when the same table and condition has a row for the product's own
// line; the second branch takes those line rows. A general and a line row therefore do not both
// price a product for one condition. Both branches come from ramo, so their columns match as UNION
// ALL demands. The outer sort follows the report's groups: table and condition, then line.
QStringList sqlRelatorioAux() {
  const QString sql =
      QStringLiteral("SELECT T.*, 'Tabela: ' || T.NomeTabela || '       ' || T.FORMAPAGAMENTO DESCR_TAB_FP\nFROM (\n") +
      ramo(QStringLiteral("sql2"),
           QStringLiteral("WHERE NVL(TC.SEQUENCIAL_LINHA,0)        = 0\n"
                          "AND NOT EXISTS (SELECT 1 FROM KEVRA_VEN.TABELA_PRECO_CONDICAO TCL "
                          "WHERE TCL.SEQUENCIAL_LINHA              = V.SEQUENCIAL_LINHA "
                          "AND TCL.SEQUENCIAL_TABELA_PRECO = TC.SEQUENCIAL_TABELA_PRECO "
                          "AND TCL.SEQUENCIAL_CONDICAO_PAGAMENTO = TC.SEQUENCIAL_CONDICAO_PAGAMENTO)"),
           QStringLiteral("AND V.TIPO_PRECO                      IN ('UN','CA')"), false) +
      QStringLiteral("\nUNION ALL\n") +
      ramo(QStringLiteral("sql1"), QStringLiteral("WHERE TC.SEQUENCIAL_LINHA               = V.SEQUENCIAL_LINHA"),
           QStringLiteral("AND V.TIPO_PRECO                      = :TIPO_PRECO"), true) +
      QStringLiteral("\n) T\nORDER BY T.NomeTabela, T.FORMAPAGAMENTO, T.NomeLinha, T.NOME_PRODUTO_SOB_CONSULTA");
  return sql.split(QLatin1Char('\n'));
}

// The company is matched to its entity by tax number, cgc against cpf_cnpj. The address comes as
// one string under the alias endereco, with the words Bairro and CEP written into it.
QStringList sqlContato() {
  return {QStringLiteral("select e.endereco || ', ' || e.numero || ', ' || 'Bairro' || ', ' || e.bairro || ', ' ||"),
          QStringLiteral("'- CEP ' || e.cep || ' ' || e.cidade || '-' || e.uf endereco,"),
          QStringLiteral("e.id_entidade, e.contato, e.fone"),
          QStringLiteral("from kevra_ven.entidade e,"),
          QStringLiteral("kevra_fis.empresa emp"),
          QStringLiteral("where emp.cgc = e.cpf_cnpj"),
          QStringLiteral("and emp.codigo_empresa  = :pcodigo_empresa")};
}

// Index 1 alone gives "CA"; any other value, such as -1 for no choice, gives "UN".
QString tipoPreco(int indice) { return indice == 1 ? QStringLiteral("CA") : QStringLiteral("UN"); }

// The limit of three follows from the cell widths. Code and description take 44.8 mm; three bands
// add 38.5 and make 83.3, which fits a 94.7 mm column, while a fourth band or the weight cell
// brings it to 96 mm or more. Three bands plus the weight count as 4 and give two columns. An
// empty result keeps three.
int quantidadeColunas(kevra::db::Query& rows, bool pesoMedio) {
  int colunas = 3;
  for (rows.first(); !rows.eof(); rows.next()) {
    if (rows.fieldByName(QStringLiteral("QUANTIDADE_FAIXA")).asInteger() + (pesoMedio ? 1 : 0) > 3) {
      colunas = 2;
      break;
    }
  }
  rows.first();
  return colunas;
}

namespace {
const QColor kAzul(0, 100, 149);
// Widths in millimetres of bands 1 to 6, indexed by n - 1. Title and price cells share them, which
// keeps each heading over its prices.
const double kLarguraFaixa[6] = {12.7, 12.9, 12.9, 13.0, 13.1, 13.2};
// Columns share the printable width of the page: 2 of 142.081 mm in the design, 3 of 94.7 mm.
const double kLarguraImprimivel = 296.863 - 2 * 6.35;
}  // namespace

// All six band cells and the weight cell are created here and merely shown, hidden or moved
// afterwards. Whoever renames an element must follow the name into preparar, cabecalhoGrupo and
// the print handler below.
RelatorioTabelaPreco::RelatorioTabelaPreco() {
  Report& r = report_;
  r.setPage({296.863, 210.079}, QMarginsF(6.35, 6.35, 6.35, 6.35));
  r.setColumns(2, kLarguraImprimivel / 2);
  r.setDocumentName(QStringLiteral("Tabela de Preço"));
  r.setPdfTitle(QStringLiteral("Tabela de Preço"));

  Band& h = r.pageHeader();
  h.setHeight(32.808);
  h.add<Image>(QStringLiteral("Logo"), QRectF(1.588, 0.529, 41.010, 16.140));
  h.add<Text>(QStringLiteral("Titulo"), QRectF(282.415 - 150, 9.638, 150, 7.0),
              QStringLiteral("Relatório de Tabela de Preço"), Font{16, true}, Qt::AlignRight);
  h.add<Line>(QStringLiteral("Linha1"), QRectF(0, 17.198, 284.428, 0.3));
  h.add<Line>(QStringLiteral("Linha2"), QRectF(0, 31.750, 284.428, 0.3));
  const Font italico{9, false, true};
  const char* rotulos[] = {"Data Base:", "Agente:", "Linha:"};
  const double topos[] = {17.992, 22.225, 26.458};
  for (int i = 0; i < 3; ++i)
    h.add<Text>(QStringLiteral("Rotulo%1").arg(i), QRectF(5.292, topos[i], 16.426, 4), QString::fromUtf8(rotulos[i]),
                italico, Qt::AlignRight);
  h.add<Text>(QStringLiteral("DataBase"), QRectF(22.225, topos[0], 60, 4), QString(), italico)
      .setSystem(Text::System::Date);
  h.add<Text>(QStringLiteral("Representante"), QRectF(22.225, topos[1], 240, 4), QString(), italico);
  h.add<Text>(QStringLiteral("LinhaValor"), QRectF(22.225, topos[2], 240, 4), QString(), italico);
  h.add<Text>(QStringLiteral("RotuloTabela"), QRectF(172.180 - 20, 17.992, 20, 4), QStringLiteral("Tabela:"), italico,
              Qt::AlignRight);
  h.add<Text>(QStringLiteral("TabelaValor"), QRectF(173.038, 17.992, 95, 4), QString(), italico);
  h.add<Shape>(QStringLiteral("Caixa"), QRectF(269.876, 26.481, 14.552, 5.027), QColor(215, 215, 215));
  h.add<Text>(QStringLiteral("VEN086"), QRectF(269.876, 26.481, 14.552, 5.027), QStringLiteral("VEN086"), Font{9, true},
              Qt::AlignRight | Qt::AlignVCenter);

  Group& tabela = r.addGroup(QStringLiteral("DESCR_TAB_FP"));
  tabela.setKeepTogether(true);
  tabela.header().setHeight(9.260);
  tabela.header().add<Text>(QStringLiteral("DESCR_TAB_FP"), QRectF(2.646, 3.175, 133.513, 5), QString(), Font{10, true})
      .setField(QStringLiteral("DESCR_TAB_FP"));
  // Band cells are set as each outer group begins, since the number of bands can differ between
  // price tables. The handler keeps a pointer to this object, which must therefore stay at its
  // address while the report is in use.
  tabela.header().setBeforePrint([this](const DataSource& row) { cabecalhoGrupo(row); });

  Group& linha = r.addGroup(QStringLiteral("NomeLinha"));
  linha.header().setHeight(11.642);
  linha.header().add<Text>(QStringLiteral("NomeLinha"), QRectF(1.852, 2.094, 130, 3.5), QString(), Font{7, true},
                           Qt::AlignHCenter)
      .setField(QStringLiteral("NomeLinha"));
  // Headings and values are two separate rows of cells, aligned by an equal left offset, equal
  // widths and the same cell order; a change to one must be made in the other.
  CellRow& titulo = linha.header().add<CellRow>(QStringLiteral("TituloColunas"), QPointF(1.674, 5.558), 6.085);
  CellRow& detalhe = r.detail().add<CellRow>(QStringLiteral("Detalhe"), QPointF(1.674, 0), 6.615);
  r.detail().setHeight(6.615);
  // Returns the cell so that a caller can bind a field or replace the centred alignment, as the
  // description heading does.
  auto colunaTitulo = [&](const QString& nome, double largura, const QString& texto, double pt) -> Cell& {
    Cell& c = titulo.addCell(nome, largura);
    c.setText(texto).setFont(Font{pt, true, false, Qt::white}).setFill(kAzul).setWordWrap(true);
    c.setAlignment(Qt::AlignCenter);
    return c;
  };
  colunaTitulo(QStringLiteral("TITULO_COL_CODIGO"), 10.1, QStringLiteral("Código"), 6);
  colunaTitulo(QStringLiteral("TITULO_COL_DESCRICAO"), 34.7, QStringLiteral("      Descrição"), 6)
      .setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  detalhe.addCell(QStringLiteral("TEXTO_COL_CODIGO"), 10.1)
      .setField(QStringLiteral("CODIGO_PRODUTO"))
      .setFont(Font{6})
      .setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  detalhe.addCell(QStringLiteral("TEXTO_COL_DESCRICAO"), 34.7)
      .setField(QStringLiteral("NOME_PRODUTO_SOB_CONSULTA"))
      .setFont(Font{6});
  for (int n = 1; n <= 6; ++n) {
    colunaTitulo(QStringLiteral("TITULO_COL%1").arg(n), kLarguraFaixa[n - 1], QString(), 5)
        .setField(QStringLiteral("TITULO_FAIXA%1").arg(n));
    detalhe.addCell(QStringLiteral("TEXTO_COL%1").arg(n), kLarguraFaixa[n - 1])
        .setField(QStringLiteral("PRECO_FAIXA%1").arg(n))
        .setFormat(QStringLiteral("0.00"))
        .setFont(Font{6})
        .setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  colunaTitulo(QStringLiteral("TITULO_COL_PESO_LIQUIDO"), 12.7, QStringLiteral("Peso Médio"), 6);
  detalhe.addCell(QStringLiteral("TEXTO_COL_PESO_LIQUIDO"), 12.7)
      .setField(QStringLiteral("PESO_LIQUIDO"))
      .setFormat(QStringLiteral("0.00"))
      .setFont(Font{6})
      .setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  r.columnFooter().setHeight(2.381);

  Band& f = r.pageFooter();
  f.setHeight(12.435);
  const Font sete{7};
  f.add<Text>(QStringLiteral("Endereco"), QRectF(2.647, 0, 120, 3.2), QString(), sete);
  f.add<Text>(QStringLiteral("RotuloContato"), QRectF(124.605, 0, 12, 3.2), QStringLiteral("Contato: "), sete);
  f.add<Text>(QStringLiteral("Contato"), QRectF(136.605, 0, 58, 3.2), QString(), sete);
  f.add<Text>(QStringLiteral("RotuloFone"), QRectF(196.148, 0, 9, 3.2), QStringLiteral("Fone: "), sete);
  f.add<Text>(QStringLiteral("Fone"), QRectF(205.148, 0, 60, 3.2), QString(), sete);
  f.add<Text>(QStringLiteral("SobConsulta"), QRectF(2.647, 3.440, 80, 4), QStringLiteral("*Estoque Sob Consulta"),
              Font{9, true});
  const Font nove{9};
  f.add<Text>(QStringLiteral("Marca"), QRectF(3.075, 8.467, 60, 4), QStringLiteral("BREVANTA Software"), nove);
  f.add<Text>(QStringLiteral("RotuloUsuario"), QRectF(68.0, 8.467, 15, 4), QStringLiteral("Usuário:"), nove,
              Qt::AlignRight);
  f.add<Text>(QStringLiteral("Usuario"), QRectF(83.344, 8.467, 60, 4), QString(), nove);
  f.add<Text>(QStringLiteral("RotuloEmissao"), QRectF(158.819, 8.467, 15, 4), QStringLiteral("Emissão:"), nove);
  f.add<Text>(QStringLiteral("Emissao"), QRectF(174.0, 8.467, 40, 4), QString(), nove)
      .setSystem(Text::System::DateTime)
      .setFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
  f.add<Text>(QStringLiteral("RotuloPagina"), QRectF(266.769 - 12, 8.467, 12, 4), QStringLiteral("Pagina:"), nove);
  f.add<Text>(QStringLiteral("Pagina"), QRectF(266.769, 8.467, 14, 4), QString(), nove)
      .setSystem(Text::System::PageNumber);

  r.setBeforePrint([this](Report& rep) {
    auto& logo = rep.element<Image>(QStringLiteral("Logo"));
    if (logo.visible() && !logoCarregado_) {
      // Set before the image is fetched, so a company without a logo is asked for it just once.
      logoCarregado_ = true;
      logo.setImage(kevra::core::LogotipoEmpresa());  // a null image prints nothing
    }
    rep.element<Text>(QStringLiteral("Endereco")).setText(endereco);
    rep.element<Text>(QStringLiteral("Contato")).setText(contato);
    rep.element<Text>(QStringLiteral("Fone")).setText(fone);
    rep.element<Text>(QStringLiteral("Usuario")).setText(usuario);
    rep.element<Text>(QStringLiteral("Representante")).setText(Representante);
    rep.element<Text>(QStringLiteral("LinhaValor")).setText(Linha);
    rep.element<Text>(QStringLiteral("TabelaValor")).setText(Tabela);
  });
}

// May be called again on the same object: the column count and the weight cell are set for either
// value of pesoMedio, which undoes what an earlier call left.
void RelatorioTabelaPreco::preparar(kevra::db::Query& rows, bool pesoMedio) {
  pesoMedio_ = pesoMedio;
  // The report is handed a bare pointer, so source_ must stay alive as long as the report is used,
  // and a new source must be passed on at once.
  source_ = std::make_unique<QueryDataSource>(rows);
  report_.setDataSource(source_.get());
  const int colunas = quantidadeColunas(rows, pesoMedio);
  report_.setColumns(colunas, kLarguraImprimivel / colunas);
  auto& titulo = report_.element<CellRow>(QStringLiteral("TituloColunas"));
  auto& detalhe = report_.element<CellRow>(QStringLiteral("Detalhe"));
  // Index 2 puts the weight right after code and description, ahead of the bands; 8 takes it back
  // to the end of the nine cells, where it is hidden.
  const int posicao = pesoMedio ? 2 : 8;
  titulo.moveCell(QStringLiteral("TITULO_COL_PESO_LIQUIDO"), posicao);
  detalhe.moveCell(QStringLiteral("TEXTO_COL_PESO_LIQUIDO"), posicao);
  titulo.setCellVisible(QStringLiteral("TITULO_COL_PESO_LIQUIDO"), pesoMedio);
  detalhe.setCellVisible(QStringLiteral("TEXTO_COL_PESO_LIQUIDO"), pesoMedio);
}

// Takes the band count from the row handed in with the group header: q = 3 shows bands 1 to 3, and
// a count above 6 shows all six.
void RelatorioTabelaPreco::cabecalhoGrupo(const DataSource& row) {
  const int q = row.value(QStringLiteral("QUANTIDADE_FAIXA")).toInt();
  auto& titulo = report_.element<CellRow>(QStringLiteral("TituloColunas"));
  auto& detalhe = report_.element<CellRow>(QStringLiteral("Detalhe"));
  double largura = 0;
  // Starts from the nine title cells, 135.3 mm, and takes off what is hidden: for three bands
  // without weight, 13.2 + 13.1 + 13.0 + 12.7 comes off and 83.3 mm remain. The centred line name
  // then sits over the visible cells.
  for (const Cell& c : titulo.cells()) largura += c.width;
  for (int n = 6; n >= 1; --n) {
    const bool mostra = q >= n;
    titulo.setCellVisible(QStringLiteral("TITULO_COL%1").arg(n), mostra);
    detalhe.setCellVisible(QStringLiteral("TEXTO_COL%1").arg(n), mostra);
    if (!mostra) largura -= titulo.cell(QStringLiteral("TITULO_COL%1").arg(n)).width;
  }
  if (!pesoMedio_) largura -= titulo.cell(QStringLiteral("TITULO_COL_PESO_LIQUIDO")).width;
  report_.element<Text>(QStringLiteral("NomeLinha")).setWidth(largura);
  const bool sobConsulta = row.value(QStringLiteral("SOB_CONSULTA")).toInt() == 1;
  for (Cell& c : detalhe.cells()) {
    // Both cases are written out because a cell keeps its look from one group to the next.
    c.fill = sobConsulta ? QColor(192, 192, 192) : QColor(Qt::white);
    c.font.bold = sobConsulta && c.name != QLatin1String("TEXTO_COL_PESO_LIQUIDO");
  }
}

}  // namespace kevra::price
