#pragma once
// "Envio Tabela de Preço": the price-table dialog. The user narrows the report by sales team,
// agents, product lines and price tables, keeps the shared list of payment conditions, chooses
// the price type, and previews, prints or sends the report (one PDF and one queued e-mail per
// agent, with a results form at the end).
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

#include "core/report/TF_Print_Form5.h"
#include "price_table_mail/RelatorioTabelaPreco.h"

namespace Ui {
class TF_RTabelaPrecoEmail;
}
namespace kevra::db {
class Query;
class UpdateSql;
}  // namespace kevra::db

class QAbstractItemDelegate;
class QPlainTextEdit;
class QLabel;
class QToolButton;
class TF_PesquisaGlobal5;

class TF_RTabelaPrecoEmail : public TF_Print_Form5 {
  Q_OBJECT
 public:
  explicit TF_RTabelaPrecoEmail(QWidget* parent = nullptr);
  ~TF_RTabelaPrecoEmail() override;

  Ui::TF_RTabelaPrecoEmail* ui() const { return ui_.get(); }

  // Summaries of the loaded selection for the report header.
  QString Representante, Linha, Tabela, CondicaoPagamento;

  kevra::db::Query& Q_CondicaoPagamento() { return *qCondicao_; }
  kevra::db::Query& Q_RelatorioAux() { return *qRelatorio_; }
  kevra::db::Query& cdsAviso() { return *cdsAviso_; }
  kevra::price::RelatorioTabelaPreco& Relatorio() { return relatorio_; }

  void FormCreate() override {}
  void FormShow() override;
  void B_VisualizaClick(QObject* sender) override;
  void B_ImprimeClick(QObject* sender) override { B_VisualizaClick(sender); }

  void b_pesquisaEquipeClick();
  void EdtEquipeExit();
  void b_pesquisaUnidadesClick();
  void b_pesquisaLinhaClick();
  void b_pesquisaTabelaClick();
  void MemoTabelaExit();
  void SpeedButton1Click();
  // The code column's picker (the editor's button, or F3 in the code column): the chosen code
  // replaces the current row's (on the new-item row, it starts a new one).
  void DTVCodicaoPagamentoCODIGOPropertiesButtonClick();
  // A code typed (or picked) into a row: the row shows it with its name (empty when the code does
  // not exist) and waits to be posted.
  void DTVCodicaoPagamentoCODIGOPropertiesValidate(int row, const QString& digitado);
  // The checks before the edited row is posted; false (with the warning) when its code is
  // listed already or does not exist.
  bool Q_CondicaoPagamentoBeforePost();
  // Posts the edited row and writes it to the shared list at once (insert or modify statement);
  // false when refused, and the row stays current to be corrected. True when nothing is edited.
  bool postaCondicao();
  // Leaving the grid: posts the edited row, then reopens the list (a new row with no code goes).
  void cxGrid3Exit();
  void CarregaFiltrosClausulaIn();

  // Sending (B_Envia): one PDF and one queued e-mail per agent of the memo, then the results.
  void B_EnviaClick(QObject* sender);
  void EnviaTabelasPorEmail();
  // The attachment's file name: the agent's name with separators and control characters
  // replaced, and ".pdf".
  static QString nomeAnexo(const QString& razaoSocial);

  // Writes one agent's PDF (the report engine's PDF output; tests put a failing one here).
  std::function<void(kevra::report::Report&, const QString&)> escreverPdf;

  void InserirAviso(const QString& p_representante, const QString& p_msg_usuario, const QString& p_msg_sistema);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TF_PesquisaGlobal5& pesquisa();
  QVariant abrePesquisa(const QString& sql, int operador);
  void pesquisaMemo(QPlainTextEdit* memo, const QString& sql);
  void reabreCondicoes();
  void preencheGrade();
  void mostraConvite(int row);  // the new-item row shows the invitation across the row
  void carregaMemo(int chave, QPlainTextEdit* memo, bool inteiro, QString& resumo, const QString& vazio);
  void abreContato();  // the company's address, contact and telephone for the footer
  // Binds the price type, opens the rows and lays the report out with `agente` on its "Agente:"
  // line; false when there are no rows.
  bool abreRelatorio(const QString& agente);
  void atualizaRotulo(QPlainTextEdit* memo, QLabel* label, const QString& vazio);

  std::unique_ptr<Ui::TF_RTabelaPrecoEmail> ui_;
  std::unique_ptr<kevra::db::Query> qCondicao_, qRelatorio_, qContato_, qAgente_, qNotificacao_, cdsAviso_;
  std::unique_ptr<kevra::db::UpdateSql> updCondicao_;
  std::unique_ptr<TF_PesquisaGlobal5> pesquisaPropria_;
  kevra::price::RelatorioTabelaPreco relatorio_;
  int linhaNova() const;  // the grid's new-item row
  bool preenchendo_ = false;
  // The row in edit or insert mode (-1 when none), with its code and name.
  int pendente_ = -1;
  QString codigoPendente_;
  QVariant nomePendente_;
  QAbstractItemDelegate* codigoDelegate_ = nullptr;
};
