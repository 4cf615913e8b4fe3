/*
 * Runs a lookup's statement and keeps the grid in step with it. Searching and sorting change parts
 * of a ComandoPesquisa, pass its lines to the query and open it again. GradePesquisa owns the
 * query and its model; its operations on the query end in sincroniza(), on failure too, so the
 * grid does not go on showing rows of an earlier result. abre() supplies the statement that
 * pesquisa() and ordena() later modify.
 */
#include "core/lookup/PesquisaComum.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>

#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/ui/cursor.h"

namespace kevra::lookup {

void pesquisaPorPalavra(db::Query& query, ComandoPesquisa& comando, const QString& campo,
                        const QString& operador, const QString& texto, Caixa caixa,
                        const std::optional<QString>& linhaFinal) {
  ui::HourglassCursor ampulheta;
  const FiltroPesquisa filtro = montaFiltro(campo, operador, texto, caixa);
  comando.defineFiltro(filtro.linhaWhere);
  if (linhaFinal) comando.acrescenta(*linhaFinal);
  query.close();
  query.setSql(comando.linhas());
  // The search value is bound as a parameter, after setSql() has brought in the statement that
  // names it and before open() runs it.
  query.paramByName(kParametroPesquisa).setAsString(filtro.valor);
  query.open();
}

void ordenaPorTitulo(db::Query& query, ComandoPesquisa& comando, const QString& campo) {
  ui::HourglassCursor ampulheta;
  comando.defineOrdem(campo);
  query.close();
  query.setSql(comando.linhas());  // the search parameter keeps its value
  query.open();
}

// Tells none, one and several apart without reading a long list. If one row exists, the first pass
// asks for 2 and gets 1, the next asks for 1 and gets 0, and the result is 1.
int contaAteDuas(db::Query& query) {
  while (query.fetchedCount() < 2 && !query.fetchedAll())
    if (query.fetchMore(2 - query.fetchedCount()) == 0) break;
  return std::min(query.fetchedCount(), 2);
}

GradePesquisa::GradePesquisa(QTableView* grade)
    : grade_(grade), query_(std::make_unique<db::Query>(QStringLiteral("Data_Base"))),
      model_(std::make_unique<db::QueryModel>(query_.get())) {
  // setModel() creates a new selection model and leaves the old one to the caller to delete.
  QItemSelectionModel* antigo = grade_->selectionModel();
  grade_->setModel(model_.get());
  delete antigo;
}

// Detaches the grid before the model is destroyed, so the table view must still exist here.
GradePesquisa::~GradePesquisa() { grade_->setModel(nullptr); }

void GradePesquisa::sincroniza() {
  model_->reset();
  // The grid may show the query through a model of its own over this one.
  QAbstractItemModel* visto = grade_->model();
  // Makes the first row current, so accepting right after a search returns it.
  if (visto->rowCount() > 0) grade_->setCurrentIndex(visto->index(0, 0));
  if (ajustaColunas_) {
    // Each column as wide as its title and the rows shown; the last takes what is left.
    grade_->setWordWrap(false);
    grade_->resizeColumnsToContents();
  }
}

void GradePesquisa::indicaOrdem(int coluna) {
  // Moving the indicator of such a grid would also make it sort.
  if (grade_->isSortingEnabled()) return;  // a grid that sorts itself shows its own indicator
  QHeaderView* titulos = grade_->horizontalHeader();
  titulos->setSortIndicatorShown(coluna >= 0);
  titulos->setSortIndicator(coluna, Qt::AscendingOrder);
}

template <class Acao>
void GradePesquisa::executa(Acao acao) {
  try {
    acao();
  } catch (...) {
    // A failed operation leaves the query closed and the grid reset, which is what exigeAberta()
    // later detects.
    query_->close();
    sincroniza();
    throw;
  }
  sincroniza();
}

void GradePesquisa::abre(ComandoPesquisa comando) {
  comando_ = std::move(comando);
  indicaOrdem(-1);
  executa([&] {
    query_->close();
    query_->setSql(comando_.linhas());
    query_->open();
  });
}

int GradePesquisa::pesquisa(const QString& campo, const QString& operador, const QString& texto,
                            Caixa caixa, const std::optional<QString>& linhaFinal) {
  int linhas = 0;
  executa([&] {
    pesquisaPorPalavra(*query_, comando_, campo, operador, texto, caixa, linhaFinal);
    // Counted before sincroniza(), so a failed fetch also closes the query.
    linhas = contaAteDuas(*query_);
  });
  return linhas;
}

void GradePesquisa::ordena(int coluna) {
  if (!query_->active() || coluna < 0 || coluna >= query_->fieldCount()) return;
  // Copied out before the sort closes and reopens the query.
  const QString campo = query_->field(coluna).name();
  executa([&] { ordenaPorTitulo(*query_, comando_, campo); });
  indicaOrdem(coluna);
}

void GradePesquisa::reabre() {
  executa([&] {
    query_->close();
    query_->open();
  });
}

void GradePesquisa::fecha() {
  query_->close();
  sincroniza();
}

void GradePesquisa::exigeAberta() {
  if (!query_->active())
    throw db::DatabaseError(QCoreApplication::translate(
        "GradePesquisa", "A lista está fechada: refaça a pesquisa antes de confirmar."));
}

// Gives a row of the model the grid shows, whereas valor() takes a row of the query. Over a sorted
// ModeloPesquisaRelatorio the two differ, and linhaDaConsulta() translates.
int GradePesquisa::linhaAtual() const {
  const QModelIndex atual = grade_->currentIndex();
  return atual.isValid() ? atual.row() : -1;
}

QVariant GradePesquisa::valor(int linha, int coluna) const {
  return query_->valueAt(linha, coluna);
}

}  // namespace kevra::lookup
