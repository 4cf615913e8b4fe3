/*
 * Runs a picker for report filters that returns a list of texts. Open takes its settings from
 * parametrosPesquisa, opens the wrapped statement, binds the fields to the fixed columns of
 * modelo_ and shows the dialog, whose FormShow starts the first search. Searches and resultado
 * read the same record again, so it must stay filled until the texts are gathered. A header sort
 * moves rows in the model alone, so a grid row has to be mapped before it is used as a query row.
 */
#include "core/lookup/TF_PesquisaGlobal5Report.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "core/lookup/ModeloPesquisaRelatorio.h"
#include "core/lookup/PesquisaComum.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/ui/application.h"
#include "platform/ui/cursor.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_box.h"
#include "ui_TF_PesquisaGlobal5Report.h"

using namespace kevra::lookup;
using kevra::ui::guarded;

namespace {
const QString kCampoSelecao = QStringLiteral("SEL");

// Reads a setting that may hold a number or text: "4" gives 4, while an unset value or "abc" gives
// `padrao`.
int inteiro(const QVariant& v, int padrao) {
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? n : padrao;
}
}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner)
    : DialogoPesquisa(owner), ui_(std::make_unique<Ui::TF_PesquisaGlobal5Report>()),
      UPD_Query(std::make_unique<kevra::db::UpdateSql>()) {
  ui_->setupUi(this);
  QTableView* grade = ui_->cxGrid1DBTableView1;
  ligaCampos(camposDe(*ui_), operadoresPesquisa5(), true);
  // The grid sorts itself in memory on a header click, under titles of its own.
  liga({grade, ui_->B_OK, ui_->B_Cancela, ui_->B_Localiza, ui_->Panel1},
       menusDe(*ui_, ui_->Word_Search),
       SemOrdemPorTitulo | TitulosProprios);
  this->grade().setAjustaColunas(false);  // sized in Open from the column count
  // The grid shows the query through the eleven fixed columns of the report model.
  modelo_ = new ModeloPesquisaRelatorio(this->grade().modelo(), this);
  // setModel gives the view a new selection model and does not delete the former one, so that one
  // is taken before the call and deleted after it.
  QItemSelectionModel* antigo = grade->selectionModel();
  grade->setModel(modelo_);
  delete antigo;
  grade->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  // A header click sorts the rows in memory, ascending and then descending (the query's
  // statement is never reordered); a search or any reopening brings the query's order back.
  grade->horizontalHeader()->setSectionsClickable(true);
  // Clearing the indicator has to come before sorting is enabled, because enabling it sorts at
  // once by the indicated column.
  grade->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  grade->setSortingEnabled(true);
  connect(modelo_, &QAbstractItemModel::modelReset, grade, [grade] {
    grade->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  });
  grade->setColumnHidden(ModeloPesquisaRelatorio::kColunaAtivo, true);
  grade->horizontalHeader()->setMinimumSectionSize(20);
  QPalette cores = grade->palette();
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    cores.setColor(g, QPalette::Highlight, QColor(10, 36, 106));
    cores.setColor(g, QPalette::HighlightedText, Qt::white);
  }
  grade->setPalette(cores);

  using F = TF_PesquisaGlobal5Report;
  connect(ui_->b_SelecionarTodos, &QToolButton::clicked, this,
          guarded(this, &F::b_SelecionarTodosClick));
  connect(ui_->b_DesmarcarTodos, &QToolButton::clicked, this,
          guarded(this, &F::b_DesmarcarTodosClick));
  connect(ui_->b_InverterSelecao, &QToolButton::clicked, this,
          guarded(this, &F::b_InverterSelecaoClick));
  connect(ui_->chkAtivos, &QCheckBox::toggled, this, guarded([this](bool) { chkAtivosClick(); }));
  connect(ui_->chkInativos, &QCheckBox::toggled, this,
          guarded([this](bool) { chkInativosClick(); }));
  FormCreate();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
  // The view lets go of the model while both still exist: modelo_ is a child of the dialog and is
  // destroyed later than the members.
  ui_->cxGrid1DBTableView1->setModel(nullptr);
}

void TF_PesquisaGlobal5Report::FormCreate() { reiniciaParametros(); }

void TF_PesquisaGlobal5Report::reiniciaParametros() { parametrosPesquisa = TParametrosPesquisa(); }

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
  std::unique_ptr<QStringList> lista;
  try {
    TParametrosPesquisa& p = parametrosPesquisa;
    // Kept apart from the record, so that the column layout, the ticking and the result follow one
    // mode during the whole call.
    multipla_ = p.utilizaMultiplasSelecao;
    ui_->pnlMultiplasSelecao->setVisible(multipla_);
    ui_->cxGrid1DBTableView1->setColumnHidden(ModeloPesquisaRelatorio::kColunaSelecao, !multipla_);

    // When the caller names no flag, the word ATIVO anywhere in the statement, in any letter case,
    // turns the active filter on.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
      p.nomeCampoAtivo = QStringLiteral("ATIVO");
    // The flag's name is joined into the statement: only a plain identifier is accepted.
    if (!p.nomeCampoAtivo.isEmpty() && !identificadorSimples(p.nomeCampoAtivo))
      throw kevra::db::DatabaseError(
          tr("Nome de campo ativo inválido: \"%1\". Use um identificador simples.")
              .arg(p.nomeCampoAtivo));
    ui_->pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
    modelo_->setAtivoVisivel(!p.nomeCampoAtivo.isEmpty());

    kevra::db::Query& q = *Query();
    // The query is closed while its update mode changes; abre opens it again with the new
    // statement.
    q.close();
    q.setCachedUpdates(true);
    q.setUpdateObject(UPD_Query.get());
    grade().abre(ComandoPesquisa::envolveRelatorio(p.Sql));

    mostraPainel(true);
    preparaColunas();
    escolheOperador(inteiro(p.DefaultOperator, 3));
    setProperty("Tag", 1);

    executa([&](int) {
      // The texts are gathered before the reset because resultado takes ResultField from the
      // record.
      lista = resultado();
      reiniciaParametros();
    });
  } catch (const std::exception& e) {
    // A failure is reported, no longer taken for a cancel; the result keeps its shape.
    reiniciaParametros();
    // The dialog leaves the screen and the query is closed before the error is shown.
    if (isVisible()) reject();
    grade().fecha();
    kevra::ui::Application::instance().handleException(e);
  }
  return lista;
}

void TF_PesquisaGlobal5Report::preparaColunas() {
  const TParametrosPesquisa& p = parametrosPesquisa;
  kevra::db::Query& q = grade().query();
  QStringList campos = q.fieldNames();
  qsizetype ativo = -1;
  qsizetype selecao = -1;
  for (qsizetype i = 0; i < campos.size(); ++i) {
    const QString nome = campos.at(i).toUpper();
    // Field names are put in upper case before comparing, so nomeCampoAtivo must already be in
    // upper case to match.
    if (!p.nomeCampoAtivo.isEmpty() && nome == p.nomeCampoAtivo) ativo = i;
    if (multipla_ && nome == kCampoSelecao) selecao = i;
  }
  modelo_->desligaColunas();
  if (ativo >= 0) modelo_->ligaColuna(ModeloPesquisaRelatorio::kColunaAtivo, int(ativo));
  for (int i = 0; i < campos.size(); ++i) {
    // With multiple selection, field i goes to column i, so a leading SEL lands in column 0.
    // Otherwise column 0 stays free and field 2 goes to column 3.
    const int coluna = multipla_ ? i : i + 1;
    if (coluna >= ModeloPesquisaRelatorio::kColunas)
      throw kevra::db::DatabaseError(
          tr("A pesquisa mostra no máximo 9 campos de dados; o comando tem %1.")
              .arg(campos.size()));
    modelo_->ligaColuna(coluna, i);
  }

  // The field list leaves out the flag and then the selection field.
  QStringList lista = campos;
  if (ativo >= 0) lista.removeAt(ativo);
  const int n = int(lista.size());
  QTableView* grade = ui_->cxGrid1DBTableView1;
  // Hides the data columns that no field fills. Here n leaves out the flag but still counts SEL:
  // with multiple selection, SEL and three data fields give n = 4 and columns 1 to 3 stay; in
  // single selection n = 3 keeps the same three.
  for (int c = 1; c < ModeloPesquisaRelatorio::kColunaAtivo; ++c)
    grade->setColumnHidden(c, c >= (multipla_ ? n : n + 1));
  modelo_->setTituloSelecao(multipla_ ? QString() : kCampoSelecao);
  QHeaderView* titulos = grade->horizontalHeader();
  // More than three fields are sized to their contents and can be resized by hand; up to three
  // share the grid's width.
  if (n > 3) {
    titulos->setSectionResizeMode(QHeaderView::Interactive);
    grade->resizeColumnsToContents();
  } else {
    titulos->setSectionResizeMode(QHeaderView::Stretch);
  }
  titulos->setSectionResizeMode(ModeloPesquisaRelatorio::kColunaSelecao,
                                QHeaderView::ResizeToContents);
  // Removing the flag moved the later fields down by one: with the flag at 1 and SEL at 3, SEL is
  // now at 2. A SEL before the flag keeps its position.
  if (selecao >= 0) lista.removeAt(selecao > ativo && ativo >= 0 ? selecao - 1 : selecao);
  listaCampos(lista, inteiro(p.DefaultField, 2));
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::resultado() {
  auto lista = std::make_unique<QStringList>();
  kevra::db::Query& q = grade().query();
  const auto camposDaLinha = [&](int linha) {
    for (int c = 0; c < q.fieldCount(); ++c)
      lista->append(kevra::db::formatValue(q.valueAt(linha, c)));
  };
  if (!multipla_) {
    // The current row counts in the grid's order, so it is mapped to the query's row; without one
    // the list stays empty.
    if (const int linha = modelo_->linhaDaConsulta(grade().linhaAtual()); linha >= 0)
      camposDaLinha(linha);
    return lista;
  }
  // A single row is returned whole, whether ticked or not.
  if (contaAteDuas(q) == 1) {
    camposDaLinha(0);
    return lista;
  }
  const int campo = inteiro(parametrosPesquisa.ResultField, 1);
  for (q.first(); !q.eof(); q.next()) {
    if (q.fieldByName(kCampoSelecao).value().toString() == QLatin1String("1"))
      lista->append(q.field(campo).asString());
  }
  return lista;
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
  // FormShow's setChecked(true) can already run a search that accepts the only row; this test
  // keeps the call after it from searching again in a dialog that has closed.
  if (!isVisible() || result() == QDialog::Accepted) return;
  const bool filtraAtivo = !ui_->pnlAtivo->isHidden();
  const bool ativos = ui_->chkAtivos->isChecked();
  const bool inativos = ui_->chkInativos->isChecked();
  if (filtraAtivo && !ativos && !inativos) {
    kevra::ui::MessageBox::information(tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    return;
  }
  std::optional<QString> linhaAtivo;
  if (filtraAtivo) {
    const QString& campo = parametrosPesquisa.nomeCampoAtivo;
    // Only active gives " AND ATIVO = 1 " when the flag is ATIVO, only inactive gives the same
    // with 0, and both give an empty line that filters nothing.
    linhaAtivo = ativos && !inativos   ? QStringLiteral(" AND ") + campo + QStringLiteral(" = 1 ")
                 : inativos && !ativos ? QStringLiteral(" AND ") + campo + QStringLiteral(" = 0 ")
                                       : QString();
  }
  // Each search starts again from the caller's statement, so the flag line of the search before
  // does not carry over.
  grade().comando() = ComandoPesquisa::envolveRelatorio(parametrosPesquisa.Sql);
  const int linhas = pesquisaDoPainel(linhaAtivo);
  if (linhas == 1) B_OKClick();
}

void TF_PesquisaGlobal5Report::chkAtivosClick() { B_LocalizaClick(); }
void TF_PesquisaGlobal5Report::chkInativosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
  if (modelo_->rowCount() == 0) return;
  // The row is ticked before accepting, because with several rows resultado returns the ticked
  // ones alone.
  if (multipla_) modelo_->marca(grade().linhaAtual(), 1);
  B_OKClick();
}

void TF_PesquisaGlobal5Report::marcaTodas(int modo) {
  if (modelo_->rowCount() == 0) return;
  kevra::ui::HourglassCursor ampulheta;
  kevra::db::Query& q = grade().query();
  if (!q.active()) grade().reabre();
  const int linha = grade().linhaAtual();
  // A negative `modo` inverts, turning 0 into 1 and 1 into 0; otherwise `modo` itself is the new
  // mark.
  modelo_->marcaTodas([modo](int atual) { return modo < 0 ? 1 - atual : modo; });
  if (linha >= 0) ui_->cxGrid1DBTableView1->setCurrentIndex(modelo_->index(linha, 1));
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() { marcaTodas(1); }
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() { marcaTodas(0); }
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() { marcaTodas(-1); }

// The first search may accept a single row and close the dialog: it runs once the dialog's own
// loop is running.
void TF_PesquisaGlobal5Report::FormShow() {
  QTimer::singleShot(0, this, [this] {
    // Qt does not support exceptions passing through its event loop, so the work of this timer
    // call runs under runGuarded.
    kevra::ui::runGuarded([this] {
      focaInicio(property("Tag").toInt() == 1);
      ui_->chkInativos->setChecked(false);
      ui_->chkAtivos->setChecked(true);
      B_LocalizaClick();
    });
  });
}

void TF_PesquisaGlobal5Report::done(int r) {
  // An accepted close leaves the record filled, since Open still reads it to gather the texts;
  // other closes reset it here.
  if (r != QDialog::Accepted) reiniciaParametros();
  QDialog::done(r);
}
