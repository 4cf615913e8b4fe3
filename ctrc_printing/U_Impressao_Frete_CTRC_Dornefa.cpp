#include "ctrc_printing/U_Impressao_Frete_CTRC_Dornefa.h"

#include "ctrc_printing/ctrc_print_frame.h"

namespace kevra::ctrc {

namespace {
constexpr int P10 = kevra::textprint::Pitch10;  // style 16
constexpr int P17 = kevra::textprint::Pitch17;  // style 64
}  // namespace

Pagina paginaDornefa(const LeCampo& q, const PropriedadeRural& p) {
  const auto txt = [&](const char* campo) { return texto(q(QString::fromLatin1(campo))); };
  const auto num = [&](const char* campo, const char* formato) {
    return formata(q(QString::fromLatin1(campo)), formato);
  };
  const QString emissao = txt("DATA_EMISSAO");  // dd/mm/yyyy
  const BlocoParte rem = blocoRemetente(q, p);
  const BlocoParte dest = blocoDestinatario(q, p);
  const int colunaX = numero(q(QStringLiteral("QUEMPAGA"))) == 0 ? 12 : 24;
  // The city beside the mark is the CTRC's own or the recipient entity's, whatever the
  // recipient block chose.
  const QString cidadeEntrega = nulo(q(QStringLiteral("CIDADE_DESTINATARIO")))
                                    ? txt("CID_DESTIN")
                                    : txt("CIDADE_DESTINATARIO");

  return {
      // line col  align style content
      {6,    86, E, P10, txt("CODIGO_NATUREZA_OPERACAO")},
      {8,    83, E, P10, emissao.mid(0, 2)},
      {8,    90, E, P10, emissao.mid(3, 2)},
      {8,    97, E, P10, emissao.mid(6, 4)},
      // sender
      {10,   11, E, P10, txt("NOME_REMETENTE")},
      {12,   11, E, P10, rem.endereco},
      {13,   11, E, P10, rem.cidade},
      {13,   76, E, P10, rem.uf},
      {14,   11, E, P10, rem.cpf},
      {15,   11, E, P10, rem.inscricao},
      // recipient
      {17,   11, E, P10, txt("NOME_DESTINATARIO")},
      {19,   11, E, P10, dest.endereco},
      {20,   11, E, P10, dest.cidade},
      {20,   76, E, P10, dest.uf},
      {21,   11, E, P10, dest.cpf},
      {22,   11, E, P10, dest.inscricao},
      // who pays, and where to
      {24, colunaX, E, P10, QStringLiteral("X")},
      {24,   63, E, P10, cidadeEntrega},
      // cargo
      {28,    1, E, P17, txt("DESCRICAO_NATUREZA")},
      {28,   29, E, P10, num("QTDE_VOLUMES", "0")},
      {28,   42, E, P10, txt("ESPECIE")},
      {28,   71, D, P10, num("PESO_FATURA", "0.00")},
      {28,   83, D, P10, txt("M3_LITROS")},
      {28,   86, E, P10, num("NOTA_SAIDA_TRANSPORTADA", "000000")},
      {28,  130, D, P10, num("TOTAL_FATURA", "0.00")},
      // freight values
      {32,   16, D, P17, num("PESO_FRETE", "0.00")},
      {32,   35, D, P10, num("VALOR_SUBTOTAL", "0.00")},
      {32,   47, D, P17, num("VALOR_SEC_CAT", "0.00")},
      {32,   58, D, P17, num("VALOR_DESPESAS", "0.00")},
      {32,   67, D, P17, num("VALOR_PEDAGIO", "0.00")},
      {32,   76, D, P17, num("VALOR_OUTROS", "0.00")},
      {32,   94, D, P10, num("VALOR_TOTAL", "0.00")},
      {32,  110, D, P10, num("BASE_CALCULO", "0.00")},
      {32,  119, D, P10, num("ALIQUOTA", "0.0")},
      {32,  130, D, P10, num("VALOR_ICMS", "0.00")},
      // carrier and driver
      {36,   10, E, P10, txt("RAZAO_SOCIAL_TRANSPORTADORA")},
      {36,   78, E, P10, txt("NOME_MOTORISTA")},
      {37,   10, E, P10, txt("ENDERECO_TRANSPORTADORA")},
      {37,   78, E, P10, txt("CNH_MOTORISTA")},
      {37,  105, E, P10, txt("RG_MOTORISTA")},
      {38,   10, E, P10, txt("CIDADE_TRANSPORTADORA")},
      {38,   78, E, P10, txt("PLACA")},
      {38,  112, E, P10, txt("PLACA_CARRETA")},
      {39,   10, E, P10, txt("CGC_TRANSPORTADORA")},
      {39,   47, E, P10, txt("TELEFONE_TRANSPORTADORA")},
      {39,   78, E, P10, txt("CIDADE_PLACA")},
      {40,   78, E, P10, txt("FONE_MOTORISTA")},
      {40,  105, E, P10, txt("CPF_MOTORISTA")},
      {34,   82, E, P17, observacao(q(QStringLiteral("OBSERVACAO")))},
  };
}

void ImprimeCTRCDornefa(void* formVariable) {
  imprimeCtrcs(formVariable, 48,
               [](const FonteCtrc& fonte) { return paginaDornefa(fonte.q, fonte.p); });
}

}  // namespace kevra::ctrc
