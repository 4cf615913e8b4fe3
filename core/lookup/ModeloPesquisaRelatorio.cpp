#include "core/lookup/ModeloPesquisaRelatorio.h"

#include <QBrush>
#include <QColor>

#include "platform/db/query.h"
#include "platform/db/query_model.h"

namespace kevra::lookup {

namespace {
const QString kCampoSelecao = QStringLiteral("SEL");
}

ModeloPesquisaRelatorio::ModeloPesquisaRelatorio(db::QueryModel* fonte, QObject* parent)
    : QAbstractTableModel(parent), fonte_(fonte) {
  mapa_.fill(-1);
  connect(fonte_, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { beginResetModel(); });
  connect(fonte_, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
  connect(fonte_, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this](const QModelIndex&, int de, int ate) { beginInsertRows({}, de, ate); });
  connect(fonte_, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

db::Query& ModeloPesquisaRelatorio::query() const { return *fonte_->query(); }

int ModeloPesquisaRelatorio::rowCount(const QModelIndex& parent) const {
  return fonte_->rowCount(parent);
}

int ModeloPesquisaRelatorio::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColunas;
}

QVariant ModeloPesquisaRelatorio::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int campo = mapa_.at(index.column());
  const auto texto = [&](int coluna) {
    const int c = mapa_.at(coluna);
    return c < 0 ? QString() : db::formatValue(query().valueAt(index.row(), c));
  };
  if (role == Qt::ForegroundRole)
    return QBrush(ativoVisivel_ && texto(kColunaAtivo) != QLatin1String("1") ? Qt::red
                                                                            : Qt::black);
  if (campo < 0) return {};
  if (index.column() == kColunaSelecao) {
    if (role == Qt::CheckStateRole)
      return texto(kColunaSelecao) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
    return {};
  }
  // A null value is shown as empty text.
  return fonte_->data(fonte_->index(index.row(), campo), role);
}

bool ModeloPesquisaRelatorio::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != kColunaSelecao || role != Qt::CheckStateRole ||
      mapa_.at(kColunaSelecao) < 0)
    return false;
  marca(index.row(), value.toInt() == Qt::Checked ? 1 : 0);
  return true;
}

Qt::ItemFlags ModeloPesquisaRelatorio::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.column() == kColunaSelecao) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant ModeloPesquisaRelatorio::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::TextAlignmentRole) return Qt::AlignCenter;
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return fonte_->headerData(section, o, role);
  if (section == kColunaSelecao) return tituloSelecao_;
  const int campo = mapa_.at(section);
  return campo < 0 || campo >= query().fieldCount() ? QVariant() : query().field(campo).name();
}

bool ModeloPesquisaRelatorio::canFetchMore(const QModelIndex& parent) const {
  return fonte_->canFetchMore(parent);
}

void ModeloPesquisaRelatorio::fetchMore(const QModelIndex& parent) { fonte_->fetchMore(parent); }

void ModeloPesquisaRelatorio::defineSelecao(int valor) {
  db::Query& q = query();
  q.edit();
  q.fieldByName(kCampoSelecao).setValue(valor);
  q.post();
}

void ModeloPesquisaRelatorio::marca(int linha, int valor) {
  query().moveTo(linha);
  defineSelecao(valor);
  emit dataChanged(index(linha, 0), index(linha, kColunas - 1));
}

void ModeloPesquisaRelatorio::marcaTodas(const std::function<int(int atual)>& novoValor) {
  db::Query& q = query();
  for (q.first(); !q.eof(); q.next()) {
    const int atual = q.fieldByName(kCampoSelecao).value().toString() == QLatin1String("1") ? 1 : 0;
    defineSelecao(novoValor(atual));
  }
  // The walk fetched every row: let the grid know them.
  while (fonte_->canFetchMore({})) fonte_->fetchMore({});
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColunas - 1));
}

}  // namespace kevra::lookup
