/*
 * Converts database values to the texts a CTRC form shows, picks the address data of sender and
 * recipient, and sends finished items to the printer. The number, text and observation formats all
 * share one test for Null, so an empty text and a missing value are treated alike. The two party
 * blocks read the CTRC row first and open the rural-property query only when the row's flag asks
 * for it.
 */
#include "ctrc_printing/ctrc_layout.h"

#include "platform/db/query.h"

#include <cmath>
#include <cstring>

namespace kevra::ctrc {

void imprimeItem(kevra::textprint::TextPrinter& impressora, const ItemPagina& item) {
  if (item.alinhamento == Alinhamento::Direita)
    impressora.printRight(item.linha, item.coluna, item.texto, item.estilo);
  else
    impressora.print(item.linha, item.coluna, item.texto, item.estilo);
}

void imprimePagina(kevra::textprint::TextPrinter& impressora, const Pagina& pagina) {
  for (const ItemPagina& item : pagina) imprimeItem(impressora, item);
}

bool nulo(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return true;
  // Only a text without characters counts as Null; a text of blanks or a number 0 is a value, so
  // it does not give way to a fallback.
  return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

double numero(const QVariant& valor) { return nulo(valor) ? 0.0 : valor.toDouble(); }

namespace {

// Rounds x * 10^decimals to an integer, half away from zero, on the value's 15 significant
// digits (so 2.675 stored in binary as 2.67499... rounds to 2.68 as written).
long long escala(double x, int decimals) {
  const double normal = QString::number(x, 'g', 15).toDouble();
  // The product is reduced again because the multiplication adds its own error: 1.005 * 100 gives
  // 100.49999999999999, which becomes 100.5 here and then rounds to 101. The result must fit in a
  // long long.
  const double scaled = QString::number(normal * std::pow(10.0, decimals), 'g', 15).toDouble();
  return std::llround(scaled);
}

}  // namespace

// The pattern serves only for its digit counts. With "0.00", -2.5 is scaled to -250 and split by
// unit 100 into 2 and 50, giving the minus sign, 2, the separator and 50.
QString formata(const QVariant& valor, const char* formato) {
  const char* point = std::strchr(formato, '.');
  const int inteiros = point ? int(point - formato) : int(std::strlen(formato));
  const int decimais = point ? int(std::strlen(point + 1)) : 0;
  const long long scaled = escala(numero(valor), decimais);
  const long long magnitude = scaled < 0 ? -scaled : scaled;
  long long unit = 1;
  for (int i = 0; i < decimais; ++i) unit *= 10;
  // The sign is taken after rounding, so -0.004 with two decimals prints without a minus. It is
  // written apart because the integer part of -0.5 is 0 and would lose it.
  QString out = scaled < 0 ? QStringLiteral("-") : QString();
  out += QString::number(magnitude / unit).rightJustified(inteiros, QLatin1Char('0'));
  // The remainder needs its leading zeros: 7.05 leaves 705 % 100 = 5, which must print as 05.
  if (decimais > 0)
    out += QString(kevra::db::displayFormat().decimalSeparator) +
           QString::number(magnitude % unit).rightJustified(decimais, QLatin1Char('0'));
  return out;
}

QString texto(const QVariant& valor) {
  return nulo(valor) ? QString() : kevra::db::formatValue(valor);
}

QString removerQuebrasLinha(QString texto) {
  for (QChar& c : texto)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
  return texto;
}

QString observacao(const QVariant& valor) {
  QString s = texto(valor);
  // Trimming comes before the line breaks are replaced, so breaks at the ends vanish, while a CR
  // LF inside the text leaves two blanks.
  qsizetype first = 0, last = s.size();
  while (first < last && s[first].unicode() <= ' ') ++first;
  while (last > first && s[last - 1].unicode() <= ' ') --last;
  return removerQuebrasLinha(s.mid(first, last - first));
}

namespace {

// The field when present, else the fallback's text.
QString ouEntao(const QVariant& proprio, const QVariant& alternativa) {
  return texto(nulo(proprio) ? alternativa : proprio);
}

}  // namespace

BlocoParte blocoRemetente(const LeCampo& q, const PropriedadeRural& p) {
  BlocoParte b;
  b.rural = numero(q(QStringLiteral("PROPRIEDADE_RURAL_REMETENTE"))) == 1;
  if (b.rural) {
    // Must come before the reads below, which take the row it opens. A Null id is bound as 0.
    p.abre(numero(q(QStringLiteral("ID_PROPRIEDADE_REMETENTE"))));
    b.endereco = texto(p.campo(QStringLiteral("PROPRIEDADE")));
    b.cidade = texto(p.campo(QStringLiteral("CIDADE")));
    b.uf = texto(p.campo(QStringLiteral("UF")));
    b.cpf = texto(p.campo(QStringLiteral("CPF")));
    b.inscricao = texto(p.campo(QStringLiteral("INSCRICAO")));
  } else {
    b.endereco = texto(q(QStringLiteral("END_REMETENTE")));
    b.cidade = texto(q(QStringLiteral("CID_REMETENTE")));
    b.uf = texto(q(QStringLiteral("UF_REMETENTE")));
    b.cpf = texto(q(QStringLiteral("CPF_CNPJ_REMETENTE")));
    b.inscricao = texto(q(QStringLiteral("RG_INSC_REMETENTE")));
  }
  return b;
}

BlocoParte blocoDestinatario(const LeCampo& q, const PropriedadeRural& p) {
  BlocoParte b;
  b.rural = numero(q(QStringLiteral("PROPRIEDADE_RURAL_DESTINATARIO"))) == 1;
  // Each of the three falls back by itself: a CTRC with a street but no city prints its own street
  // with the city of the property or entity.
  const QVariant endereco = q(QStringLiteral("ENDERECO_DESTINATARIO"));
  const QVariant cidade = q(QStringLiteral("CIDADE_DESTINATARIO"));
  const QVariant uf = q(QStringLiteral("UF_DESTINATARIO"));
  if (b.rural) {
    p.abre(numero(q(QStringLiteral("ID_PROPRIEDADE_DESTINATARIO"))));
    b.endereco = ouEntao(endereco, p.campo(QStringLiteral("PROPRIEDADE")));
    b.cidade = ouEntao(cidade, p.campo(QStringLiteral("CIDADE")));
    b.uf = ouEntao(uf, p.campo(QStringLiteral("UF")));
    b.cpf = texto(p.campo(QStringLiteral("CPF")));
    b.inscricao = texto(p.campo(QStringLiteral("INSCRICAO")));
  } else {
    b.endereco = ouEntao(endereco, q(QStringLiteral("END_DESTIN")));
    b.cidade = ouEntao(cidade, q(QStringLiteral("CID_DESTIN")));
    b.uf = ouEntao(uf, q(QStringLiteral("UF_DESTIN")));
    b.cpf = texto(q(QStringLiteral("CPF_CNPJ_DESTINATARIO")));
    b.inscricao = texto(q(QStringLiteral("RG_INSC_DESTINATARIO")));
  }
  return b;
}

}  // namespace kevra::ctrc
