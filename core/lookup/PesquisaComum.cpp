#include "core/lookup/PesquisaComum.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>

#include <QTableView>

#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/ui/cursor.h"
#include "platform/ui/guard.h"

namespace kevra::lookup {

TeclasPesquisa::TeclasPesquisa(QDialog* form, Regra regra)
    : QObject(form), form_(form), regra_(std::move(regra)) {}

void TeclasPesquisa::instala(QDialog* form, Regra regra) {
  auto* filtro = new TeclasPesquisa(form, std::move(regra));
  form->installEventFilter(filtro);
  for (QWidget* w : form->findChildren<QWidget*>()) w->installEventFilter(filtro);
}

bool TeclasPesquisa::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress) return false;
  const int tecla = static_cast<QKeyEvent*>(evento)->key();
  if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter && tecla != Qt::Key_Escape &&
      tecla != Qt::Key_F3)
    return false;
  auto* widget = qobject_cast<QWidget*>(objeto);
  if (!widget || widget->window() != form_) return false;
  bool usada = false;
  ui::runGuarded([&] { usada = regra_(widget, tecla == Qt::Key_Enter ? Qt::Key_Return : tecla); });
  return usada;
}

void ligaMenu(QWidget* widget, QMenu* menu) {
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                   [widget, menu](const QPoint& p) { menu->popup(widget->mapToGlobal(p)); });
}

MenusPesquisa montaMenus(QDialog* dono, QAction* pesquisar, QAction* ok, QAction* cancela,
                         QAction* localizar, QDialog* form, QWidget* grade, QWidget* alvoMenu2) {
  auto* menu1 = new QMenu(dono);
  menu1->setObjectName(QStringLiteral("PopupMenu1"));
  menu1->addAction(pesquisar);
  menu1->addSeparator();
  menu1->addAction(ok);
  menu1->addAction(cancela);
  auto* menu2 = new QMenu(dono);
  menu2->setObjectName(QStringLiteral("PopupMenu2"));
  menu2->addAction(localizar);
  if (form) ligaMenu(form, menu1);
  ligaMenu(grade, menu1);
  ligaMenu(alvoMenu2, menu2);
  return {menu1, menu2};
}

void preparaGrade(QTableView* grade) {
  QHeaderView* titulos = grade->horizontalHeader();
  QFont fonte = titulos->font();
  fonte.setBold(true);
  titulos->setFont(fonte);
  titulos->setSectionsClickable(true);
  titulos->setHighlightSections(true);
  titulos->setStretchLastSection(true);
}

Caixa caixaEscolhida(const QRadioButton* maiuscula, const QRadioButton* minuscula) {
  if (maiuscula->isChecked()) return Caixa::Maiusculas;
  if (minuscula->isChecked()) return Caixa::Minusculas;
  return Caixa::Identico;
}

void pesquisaPorPalavra(db::Query& query, ComandoPesquisa& comando, const QString& campo,
                        const QString& operador, const QString& texto, Caixa caixa,
                        const std::optional<QString>& linhaFinal) {
  ui::HourglassCursor ampulheta;
  const FiltroPesquisa filtro = montaFiltro(campo, operador, texto, caixa);
  comando.defineFiltro(filtro.linhaWhere);
  if (linhaFinal) comando.acrescenta(*linhaFinal);
  query.close();
  query.setSql(comando.linhas());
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

int contaAteDuas(db::Query& query) {
  while (query.fetchedCount() < 2 && !query.fetchedAll())
    if (query.fetchMore(2 - query.fetchedCount()) == 0) break;
  return std::min(query.fetchedCount(), 2);
}

GradePesquisa::GradePesquisa(QTableView* grade)
    : grade_(grade), query_(std::make_unique<db::Query>(QStringLiteral("Data_Base"))),
      model_(std::make_unique<db::QueryModel>(query_.get())) {
  QItemSelectionModel* antigo = grade_->selectionModel();
  grade_->setModel(model_.get());
  delete antigo;
}

GradePesquisa::~GradePesquisa() { grade_->setModel(nullptr); }

void GradePesquisa::sincroniza() {
  model_->reset();
  // The grid may show the query through a model of its own over this one.
  QAbstractItemModel* visto = grade_->model();
  if (visto->rowCount() > 0) grade_->setCurrentIndex(visto->index(0, 0));
  if (ajustaColunas_) {
    // Each column as wide as its title and the rows shown; the last takes what is left.
    grade_->setWordWrap(false);
    grade_->resizeColumnsToContents();
  }
}

void GradePesquisa::indicaOrdem(int coluna) {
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
    linhas = contaAteDuas(*query_);
  });
  return linhas;
}

void GradePesquisa::ordena(int coluna) {
  if (!query_->active() || coluna < 0 || coluna >= query_->fieldCount()) return;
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

int GradePesquisa::linhaAtual() const {
  const QModelIndex atual = grade_->currentIndex();
  return atual.isValid() ? atual.row() : -1;
}

QVariant GradePesquisa::valor(int linha, int coluna) const {
  return query_->valueAt(linha, coluna);
}

}  // namespace kevra::lookup
