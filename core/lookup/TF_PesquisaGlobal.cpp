#include "core/lookup/TF_PesquisaGlobal.h"
#include "platform/ui/design_font.h"

#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>

#include "core/lookup/ComandoPesquisa.h"
#include "core/lookup/PesquisaComum.h"
#include "platform/db/query.h"
#include "platform/ui/cursor.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/application.h"
#include "ui_TF_PesquisaGlobal.h"

using namespace kevra::lookup;
using kevra::ui::guarded;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TF_PesquisaGlobal>()) {
  ui_->setupUi(this);
  kevra::ui::useDesignFont(this);
  grade_ = std::make_unique<GradePesquisa>(ui_->DBGrid1);
  preparaGrade(ui_->DBGrid1);
  const MenusPesquisa menus = montaMenus(this, ui_->Pesquisar1, ui_->OK1, ui_->Cancela1,
                                         ui_->Pesquisar2, nullptr, ui_->DBGrid1, ui_->Panel1);
  PopupMenu1 = menus.PopupMenu1;
  PopupMenu2 = menus.PopupMenu2;

  connect(ui_->B_OK, &QToolButton::clicked, this, guarded(this, &TF_PesquisaGlobal::B_OKClick));
  connect(ui_->B_Cancela, &QToolButton::clicked, this,
          guarded(this, &TF_PesquisaGlobal::B_CancelaClick));
  connect(ui_->B_Pesquisa, &QToolButton::clicked, this,
          guarded(this, &TF_PesquisaGlobal::B_PesquisaClick));
  connect(ui_->DBGrid1, &QTableView::doubleClicked, this,
          guarded([this](const QModelIndex&) { DBGrid1DblClick(); }));
  connect(ui_->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          guarded(this, &TF_PesquisaGlobal::DBGrid1TitleClick));
  connect(ui_->OK1, &QAction::triggered, this, guarded([this](bool) { OK1Click(); }));
  connect(ui_->Cancela1, &QAction::triggered, this, guarded([this](bool) { Cancela1Click(); }));
  connect(ui_->Pesquisar1, &QAction::triggered, this,
          guarded([this](bool) { Pesquisar1Click(); }));
  connect(ui_->Pesquisar2, &QAction::triggered, this,
          guarded([this](bool) { Pesquisar2Click(); }));
  TeclasPesquisa::instala(this, [this](QWidget* foco, int t) { return tecla(foco, t); });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

kevra::db::Query* TF_PesquisaGlobal::Query() const { return &grade_->query(); }

QVariant TF_PesquisaGlobal::Open() {
  QVariant resultado;
  const kevra::ui::Running running(this);
  if (exec() == QDialog::Accepted) {
    const int linha = grade_->linhaAtual();
    kevra::db::Query& q = grade_->query();
    if (linha >= 0) {
      resultado = grade_->valor(linha, ResultField - 1);
      Results.clear();
      for (int c = 0; c < q.fieldCount(); ++c) Results.append(grade_->valor(linha, c));
    }
  }
  grade_->fecha();
  return resultado;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
  return index >= 1 && index <= Results.size() ? Results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::B_OKClick() {
  grade_->exigeAberta();
  accept();
}

void TF_PesquisaGlobal::B_CancelaClick() { reject(); }
void TF_PesquisaGlobal::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal::OK1Click() { B_OKClick(); }
void TF_PesquisaGlobal::Cancela1Click() { B_CancelaClick(); }

void TF_PesquisaGlobal::defineParametro() {
  const ModoPesquisa modo = ui_->RadioButton2->isChecked()   ? ModoPesquisa::IniciadoPor
                            : ui_->RadioButton3->isChecked() ? ModoPesquisa::FinalizadoPor
                                                             : ModoPesquisa::Conteudo;
  grade_->query().paramByName(QStringLiteral("WordSearch"))
      .setAsString(valorWordSearch(ui_->Word_Search->text(), modo));
}

void TF_PesquisaGlobal::B_PesquisaClick() {
  kevra::ui::HourglassCursor ampulheta;
  defineParametro();
  grade_->reabre();
}

void TF_PesquisaGlobal::Pesquisar1Click() {
  if (ui_->Pesquisar1->isEnabled()) B_PesquisaClick();
}

void TF_PesquisaGlobal::Pesquisar2Click() {
  B_PesquisaClick();
  ui_->DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) {
  kevra::ui::HourglassCursor ampulheta;
  kevra::db::Query& q = grade_->query();
  if (column < 0 || column >= q.fieldCount()) return;
  const QString campo = q.field(column).name();
  const QStringList antigo = q.sql();
  const std::vector<kevra::db::Param> parametros = q.params();
  const auto devolveParametros = [&] {
    for (const kevra::db::Param& p : parametros)
      if (kevra::db::Param* atual = q.findParam(p.name())) atual->setValue(p.value());
  };
  QString texto;
  for (const QString& linha : antigo) texto += linha + QLatin1Char('\n');
  try {
    q.close();
    q.setSqlText(reordenaPesquisaGlobal(texto, campo));
    devolveParametros();
    grade_->reabre();
  } catch (const std::exception&) {
    kevra::ui::MessageBox::error(tr("Erro no filtro!"));
    q.close();
    q.setSql(antigo);
    devolveParametros();
    grade_->reabre();  // a failure here reaches the error dialog
  }
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) kevra::ui::runGuarded([this] { FormShow(); });
}

void TF_PesquisaGlobal::FormShow() {
  ui_->Pesquisar1->setEnabled(WordSearch);
  ui_->Word_Search->clear();
  if (WordSearch) {
    ui_->Panel1->show();
    ui_->Word_Search->setFocus();
    defineParametro();
  } else {
    ui_->Panel1->hide();
  }
  grade_->reabre();
}

// The search panel's menu takes Enter; the grid's menu takes F3, Enter and Esc. The form has no
// menu of its own: anywhere else these keys do nothing (Esc does not close the dialog).
bool TF_PesquisaGlobal::tecla(QWidget* foco, int t) {
  if (ui_->Panel1->isAncestorOf(foco) && t == Qt::Key_Return) {
    Pesquisar2Click();
    return true;
  }
  if (foco != ui_->DBGrid1) return true;
  if (t == Qt::Key_F3)
    Pesquisar1Click();
  else if (t == Qt::Key_Return)
    OK1Click();
  else
    Cancela1Click();
  return true;
}
