#include "core/lookup/TF_PesquisaGlobal5.h"

#include "core/lookup/PesquisaComum.h"
#include "platform/db/query.h"
#include "ui_TF_PesquisaGlobal5.h"

using namespace kevra::lookup;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : DialogoPesquisa(owner), ui_(std::make_unique<Ui::TF_PesquisaGlobal5>()) {
  ui_->setupUi(this);
  ligaCampos(camposDe(*ui_), operadoresPesquisa5(), true);
  liga({ui_->DBGrid1, ui_->B_OK, ui_->B_Cancela, ui_->B_Localiza, ui_->Panel1},
       menusDe(*ui_, ui_->Word_Search));
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

kevra::db::QueryModel* TF_PesquisaGlobal5::modelo() const { return grade().modelo(); }

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField) {
  grade().abre(ComandoPesquisa::envolve(SQL, OrderField));
  // A search or a sort reopens the same statement: the grid keeps the column hidden through it.
  QueryAfterOpen();
  const bool palavra = Style == pgWordSearch;
  mostraPainel(palavra);
  if (palavra) {
    // DefaultField counts a ROWID column too, which the list then leaves out.
    const QStringList campos = Query()->fieldNames();
    qsizetype rowid = -1;
    for (qsizetype i = 0; i < campos.size(); ++i)
      if (campos.at(i).toUpper() == QLatin1String("ROWID")) rowid = i;
    listaCampos(campos, DefaultField, rowid);
    escolheOperador(DefaultOperator);
  }
  setProperty("Tag", palavra ? 1 : 0);
  return executa(ResultField - 1);
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
  kevra::db::Query& q = grade().query();
  for (int c = 0; c < q.fieldCount(); ++c)
    ui_->DBGrid1->setColumnHidden(c, q.field(c).name().toUpper() == QLatin1String("ROWID"));
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
  const int linhas = pesquisaDoPainel();
  // Exactly one row: accept it at once. Two or more: the first row stays current.
  if (linhas == 1) B_OKClick();
}

void TF_PesquisaGlobal5::FormShow() { focaInicio(property("Tag").toInt() == 1); }
