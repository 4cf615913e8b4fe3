/*
 * Turns one CTRC row into positioned text items for a 36-line form, all in style 0, and prints the
 * selected rows through the shared print frame. The frame calls the layout once for each row; the
 * payment type is looked up first and passed in as plain text, since it decides where the payment
 * mark goes. The page-returning overload needs that text from its caller and collects the same
 * items without a printer.
 */
#include "ctrc_printing/U_Impressao_Frete_CTRC_Varnisco.h"

#include "ctrc_printing/ctrc_print_frame.h"

namespace kevra::ctrc {

void paginaVarnisco(const LeCampo& q, const PropriedadeRural& p, const QString& tipoPagamento,
                    const Emite& emite) {
  const auto txt = [&](const char* campo) { return texto(q(QString::fromLatin1(campo))); };
  const auto num = [&](const char* campo, const char* formato) {
    return formata(q(QString::fromLatin1(campo)), formato);
  };
  // Items go out in the form's order and each value is read at its place, so the rural
  // property of a party is only looked up once the items before it are on the page.
  // line col   align style content
  emite({3,    120, E, 0, num("NUMERO_CTRC", "000000")});
  emite({2,    120, E, 0, txt("CODIGO_NATUREZA_OPERACAO")});
  emite({4,    120, E, 0, txt("DATA_EMISSAO")});
  // sender
  emite({8,     12, E, 0, txt("NOME_REMETENTE")});
  const BlocoParte rem = blocoRemetente(q, p);
  emite({9,     12, E, 0, rem.endereco});
  emite({10,    12, E, 0, rem.cidade});
  emite({10,    60, E, 0, rem.uf});
  emite({11,    41, E, 0, rem.cpf});
  emite({11,    12, E, 0, rem.inscricao});
  // recipient
  emite({8,     81, E, 0, txt("NOME_DESTINATARIO")});
  const BlocoParte dest = blocoDestinatario(q, p);
  emite({9,     81, E, 0, dest.endereco});
  emite({10,    81, E, 0, dest.cidade});
  emite({10,   130, E, 0, dest.uf});
  emite({11,   110, E, 0, dest.cpf});
  // The registration of a rural recipient starts one column further left. The flag follows
  // PROPRIEDADE_RURAL_DESTINATARIO alone, so this holds even when the address lines come from the
  // CTRC itself.
  emite({11, dest.rural ? 80 : 81, E, 0, dest.inscricao});
  // consignee
  emite({13,    12, E, 0, txt("NOME_CONSIGNATARIO")});
  emite({14,    12, E, 0, txt("ENDERECO_CONSIGNATARIO")});
  emite({15,    12, E, 0, txt("CIDADE_CONSIGNATARIO")});
  emite({15,    60, E, 0, txt("UF_CONSIGNATARIO")});
  // who pays
  const bool aVista = tipoPagamento == QLatin1String("AV");
  // A Null QUEMPAGA counts as 0, the sender. With "AV" the mark goes to column 24 for 0 and 30
  // otherwise; with another type, an empty one included, to 50 or 57.
  const bool pagoRemetente = numero(q(QStringLiteral("QUEMPAGA"))) == 0;
  emite({17, aVista ? (pagoRemetente ? 24 : 30) : (pagoRemetente ? 50 : 57), E, 0,
         QStringLiteral("X")});
  // freight values
  emite({20,    11, D, 0, num("PESO_FRETE", "0.00")});
  emite({20,    29, D, 0, num("VALOR_SUBTOTAL", "0.00")});
  // This and the next item are constant text: no field is read, and the comma does not follow the
  // run time's decimal separator.
  emite({20,    43, D, 0, QStringLiteral("0,00")});
  emite({20,    56, D, 0, QStringLiteral("0,00")});
  emite({20,    66, D, 0, num("VALOR_DESPESAS", "0.00")});
  emite({20,    76, D, 0, num("VALOR_OUTROS", "0.00")});
  emite({20,    94, D, 0, num("VALOR_TOTAL", "0.00")});
  emite({20,   110, D, 0, num("BASE_CALCULO", "0.00")});
  emite({20,   119, D, 0, num("ALIQUOTA", "0.0")});
  emite({20,   132, D, 0, num("VALOR_ICMS", "0.00")});
  // cargo
  emite({23,     3, E, 0, txt("DESCRICAO_NATUREZA")});
  emite({23,    25, E, 0, num("QTDE_VOLUMES", "0")});
  emite({23,    37, E, 0, txt("ESPECIE")});
  emite({23,    63, D, 0, num("PESO_FATURA", "0.00")});
  emite({23,    84, D, 0, num("TOTAL_FATURA", "0.00")});
  emite({25,     3, E, 0, num("NOTA_SAIDA_TRANSPORTADA", "000000")});
  // The whole observation is one item on one line; nothing here wraps or shortens a long text.
  emite({28,     6, E, 0, observacao(q(QStringLiteral("OBSERVACAO")))});
}

Pagina paginaVarnisco(const LeCampo& q, const PropriedadeRural& p, const QString& tipoPagamento) {
  Pagina pagina;
  paginaVarnisco(q, p, tipoPagamento, [&pagina](const ItemPagina& item) { pagina.push_back(item); });
  return pagina;
}

void ImprimeCTRCVarnisco(void* formVariable) {
  imprimeCtrcs(formVariable, 36, [](const FonteCtrc& fonte, const Emite& emite) {
    // Runs once for each row. If the lookup fails, the row stops before an item of it is on the
    // page.
    const QString tipoPagamento = fonte.tipoPagamento();  // looked up before any item
    paginaVarnisco(fonte.q, fonte.p, tipoPagamento, emite);
  });
}

}  // namespace kevra::ctrc
