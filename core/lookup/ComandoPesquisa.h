#pragma once
// Statement handling shared by the lookup dialogs: the caller's SELECT wrapped as an inline view
// with a WHERE slot and an ORDER BY slot between marker lines, the search predicate with its bound
// value, the case folding of the search text, and the WHERE/ORDER BY cutter of the oldest dialog.
// Nothing here touches a widget or a database, so every rule is testable on its own.
#include <QString>
#include <QStringList>

#include <utility>

#include "core/baseforms/ClausulaOrdem.h"

namespace kevra::lookup {

// The marker lines are those of the consultation forms.
using kevra::baseforms::kMarcadorOrderBy;
using kevra::baseforms::kMarcadorWhere;

// Name of the bound parameter that carries the typed search value.
inline const QString kParametroPesquisa = QStringLiteral("valorPesquisa");

// Operator lists, in the order the operator boxes show them.
QStringList operadoresPesquisa5();  // "Iniciado", "Finalizado", "Contendo", "=", ... "<>"
QStringList operadoresPesquisa2();  // "Contendo" first, then "Iniciado", "Finalizado", ...

// `"name"` with every inner double quote doubled.
QString identificadorEntreAspas(const QString& nome);

// True for a plain unquoted identifier (letter, then letters, digits, `_`, `$`, `#`): the only
// form of a column name that may be joined into SQL without quoting.
bool identificadorSimples(const QString& nome);

// Leading and trailing blanks and control characters (code points up to U+0020) removed.
QString aparaTexto(const QString& texto);

// Upper and lower case of every letter, accented ones included, one code point for one code
// point, as the database's UPPER and LOWER give them (so "ß" stays "ß", "ç" becomes "Ç").
QString maiusculas(const QString& texto);
QString minusculas(const QString& texto);

// The three case options of the search panel.
enum class Caixa { Maiusculas, Minusculas, Identico };

// Column expression of the WHERE line for a field: UPPER("F"), LOWER("F") or "F".
QString expressaoColuna(const QString& campo, Caixa caixa);
// The typed text in the case of the option.
QString valorNaCaixa(const QString& texto, Caixa caixa);

// What follows the column expression in the WHERE line, and the value bound to the parameter.
struct Comparacao {
  QString comparacao;  // "LIKE :valorPesquisa", "= :valorPesquisa", ...
  QString valor;       // "abc%", "%abc", "%abc%" or "abc"
  friend bool operator==(const Comparacao&, const Comparacao&) = default;
};
Comparacao Predicado(const QString& operador, const QString& valor);

// The complete WHERE line of a word search and the value to bind.
struct FiltroPesquisa {
  QString linhaWhere;
  QString valor;
};
FiltroPesquisa montaFiltro(const QString& campo, const QString& operador, const QString& texto,
                           Caixa caixa);

// SQL text of a lookup query as its list of lines. The caller's statement stays one line even
// when it spans several text lines, so slot rewrites never reach into it.
class ComandoPesquisa {
 public:
  ComandoPesquisa() = default;
  explicit ComandoPesquisa(QStringList linhas) : linhas_(std::move(linhas)) {}

  // "SELECT * FROM (", sql, ")", WHERE marker, ORDER BY marker[, ORDER BY "<campoOrdem>"].
  static ComandoPesquisa envolve(const QString& sql, const QString& campoOrdem = {});
  // "SELECT T.*  FROM (", sql, ") T ", WHERE marker, ORDER BY marker.
  static ComandoPesquisa envolveRelatorio(const QString& sql);

  // Word search: the lines between the last WHERE marker and the last ORDER BY marker are
  // replaced by the marker and the given WHERE line. The ORDER BY slot is left as it is.
  void defineFiltro(const QString& linhaWhere);
  // Title click: the ORDER BY slot (from the last ORDER BY marker to the end) is replaced by the
  // marker and `ORDER BY "<campo>"`. The WHERE slot is left as it is.
  void defineOrdem(const QString& campo);
  void acrescenta(const QString& linha) { linhas_.append(linha); }

  const QStringList& linhas() const { return linhas_; }
  QString texto() const { return linhas_.join(QLatin1Char('\n')); }

 private:
  QStringList linhas_;
};

// Title click of the oldest dialog, which works on whatever statement its query holds: cuts the
// text at the first "where" and the first "order by" (any case), keeps the base and the filter,
// and orders by the clicked field, ascending, or descending when it already was ascending.
// `texto` is the statement's lines each followed by a line break ("\n" or "\r\n").
QString reordenaPesquisaGlobal(const QString& texto, const QString& campo);

// The three search modes of the oldest dialog and the LIKE pattern bound to its parameter
// "WordSearch": the text in upper case, trimmed, with "%" on the side(s) of the mode.
enum class ModoPesquisa { Conteudo, IniciadoPor, FinalizadoPor };
QString valorWordSearch(const QString& texto, ModoPesquisa modo);

}  // namespace kevra::lookup
