/*
 * Runs a modal picker over a statement the caller has written in full. Open shows the dialog
 * through the base class and copies the wanted field and the whole accepted row out of the grid. A
 * search leaves the statement alone: it binds the WordSearch parameter and reopens the query. A
 * title click replaces the statement's text, so it must carry the parameter values over by itself.
 */
#include "core/lookup/TF_PesquisaGlobal.h"

#include "core/lookup/ComandoPesquisa.h"
#include "core/lookup/PesquisaComum.h"
#include "platform/db/query.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "ui_TF_PesquisaGlobal.h"

using namespace kevra::lookup;

// The form has no pop-up menu of its own: the grid's menu and the search panel's.
TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner)
    : DialogoPesquisa(owner), ui_(std::make_unique<Ui::TF_PesquisaGlobal>()) {
  ui_->setupUi(this);
  liga({ui_->DBGrid1, ui_->B_OK, ui_->B_Cancela, ui_->B_Pesquisa, ui_->Panel1},
       {ui_->Pesquisar1, ui_->OK1, ui_->Cancela1, ui_->Pesquisar2, ui_->Panel1}, SemMenuDoForm);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QVariant TF_PesquisaGlobal::Open() {
  QVariant resultado;
  executa([&](int linha) {
    if (linha < 0) return;
    // ResultField counts from 1 and the grid from 0: ResultField 1 reads column 0.
    resultado = grade().valor(linha, ResultField - 1);
    Results.clear();
    for (int c = 0; c < Query()->fieldCount(); ++c) Results.append(grade().valor(linha, c));
  });
  return resultado;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
  return index >= 1 && index <= Results.size() ? Results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::defineParametro() {
  // With neither button 2 nor 3 checked, the word is searched as content.
  const ModoPesquisa modo = ui_->RadioButton2->isChecked()   ? ModoPesquisa::IniciadoPor
                            : ui_->RadioButton3->isChecked() ? ModoPesquisa::FinalizadoPor
                                                             : ModoPesquisa::Conteudo;
  Query()->paramByName(QStringLiteral("WordSearch"))
      .setAsString(valorWordSearch(ui_->Word_Search->text(), modo));
}

void TF_PesquisaGlobal::B_PesquisaClick() {
  kevra::ui::HourglassCursor ampulheta;
  defineParametro();
  grade().reabre();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) {
  kevra::ui::HourglassCursor ampulheta;
  kevra::db::Query& q = *Query();
  if (column < 0 || column >= q.fieldCount()) return;
  const QString campo = q.field(column).name();
  const QStringList antigo = q.sql();
  // Text and values are saved before anything changes. Values go back by name after each change of
  // text, skipping names the statement lacks, so a sort keeps the current search.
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
    grade().reabre();
  } catch (const std::exception&) {
    // The message comes first, then the former statement is restored and opened again.
    kevra::ui::MessageBox::error(tr("Erro no filtro!"));
    q.close();
    q.setSql(antigo);
    devolveParametros();
    grade().reabre();  // a failure here reaches the error dialog
  }
}

void TF_PesquisaGlobal::FormShow() {
  mostraPainel(WordSearch);
  ui_->Word_Search->clear();
  // The parameter is bound only in search mode, since otherwise the caller's statement need not
  // have it. The box was just cleared, so the first list is that of an empty word.
  if (WordSearch) {
    ui_->Word_Search->setFocus();
    defineParametro();
  }
  grade().reabre();
}

// The search panel's menu takes Enter; the grid's menu takes F3, Enter and Esc. Anywhere else
// these keys do nothing (Esc does not close the dialog).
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
