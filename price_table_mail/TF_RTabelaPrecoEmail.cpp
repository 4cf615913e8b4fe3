#include "price_table_mail/TF_RTabelaPrecoEmail.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

#include "core/boundary/SharedInstances.h"
#include "core/lookup/TF_PesquisaGlobal5.h"
#include "core/routines/U_KEVRA.h"
#include "platform/db/query.h"
#include "platform/report/Document.h"
#include "platform/report/Render.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_box.h"
#include "ui_TF_RTabelaPrecoEmail.h"

using kevra::db::Query;
using kevra::ui::guarded;
using kevra::ui::MessageBox;

namespace {
const QString kTodos = QStringLiteral("< Todos >");
const QString kTodas = QStringLiteral("< Todas >");
const QString kNovaLinha = QStringLiteral("Clique aqui para incluir um novo registro");
constexpr int kF3 = Qt::Key_F3;
}  // namespace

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

  qCondicao_->setSql({QStringLiteral("select cp.codigo_condicao_pagamento,"), QStringLiteral("cp.descricao"),
                      QStringLiteral("from kevra_ven.param_rel_tabela_preco pp,"),
                      QStringLiteral("kevra_ven.condicao_pagamento cp"),
                      QStringLiteral("where pp.CODIGO_CONDICAO_PAGAMENTO = cp.CODIGO_CONDICAO_PAGAMENTO"),
                      QStringLiteral("order by 1")});
  updCondicao_->insertSql = {QStringLiteral("insert into kevra_ven.param_rel_tabela_preco"),
                             QStringLiteral("(CODIGO_CONDICAO_PAGAMENTO)"), QStringLiteral("values"),
                             QStringLiteral("(:CODIGO_CONDICAO_PAGAMENTO)")};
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
  qAgente_->setSql({QStringLiteral("SELECT RP.razao_social"), QStringLiteral(",codigo_representante"),
                    QStringLiteral(",rp.e_mail EMAIL"), QStringLiteral("from kevra_fin.representante RP"),
                    QStringLiteral("where codigo_representante in (SELECT NUMERO"),
                    QStringLiteral("FROM KEVRA.CLAUSULA_IN"), QStringLiteral("WHERE CHAVE = 0)")});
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
  for (const char* f : {"representante", "msg_usuario", "msg_sistema"})
    cdsAviso_->addFieldDef(QString::fromLatin1(f), kevra::db::FieldType::String);

  auto* grade = ui_->cxGrid3;
  grade->horizontalHeader()->setStretchLastSection(true);
  grade->setColumnWidth(0, 80);
  grade->verticalHeader()->setVisible(false);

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
  connect(grade, &QTableWidget::cellChanged, this, guarded([this](int row, int column) {
            if (preenchendo_ || column != 0 || row != ui_->cxGrid3->rowCount() - 1) return;
            const QString codigo = ui_->cxGrid3->item(row, 0)->text().trimmed();
            if (!codigo.isEmpty() && codigo != kNovaLinha) incluirCondicaoPagamento(codigo);
          }));
  connect(grade, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int column) {
            if (column == 0) DTVCodicaoPagamentoCODIGOPropertiesButtonClick();
          }));
  for (QWidget* w : {static_cast<QWidget*>(ui_->EdtEquipe), static_cast<QWidget*>(ui_->MemoAgente),
                     static_cast<QWidget*>(ui_->MemoLinha), static_cast<QWidget*>(ui_->MemoTabela),
                     static_cast<QWidget*>(grade)})
    w->installEventFilter(this);
  FormCreate();
}

TF_RTabelaPrecoEmail::~TF_RTabelaPrecoEmail() = default;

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
    if (watched == ui_->cxGrid3 && ui_->cxGrid3->currentColumn() == 0)
      return run([this] { DTVCodicaoPagamentoCODIGOPropertiesButtonClick(); });
  }
  if (event->type() == QEvent::FocusOut && watched == ui_->MemoTabela) guarded([this] { MemoTabelaExit(); })();
  return TF_Print_Form5::eventFilter(watched, event);
}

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

TF_PesquisaGlobal5& TF_RTabelaPrecoEmail::pesquisa() {
  if (F_PesquisaGlobal5) return *F_PesquisaGlobal5;
  if (!pesquisaPropria_) pesquisaPropria_ = std::make_unique<TF_PesquisaGlobal5>(this);
  return *pesquisaPropria_;
}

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
  EdtEquipeExit();
}

void TF_RTabelaPrecoEmail::EdtEquipeExit() {
  if (ui_->EdtEquipe->text().trimmed().isEmpty()) ui_->EdtEquipe->setText(QStringLiteral("0"));
  if (ui_->EdtEquipe->text().trimmed() == QLatin1String("0")) {
    ui_->lblEquipe->setText(kTodas);
    return;
  }
  const QVariant nome = kevra::core::ConsultaValorCampo(
      QStringLiteral("kevra_ven.equipe_venda"), QStringLiteral("descricao"), QStringLiteral("codigo_equipe_venda"),
      QString(), ui_->EdtEquipe->text());
  if (nome.isNull()) {
    MessageBox::warning(QStringLiteral("Equipe não localizada"));
    ui_->EdtEquipe->setFocus();
    return;
  }
  ui_->lblEquipe->setText(nome.toString());
}

// ---- agents, lines, tables ----------------------------------------------------------------

namespace {
int inteiro(const QString& texto) {
  bool ok = false;
  const int n = texto.trimmed().toInt(&ok);
  if (!ok) throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(texto).toStdString());
  return n;
}
}  // namespace

void TF_RTabelaPrecoEmail::pesquisaMemo(QPlainTextEdit* memo, const QString& sql) {
  const QVariant r = abrePesquisa(sql, 1);
  const QString atual = memo->toPlainText().trimmed();
  if (atual.isEmpty() || atual == QLatin1String("0")) memo->clear();
  if (r.isNull()) return;
  memo->appendPlainText(r.toString());
}

void TF_RTabelaPrecoEmail::b_pesquisaUnidadesClick() {
  QString sql = QStringLiteral(
      "SELECT /*PRG #9000*/ rp.codigo_representante \"Código\",\n"
      "RP.razao_social \"Nome\",\n"
      "EV.Descricao \"Equipe Venda\"\n"
      "FROM kevra_fin.representante  RP,\n"
      "kevra_ven.equipe_venda_membro EVM,\n"
      "kevra_ven.equipe_venda EV\n"
      "where RP.codigo_representante = EVM.codigo_representante (+)\n"
      "AND EVM.id_equipe_venda     = EV.id_equipe_venda (+)\n");
  const QString equipe = ui_->EdtEquipe->text().trimmed();
  if (!equipe.isEmpty() && equipe != QLatin1String("0"))
    sql += QStringLiteral("AND EV.CODIGO_EQUIPE_VENDA = %1\n").arg(inteiro(equipe));  // a number only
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
  pesquisaMemo(ui_->MemoTabela, QStringLiteral("SELECT TP.NUMERO_TABELA \"Número Tabela\",\n"
                                               "TP.DESCRICAO \"Descrição\"\n"
                                               "FROM KEVRA_VEN.TABELA_PRECO TP\n"
                                               "WHERE TP.TIPO_PRECO IN ('UN','CA')\n"
                                               "AND TP.CANCELADO   = 0\n"
                                               "GROUP BY TP.NUMERO_TABELA,\n"
                                               "TP.DESCRICAO\n"
                                               "ORDER BY 1"));
  CarregaFiltrosClausulaIn();
}

void TF_RTabelaPrecoEmail::MemoTabelaExit() { CarregaFiltrosClausulaIn(); }

void TF_RTabelaPrecoEmail::carregaMemo(int chave, QPlainTextEdit* memo, bool numero, QString& resumo,
                                       const QString& vazio) {
  kevra::core::LimpaClausulaIn(chave);
  resumo.clear();
  if (!memo->toPlainText().trimmed().isEmpty()) {
    for (const QString& linha : memo->toPlainText().split(QLatin1Char('\n'))) {
      const QString t = linha.trimmed();
      if (t.isEmpty()) continue;
      kevra::core::InsereClausulaIn(chave, numero ? QVariant(inteiro(t)) : QVariant(t));
      if (!resumo.isEmpty()) resumo += QStringLiteral(", ");
      resumo += t;
    }
  }
  if (resumo.isEmpty()) resumo = vazio;
}

void TF_RTabelaPrecoEmail::CarregaFiltrosClausulaIn() {
  carregaMemo(0, ui_->MemoAgente, true, Representante, kTodos);
  kevra::core::LimpaClausulaIn(1);
  CondicaoPagamento.clear();
  if (!qCondicao_->active()) qCondicao_->open();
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
    q.setSql({QStringLiteral("select nvl(sum(tipo_preco),0) tipo_preco"), QStringLiteral("from("),
              QStringLiteral("select decode(t.tipo_preco,'CA',1,0) tipo_preco"),
              QStringLiteral("from kevra_ven.tabela_preco t"),
              QStringLiteral("where t.NUMERO_TABELA           in (select CARACTER"),
              QStringLiteral("from kevra.clausula_in"), QStringLiteral("where chave = 3)"), QStringLiteral(")")});
    q.open();
    const bool calculado = q.field(0).asFloat() > 0;
    (calculado ? ui_->rgTipoPreco1 : ui_->rgTipoPreco0)->setChecked(true);
    ui_->rgTipoPreco->setEnabled(false);
  } else {
    ui_->rgTipoPreco->setEnabled(true);
  }
}

// ---- payment conditions -------------------------------------------------------------------

void TF_RTabelaPrecoEmail::reabreCondicoes() {
  qCondicao_->close();
  qCondicao_->open();
  preencheGrade();
}

void TF_RTabelaPrecoEmail::preencheGrade() {
  preenchendo_ = true;
  auto* g = ui_->cxGrid3;
  g->setRowCount(0);
  int row = 0;
  for (qCondicao_->first(); !qCondicao_->eof(); qCondicao_->next(), ++row) {
    g->insertRow(row);
    for (int c = 0; c < 2; ++c) {
      auto* item = new QTableWidgetItem(qCondicao_->field(c).asString());
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      g->setItem(row, c, item);
    }
  }
  g->insertRow(row);
  auto* nova = new QTableWidgetItem(kNovaLinha);
  nova->setForeground(Qt::gray);
  g->setItem(row, 0, nova);
  auto* desc = new QTableWidgetItem;
  desc->setFlags(desc->flags() & ~Qt::ItemIsEditable);
  g->setItem(row, 1, desc);
  qCondicao_->first();
  preenchendo_ = false;
}

void TF_RTabelaPrecoEmail::DTVCodicaoPagamentoCODIGOPropertiesButtonClick() {
  const QVariant r = abrePesquisa(QStringLiteral("SELECT CP.codigo_condicao_pagamento \"Código\",\n"
                                                 "CP.descricao \"Nome\"\n"
                                                 "FROM KEVRA_VEN.CONDICAO_PAGAMENTO CP\n"
                                                 "order by 1"),
                                  3);
  if (r.isNull()) return;
  incluirCondicaoPagamento(r.toString());
}

bool TF_RTabelaPrecoEmail::incluirCondicaoPagamento(const QString& codigo) {
  auto existe = [&](const char* tabela) {
    Query q;
    q.setSql({QStringLiteral("SELECT T.CODIGO_CONDICAO_PAGAMENTO"), QStringLiteral("FROM %1 T").arg(QLatin1String(tabela)),
              QStringLiteral("WHERE T.CODIGO_CONDICAO_PAGAMENTO = :CODIGO_CONDICAO_PAGAMENTO")});
    q.paramByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")).setAsString(codigo);
    q.open();
    return !q.isEmpty();
  };
  // The new row shows what was typed or picked, with its name, until it is accepted.
  const QVariant nome = kevra::core::ConsultaValorCampo(QStringLiteral("KEVRA_VEN.CONDICAO_PAGAMENTO"),
                                                        QStringLiteral("descricao"),
                                                        QStringLiteral("codigo_condicao_pagamento"), QString(), codigo);
  preenchendo_ = true;
  const int ultima = ui_->cxGrid3->rowCount() - 1;
  ui_->cxGrid3->item(ultima, 0)->setText(codigo);
  ui_->cxGrid3->item(ultima, 0)->setForeground(palette().text());
  ui_->cxGrid3->item(ultima, 1)->setText(nome.toString());
  preenchendo_ = false;
  if (existe("KEVRA_VEN.PARAM_REL_TABELA_PRECO")) {
    MessageBox::warning(QStringLiteral("Essa condição de pagamento já está cadastrada"));
    return false;
  }
  if (!existe("KEVRA_VEN.CONDICAO_PAGAMENTO")) {
    MessageBox::warning(QStringLiteral("Essa condição de pagamento não existe. Por favor, verifique!"));
    return false;
  }
  qCondicao_->append();
  qCondicao_->fieldByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")).setValue(codigo);
  qCondicao_->fieldByName(QStringLiteral("DESCRICAO")).setValue(nome);
  qCondicao_->post();
  qCondicao_->applyUpdates();
  qCondicao_->commitUpdates();
  reabreCondicoes();
  return true;
}

void TF_RTabelaPrecoEmail::SpeedButton1Click() {
  Query q(QStringLiteral("Data_Base"));
  q.setSql({QStringLiteral("BEGIN"), QStringLiteral("DELETE FROM KEVRA_VEN.PARAM_REL_TABELA_PRECO;"), QStringLiteral("END;")});
  q.execSql();
  reabreCondicoes();
}

// ---- preview and print --------------------------------------------------------------------

void TF_RTabelaPrecoEmail::abreContato() {
  qContato_->close();
  qContato_->paramByName(QStringLiteral("pcodigo_empresa")).setAsFloat(kevra::core::EmpresaAtual().toDouble());
  qContato_->open();
}

bool TF_RTabelaPrecoEmail::abreRelatorio(const QString& agente) {
  qRelatorio_->close();
  qRelatorio_->paramByName(QStringLiteral("TIPO_PRECO"))
      .setAsString(kevra::price::tipoPreco(ui_->rgTipoPreco1->isChecked() ? 1 : 0));
  qRelatorio_->open();
  if (qRelatorio_->isEmpty()) return false;
  relatorio_.Representante = agente;
  relatorio_.Linha = Linha;
  relatorio_.Tabela = Tabela;
  relatorio_.endereco = qContato_->isEmpty() ? QString() : qContato_->fieldByName(QStringLiteral("ENDERECO")).asString();
  relatorio_.contato = qContato_->isEmpty() ? QString() : qContato_->fieldByName(QStringLiteral("CONTATO")).asString();
  relatorio_.fone = qContato_->isEmpty() ? QString() : qContato_->fieldByName(QStringLiteral("FONE")).asString();
  relatorio_.usuario = kevra::core::UsuarioBanco();
  relatorio_.preparar(*qRelatorio_, ui_->cbPesoMedio->isChecked());
  return true;
}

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
    kevra::report::print(kevra::report::layout(relatorio_.report()), o);
    return;
  }
  Preview(sender, relatorio_.report());
}

void TF_RTabelaPrecoEmail::InserirAviso(const QString& p_representante, const QString& p_msg_usuario,
                                        const QString& p_msg_sistema) {
  if (!cdsAviso_->active()) cdsAviso_->createDataSet();
  cdsAviso_->append();
  cdsAviso_->field(0).setValue(p_representante.left(150));
  cdsAviso_->field(1).setValue(p_msg_usuario.left(150));
  cdsAviso_->field(2).setValue(p_msg_sistema.left(150));
  cdsAviso_->post();
}
