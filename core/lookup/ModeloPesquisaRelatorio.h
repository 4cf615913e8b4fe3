#pragma once
// Grid model of the report lookup: eleven fixed columns over the fields of its query (column 0
// the selection check box, 1 to 9 data, 10 the active flag that colours the row), rows fetched as
// the grid asks through the query's own model. Ticks change the "SEL" field of the query's
// cached rows only; they never reach the database.
#include <QAbstractTableModel>

#include <array>
#include <functional>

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

  // Sets "SEL" of a row, or of every row (fetching them all) from its current value.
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

 private:
  db::Query& query() const;
  void defineSelecao(int valor);

  db::QueryModel* fonte_;
  std::array<int, kColunas> mapa_{};
  bool ativoVisivel_ = false;
  QString tituloSelecao_;
};

}  // namespace kevra::lookup
