/*
 * Builds the SQL text and bind values for the lookup dialogs. montaFiltro folds the typed text,
 * lets Predicado choose the comparison and returns a WHERE line with the value kept apart for
 * binding; ComandoPesquisa holds the statement as lines and puts that line, or a new order, into
 * slots found by marker lines. reordenaPesquisaGlobal and valorWordSearch serve the oldest dialog
 * and work on plain text without markers. The functions share no mutable state.
 */
#include "core/lookup/ComandoPesquisa.h"

#include <QRegularExpression>

namespace kevra::lookup {

// These texts are more than labels: Predicado compares the first three literally and copies the
// others into the SQL, so a changed word must be changed there too.
QStringList operadoresPesquisa5() {
  return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
          QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
          QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QStringList operadoresPesquisa2() {
  return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
          QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
          QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

// The inner quotes are doubled first, otherwise one of them would end the identifier early: a"b
// becomes "a""b". Quoting also makes the name case-sensitive in SQL.
QString identificadorEntreAspas(const QString& nome) {
  QString dobrado = nome;
  dobrado.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + dobrado + QLatin1Char('"');
}

bool identificadorSimples(const QString& nome) {
  // One letter plus up to 127 more characters, ASCII alone: "COD_1" passes, "1COD" and "AÇÃO" do
  // not.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,127}$"));
  return re.match(nome).hasMatch();
}

// Unlike QString::trimmed, this keeps Unicode spaces such as U+00A0. A text of nothing but blanks
// ends with inicio equal to fim and gives an empty string.
QString aparaTexto(const QString& texto) {
  qsizetype inicio = 0;
  qsizetype fim = texto.size();
  while (inicio < fim && texto.at(inicio).unicode() <= 0x20) ++inicio;
  while (fim > inicio && texto.at(fim - 1).unicode() <= 0x20) --fim;
  return texto.mid(inicio, fim - inicio);
}

namespace {
// Simple (one-to-one) case mapping per code point; QString::toUpper would expand "ß" to "SS",
// which the database's UPPER does not.
template <typename Mapa>
QString mapeiaCodigos(const QString& texto, Mapa mapa) {
  QString saida;
  saida.reserve(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) {
    char32_t c = texto.at(i).unicode();
    // A character beyond U+FFFF takes two QChars and must be mapped as one code point. The bound
    // check comes before the read of the second half; a lone half is mapped by itself and stays
    // unchanged.
    if (QChar::isHighSurrogate(c) && i + 1 < texto.size() &&
        QChar::isLowSurrogate(texto.at(i + 1).unicode())) {
      c = QChar::surrogateToUcs4(texto.at(i), texto.at(i + 1));
      ++i;
    }
    const char32_t m = mapa(c);
    if (QChar::requiresSurrogates(m)) {
      saida.append(QChar(QChar::highSurrogate(m)));
      saida.append(QChar(QChar::lowSurrogate(m)));
    } else {
      saida.append(QChar(char16_t(m)));
    }
  }
  return saida;
}
}  // namespace

QString maiusculas(const QString& texto) {
  return mapeiaCodigos(texto, [](char32_t c) { return QChar::toUpper(c); });
}

QString minusculas(const QString& texto) {
  return mapeiaCodigos(texto, [](char32_t c) { return QChar::toLower(c); });
}

// The same Caixa has to be passed to valorNaCaixa: UPPER("NOME") compared with a text left in
// lower case would find nothing.
QString expressaoColuna(const QString& campo, Caixa caixa) {
  const QString id = identificadorEntreAspas(campo);
  switch (caixa) {
    case Caixa::Maiusculas: return QStringLiteral("UPPER(%1)").arg(id);
    case Caixa::Minusculas: return QStringLiteral("LOWER(%1)").arg(id);
    case Caixa::Identico: break;
  }
  return id;
}

QString valorNaCaixa(const QString& texto, Caixa caixa) {
  switch (caixa) {
    case Caixa::Maiusculas: return maiusculas(texto);
    case Caixa::Minusculas: return minusculas(texto);
    case Caixa::Identico: break;
  }
  return texto;
}

// Trimming comes before the "%" is added, so a blank typed at the end does not become part of the
// pattern. A "%" or "_" typed by the user keeps its LIKE meaning. An empty text with "Contendo"
// gives "%%".
Comparacao Predicado(const QString& operador, const QString& valor) {
  const QString v = aparaTexto(valor);
  const QString parametro = QLatin1Char(':') + kParametroPesquisa;
  const QString like = QStringLiteral("LIKE ") + parametro;
  if (operador == QLatin1String("Iniciado")) return {like, v + QLatin1Char('%')};
  if (operador == QLatin1String("Finalizado")) return {like, QLatin1Char('%') + v};
  if (operador == QLatin1String("Contendo"))
    return {like, QLatin1Char('%') + v + QLatin1Char('%')};
  // Any other operator goes into the SQL as it stands, so it has to come from the operator lists.
  // "<=" with "10" gives "<= :valorPesquisa" and the value "10".
  return {operador + QLatin1Char(' ') + parametro, v};
}

// Field NOME, "Contendo", text " silva " and Maiusculas give WHERE UPPER("NOME") LIKE
// :valorPesquisa with the value "%SILVA%".
FiltroPesquisa montaFiltro(const QString& campo, const QString& operador, const QString& texto,
                           Caixa caixa) {
  const Comparacao c = Predicado(operador, valorNaCaixa(texto, caixa));
  return {QStringLiteral("WHERE ") + expressaoColuna(campo, caixa) + QLatin1Char(' ') +
              c.comparacao,
          c.valor};
}

// Wrapping lets the filter and order apply to the result columns, whatever clauses the inner
// statement has. The closing parenthesis sits on its own line, so a "--" comment at the end of sql
// cannot swallow it.
ComandoPesquisa ComandoPesquisa::envolve(const QString& sql, const QString& campoOrdem) {
  QStringList linhas{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), kMarcadorWhere,
                     kMarcadorOrderBy};
  const QString ordem = campoOrdem.trimmed();
  if (!ordem.isEmpty()) linhas.append(QStringLiteral("ORDER BY ") + identificadorEntreAspas(ordem));
  return ComandoPesquisa(std::move(linhas));
}

ComandoPesquisa ComandoPesquisa::envolveRelatorio(const QString& sql) {
  return ComandoPesquisa({QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "),
                          kMarcadorWhere, kMarcadorOrderBy});
}

namespace {
// Searches from the end because the caller's own statement may contain a marker; the outer slot is
// the last one.
qsizetype ultimaLinhaCom(const QStringList& linhas, const QString& marcador) {
  for (qsizetype i = linhas.size() - 1; i >= 0; --i)
    if (linhas.at(i).contains(marcador)) return i;
  return -1;
}
}  // namespace

void ComandoPesquisa::defineFiltro(const QString& linhaWhere) {
  qsizetype w = ultimaLinhaCom(linhas_, kMarcadorWhere);
  const qsizetype o = ultimaLinhaCom(linhas_, kMarcadorOrderBy);
  if (w < 0) {
    // No WHERE slot: open one just before the ORDER BY slot, or at the end.
    w = o >= 0 ? o : linhas_.size();
  } else if (o > w) {
    // After envolve the markers are at 3 and 4, so one line goes and the marker and filter return
    // at 3 and 4. The next call finds them at 3 and 5 and removes two lines, so filters replace
    // each other and do not pile up.
    linhas_.remove(w, o - w);
  }
  // The marker is put back with the filter, or the next call would not find the slot.
  linhas_.insert(w, kMarcadorWhere);
  linhas_.insert(w + 1, linhaWhere);
}

void ComandoPesquisa::defineOrdem(const QString& campo) {
  linhas_ = kevra::baseforms::ordenaPorCampo(std::move(linhas_), campo);
}

QString reordenaPesquisaGlobal(const QString& texto, const QString& campo) {
  // Positions are 0-based here; `fim` is where the final line break starts, whatever its length.
  qsizetype fim = texto.size();
  if (texto.endsWith(QLatin1String("\r\n")))
    fim -= 2;
  else if (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r')))
    fim -= 1;
  const auto trecho = [&](qsizetype de, qsizetype ate) {  // [de, ate)
    // The range test matters because mid() with a negative length returns the rest of the text.
    // That happens when "where" is the very end: w + 6 is then one past fim.
    return ate > de ? texto.mid(de, ate - de) : QString();
  };
  const qsizetype w = texto.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
  const qsizetype o = texto.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
  QString base = texto;
  QString parteWhere;
  QString parteOrdem;
  if (w >= 0 && o >= 0) {
    // The offsets skip the keyword and one separator: 5 + 1 for "where", 8 + 1 for "order by".
    parteWhere = trecho(w + 6, o);
    parteOrdem = trecho(o + 9, fim);
    base = trecho(0, w);
  } else if (w >= 0) {
    parteWhere = trecho(w + 6, fim);
    base = trecho(0, w);
  } else if (o >= 0) {
    parteOrdem = trecho(o + 9, fim);
    base = trecho(0, o);
  }

  QString novo = base;
  if (!parteWhere.isEmpty()) novo += QStringLiteral(" where ") + parteWhere.trimmed();

  const QString id = identificadorEntreAspas(campo);
  const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
  // The direction is recognised by the exact text written here, SQL comment included. An order
  // clause written in another way counts as not ascending, so the first click sorts ascending.
  const bool eraAscendente = texto.contains(QLatin1String(" order by ")) && texto.contains(id) &&
                             texto.contains(asc);
  const QString direcao = eraAscendente ? QStringLiteral(" DESC /* ORDER DESC */") : asc;
  if (parteOrdem != id) novo += QStringLiteral(" order by ") + id + direcao;
  return novo;
}

// " ana " with IniciadoPor gives "ANA%". An empty text leaves just the wildcards, "%%" for
// Conteudo and "%" for the other two.
QString valorWordSearch(const QString& texto, ModoPesquisa modo) {
  const QString v = aparaTexto(maiusculas(texto));
  switch (modo) {
    case ModoPesquisa::Conteudo: return QLatin1Char('%') + v + QLatin1Char('%');
    case ModoPesquisa::IniciadoPor: return v + QLatin1Char('%');
    case ModoPesquisa::FinalizadoPor: break;
  }
  return QLatin1Char('%') + v;
}

}  // namespace kevra::lookup
