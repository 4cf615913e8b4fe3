#pragma once
// TF_Notify: the writer of the ERP's e-mail queue and the interactive notification form.
//
// Queuing e-mails from code (what the price-table run does): create the form without showing
// it, hand it the requests, free it.
//
//   ListaNotificacoes lista;                       // U_Notify.h: one TNotificacoes per e-mail
//   lista.add(QString::number(codigo), pedido);    // pedido: std::shared_ptr<TNotificacoes>
//   TF_Notify notify;                              // hidden; nothing is shown but error boxes
//   const bool ok = notify.notificar(lista);
//
// notificar queues one e-mail per request, in list order, on the host's session ("Data_Base").
// Each e-mail goes in whole with its attachments or not at all: a failing request shows
// "Erro ao gerar Notificação. Erro: ..." (or "Erro ao gerar Anexo Notificação. Erro: ...") in an
// error box, leaves no row of itself, undoes nothing of the host's, and the next request goes
// on. The result is true only when every request was queued; an empty list gives false. Errors
// before a request's e-mail row (the sequence, a value that is no number) are not caught. The
// caller keeps its requests; the form keeps nothing of them.
//
// Interactive use: gerenciarNotificacoes prepares the form for one process and a list of
// entities, the caller shows it; "&Enviar" validates, stores new recipient addresses, queues
// one e-mail per ticked recipient and closes the form when the queue was written.
#include <QString>
#include <QVariant>

#include <memory>

#include "core/baseforms/TF_Single_Form5.h"
#include "core/notify/U_Notify.h"

namespace Ui {
class TF_Notify;
}
namespace kevra::db {
class Query;
}

class QComboBox;
class QFileDialog;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTreeWidget;
class TF_PesquisaGlobal2;

class TF_Notify : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_Notify(QWidget* parent = nullptr);
  ~TF_Notify() override;

  // The queue writer (see the top of this file).
  bool notificar(const ListaNotificacoes& pListaNotificacoes);
  QString SubstituiVariavelMensagem(const ListaObjetos<TTag>& ListaTags,
                                    const QString& mensagemOriginal) const;

  // Interactive path. ListaEntidade: text the entity id as text, object the entity; the form
  // shares the entities with the caller and lends them to the requests it builds.
  void gerenciarNotificacoes(double idTipoProcesso, const QString& tabela,
                             const ListaObjetos<TEntidade>& ListaEntidade, double vCodigoEmpresa,
                             bool vExibiListaAnexos);
  bool validarListaDeEmail(const ListaNotificacoes& pListaNotificacoes);
  void alimentarGridDestinatario(const ListaObjetos<TEntidade>& ListaEntidade);
  void alimentarListaNotificacoes();
  // Takes a copy of `anexo` for entity idEntidade (0: every recipient); false, with a warning,
  // when a file of that name is attached already.
  bool adicionarAnexo(const TAnexo& anexo, double idEntidade);
  void removerAnexo(const QString& arquivo);
  QString getTamanhoArquivoFormatado(const QString& Caminho) const;
  static qint64 TamanhoArquivoBytes(const QString& arquivo);
  // "#.## bytes|Kb|Mb|Gb" with the run time's decimal separator.
  static QString FormataTamanhoArquivo(qint64 tamanho);
  static bool EmailValido(const QString& email);

  // The last request built by "&Enviar".
  std::shared_ptr<TNotificacoes> notificacoes;

  Ui::TF_Notify* ui() const { return ui_.get(); }
  kevra::db::Query& qryDestinatario() const { return *qryDestinatario_; }
  kevra::db::Query& qryRemetente() const { return *qryRemetente_; }
  QFileDialog* opdCaminhoDocumento() const;  // built on first use
  const ListaObjetos<TAnexo>& listaAnexos() const { return listaAnexos_; }

 public slots:
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  void btnEnviarClick();
  void btnEmailDestinatarioClick();
  void btnLocalizarAssuntoClick();
  void btnAnexarArquivoClick();
  void btnRemoverAnexoClick();
  void lvAnexosDblClick();
  void b_SelecionarTodosClick();
  void b_DesmarcarTodosClick();
  void b_InverterSelecaoClick();

 private:
  class ModeloDestinatario;
  void GravaEmailsEntidade(const ListaNotificacoes& lista);
  bool PossuiDestinatarioSelecionado();
  void marca(int (*novo)(int));
  void adicionaLinhaAnexo(const TAnexo& anexo);
  QString tipoEmailProcesso() const;

  std::unique_ptr<Ui::TF_Notify> ui_;
  std::unique_ptr<kevra::db::Query> qryDestinatario_;
  std::unique_ptr<kevra::db::Query> qryRemetente_;
  std::unique_ptr<kevra::db::Query> qryEntidade_;
  std::unique_ptr<kevra::db::Query> qryLocalizaEmailEntidade_;
  std::unique_ptr<kevra::db::Query> qryInserirEmailEntidade_;
  ModeloDestinatario* modelo_ = nullptr;
  mutable QFileDialog* opdCaminhoDocumento_ = nullptr;
  TF_PesquisaGlobal2* pesquisaPropria_ = nullptr;  // created here when none existed

  double idProcesso = 0;
  double codigoEmpresa = 0;
  QString vTabela;
  ListaNotificacoes listaNotificacoes;
  ListaObjetos<TAnexo> listaAnexos_;
  ListaObjetos<TEntidade> ListaEntidades;
};
