/*
 * Ties a lookup dialog's buttons, grid, menus and keys to one set of actions and runs the dialog
 * modally. A derived dialog calls ligaCampos() if it has a search panel, then liga(), which
 * creates the GradePesquisa holding the query; whatever touches the grid or the query needs liga()
 * to have run. Clicks, menu items and filtered keys come together in pesquisa(), B_OKClick() and
 * B_CancelaClick(). executa() shows the dialog, hands over the accepted row while the query is
 * still open, and closes the query afterwards.
 */
#include "core/lookup/DialogoPesquisa.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>

#include "core/lookup/PesquisaComum.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/design_font.h"
#include "platform/ui/guard.h"

namespace kevra::lookup {

namespace {

// Takes Enter, Esc and F3 in every control of a dialog before the control sees them and hands
// them to the dialog's own rule (what the shortcuts of its pop-up menus do where the focus is).
// The rule runs inside the event-handler guard.
class TeclasPesquisa : public QObject {
 public:
  using Regra = std::function<bool(QWidget* foco, int tecla)>;
  // Reaches only the controls that exist at the time of the call, so it has to come after the
  // design and the menus are built. The filter is a child of the form and is deleted with it.
  static void instala(QDialog* form, Regra regra) {
    auto* filtro = new TeclasPesquisa(form, std::move(regra));
    form->installEventFilter(filtro);
    for (QWidget* w : form->findChildren<QWidget*>()) w->installEventFilter(filtro);
  }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() != QEvent::KeyPress) return false;
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter && tecla != Qt::Key_Escape &&
        tecla != Qt::Key_F3)
      return false;
    auto* widget = qobject_cast<QWidget*>(objeto);
    // An open menu or combo box list is a window of its own, so its keys pass through here and
    // Enter there still picks the entry.
    if (!widget || widget->window() != form_) return false;
    bool usada = false;
    // The keypad's Enter is turned into Return, so a rule has one Enter key to test.
    ui::runGuarded([&] { usada = regra_(widget, tecla == Qt::Key_Enter ? Qt::Key_Return : tecla); });
    return usada;
  }

 private:
  TeclasPesquisa(QDialog* form, Regra regra) : QObject(form), form_(form), regra_(std::move(regra)) {}
  QDialog* form_;
  Regra regra_;
};

// Shows `menu` as the context menu of `widget`.
void ligaMenu(QWidget* widget, QMenu* menu) {
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                   [widget, menu](const QPoint& p) { menu->popup(widget->mapToGlobal(p)); });
}

// A null entry in `acoes` becomes a separator; the menu belongs to `dono`.
QMenu* menu(QDialog* dono, const char* nome, std::initializer_list<QAction*> acoes) {
  auto* m = new QMenu(dono);
  m->setObjectName(QLatin1String(nome));
  for (QAction* a : acoes) {
    if (a) {
      m->addAction(a);
    } else {
      m->addSeparator();
    }
  }
  return m;
}

}  // namespace

DialogoPesquisa::DialogoPesquisa(QWidget* owner) : QDialog(owner) {}

// Defined here because the header only forward-declares GradePesquisa and unique_ptr needs the
// whole type to delete it. The member goes before the base class deletes the child controls, so
// its destructor still finds the table view.
DialogoPesquisa::~DialogoPesquisa() = default;

void DialogoPesquisa::liga(const Controles& controles, const Menus& menus, int opcoes) {
  c_ = controles;
  m_ = menus;
  ui::useDesignFont(this);
  grade_ = std::make_unique<GradePesquisa>(c_.grade);
  if (!(opcoes & TitulosProprios)) {
    QHeaderView* titulos = c_.grade->horizontalHeader();
    QFont fonte = titulos->font();
    fonte.setBold(true);
    titulos->setFont(fonte);
    titulos->setSectionsClickable(true);
    titulos->setHighlightSections(true);
    titulos->setStretchLastSection(true);
  }

  // The shortcuts show in the menus; the keys themselves go through the dialog's rule.
  PopupMenu1 = menu(this, "PopupMenu1", {m_.pesquisar, nullptr, m_.ok, m_.cancela});
  PopupMenu2 = menu(this, "PopupMenu2", {m_.localizar});
  if (!(opcoes & SemMenuDoForm)) ligaMenu(this, PopupMenu1);
  ligaMenu(c_.grade, PopupMenu1);
  ligaMenu(m_.alvo, PopupMenu2);

  using ui::guarded;
  connect(c_.ok, &QAbstractButton::clicked, this, guarded([this](bool) { B_OKClick(); }));
  connect(c_.cancela, &QAbstractButton::clicked, this, guarded([this](bool) { B_CancelaClick(); }));
  connect(c_.busca, &QAbstractButton::clicked, this, guarded([this](bool) { pesquisa(); }));
  connect(c_.grade, &QTableView::doubleClicked, this,
          guarded([this](const QModelIndex&) { duploClique(); }));
  if (!(opcoes & SemOrdemPorTitulo))
    connect(c_.grade->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded(this, &DialogoPesquisa::DBGrid1TitleClick));
  connect(m_.ok, &QAction::triggered, this, guarded([this](bool) { OK1Click(); }));
  connect(m_.cancela, &QAction::triggered, this, guarded([this](bool) { Cancela1Click(); }));
  connect(m_.pesquisar, &QAction::triggered, this, guarded([this](bool) { Pesquisar1Click(); }));
  connect(m_.localizar, &QAction::triggered, this, guarded([this](bool) { localiza(); }));
  TeclasPesquisa::instala(this, [this](QWidget* foco, int t) { return tecla(foco, t); });
}

void DialogoPesquisa::ligaCampos(const Campos& campos, const QStringList& operadores,
                                 bool exigeTexto) {
  f_ = campos;
  f_.operadores->addItems(operadores);
  // The button is looked up in c_ when the text changes, not now, so liga() can still follow this
  // call; it must have run before the first change of text.
  if (exigeTexto)
    connect(f_.texto, &QLineEdit::textChanged, this,
            ui::guarded([this](const QString& t) { c_.busca->setEnabled(!t.isEmpty()); }));
}

Comparacao DialogoPesquisa::Predicado(const QString& operador, const QString& valor) {
  return kevra::lookup::Predicado(operador, valor);
}

// The query belongs to grade_, so there is none to ask for before liga().
db::Query* DialogoPesquisa::Query() const { return &grade_->query(); }

void DialogoPesquisa::B_OKClick() {
  // Throws when the query is closed, so accept() is not reached and the dialog stays open.
  grade_->exigeAberta();
  accept();
}

void DialogoPesquisa::B_CancelaClick() { reject(); }
void DialogoPesquisa::DBGrid1DblClick() { B_OKClick(); }
void DialogoPesquisa::OK1Click() { B_OKClick(); }
void DialogoPesquisa::Cancela1Click() { B_CancelaClick(); }

void DialogoPesquisa::Pesquisar1Click() {
  // F3 arrives from the key filter and not through the action, so the disabled state has to be
  // tested here.
  if (m_.pesquisar->isEnabled()) pesquisa();
}

void DialogoPesquisa::DBGrid1TitleClick(int column) { grade_->ordena(column); }

void DialogoPesquisa::localiza() {
  pesquisa();
  // pesquisa() belongs to the derived dialog and may already have closed it.
  if (isVisible()) c_.grade->setFocus();
}

bool DialogoPesquisa::tecla(QWidget* foco, int t) {
  if (t == Qt::Key_Escape) {
    Cancela1Click();
  } else if (t == Qt::Key_F3) {
    Pesquisar1Click();
  } else if (foco == m_.alvo || m_.alvo->isAncestorOf(foco)) {
    localiza();
  } else {
    OK1Click();
  }
  // Keeps the key from the control and from QDialog, which would otherwise click its default
  // button on Enter and reject on Esc.
  return true;
}

int DialogoPesquisa::pesquisaDoPainel(const std::optional<QString>& linhaFinal) {
  // With neither button checked the case option is Identico.
  const Caixa caixa = f_.maiuscula->isChecked()   ? Caixa::Maiusculas
                      : f_.minuscula->isChecked() ? Caixa::Minusculas
                                                  : Caixa::Identico;
  return grade_->pesquisa(f_.campos->currentText(), f_.operadores->currentText(), f_.texto->text(),
                          caixa, linhaFinal);
}

void DialogoPesquisa::mostraPainel(bool mostra) {
  c_.busca->setVisible(mostra);
  c_.painel->setVisible(mostra);
  m_.pesquisar->setEnabled(mostra);
}

// `padrao` counts from 1 but `oculto` from 0. With fields A, B, C, D, `padrao` 3 chooses index 2
// (C); `oculto` 1 then removes B, and since 2 > 1 the choice becomes index 1, still C.
void DialogoPesquisa::listaCampos(const QStringList& campos, int padrao, qsizetype oculto) {
  QComboBox* lista = f_.campos;
  lista->clear();
  lista->addItems(campos);
  lista->setCurrentIndex(padrao >= 1 && padrao <= campos.size() ? padrao - 1 : -1);
  if (oculto >= 0) {
    // Read before the removal, because the combo box adjusts its current index by itself when an
    // entry goes.
    const int atual = lista->currentIndex();
    lista->removeItem(int(oculto));
    // The choice stays on the same field; on the entry taken out itself, nothing is chosen.
    lista->setCurrentIndex(atual == oculto ? -1 : (atual > oculto ? atual - 1 : atual));
  }
}

void DialogoPesquisa::escolheOperador(int operador) {
  f_.operadores->setCurrentIndex(operador >= 1 && operador <= f_.operadores->count() ? operador - 1
                                                                                     : -1);
}

void DialogoPesquisa::focaInicio(bool naBusca) {
  if (naBusca) {
    f_.texto->setFocus();
    f_.texto->selectAll();
  } else {
    c_.grade->setFocus();
  }
}

void DialogoPesquisa::executa(const std::function<void(int linha)>& aceito) {
  const ui::Running running(this);
  // The row must be used before fecha(), which closes the query and resets the grid.
  if (exec() == QDialog::Accepted) aceito(grade_->linhaAtual());
  grade_->fecha();
}

QVariant DialogoPesquisa::executa(int campo) {
  QVariant resultado;
  executa([&](int linha) {
    // An accepted dialog without a current row passes -1, and the result stays a null QVariant, as
    // it does on cancel.
    if (linha >= 0) resultado = grade_->valor(linha, campo);
  });
  return resultado;
}

void DialogoPesquisa::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The instance is reused, so FormShow() runs at each showing by the program; a restore from
  // minimised is spontaneous and skips it.
  if (!event->spontaneous()) ui::runGuarded([this] { FormShow(); });
}

}  // namespace kevra::lookup
