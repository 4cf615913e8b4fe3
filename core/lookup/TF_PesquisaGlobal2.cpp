/*
 * Runs a picker over a caller's SELECT, leaving search, sort and grid handling to DialogoPesquisa.
 * Open wraps the statement and opens it before filling the search panel, because the field list
 * comes from the open query; executa then shows the dialog and gives the chosen value.
 */
#include "core/lookup/TF_PesquisaGlobal2.h"

#include "core/lookup/PesquisaComum.h"
#include "platform/db/query.h"
#include "ui_TF_PesquisaGlobal2.h"

using namespace kevra::lookup;

// Enter anywhere in the search panel searches (the panel's menu), and accepts elsewhere.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : DialogoPesquisa(owner), ui_(std::make_unique<Ui::TF_PesquisaGlobal2>()) {
  ui_->setupUi(this);
  ligaCampos(camposDe(*ui_), operadoresPesquisa2(), false);
  liga({ui_->DBGrid1, ui_->B_OK, ui_->B_Cancela, ui_->B_Pesquisa, ui_->Panel1},
       menusDe(*ui_, ui_->Panel1));
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style) {
  grade().abre(ComandoPesquisa::envolve(SQL));
  const bool palavra = Style == pgWordSearch;
  mostraPainel(palavra);
  if (palavra) {
    // Every field is listed, a ROWID column included.
    listaCampos(Query()->fieldNames(), DefaultField);
    escolheOperador(DefaultOperator);
  }
  // ResultField counts from 1, while executa takes a column from 0.
  return executa(ResultField - 1);
}

void TF_PesquisaGlobal2::FormShow() {
  if (ui_->Panel1->isVisible()) ui_->Word_Search->setFocus();
}
