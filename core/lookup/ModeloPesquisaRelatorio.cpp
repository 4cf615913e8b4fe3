/*
 * Shows the rows of a query model under fixed columns and, once sorted, in an order kept in
 * memory. Two maps stand between grid and query: mapa_ leads from grid column to query field,
 * ordem_ from grid row to query row, with an empty ordem_ meaning the same row numbers. Resets,
 * insertions and fetches are relayed from the source model, so both models have the same row
 * count. Ticks travel the other way, from setData() through marca() to the "SEL" field of the
 * query's current row.
 */
#include "core/lookup/ModeloPesquisaRelatorio.h"

#include <QBrush>
#include <QCollator>
#include <QColor>

#include <climits>
#include <numeric>
#include <optional>

#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/ui/cursor.h"
#include "platform/ui/guard.h"

namespace kevra::lookup {

namespace {
const QString kCampoSelecao = QStringLiteral("SEL");

// Sort key of one cell: nulls first, then numbers, dates and times, texts; other values by their
// text. Numbers compare as numbers whatever their storage type, texts by the collation key.
struct Chave {
  // Decides first: 0 null, 1 number, 2 date or time, 3 text, 4 anything else. `valor` is filled
  // for classes 1 and 2, `texto` for 3 and 4.
  int classe = 0;
  QVariant valor;
  std::optional<QCollatorSortKey> texto;
};

Chave chaveDe(const QVariant& v, const QCollator& colacao) {
  Chave c;
  if (v.isNull()) return c;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
      c.classe = 1;
      break;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
      c.classe = 2;
      break;
    case QMetaType::QString:
      c.classe = 3;
      break;
    default:
      c.classe = 4;
      break;
  }
  // The collation key is built once per cell, so the many comparisons of a sort work on ready
  // keys.
  if (c.classe >= 3)
    c.texto = colacao.sortKey(c.classe == 3 ? v.toString() : db::formatValue(v));
  else
    c.valor = v;
  return c;
}

// <0, 0 or >0.
int compara(const Chave& a, const Chave& b) {
  if (a.classe != b.classe) return a.classe < b.classe ? -1 : 1;
  // Both keys have the same class here, so when `a` holds a text key `b` holds one too.
  if (a.texto) return a.texto->compare(*b.texto);
  if (a.classe == 0) return 0;
  // Compares by value across numeric types: Int 2 comes before Double 10.0, although "10" would
  // come before "2" as text.
  const QPartialOrdering o = QVariant::compare(a.valor, b.valor);
  return o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
}
}  // namespace

ModeloPesquisaRelatorio::ModeloPesquisaRelatorio(db::QueryModel* fonte, QObject* parent)
    : QAbstractTableModel(parent), fonte_(fonte) {
  // Zero is a valid field number, so unlinked columns need -1 in place of the array's initial
  // zeros.
  mapa_.fill(-1);
  // A reopened query comes in its own order.
  connect(fonte_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    // Begun while the source still has its old rows; the order goes too, since its numbers point
    // at those rows.
    beginResetModel();
    ordem_.clear();
  });
  connect(fonte_, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
  // rowCount() asks the source, so the insertion has to be announced before the source grows and
  // ended after it.
  connect(fonte_, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this](const QModelIndex&, int de, int ate) { beginInsertRows({}, de, ate); });
  connect(fonte_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int de, int ate) {
            // A sorted list holds every row already; should more come, they go to the end.
            if (!ordem_.empty())
              for (int r = de; r <= ate; ++r) ordem_.push_back(r);
            endInsertRows();
          });
}

int ModeloPesquisaRelatorio::linhaDaConsulta(int linha) const {
  // With ordem_ = {1, 2, 0, 3}, grid row 0 shows query row 1. A row outside the order comes back
  // unchanged.
  if (ordem_.empty() || linha < 0 || linha >= int(ordem_.size())) return linha;
  return ordem_[std::size_t(linha)];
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
  const int linha = linhaDaConsulta(index.row());
  const auto texto = [&](int coluna) {
    const int c = mapa_.at(coluna);
    return c < 0 ? QString() : db::formatValue(query().valueAt(linha, c));
  };
  // Answered before the test for an unlinked column, so the colour covers the whole row. An
  // unlinked active column reads as empty text, which is not "1": with ativoVisivel_ set, the rows
  // are then red.
  if (role == Qt::ForegroundRole)
    return QBrush(ativoVisivel_ && texto(kColunaAtivo) != QLatin1String("1") ? Qt::red
                                                                            : Qt::black);
  if (campo < 0) return {};
  // Display text is withheld here, so the raw flag is not drawn beside the check box.
  if (index.column() == kColunaSelecao) {
    if (role == Qt::CheckStateRole)
      return texto(kColunaSelecao) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
    return {};
  }
  // A null value is shown as empty text.
  return fonte_->data(fonte_->index(linha, campo), role);
}

bool ModeloPesquisaRelatorio::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != kColunaSelecao || role != Qt::CheckStateRole ||
      mapa_.at(kColunaSelecao) < 0)
    return false;
  // Qt::Checked is 2, so a value of 2 stores 1, while 0 (unchecked) and 1 (partially checked)
  // store 0.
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
  // The map can name a field the query does not have at the moment, hence the upper bound.
  return campo < 0 || campo >= query().fieldCount() ? QVariant() : query().field(campo).name();
}

bool ModeloPesquisaRelatorio::canFetchMore(const QModelIndex& parent) const {
  return fonte_->canFetchMore(parent);
}

void ModeloPesquisaRelatorio::fetchMore(const QModelIndex& parent) { fonte_->fetchMore(parent); }

void ModeloPesquisaRelatorio::buscaTodas() {
  if (!fonte_->canFetchMore({})) return;
  // Reads the rest in one go, so that the source model has a single block of rows to announce.
  // After marcaTodas() has walked the query, only the announcement is left to do.
  if (!query().fetchedAll()) query().fetchMore(INT_MAX);
  fonte_->fetchMore({});  // one insertion of every row read
}

void ModeloPesquisaRelatorio::sort(int coluna, Qt::SortOrder sentido) {
  const int campo = coluna >= 0 && coluna < kColunas ? mapa_.at(coluna) : -1;
  // A column that is unlinked or out of range asks for the query's order; with ordem_ empty it is
  // already shown.
  if (campo < 0 && ordem_.empty()) return;
  // Called by the grid's header: a failure to read the rest of the list reaches the error
  // dialog and leaves the order as it was.
  ui::runGuarded([&] {
    ui::HourglassCursor ampulheta;
    std::vector<int> nova;
    if (campo >= 0) {
      // The keys and the order must cover the full list, so the remaining rows are fetched before
      // rowCount() is used.
      buscaTodas();
      const db::Query& q = query();
      const QCollator colacao;
      std::vector<Chave> chaves;
      chaves.reserve(std::size_t(rowCount()));
      for (int r = 0; r < rowCount(); ++r) chaves.push_back(chaveDe(q.valueAt(r, campo), colacao));
      nova.resize(chaves.size());
      std::iota(nova.begin(), nova.end(), 0);
      const bool asc = sentido == Qt::AscendingOrder;
      // Descending flips the test instead of reversing the result, so equal values keep the
      // query's order both ways. Values 5, null, 3, 5 in query rows 0 to 3 give {1, 2, 0, 3}
      // ascending and {0, 3, 2, 1} descending.
      std::stable_sort(nova.begin(), nova.end(), [&](int a, int b) {
        const int c = compara(chaves[std::size_t(a)], chaves[std::size_t(b)]);
        return asc ? c < 0 : c > 0;
      });
    }
    // Must come before persistentIndexList() is read: selection models save their ranges as
    // persistent indexes on this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The current row and the selection stay on their rows.
    const QModelIndexList antes = persistentIndexList();
    std::vector<int> daConsulta;
    daConsulta.reserve(std::size_t(antes.size()));
    // Translated with the old ordem_, so this has to precede the assignment of the new one.
    for (const QModelIndex& i : antes) daConsulta.push_back(linhaDaConsulta(i.row()));
    ordem_ = std::move(nova);
    // The inverse of the new order, from query row to grid row. For {1, 2, 0, 3} it is {2, 0, 1,
    // 3}, so a selection on query row 0 moves to grid row 2. It relies on ordem_ holding each
    // query row exactly once.
    std::vector<int> naGrade(static_cast<std::size_t>(rowCount()));
    for (int r = 0; r < rowCount(); ++r) naGrade[std::size_t(linhaDaConsulta(r))] = r;
    QModelIndexList depois;
    depois.reserve(antes.size());
    for (qsizetype k = 0; k < antes.size(); ++k)
      depois << index(naGrade[std::size_t(daConsulta[std::size_t(k)])], antes.at(k).column());
    changePersistentIndexList(antes, depois);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  });
}

// Writes to the query's current row, so the caller has to position the query first.
void ModeloPesquisaRelatorio::defineSelecao(int valor) {
  db::Query& q = query();
  q.edit();
  q.fieldByName(kCampoSelecao).setValue(valor);
  q.post();
}

void ModeloPesquisaRelatorio::marca(int linha, int valor) {
  // The query moves by its own row numbers, while dataChanged below speaks in grid rows.
  query().moveTo(linhaDaConsulta(linha));
  defineSelecao(valor);
  emit dataChanged(index(linha, 0), index(linha, kColunas - 1));
}

void ModeloPesquisaRelatorio::marcaTodas(const std::function<int(int atual)>& novoValor) {
  db::Query& q = query();
  for (q.first(); !q.eof(); q.next()) {
    // Anything but the text "1", null included, reaches `novoValor` as 0; a function returning 1 -
    // atual therefore inverts the ticks.
    const int atual = q.fieldByName(kCampoSelecao).value().toString() == QLatin1String("1") ? 1 : 0;
    defineSelecao(novoValor(atual));
  }
  // The walk fetched every row: let the grid know them.
  buscaTodas();
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColunas - 1));
}

}  // namespace kevra::lookup
