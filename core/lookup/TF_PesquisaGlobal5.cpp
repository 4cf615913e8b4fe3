#include "core/lookup/TF_PesquisaGlobal5.h"
#include "platform/ui/design_font.h"

#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QTimer>

#include "core/lookup/PesquisaComum.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/ui/guard.h"
#include "platform/ui/application.h"
#include "ui_TF_PesquisaGlobal5.h"

using namespace kevra::lookup;
using kevra::ui::guarded;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TF_PesquisaGlobal5>()) {
  ui_->setupUi(this);
  kevra::ui::useDesignFont(this);
  grade_ = std::make_unique<GradePesquisa>(ui_->DBGrid1);
  ui_->ComboBox2->addItems(operadoresPesquisa5());
  preparaGrade(ui_->DBGrid1);
  const MenusPesquisa menus = montaMenus(this, ui_->Pesquisar1, ui_->OK1, ui_->Cancela1,
                                         ui_->Localizar1, this, ui_->DBGrid1, ui_->Word_Search);
  PopupMenu1 = menus.PopupMenu1;
  PopupMenu2 = menus.PopupMenu2;

  connect(ui_->B_OK, &QToolButton::clicked, this, guarded(this, &TF_PesquisaGlobal5::B_OKClick));
  connect(ui_->B_Cancela, &QToolButton::clicked, this,
          guarded(this, &TF_PesquisaGlobal5::B_CancelaClick));
  connect(ui_->B_Localiza, &QToolButton::clicked, this,
          guarded(this, &TF_PesquisaGlobal5::B_LocalizaClick));
  connect(ui_->DBGrid1, &QTableView::doubleClicked, this,
          guarded([this](const QModelIndex&) { DBGrid1DblClick(); }));
  connect(ui_->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          guarded(this, &TF_PesquisaGlobal5::DBGrid1TitleClick));
  connect(ui_->OK1, &QAction::triggered, this, guarded([this](bool) { OK1Click(); }));
  connect(ui_->Cancela1, &QAction::triggered, this, guarded([this](bool) { Cancela1Click(); }));
  connect(ui_->Pesquisar1, &QAction::triggered, this,
          guarded([this](bool) { Pesquisar1Click(); }));
  connect(ui_->Localizar1, &QAction::triggered, this,
          guarded([this](bool) { Localizar1Click(); }));
  connect(ui_->Word_Search, &QLineEdit::textChanged, this,
          guarded([this](const QString&) { Word_SearchChange(); }));
  TeclasPesquisa::instala(this, [this](QWidget* foco, int t) { return tecla(foco, t); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

kevra::db::Query* TF_PesquisaGlobal5::Query() const { return &grade_->query(); }
kevra::db::QueryModel* TF_PesquisaGlobal5::modelo() const { return grade_->modelo(); }

kevra::lookup::Comparacao TF_PesquisaGlobal5::Predicado(const QString& operador,
                                                        const QString& valor) {
  return kevra::lookup::Predicado(operador, valor);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField) {
  grade_->abre(ComandoPesquisa::envolve(SQL, OrderField));
  QueryAfterOpen();

  if (Style == pgWordSearch) {
    ui_->B_Localiza->show();
    ui_->Panel1->show();
    ui_->Pesquisar1->setEnabled(true);
    ui_->ComboBox1->clear();
    const QStringList campos = Query()->fieldNames();
    ui_->ComboBox1->addItems(campos);
    qsizetype rowid = -1;
    for (qsizetype i = 0; i < campos.size(); ++i)
      if (campos.at(i).toUpper() == QLatin1String("ROWID")) rowid = i;
    const int escolhido = DefaultField - 1;
    ui_->ComboBox1->setCurrentIndex(escolhido >= 0 && escolhido < campos.size() ? escolhido : -1);
    if (rowid >= 0) {
      const int atual = ui_->ComboBox1->currentIndex();
      ui_->ComboBox1->removeItem(int(rowid));
      // The selection stays on the same field; on the removed ROWID itself, nothing is chosen.
      ui_->ComboBox1->setCurrentIndex(atual == rowid ? -1 : (atual > rowid ? atual - 1 : atual));
    }
    ui_->ComboBox2->setCurrentIndex(DefaultOperator >= 1 && DefaultOperator <= 9
                                        ? DefaultOperator - 1
                                        : -1);
    setProperty("Tag", 1);
  } else {
    ui_->B_Localiza->hide();
    ui_->Panel1->hide();
    ui_->Pesquisar1->setEnabled(false);
    setProperty("Tag", 0);
  }

  QVariant resultado;
  const kevra::ui::Running running(this);
  if (exec() == QDialog::Accepted) {
    const int linha = grade_->linhaAtual();
    if (linha >= 0) resultado = grade_->valor(linha, ResultField - 1);
  }
  grade_->fecha();
  return resultado;
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
  kevra::db::Query& q = grade_->query();
  for (int c = 0; c < q.fieldCount(); ++c)
    ui_->DBGrid1->setColumnHidden(c, q.field(c).name().toUpper() == QLatin1String("ROWID"));
}

void TF_PesquisaGlobal5::B_OKClick() {
  grade_->exigeAberta();
  accept();
}

void TF_PesquisaGlobal5::B_CancelaClick() { reject(); }
void TF_PesquisaGlobal5::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal5::OK1Click() { B_OKClick(); }
void TF_PesquisaGlobal5::Cancela1Click() { B_CancelaClick(); }

void TF_PesquisaGlobal5::Pesquisar1Click() {
  if (ui_->Pesquisar1->isEnabled()) B_LocalizaClick();
}

void TF_PesquisaGlobal5::Localizar1Click() {
  B_LocalizaClick();
  if (isVisible()) ui_->DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange() {
  ui_->B_Localiza->setEnabled(!ui_->Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
  const int linhas = grade_->pesquisa(ui_->ComboBox1->currentText(), ui_->ComboBox2->currentText(),
                                      ui_->Word_Search->text(),
                                      caixaEscolhida(ui_->RadioMaiuscula, ui_->RadioMinuscula));
  QueryAfterOpen();
  // Exactly one row: accept it at once. Two or more: the first row stays current.
  if (linhas == 1) B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
  grade_->ordena(column);
  QueryAfterOpen();
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) kevra::ui::runGuarded([this] { FormShow(); });
}

void TF_PesquisaGlobal5::FormShow() {
  if (property("Tag").toInt() == 1) {
    ui_->Word_Search->setFocus();
    ui_->Word_Search->selectAll();
  } else {
    ui_->DBGrid1->setFocus();
  }
}

bool TF_PesquisaGlobal5::tecla(QWidget* foco, int t) {
  if (t == Qt::Key_Escape) {
    Cancela1Click();
  } else if (t == Qt::Key_F3) {
    Pesquisar1Click();
  } else if (foco == ui_->Word_Search) {
    Localizar1Click();
  } else {
    OK1Click();
  }
  return true;
}
