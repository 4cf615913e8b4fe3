/*
 * Runs the dialog in which the user picks agents, payment conditions, product lines and price
 * tables and then previews or prints the price-table report. The choices travel through
 * KEVRA.CLAUSULA_IN: CarregaFiltrosClausulaIn writes keys 0 to 3 and the report query reads them,
 * so it must run before abreRelatorio, as must abreContato, which supplies the footer. The payment
 * conditions live in a database table and are edited in a grid where one row at a time may be
 * pending, marked by pendente_, until postaCondicao checks and writes it. InserirAviso gathers
 * messages in an in-memory list.
 */
#include "price_table_mail/TF_RTabelaPrecoEmail.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "core/boundary/SharedInstances.h"
#include "core/lookup/TF_PesquisaGlobal5.h"
#include "core/routines/Conversao.h"
#include "core/routines/U_KEVRA.h"
#include "platform/db/query.h"
#include "platform/report/Document.h"
#include "platform/report/Render.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/own_icons.h"
#include "ui_TF_RTabelaPrecoEmail.h"

using kevra::db::Query;
using kevra::ui::guarded;
using kevra::ui::MessageBox;

namespace {
const QString kTodos = QStringLiteral("< Todos >");
// Also a marker: CarregaFiltrosClausulaIn reads a Tabela equal to this text as no table chosen.
const QString kTodas = QStringLiteral("< Todas >");
// Real cell text in the new-item row, so the cellChanged handler turns it back into an empty code
// before validating.
const QString kNovaLinha = QStringLiteral("Clique aqui para incluir um novo registro");
constexpr int kF3 = Qt::Key_F3;
}  // namespace

namespace {
// The code column's editor: a line edit with the picker's button, which starts empty on the
// new-item row (whose text is only the invitation to add a row). It covers the code cell alone,
// so the description beside it stays in sight while a code is typed.
class EditorCodigo : public QStyledItemDelegate {
 public:
  // The three callbacks tie the delegate to its dialog: picker opens the lookup, novaLinha tells
  // whether a row is the new-item row, and abrindo runs just before an editor is made.
  EditorCodigo(QObject* parent, std::function<void()> picker, std::function<bool(int)> novaLinha,
               std::function<void(int)> abrindo)
      : QStyledItemDelegate(parent),
        picker_(std::move(picker)),
        novaLinha_(std::move(novaLinha)),
        abrindo_(std::move(abrindo)) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    // Called first so that the invitation's span over both columns is gone before the editor
    // appears.
    abrindo_(index.row());
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("DTVCodicaoPagamentoCODIGOEditor"));
    QAction* botao = e->addAction(kevra::ui::ownStandardIcon(parent, QStyle::SP_FileDialogContentsView),
                                  QLineEdit::TrailingPosition);
    botao->setObjectName(QStringLiteral("DTVCodicaoPagamentoCODIGOButton"));
    botao->setToolTip(QStringLiteral("F3"));
    QObject::connect(botao, &QAction::triggered, e, [this] { picker_(); });
    // The view deletes the editor when editing ends; the QPointer then turns null, so editor()
    // does not hand out a dead widget. It is mutable because createEditor is const.
    editor_ = e;
    return e;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // A new row that already holds a code has kPendente set and goes on to the normal path, so the
    // code can be corrected instead of typed again.
    if (novaLinha_(index.row()) && index.data(kPendente).isNull()) return;  // starts empty
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // The editor's parent is the table's viewport, and the viewport's parent is the table view
    // itself. The rectangle can still be that of the spanned invitation, hence the cap at the
    // width of the code column.
    if (auto* view = qobject_cast<QTableView*>(editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr)) {
      QRect r = editor->geometry();
      r.setWidth(std::min(r.width(), view->columnWidth(index.column())));
      editor->setGeometry(r);
    }
  }
  QLineEdit* editor() const { return editor_; }
  static constexpr int kPendente = Qt::UserRole + 1;  // set on the new row once it has a code

 private:
  std::function<void()> picker_;
  std::function<bool(int)> novaLinha_;
  std::function<void(int)> abrindo_;
  mutable QPointer<QLineEdit> editor_;
};
}  // namespace

// Sets up the controls, the query texts and the signal connections, but opens no query: the
// condition grid gets its rows in FormShow. The connections use the delegate and the grid, so the
// design must be merged before them.
TF_RTabelaPrecoEmail::TF_RTabelaPrecoEmail(QWidget* parent)
    : TF_Print_Form5(parent),
      ui_(std::make_unique<Ui::TF_RTabelaPrecoEmail>()),
      qCondicao_(std::make_unique<Query>()),
      qRelatorio_(std::make_unique<Query>()),
      qContato_(std::make_unique<Query>()),
      qAgente_(std::make_unique<Query>()),
      qNotificacao_(std::make_unique<Query>()),
      cdsAviso_(Query::inMemory()),
      updCondicao_(std::make_unique<kevra::db::UpdateSql>()) {
  setObjectName(QStringLiteral("F_RTabelaPrecoEmail"));
  auto* design = new QWidget;
  ui_->setupUi(design);
  mergeDesign(design);
  setWindowTitle(QStringLiteral("Envio Tabela de Preço"));
  resize(626, 535 + 37);
  B_Envia()->setVisible(true);
  B_Exportar()->setVisible(false);

  // The names come from a join, while the list itself is one column of codes. The update object
  // below therefore carries its own insert, update and delete statements, which touch
  // param_rel_tabela_preco alone.
  qCondicao_->setSql({QStringLiteral("select cp.codigo_condicao_pagamento,"), QStringLiteral("cp.descricao"),
                      QStringLiteral("from kevra_ven.param_rel_tabela_preco pp,"),
                      QStringLiteral("kevra_ven.condicao_pagamento cp"),
                      QStringLiteral("where pp.CODIGO_CONDICAO_PAGAMENTO = cp.CODIGO_CONDICAO_PAGAMENTO"),
                      QStringLiteral("order by 1")});
  updCondicao_->insertSql = {QStringLiteral("insert into kevra_ven.param_rel_tabela_preco"),
                             QStringLiteral("(CODIGO_CONDICAO_PAGAMENTO)"), QStringLiteral("values"),
                             QStringLiteral("(:CODIGO_CONDICAO_PAGAMENTO)")};
  // The code is both the key and the value that changes, so the row is found by its old code and
  // given the new one.
  updCondicao_->modifySql = {QStringLiteral("update kevra_ven.param_rel_tabela_preco"), QStringLiteral("set"),
                             QStringLiteral("CODIGO_CONDICAO_PAGAMENTO = :CODIGO_CONDICAO_PAGAMENTO"),
                             QStringLiteral("where"),
                             QStringLiteral("CODIGO_CONDICAO_PAGAMENTO = :OLD_CODIGO_CONDICAO_PAGAMENTO")};
  updCondicao_->deleteSql = {QStringLiteral("delete from kevra_ven.param_rel_tabela_preco"), QStringLiteral("where"),
                             QStringLiteral("CODIGO_CONDICAO_PAGAMENTO = :OLD_CODIGO_CONDICAO_PAGAMENTO")};
  qCondicao_->setCachedUpdates(true);
  qCondicao_->setUpdateObject(updCondicao_.get());
  qRelatorio_->setSql(kevra::price::sqlRelatorioAux());
  qContato_->setSql(kevra::price::sqlContato());
  // Reads the agents stored under key 0, so the filters must be written first. With key 0 empty it
  // returns no row, whereas the report query takes an empty key as every agent.
  qAgente_->setSql({QStringLiteral("SELECT RP.razao_social"), QStringLiteral(",codigo_representante"),
                    QStringLiteral(",rp.e_mail EMAIL"), QStringLiteral("from kevra_fin.representante RP"),
                    QStringLiteral("where codigo_representante in (SELECT NUMERO"),
                    QStringLiteral("FROM KEVRA.CLAUSULA_IN"), QStringLiteral("WHERE CHAVE = 0)")});
  // Finds the sender through the database user: the entity's own e-mail comes first, then one from
  // ENTIDADE_EMAIL, and ROWNUM keeps a single row when there are several. The subselect is joined
  // without a condition, so a user with no employee record makes the whole query return nothing.
  qNotificacao_->setSql(
      {QStringLiteral("SELECT USUARIO.EMAIL_REMETENTE,"), QStringLiteral("t.assunto,"), QStringLiteral("t.mensagem,"),
       QStringLiteral("USUARIO.NOME USUARIO,"), QStringLiteral("PN.ID_PROCESSO_NOTIFICACAO"),
       QStringLiteral("from KEVRA.PROCESSO_NOTIFICACAO PN,"), QStringLiteral("KEVRA.AUTO_TEXTO T,"),
       QStringLiteral("(SELECT NVL(E.E_MAIL, EM.EMAIL) EMAIL_REMETENTE,"), QStringLiteral("F.USERNAME,"),
       QStringLiteral("E.NOME"), QStringLiteral("FROM KEVRA_RH.FUNCIONARIO F,"), QStringLiteral("KEVRA_VEN.ENTIDADE E,"),
       QStringLiteral("KEVRA_VEN.ENTIDADE_EMAIL EM"), QStringLiteral("WHERE F.ID_ENTIDADE = E.ID_ENTIDADE"),
       QStringLiteral("AND E.ID_ENTIDADE = EM.ID_ENTIDADE(+)"), QStringLiteral("AND ROWNUM        = 1"),
       QStringLiteral("AND F.USERNAME    = USER) USUARIO"),
       QStringLiteral("WHERE t.id_processo_notificacao = PN.ID_PROCESSO_NOTIFICACAO"),
       QStringLiteral("and PN.ID_PROCESSO_NOTIFICACAO = 7")});
  // The order counts: InserirAviso fills these fields by position 0, 1 and 2, while the result
  // form reads them by name.
  for (const char* f : {"representante", "msg_usuario", "msg_sistema"})
    cdsAviso_->addFieldDef(QString::fromLatin1(f), kevra::db::FieldType::String);

  auto* grade = ui_->cxGrid3;
  grade->horizontalHeader()->setStretchLastSection(true);
  grade->setColumnWidth(0, grade->fontMetrics().horizontalAdvance(QStringLiteral("Código")) * 2);
  grade->verticalHeader()->setVisible(false);
  grade->setWordWrap(false);
  // Six conditions show without scrolling: the dialog opens tall enough for them. On a screen
  // too low for that it is cut to the screen, down to two conditions.
  const auto gradeHeight = [grade](int rows) {
    return grade->horizontalHeader()->sizeHint().height() + rows * grade->verticalHeader()->defaultSectionSize() +
           2 * grade->frameWidth() + 2;
  };
  grade->setMinimumHeight(gradeHeight(6));
  resize(width(), std::max(height(), sizeHint().height()));
  // Lowered again once the dialog has its height, so that the user can still make it smaller.
  grade->setMinimumHeight(gradeHeight(2));
  // The layouts between the grid and the dialog take the grid's new minimum now, not once their
  // requests come through the event loop: the dialog's own minimum is set from theirs as it shows.
  for (QWidget* w = grade->parentWidget(); w; w = w == this ? nullptr : w->parentWidget())
    if (w->layout()) w->layout()->activate();

  connect(B_Envia(), &QToolButton::clicked, this, guarded([this](bool) { B_EnviaClick(B_Envia()); }));
  connect(ui_->b_pesquisaEquipe, &QToolButton::clicked, this, guarded([this](bool) { b_pesquisaEquipeClick(); }));
  connect(ui_->b_pesquisaUnidades, &QToolButton::clicked, this, guarded([this](bool) { b_pesquisaUnidadesClick(); }));
  connect(ui_->b_pesquisaLinha, &QToolButton::clicked, this, guarded([this](bool) { b_pesquisaLinhaClick(); }));
  connect(ui_->b_pesquisaTabela, &QToolButton::clicked, this, guarded([this](bool) { b_pesquisaTabelaClick(); }));
  connect(ui_->SpeedButton1, &QToolButton::clicked, this, guarded([this](bool) { SpeedButton1Click(); }));
  connect(ui_->EdtEquipe, &QLineEdit::editingFinished, this, guarded([this] { EdtEquipeExit(); }));
  connect(ui_->MemoAgente, &QPlainTextEdit::textChanged, this,
          guarded([this] { atualizaRotulo(ui_->MemoAgente, ui_->lblagente, kTodos); }));
  connect(ui_->MemoLinha, &QPlainTextEdit::textChanged, this,
          guarded([this] { atualizaRotulo(ui_->MemoLinha, ui_->lblLinha, kTodas); }));
  connect(ui_->MemoTabela, &QPlainTextEdit::textChanged, this,
          guarded([this] { atualizaRotulo(ui_->MemoTabela, ui_->lblTabela, kTodas); }));
  // The delegate is told apart from the dialog's state by callbacks, so the new-item row is worked
  // out afresh at each call and stays right when rows are added.
  codigoDelegate_ = new EditorCodigo(
      grade, guarded([this] { DTVCodicaoPagamentoCODIGOPropertiesButtonClick(); }),
      [this](int row) { return row == linhaNova(); },
      [this](int row) {
        // A code typed into the new-item row: the row shows its two cells, not the invitation.
        if (row == linhaNova() && ui_->cxGrid3->columnSpan(row, 0) > 1) ui_->cxGrid3->setSpan(row, 0, 1, 1);
      });
  grade->setItemDelegateForColumn(0, codigoDelegate_);
  grade->setProperty(kSelfHandlesEnter, true);
  // An edit of the new-item row that ends without a code (Esc, nothing typed) shows the
  // invitation again.
  connect(codigoDelegate_, &QAbstractItemDelegate::closeEditor, this, [this] {
    // A typed code is committed before the editor closes, so by now pendente_ names the new row if
    // there was one. A span of 1 with nothing pending means the editor was opened and left empty.
    const int nova = linhaNova();
    if (!preenchendo_ && pendente_ != nova && ui_->cxGrid3->columnSpan(nova, 0) == 1) mostraConvite(nova);
  });
  connect(grade, &QTableWidget::cellChanged, this, guarded([this](int row, int column) {
            // The dialog's own writes to the cells raise this signal too; preenchendo_ filters
            // them out, and the description column is never typed into.
            if (preenchendo_ || column != 0) return;
            QString codigo = ui_->cxGrid3->item(row, 0)->text();
            if (codigo == kNovaLinha) codigo.clear();
            DTVCodicaoPagamentoCODIGOPropertiesValidate(row, codigo);
          }));
  // Another row becomes current: the row being edited is posted first.
  connect(grade, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    // Acts when the row just left is the pending one; moves within a row and moves between other
    // rows need no post.
    if (preenchendo_ || pendente_ < 0 || row == previous || previous != pendente_) return;
    // Queued because postaCondicao rebuilds the grid, which must not happen while the table is
    // still in the middle of changing its current cell.
    QMetaObject::invokeMethod(this, guarded([this] { postaCondicao(); }), Qt::QueuedConnection);
  });
  // Leaving the grid for another control of this dialog (not for a dialog opened over it).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // The cell editor is a descendant of the grid and counts as inside it. A null new widget, as
    // when the application loses the focus, is not taken as leaving the grid.
    auto* g = ui_->cxGrid3;
    const auto dentro = [g](QWidget* w) { return w && (w == g || g->isAncestorOf(w)); };
    if (dentro(old) && now && !dentro(now) && now->window() == window())
      guarded([this] { cxGrid3Exit(); })();
  });
  for (QWidget* w : {static_cast<QWidget*>(ui_->EdtEquipe), static_cast<QWidget*>(ui_->MemoAgente),
                     static_cast<QWidget*>(ui_->MemoLinha), static_cast<QWidget*>(ui_->MemoTabela),
                     static_cast<QWidget*>(grade)})
    w->installEventFilter(this);
  FormCreate();
}

TF_RTabelaPrecoEmail::~TF_RTabelaPrecoEmail() {
  // The controls go after this part of the form: what they signal while they go (focus,
  // editing finished) must not reach handlers of a form that is no longer whole.
  QObject::disconnect(qApp, nullptr, this, nullptr);
  for (QObject* c : findChildren<QObject*>()) QObject::disconnect(c, nullptr, this, nullptr);
}

// Handles three things ahead of the controls: F3 opens the lookup that belongs to the focused
// control, Esc drops a pending grid row, and leaving the table box stores the filters. The two
// keys stop here when used; the focus event goes on to the base class.
bool TF_RTabelaPrecoEmail::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == kF3) {
    auto run = [&](auto f) {
      guarded(f)();
      return true;
    };
    if (watched == ui_->EdtEquipe) return run([this] { b_pesquisaEquipeClick(); });
    if (watched == ui_->MemoAgente) return run([this] { b_pesquisaUnidadesClick(); });
    if (watched == ui_->MemoLinha) return run([this] { b_pesquisaLinhaClick(); });
    if (watched == ui_->MemoTabela) return run([this] { b_pesquisaTabelaClick(); });
    // Just the code column has a lookup; in the description column F3 passes through.
    if (watched == ui_->cxGrid3 && ui_->cxGrid3->currentColumn() == 0)
      return run([this] { DTVCodicaoPagamentoCODIGOPropertiesButtonClick(); });
  }
  // Esc on a row being edited (its cell editor closed) cancels the row's change, as a dataset's
  // Cancel: the row shows its stored values again, a new row the invitation.
  if (event->type() == QEvent::KeyPress && watched == ui_->cxGrid3 &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && pendente_ >= 0) {
    // Cleared before the grid is refilled, because the typed code is to be forgotten and the rows
    // come from the query again. Returning true keeps this Esc from going on to the base form.
    pendente_ = -1;
    preencheGrade();
    return true;
  }
  if (event->type() == QEvent::FocusOut && watched == ui_->MemoTabela) guarded([this] { MemoTabelaExit(); })();
  return TF_Print_Form5::eventFilter(watched, event);
}

// Starts each showing with price type "UN", the stored conditions and an empty warning list.
void TF_RTabelaPrecoEmail::FormShow() {
  ui_->rgTipoPreco0->setChecked(true);
  reabreCondicoes();
  cdsAviso_->close();
  cdsAviso_->createDataSet();
}

void TF_RTabelaPrecoEmail::closeEvent(QCloseEvent* event) {
  cdsAviso_->close();
  TF_Print_Form5::closeEvent(event);
}

// Prefers the shared lookup form and otherwise makes one of its own on first need, which is kept
// for later calls.
TF_PesquisaGlobal5& TF_RTabelaPrecoEmail::pesquisa() {
  if (F_PesquisaGlobal5) return *F_PesquisaGlobal5;
  // Once the library is finished the shared lookup is gone on purpose: no lookup opens then.
  auto& app = kevra::ui::Application::instance();
  if (app.finished()) throw std::runtime_error(app.finishedText().toStdString());
  if (!pesquisaPropria_) pesquisaPropria_ = std::make_unique<TF_PesquisaGlobal5>(this);
  return *pesquisaPropria_;
}

// The callers treat a null result as nothing chosen.
QVariant TF_RTabelaPrecoEmail::abrePesquisa(const QString& sql, int operador) {
  return pesquisa().Open(sql, 1, 2, operador, pgWordSearch, QString());
}

void TF_RTabelaPrecoEmail::atualizaRotulo(QPlainTextEdit* memo, QLabel* label, const QString& vazio) {
  label->setText(memo->toPlainText().isEmpty() ? vazio : QString());
}

// ---- team ---------------------------------------------------------------------------------

void TF_RTabelaPrecoEmail::b_pesquisaEquipeClick() {
  const QVariant r = abrePesquisa(QStringLiteral("SELECT EV.CODIGO_EQUIPE_VENDA \"Código\",\n"
                                                 "EV.descricao \"Descrição\"\n"
                                                 "FROM kevra_ven.equipe_venda EV\n"
                                                 "ORDER BY 1"),
                                  1);
  if (r.isNull()) return;
  ui_->EdtEquipe->setText(r.toString());
  // Setting the text from code does not raise editingFinished, so the check and the team name are
  // called for here.
  EdtEquipeExit();
}

void TF_RTabelaPrecoEmail::EdtEquipeExit() {
  // A team of 0 stands for all teams, and an emptied box is turned into 0.
  if (ui_->EdtEquipe->text().trimmed().isEmpty()) ui_->EdtEquipe->setText(QStringLiteral("0"));
  if (ui_->EdtEquipe->text().trimmed() == QLatin1String("0")) {
    ui_->lblEquipe->setText(kTodas);
    return;
  }
  const QVariant nome = kevra::core::ConsultaValorCampo(
      QStringLiteral("kevra_ven.equipe_venda"), QStringLiteral("descricao"), QStringLiteral("codigo_equipe_venda"),
      QString(), ui_->EdtEquipe->text());
  // An unknown code sends the user back to the box; the label keeps the name it had.
  if (nome.isNull()) {
    MessageBox::warning(QStringLiteral("Equipe não localizada"));
    ui_->EdtEquipe->setFocus();
    return;
  }
  ui_->lblEquipe->setText(nome.toString());
}

// ---- agents, lines, tables ----------------------------------------------------------------

void TF_RTabelaPrecoEmail::pesquisaMemo(QPlainTextEdit* memo, const QString& sql) {
  const QVariant r = abrePesquisa(sql, 1);
  const QString atual = memo->toPlainText().trimmed();
  // A box holding nothing but blanks or a single 0 counts as empty, so the first code picked does
  // not end up below a stray 0. This also happens when the lookup was cancelled.
  if (atual.isEmpty() || atual == QLatin1String("0")) memo->clear();
  if (r.isNull()) return;
  // Each pick goes on a line of its own, which is the form carregaMemo splits.
  memo->appendPlainText(r.toString());
}

void TF_RTabelaPrecoEmail::b_pesquisaUnidadesClick() {
  // The outer joins keep agents that belong to no team in the list.
  QString sql = QStringLiteral(
      "SELECT /*PRG #9000*/ rp.codigo_representante \"Código\",\n"
      "RP.razao_social \"Nome\",\n"
      "EV.Descricao \"Equipe Venda\"\n"
      "FROM kevra_fin.representante  RP,\n"
      "kevra_ven.equipe_venda_membro EVM,\n"
      "kevra_ven.equipe_venda EV\n"
      "where RP.codigo_representante = EVM.codigo_representante (+)\n"
      "AND EVM.id_equipe_venda     = EV.id_equipe_venda (+)\n");
  // The team condition has no (+), so once a team is chosen the agents without one drop out; a
  // blank or 0 leaves the list whole.
  const QString equipe = ui_->EdtEquipe->text().trimmed();
  if (!equipe.isEmpty() && equipe != QLatin1String("0"))
    sql += QStringLiteral("AND EV.CODIGO_EQUIPE_VENDA = %1\n").arg(kevra::core::StrToInt(equipe));  // a number only
  sql += QStringLiteral(" ORDER BY 1 ");
  pesquisaMemo(ui_->MemoAgente, sql);
}

void TF_RTabelaPrecoEmail::b_pesquisaLinhaClick() {
  pesquisaMemo(ui_->MemoLinha, QStringLiteral("SELECT /*PRG #9000*/ l.codigo_linha \"Código\",\n"
                                              "descricao \"Descrição\"\n"
                                              "FROM KEVRA_VEN.LINHA l\n"
                                              "ORDER BY 1"));
}

void TF_RTabelaPrecoEmail::b_pesquisaTabelaClick() {
  // The grouping lists a table number and description once even if several rows of TABELA_PRECO
  // share them.
  pesquisaMemo(ui_->MemoTabela, QStringLiteral("SELECT TP.NUMERO_TABELA \"Número Tabela\",\n"
                                               "TP.DESCRICAO \"Descrição\"\n"
                                               "FROM KEVRA_VEN.TABELA_PRECO TP\n"
                                               "WHERE TP.TIPO_PRECO IN ('UN','CA')\n"
                                               "AND TP.CANCELADO   = 0\n"
                                               "GROUP BY TP.NUMERO_TABELA,\n"
                                               "TP.DESCRICAO\n"
                                               "ORDER BY 1"));
  // The chosen tables also settle the price type, so the filters are stored at once and the radio
  // group follows.
  CarregaFiltrosClausulaIn();
}

// Does for numbers typed by hand what the lookup does for picked ones.
void TF_RTabelaPrecoEmail::MemoTabelaExit() { CarregaFiltrosClausulaIn(); }

void TF_RTabelaPrecoEmail::carregaMemo(int chave, QPlainTextEdit* memo, bool numero, QString& resumo,
                                       const QString& vazio) {
  // The old rows of the key go first, so the stored filter matches the box exactly. Lines " 12 ",
  // an empty one and "15" give two rows and the summary "12, 15". A box without codes leaves the
  // key empty, which the report reads as no filter, and the summary shows vazio.
  kevra::core::LimpaClausulaIn(chave);
  resumo.clear();
  if (!memo->toPlainText().trimmed().isEmpty()) {
    for (const QString& linha : memo->toPlainText().split(QLatin1Char('\n'))) {
      const QString t = linha.trimmed();
      if (t.isEmpty()) continue;
      // The report compares NUMERO for agents and lines but CARACTER for table numbers, so the
      // value is passed as a number or as text to match.
      kevra::core::InsereClausulaIn(chave, numero ? QVariant(kevra::core::StrToInt(t)) : QVariant(t));
      if (!resumo.isEmpty()) resumo += QStringLiteral(", ");
      resumo += t;
    }
  }
  if (resumo.isEmpty()) resumo = vazio;
}

// Rewrites all four keys and the summaries printed in the report header, then lets the chosen
// tables decide the price type. The last step reads key 3 back from the database and so must
// follow the writing of that key.
void TF_RTabelaPrecoEmail::CarregaFiltrosClausulaIn() {
  carregaMemo(0, ui_->MemoAgente, true, Representante, kTodos);
  kevra::core::LimpaClausulaIn(1);
  CondicaoPagamento.clear();
  if (!qCondicao_->active()) qCondicao_->open();
  // The codes come from the query and not from the grid cells, so a row enters the filter once it
  // has been posted.
  for (qCondicao_->first(); !qCondicao_->eof(); qCondicao_->next()) {
    const QString c = qCondicao_->fieldByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")).asString();
    kevra::core::InsereClausulaIn(1, c);
    if (!CondicaoPagamento.isEmpty()) CondicaoPagamento += QStringLiteral(", ");
    CondicaoPagamento += c;
  }
  if (CondicaoPagamento.isEmpty()) CondicaoPagamento = kTodas;
  carregaMemo(2, ui_->MemoLinha, true, Linha, kTodas);
  carregaMemo(3, ui_->MemoTabela, false, Tabela, kTodas);
  if (Tabela != kTodas) {
    Query q;
    // Counts the chosen tables of type CA: one UN and two CA tables give 0 + 1 + 1 = 2, and
    // anything above 0 selects "CA". NVL turns the null sum of no matching table into 0, which
    // selects "UN".
    q.setSql({QStringLiteral("select nvl(sum(tipo_preco),0) tipo_preco"), QStringLiteral("from("),
              QStringLiteral("select decode(t.tipo_preco,'CA',1,0) tipo_preco"),
              QStringLiteral("from kevra_ven.tabela_preco t"),
              QStringLiteral("where t.NUMERO_TABELA           in (select CARACTER"),
              QStringLiteral("from kevra.clausula_in"), QStringLiteral("where chave = 3)"), QStringLiteral(")")});
    q.open();
    const bool calculado = q.field(0).asFloat() > 0;
    (calculado ? ui_->rgTipoPreco1 : ui_->rgTipoPreco0)->setChecked(true);
    // With tables chosen the type follows from them, so the user cannot set it against them.
    ui_->rgTipoPreco->setEnabled(false);
  } else {
    ui_->rgTipoPreco->setEnabled(true);
  }
}

// ---- payment conditions -------------------------------------------------------------------
//
// Grid rows 0..n-1 are the rows of Q_CondicaoPagamento in order; row n is the new-item row. A
// code typed or picked into a row puts that row in edit (or insert) mode: it shows the new code
// and its name until the row is posted, which happens when another row becomes current or the
// grid loses the focus. A refused post leaves the row as it is, to be corrected.


void TF_RTabelaPrecoEmail::reabreCondicoes() {
  // Drops a pending edit before reading the stored list again, as its row number would no longer
  // be sure to fit the reread rows.
  pendente_ = -1;
  qCondicao_->close();
  qCondicao_->open();
  preencheGrade();
}

// Relies on preencheGrade, which puts the new-item row last.
int TF_RTabelaPrecoEmail::linhaNova() const { return ui_->cxGrid3->rowCount() - 1; }

void TF_RTabelaPrecoEmail::preencheGrade() {
  // Filling the cells and moving the current cell raise the grid's signals; the flag keeps the
  // handlers from taking them for edits.
  preenchendo_ = true;
  auto* g = ui_->cxGrid3;
  // Remembered because emptying the grid loses the current row; it is set again at the end, held
  // to the last row if there are now fewer.
  const int atual = g->currentRow();
  g->clearSpans();
  g->setRowCount(0);
  int row = 0;
  for (qCondicao_->first(); !qCondicao_->eof(); qCondicao_->next(), ++row) {
    g->insertRow(row);
    g->setItem(row, 0, new QTableWidgetItem(qCondicao_->field(0).asString()));
    auto* desc = new QTableWidgetItem(qCondicao_->field(1).asString());
    // The description follows from the code and cannot be edited.
    desc->setFlags(desc->flags() & ~Qt::ItemIsEditable);
    g->setItem(row, 1, desc);
  }
  g->insertRow(row);
  g->setItem(row, 0, new QTableWidgetItem);
  auto* desc = new QTableWidgetItem;
  desc->setFlags(desc->flags() & ~Qt::ItemIsEditable);
  g->setItem(row, 1, desc);
  mostraConvite(row);
  if (atual >= 0) g->setCurrentCell(std::min(atual, row), 0);
  qCondicao_->first();
  preenchendo_ = false;
}

void TF_RTabelaPrecoEmail::mostraConvite(int row) {
  auto* g = ui_->cxGrid3;
  // The flag is put back to its earlier value and not simply cleared, because preencheGrade calls
  // this while it still needs the signals held off.
  const bool antes = preenchendo_;
  preenchendo_ = true;
  g->item(row, 0)->setText(kNovaLinha);
  g->item(row, 0)->setForeground(Qt::gray);
  g->item(row, 0)->setData(EditorCodigo::kPendente, QVariant());
  g->item(row, 1)->setText(QString());
  g->setSpan(row, 0, 1, 2);  // the invitation spans the row
  preenchendo_ = antes;
}

void TF_RTabelaPrecoEmail::DTVCodicaoPagamentoCODIGOPropertiesButtonClick() {
  auto* g = ui_->cxGrid3;
  // Without a current row the picked code goes into the new-item row.
  const int row = g->currentRow() < 0 ? linhaNova() : g->currentRow();
  const QVariant r = abrePesquisa(QStringLiteral("SELECT CP.codigo_condicao_pagamento \"Código\",\n"
                                                 "CP.descricao \"Nome\"\n"
                                                 "FROM KEVRA_VEN.CONDICAO_PAGAMENTO CP\n"
                                                 "order by 1"),
                                  3);
  if (r.isNull()) return;
  // An open editor takes the chosen code as if typed, so closing it keeps the choice.
  if (QLineEdit* e = static_cast<EditorCodigo*>(codigoDelegate_)->editor(); e && e->isVisible()) {
    e->setText(r.toString());
    // The commit must come before the close: it writes the cell, which leads to the validation and
    // makes the row pending. Closing first would find nothing pending and bring the invitation
    // back.
    emit codigoDelegate_->commitData(e);
    emit codigoDelegate_->closeEditor(e, QAbstractItemDelegate::NoHint);
    return;
  }
  DTVCodicaoPagamentoCODIGOPropertiesValidate(row, r.toString());
}

// Puts a row into the pending state with its new code and shows the name that belongs to it.
// Nothing is written or refused here; an unknown code just shows no name, and
// Q_CondicaoPagamentoBeforePost turns it down later.
void TF_RTabelaPrecoEmail::DTVCodicaoPagamentoCODIGOPropertiesValidate(int row, const QString& digitado) {
  auto* g = ui_->cxGrid3;
  const QString codigo = digitado.trimmed();
  const bool nova = row == linhaNova();
  // There is room for one pending row. Another one is posted first, and if that is refused this
  // change stops here.
  if (pendente_ >= 0 && pendente_ != row && !postaCondicao()) return;
  if (nova && codigo.isEmpty()) {  // nothing typed: the new row stays as it was
    if (pendente_ == row) pendente_ = -1;
    mostraConvite(row);
    return;
  }
  const QVariant nome = kevra::core::ConsultaValorCampo(QStringLiteral("KEVRA_VEN.CONDICAO_PAGAMENTO"),
                                                        QStringLiteral("descricao"),
                                                        QStringLiteral("codigo_condicao_pagamento"), QString(), codigo);
  // Held while the cells are written, as setting the code would otherwise raise cellChanged and
  // start this validation again.
  preenchendo_ = true;
  if (nova) {
    g->setSpan(row, 0, 1, 1);
    g->item(row, 0)->setForeground(palette().text());
    // Tells the delegate that the new row now holds a code of its own, not the invitation.
    g->item(row, 0)->setData(EditorCodigo::kPendente, true);
  }
  g->item(row, 0)->setText(codigo);
  g->item(row, 1)->setText(nome.toString());
  preenchendo_ = false;
  pendente_ = row;
  codigoPendente_ = codigo;
  nomePendente_ = nome;
}

bool TF_RTabelaPrecoEmail::Q_CondicaoPagamentoBeforePost() {
  // The table name has to be part of the SQL text and comes from the two literals below; the code
  // typed by the user goes in as a parameter.
  auto existe = [&](const char* tabela) {
    Query q(QStringLiteral("Data_base"));
    q.setSql({QStringLiteral("SELECT T.CODIGO_CONDICAO_PAGAMENTO"), QStringLiteral("FROM %1 T").arg(QLatin1String(tabela)),
              QStringLiteral("WHERE T.CODIGO_CONDICAO_PAGAMENTO = :CODIGO_CONDICAO_PAGAMENTO")});
    q.paramByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")).setAsString(codigoPendente_);
    q.open();
    return !q.isEmpty();
  };
  // A listed row changed to another listed code would list that code twice: refused like a new
  // row with a listed code.
  const bool inserindo = pendente_ == linhaNova();
  bool repetida = inserindo;
  if (!inserindo) {
    // Grid rows follow the query's rows, so the grid row number leads straight to the stored
    // record. Typing the same code again leaves it equal to the stored one, and the row is not
    // reported as its own duplicate.
    qCondicao_->moveTo(pendente_);
    repetida = qCondicao_->field(0).asString() != codigoPendente_;
  }
  if (repetida && existe("KEVRA_VEN.PARAM_REL_TABELA_PRECO")) {
    MessageBox::warning(QStringLiteral("Essa condição de pagamento já está cadastrada"));
    return false;
  }
  if (!existe("KEVRA_VEN.CONDICAO_PAGAMENTO")) {
    MessageBox::warning(QStringLiteral("Essa condição de pagamento não existe. Por favor, verifique!"));
    return false;
  }
  return true;
}

// Returns true when nothing is pending or the row was written, and false when the check refused
// it; then pendente_ stays set so that the user can correct the row. The callers stop on false.
bool TF_RTabelaPrecoEmail::postaCondicao() {
  if (pendente_ < 0) return true;
  if (!Q_CondicaoPagamentoBeforePost()) {
    // Brings the user back to the refused row. This does not start another post, because the
    // currentCellChanged handler acts when the pending row is left, not when it is entered.
    ui_->cxGrid3->setCurrentCell(pendente_, 0);
    return false;
  }
  if (pendente_ == linhaNova()) {
    qCondicao_->append();
  } else {
    // The edit must start on the pending record, as the cursor may have been moved by the check,
    // by a refill or by the filter loop.
    qCondicao_->moveTo(pendente_);
    qCondicao_->edit();
  }
  qCondicao_->fieldByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")).setValue(codigoPendente_);
  // For the grid alone: neither the insert nor the update statement writes the name.
  qCondicao_->fieldByName(QStringLiteral("DESCRICAO")).setValue(nomePendente_);
  qCondicao_->post();
  pendente_ = -1;
  // After the post: the cached change is written at once (insert or modify statement).
  qCondicao_->applyUpdates();
  qCondicao_->commitUpdates();
  // Refilled from the query without reopening it, so the list is not sorted anew until the grid is
  // left.
  preencheGrade();
  return true;
}

void TF_RTabelaPrecoEmail::cxGrid3Exit() {
  // A refused row must stay as typed, and reopening would throw it away.
  if (pendente_ >= 0 && !postaCondicao()) return;
  // Reading again puts the rows back in code order and takes the names from the database.
  reabreCondicoes();
}

// Deletes every stored condition from the table, not just from the grid. The reread grid then
// holds nothing but the new-item row, and the empty list makes the report cover all conditions.
void TF_RTabelaPrecoEmail::SpeedButton1Click() {
  Query q(QStringLiteral("Data_Base"));
  q.setSql({QStringLiteral("BEGIN"), QStringLiteral("DELETE FROM KEVRA_VEN.PARAM_REL_TABELA_PRECO;"), QStringLiteral("END;")});
  q.execSql();
  reabreCondicoes();
}

// ---- preview and print --------------------------------------------------------------------

void TF_RTabelaPrecoEmail::abreContato() {
  // Closed first so that the query runs again with the current company.
  qContato_->close();
  qContato_->paramByName(QStringLiteral("pcodigo_empresa")).setAsFloat(kevra::core::EmpresaAtual().toDouble());
  qContato_->open();
}

// Runs the report query for the stored filters and hands the result to the layout. It returns
// false for an empty result, before relatorio_ is touched. The contact query must already be open,
// and agente is the text printed beside the agent label.
bool TF_RTabelaPrecoEmail::abreRelatorio(const QString& agente) {
  qRelatorio_->close();
  qRelatorio_->paramByName(QStringLiteral("TIPO_PRECO"))
      .setAsString(kevra::price::tipoPreco(ui_->rgTipoPreco1->isChecked() ? 1 : 0));
  qRelatorio_->open();
  if (qRelatorio_->isEmpty()) return false;
  relatorio_.Representante = agente;
  relatorio_.Linha = Linha;
  relatorio_.Tabela = Tabela;
  // A company without a matching entity gets blank footer texts; no field is read from an empty
  // result.
  relatorio_.endereco = qContato_->isEmpty() ? QString() : qContato_->fieldByName(QStringLiteral("ENDERECO")).asString();
  relatorio_.contato = qContato_->isEmpty() ? QString() : qContato_->fieldByName(QStringLiteral("CONTATO")).asString();
  relatorio_.fone = qContato_->isEmpty() ? QString() : qContato_->fieldByName(QStringLiteral("FONE")).asString();
  relatorio_.usuario = kevra::core::UsuarioBanco();
  // The layout takes its rows from qRelatorio_, so that query has to stay open until the report
  // has been printed or shown.
  relatorio_.preparar(*qRelatorio_, ui_->cbPesoMedio->isChecked());
  return true;
}

// Serves both preview and print, told apart by the sender. The order is fixed: filters into the
// database, then the contact data, then the report, which depends on both.
void TF_RTabelaPrecoEmail::B_VisualizaClick(QObject* sender) {
  CarregaFiltrosClausulaIn();
  abreContato();
  if (!abreRelatorio(Representante)) {
    MessageBox::warning(QStringLiteral("Dados não encontrados, favor verificar os filtros !"));
    return;
  }
  if (sender == B_Imprime()) {
    kevra::report::PrintOptions o;
    o.dialogParent = this;
    // The report is laid out into pages first, and the print step works on that finished document.
    kevra::report::print(kevra::report::layout(relatorio_.report()), o);
    return;
  }
  Preview(sender, relatorio_.report());
}

void TF_RTabelaPrecoEmail::InserirAviso(const QString& p_representante, const QString& p_msg_usuario,
                                        const QString& p_msg_sistema) {
  // closeEvent closes the list, so it is made anew if a message arrives while it is closed.
  if (!cdsAviso_->active()) cdsAviso_->createDataSet();
  cdsAviso_->append();
  // Each text is cut to its first 150 characters; shorter ones go in whole.
  cdsAviso_->field(0).setValue(p_representante.left(150));
  cdsAviso_->field(1).setValue(p_msg_usuario.left(150));
  cdsAviso_->field(2).setValue(p_msg_sistema.left(150));
  cdsAviso_->post();
}
