#pragma once
// The grid of the lookup dialogs over their query: the word search and the title-click sort on
// a query whose statement keeps the marker slots, and the row count that stops at the second row.
#include <QString>

#include <memory>
#include <optional>

#include "core/lookup/ComandoPesquisa.h"

class QTableView;
class QVariant;

namespace kevra::db {
class Query;
class QueryModel;
}  // namespace kevra::db

namespace kevra::lookup {

// Word search: the WHERE slot of `comando` gets the filter of field/operator/text/case, the
// query takes the new text with the typed value bound to its search parameter, and opens.
// The hourglass shows meanwhile. The ORDER BY slot stays as it is.
void pesquisaPorPalavra(db::Query& query, ComandoPesquisa& comando, const QString& campo,
                        const QString& operador, const QString& texto, Caixa caixa,
                        const std::optional<QString>& linhaFinal = std::nullopt);

// Title click: the ORDER BY slot orders by `campo`; the WHERE slot and its bound value stay.
void ordenaPorTitulo(db::Query& query, ComandoPesquisa& comando, const QString& campo);

// 0, 1 or 2 (two or more) rows in the open query, fetching at most two.
int contaAteDuas(db::Query& query);

// The query of a lookup dialog and its grid: the grid shows the open query through a model that
// fetches rows as the grid asks, and shows nothing while the query is closed.
class GradePesquisa {
 public:
  explicit GradePesquisa(QTableView* grade);
  ~GradePesquisa();
  GradePesquisa(const GradePesquisa&) = delete;
  GradePesquisa& operator=(const GradePesquisa&) = delete;

  db::Query& query() { return *query_; }
  db::QueryModel* modelo() const { return model_.get(); }
  ComandoPesquisa& comando() { return comando_; }

  // Opens `comando` as the query's statement; on failure the grid is left empty and the
  // database's error raised.
  void abre(ComandoPesquisa comando);
  // Word search and title-click sort over the slots; the first row becomes current.
  // `pesquisa` returns 0, 1 or 2 (two or more rows).
  // `linhaFinal`, when given, is added after the ORDER BY marker (it continues the WHERE clause).
  int pesquisa(const QString& campo, const QString& operador, const QString& texto, Caixa caixa,
               const std::optional<QString>& linhaFinal = std::nullopt);
  void ordena(int coluna);
  // Closes and opens the query as its text stands.
  void reabre();
  void fecha();
  // Accepting needs an open list: after a failed search or sort it stays closed, and this
  // raises the error that says so.
  void exigeAberta();
  // After the query was opened or closed from outside: the grid follows it.
  void sincroniza();

  // Whether every (re)opening sizes the columns to their contents (on unless a dialog sizes
  // its own columns).
  void setAjustaColunas(bool sim) { ajustaColunas_ = sim; }

  // The row the user is on, or -1.
  int linhaAtual() const;
  QVariant valor(int linha, int coluna) const;

 private:
  template <class Acao>
  void executa(Acao acao);

  // The sort indicator on the title of `coluna` (-1: none).
  void indicaOrdem(int coluna);

  QTableView* grade_;
  bool ajustaColunas_ = true;
  std::unique_ptr<db::Query> query_;
  std::unique_ptr<db::QueryModel> model_;
  ComandoPesquisa comando_;
};

}  // namespace kevra::lookup
