/*
 * Turns one CTRC row into positioned text items for a 48-line form and prints the selected rows
 * that way. The export routine gives the shared print frame a callback; for each row the frame
 * calls it with field readers and a sink, and the layout reads its fields and passes on items in a
 * fixed order. The overload that returns a page runs the same layout with a sink that stores the
 * items instead of printing them.
 */
#include "ctrc_printing/U_Impressao_Frete_CTRC_Dornefa.h"

#include "ctrc_printing/ctrc_print_frame.h"

namespace kevra::ctrc {

namespace {
constexpr int P10 = kevra::textprint::Pitch10;  // style 16
constexpr int P17 = kevra::textprint::Pitch17;  // style 64
}  // namespace

void paginaDornefa(const LeCampo& q, const PropriedadeRural& p, const Emite& emite) {
  const auto txt = [&](const char* campo) { return texto(q(QString::fromLatin1(campo))); };
  const auto num = [&](const char* campo, const char* formato) {
    return formata(q(QString::fromLatin1(campo)), formato);
  };
  // Items go out in the form's order and each value is read at its place, so the rural
  // property of a party is only looked up once the items before it are on the page.
  const QString emissao = txt("DATA_EMISSAO");  // dd/mm/yyyy
  // line col  align style content
  emite({6,    86, E, P10, txt("CODIGO_NATUREZA_OPERACAO")});
  // The date is cut by position: 05/03/2024 gives 05, 03 and 2024. This needs two-digit days and
  // months and a four-digit year in the text, which follows the short date format. A Null date
  // leaves the three places empty.
  emite({8,    83, E, P10, emissao.mid(0, 2)});
  emite({8,    90, E, P10, emissao.mid(3, 2)});
  emite({8,    97, E, P10, emissao.mid(6, 4)});
  // sender
  emite({10,   11, E, P10, txt("NOME_REMETENTE")});
  // The block holds copies of the texts, so it stays valid when blocoDestinatario reopens the same
  // rural-property query for another id.
  const BlocoParte rem = blocoRemetente(q, p);
  emite({12,   11, E, P10, rem.endereco});
  emite({13,   11, E, P10, rem.cidade});
  emite({13,   76, E, P10, rem.uf});
  emite({14,   11, E, P10, rem.cpf});
  emite({15,   11, E, P10, rem.inscricao});
  // recipient
  emite({17,   11, E, P10, txt("NOME_DESTINATARIO")});
  const BlocoParte dest = blocoDestinatario(q, p);
  emite({19,   11, E, P10, dest.endereco});
  emite({20,   11, E, P10, dest.cidade});
  emite({20,   76, E, P10, dest.uf});
  emite({21,   11, E, P10, dest.cpf});
  emite({22,   11, E, P10, dest.inscricao});
  // who pays, and where to: the CTRC's own city or the recipient entity's, whatever the
  // recipient block chose
  emite({24, numero(q(QStringLiteral("QUEMPAGA"))) == 0 ? 12 : 24, E, P10, QStringLiteral("X")});
  // For a rural recipient without a city on the CTRC, dest.cidade holds the property's city while
  // this item prints CID_DESTIN, so the two can differ on one page.
  emite({24,   63, E, P10,
         nulo(q(QStringLiteral("CIDADE_DESTINATARIO"))) ? txt("CID_DESTIN")
                                                        : txt("CIDADE_DESTINATARIO")});
  // cargo
  emite({28,    1, E, P17, txt("DESCRICAO_NATUREZA")});
  emite({28,   29, E, P10, num("QTDE_VOLUMES", "0")});
  emite({28,   42, E, P10, txt("ESPECIE")});
  // A right-aligned item names the column after its last character: 1250.5 becomes seven
  // characters and fills columns 64 to 70.
  emite({28,   71, D, P10, num("PESO_FATURA", "0.00")});
  // Read as text, not through a number format: the decimals vary with the value, and Null leaves
  // the place empty instead of printing a zero.
  emite({28,   83, D, P10, txt("M3_LITROS")});
  // Zero-filled to six digits, so 1234 prints as 001234; a longer number is not cut.
  emite({28,   86, E, P10, num("NOTA_SAIDA_TRANSPORTADA", "000000")});
  emite({28,  130, D, P10, num("TOTAL_FATURA", "0.00")});
  // freight values
  emite({32,   16, D, P17, num("PESO_FRETE", "0.00")});
  emite({32,   35, D, P10, num("VALOR_SUBTOTAL", "0.00")});
  emite({32,   47, D, P17, num("VALOR_SEC_CAT", "0.00")});
  emite({32,   58, D, P17, num("VALOR_DESPESAS", "0.00")});
  emite({32,   67, D, P17, num("VALOR_PEDAGIO", "0.00")});
  emite({32,   76, D, P17, num("VALOR_OUTROS", "0.00")});
  emite({32,   94, D, P10, num("VALOR_TOTAL", "0.00")});
  emite({32,  110, D, P10, num("BASE_CALCULO", "0.00")});
  emite({32,  119, D, P10, num("ALIQUOTA", "0.0")});
  emite({32,  130, D, P10, num("VALOR_ICMS", "0.00")});
  // carrier and driver
  emite({36,   10, E, P10, txt("RAZAO_SOCIAL_TRANSPORTADORA")});
  emite({36,   78, E, P10, txt("NOME_MOTORISTA")});
  emite({37,   10, E, P10, txt("ENDERECO_TRANSPORTADORA")});
  emite({37,   78, E, P10, txt("CNH_MOTORISTA")});
  emite({37,  105, E, P10, txt("RG_MOTORISTA")});
  emite({38,   10, E, P10, txt("CIDADE_TRANSPORTADORA")});
  emite({38,   78, E, P10, txt("PLACA")});
  emite({38,  112, E, P10, txt("PLACA_CARRETA")});
  emite({39,   10, E, P10, txt("CGC_TRANSPORTADORA")});
  emite({39,   47, E, P10, txt("TELEFONE_TRANSPORTADORA")});
  emite({39,   78, E, P10, txt("CIDADE_PLACA")});
  emite({40,   78, E, P10, txt("FONE_MOTORISTA")});
  emite({40,  105, E, P10, txt("CPF_MOTORISTA")});
  // Sent last although it stands above the carrier lines: the position comes from the item, while
  // the order decides what is already printed if a later read fails.
  emite({34,   82, E, P17, observacao(q(QStringLiteral("OBSERVACAO")))});
}

Pagina paginaDornefa(const LeCampo& q, const PropriedadeRural& p) {
  Pagina pagina;
  paginaDornefa(q, p, [&pagina](const ItemPagina& item) { pagina.push_back(item); });
  return pagina;
}

void ImprimeCTRCDornefa(void* formVariable) {
  // The 48 lines must cover the highest line used above, which is 40. This layout never calls
  // fonte.tipoPagamento, so the receivables query does not run for it.
  imprimeCtrcs(formVariable, 48, [](const FonteCtrc& fonte, const Emite& emite) {
    paginaDornefa(fonte.q, fonte.p, emite);
  });
}

}  // namespace kevra::ctrc
