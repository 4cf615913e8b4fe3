#include "core/lookup/TF_PesquisaGlobal2.h"
#include "platform/ui/design_font.h"

#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>

#include "core/lookup/PesquisaComum.h"
#include "platform/db/query.h"
#include "platform/ui/guard.h"
#include "platform/ui/application.h"
#include "ui_TF_PesquisaGlobal2.h"

using namespace kevra::lookup;
using kevra::ui::guarded;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TF_PesquisaGlobal2>()) {
  ui_->setupUi(this);
  kevra::ui::useDesignFont(this);
  grade_ = std::make_unique<GradePesquisa>(ui_->DBGrid1);
  ui_->ComboBox2->addItems(operadoresPesquisa2());
  preparaGrade(ui_->DBGrid1);
  const MenusPesquisa menus = montaMenus(this, ui_->Pesquisar1, ui_->OK1, ui_->Cancela1,
                                         ui_->Localizar1, this, ui_->DBGrid1, ui_->Panel1);
  PopupMenu1 = menus.PopupMenu1;
  PopupMenu2 = menus.PopupMenu2;

  connect(ui_->B_OK, &QToolButton::clicked, this, guarded(this, &TF_PesquisaGlobal2::B_OKClick));
  connect(ui_->B_Cancela, &QToolButton::clicked, this,
          guarded(this, &TF_PesquisaGlobal2::B_CancelaClick));
  connect(ui_->B_Pesquisa, &QToolButton::clicked, this,
          guarded(this, &TF_PesquisaGlobal2::B_PesquisaClick));
  connect(ui_->DBGrid1, &QTableView::doubleClicked, this,
          guarded([this](const QModelIndex&) { DBGrid1DblClick(); }));
  connect(ui_->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          guarded(this, &TF_PesquisaGlobal2::DBGrid1TitleClick));
  connect(ui_->OK1, &QAction::triggered, this, guarded([this](bool) { OK1Click(); }));
  connect(ui_->Cancela1, &QAction::triggered, this, guarded([this](bool) { Cancela1Click(); }));
  connect(ui_->Pesquisar1, &QAction::triggered, this,
          guarded([this](bool) { Pesquisar1Click(); }));
  connect(ui_->Localizar1, &QAction::triggered, this,
          guarded([this](bool) { Localizar1Click(); }));
  TeclasPesquisa::instala(this, [this](QWidget* foco, int t) { return tecla(foco, t); });
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

kevra::db::Query* TF_PesquisaGlobal2::Query() const { return &grade_->query(); }

kevra::lookup::Comparacao TF_PesquisaGlobal2::Predicado(const QString& operador,
                                                        const QString& valor) {
  return kevra::lookup::Predicado(operador, valor);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style) {
  grade_->abre(ComandoPesquisa::envolve(SQL));
  const bool palavra = Style == pgWordSearch;
  ui_->Panel1->setVisible(palavra);
  ui_->Pesquisar1->setEnabled(palavra);
  if (palavra) {
    // Every field is listed, a ROWID column included.
    ui_->ComboBox1->clear();
    ui_->ComboBox1->addItems(grade_->query().fieldNames());
    ui_->ComboBox1->setCurrentIndex(DefaultField >= 1 && DefaultField <= ui_->ComboBox1->count()
                                        ? DefaultField - 1
                                        : -1);
    ui_->ComboBox2->setCurrentIndex(DefaultOperator >= 1 && DefaultOperator <= 9
                                        ? DefaultOperator - 1
                                        : -1);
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

void TF_PesquisaGlobal2::B_OKClick() {
  grade_->exigeAberta();
  accept();
}

void TF_PesquisaGlobal2::B_CancelaClick() { reject(); }
void TF_PesquisaGlobal2::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal2::OK1Click() { B_OKClick(); }
void TF_PesquisaGlobal2::Cancela1Click() { B_CancelaClick(); }

void TF_PesquisaGlobal2::Pesquisar1Click() {
  if (ui_->Pesquisar1->isEnabled()) B_PesquisaClick();
}

void TF_PesquisaGlobal2::Localizar1Click() {
  B_PesquisaClick();
  ui_->DBGrid1->setFocus();
}

// A search that finds one row leaves the dialog open, on that row.
void TF_PesquisaGlobal2::B_PesquisaClick() {
  grade_->pesquisa(ui_->ComboBox1->currentText(), ui_->ComboBox2->currentText(),
                   ui_->Word_Search->text(),
                   caixaEscolhida(ui_->RadioMaiuscula, ui_->RadioMinuscula));
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column) { grade_->ordena(column); }

void TF_PesquisaGlobal2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous() && ui_->Panel1->isVisible()) ui_->Word_Search->setFocus();
}

// Enter searches anywhere in the search panel (its pop-up menu) and accepts elsewhere.
bool TF_PesquisaGlobal2::tecla(QWidget* foco, int t) {
  if (t == Qt::Key_Escape) {
    Cancela1Click();
  } else if (t == Qt::Key_F3) {
    Pesquisar1Click();
  } else if (ui_->Panel1->isAncestorOf(foco)) {
    Localizar1Click();
  } else {
    OK1Click();
  }
  return true;
}
