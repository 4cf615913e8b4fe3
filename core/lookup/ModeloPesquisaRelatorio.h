#pragma once
// Grid model of the report lookup: eleven fixed columns over the fields of its query (column 0
// the selection check box, 1 to 9 data, 10 the active flag that colours the row), rows fetched as
// the grid asks through the query's own model. Ticks change the "SEL" field of the query's
// cached rows only; they never reach the database.
//
// A click on a column header sorts the rows in memory (sort()): the rest of the list is fetched
// first, and the grid then shows the query's rows through a row order of its own; the query, its
// statement and its row order stay as they are. Reopening the query drops the order.
#include <QAbstractTableModel>

#include <array>
#include <functional>
#include <vector>

namespace kevra::db {
class Query;
class QueryModel;
}  // namespace kevra::db

namespace kevra::lookup {

class ModeloPesquisaRelatorio : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kColunas = 11;
  static constexpr int kColunaSelecao = 0;
  static constexpr int kColunaAtivo = 10;

  ModeloPesquisaRelatorio(db::QueryModel* fonte, QObject* parent = nullptr);

  // Field shown in a grid column, -1 for none.
  void ligaColuna(int coluna, int campo) { mapa_.at(coluna) = campo; }
  void desligaColunas() { mapa_.fill(-1); }
  int campoDaColuna(int coluna) const { return mapa_.at(coluna); }
  void setAtivoVisivel(bool v) { ativoVisivel_ = v; }
  void setTituloSelecao(const QString& t) { tituloSelecao_ = t; }

  // The query row shown in grid row `linha` (the same number while the list is not sorted).
  int linhaDaConsulta(int linha) const;

  // Sets "SEL" of a grid row, or of every row (fetching them all) from its current value.
  void marca(int linha, int valor);
  void marcaTodas(const std::function<int(int atual)>& novoValor);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  // Orders the rows by the values of `coluna` (nulls first, numbers as numbers, texts by the
  // locale's collation; equal values keep the query's order); -1 gives back the query's order.
  void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

 private:
  db::Query& query() const;
  void defineSelecao(int valor);
  void buscaTodas();

  db::QueryModel* fonte_;
  std::array<int, kColunas> mapa_{};
  bool ativoVisivel_ = false;
  QString tituloSelecao_;
  // Rows of the query by the grid row they are shown in; empty while in the query's order.
  std::vector<int> ordem_;
};

}  // namespace kevra::lookup
