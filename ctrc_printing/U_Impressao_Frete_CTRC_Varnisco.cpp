#include "ctrc_printing/U_Impressao_Frete_CTRC_Varnisco.h"

#include "ctrc_printing/ctrc_print_frame.h"

namespace kevra::ctrc {

Pagina paginaVarnisco(const LeCampo& q, const PropriedadeRural& p, const QString& tipoPagamento) {
  const auto txt = [&](const char* campo) { return texto(q(QString::fromLatin1(campo))); };
  const auto num = [&](const char* campo, const char* formato) {
    return formata(q(QString::fromLatin1(campo)), formato);
  };
  const BlocoParte rem = blocoRemetente(q, p);
  const BlocoParte dest = blocoDestinatario(q, p);
  const bool aVista = tipoPagamento == QLatin1String("AV");
  const bool pagoRemetente = numero(q(QStringLiteral("QUEMPAGA"))) == 0;
  const int colunaX = aVista ? (pagoRemetente ? 24 : 30) : (pagoRemetente ? 50 : 57);

  return {
      // line col   align style content
      {3,    120, E, 0, num("NUMERO_CTRC", "000000")},
      {2,    120, E, 0, txt("CODIGO_NATUREZA_OPERACAO")},
      {4,    120, E, 0, txt("DATA_EMISSAO")},
      // sender
      {8,     12, E, 0, txt("NOME_REMETENTE")},
      {9,     12, E, 0, rem.endereco},
      {10,    12, E, 0, rem.cidade},
      {10,    60, E, 0, rem.uf},
      {11,    41, E, 0, rem.cpf},
      {11,    12, E, 0, rem.inscricao},
      // recipient
      {8,     81, E, 0, txt("NOME_DESTINATARIO")},
      {9,     81, E, 0, dest.endereco},
      {10,    81, E, 0, dest.cidade},
      {10,   130, E, 0, dest.uf},
      {11,   110, E, 0, dest.cpf},
      {11, dest.rural ? 80 : 81, E, 0, dest.inscricao},
      // consignee
      {13,    12, E, 0, txt("NOME_CONSIGNATARIO")},
      {14,    12, E, 0, txt("ENDERECO_CONSIGNATARIO")},
      {15,    12, E, 0, txt("CIDADE_CONSIGNATARIO")},
      {15,    60, E, 0, txt("UF_CONSIGNATARIO")},
      // who pays
      {17, colunaX, E, 0, QStringLiteral("X")},
      // freight values
      {20,    11, D, 0, num("PESO_FRETE", "0.00")},
      {20,    29, D, 0, num("VALOR_SUBTOTAL", "0.00")},
      {20,    43, D, 0, QStringLiteral("0,00")},
      {20,    56, D, 0, QStringLiteral("0,00")},
      {20,    66, D, 0, num("VALOR_DESPESAS", "0.00")},
      {20,    76, D, 0, num("VALOR_OUTROS", "0.00")},
      {20,    94, D, 0, num("VALOR_TOTAL", "0.00")},
      {20,   110, D, 0, num("BASE_CALCULO", "0.00")},
      {20,   119, D, 0, num("ALIQUOTA", "0.0")},
      {20,   132, D, 0, num("VALOR_ICMS", "0.00")},
      // cargo
      {23,     3, E, 0, txt("DESCRICAO_NATUREZA")},
      {23,    25, E, 0, num("QTDE_VOLUMES", "0")},
      {23,    37, E, 0, txt("ESPECIE")},
      {23,    63, D, 0, num("PESO_FATURA", "0.00")},
      {23,    84, D, 0, num("TOTAL_FATURA", "0.00")},
      {25,     3, E, 0, num("NOTA_SAIDA_TRANSPORTADA", "000000")},
      {28,     6, E, 0, observacao(q(QStringLiteral("OBSERVACAO")))},
  };
}

void ImprimeCTRCVarnisco(void* formVariable) {
  imprimeCtrcs(formVariable, 36, [](const FonteCtrc& fonte) {
    return paginaVarnisco(fonte.q, fonte.p, fonte.tipoPagamento());
  });
}

}  // namespace kevra::ctrc
