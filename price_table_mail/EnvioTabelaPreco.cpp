// Sending of the price-table dialog: one PDF and one queued e-mail per agent of the memo, a row
// per agent in the warning list, and the results form at the end.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QCheckBox>
#include <QDir>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>

#include "price_table_mail/EnvioTabelaPreco.h"

#include "core/notify/TF_Notify.h"
#include "core/routines/Conversao.h"
#include "core/routines/U_KEVRA.h"
#include "platform/db/query.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/message_box.h"
#include "price_table_mail/TF_CheckTabelaPrecoEmail.h"
#include "price_table_mail/TF_RTabelaPrecoEmail.h"
#include "platform/ui/application.h"
#include "ui_TF_RTabelaPrecoEmail.h"

using kevra::db::Query;

namespace {
const QString kSemDados = QStringLiteral(
    "Não foram encontrados dados para este representante. Por favor, verifique se existe uma tabela de preço do "
    "tipo Condição de Pagamento.");
const QString kSucesso = QStringLiteral("Tabela de Preço enviada com sucesso.");
const QString kAnexar = QStringLiteral(
    "Não foi possível anexar o arquivo no email do representante, desta forma o email não será enviado. Por favor, "
    "informe o setor responsável.");
const QString kNaoEnviado = QStringLiteral(
    "Não foi possível enviar o email para este representante. Por favor, informe o setor responsável.");

const QString kOcupado = QStringLiteral(
    "O banco de dados está ocupado por outra sessão e o email deste representante não foi enviado. Por favor, tente "
    "enviar novamente.");

QString mensagemErro(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Another session held the lock past the wait: the database's busy error (Oracle's code).
bool bancoOcupado(const QString& erro) { return erro.contains(QLatin1String("ORA-00054")); }

QString pastaCheia(const QString& temporaria) {
  return QStringLiteral("O diretório temporário %1 está cheio. Libere espaço nele e envie novamente.")
      .arg(QDir::toNativeSeparators(temporaria));
}

bool semEspaco(const QString& pasta) {
  const QStorageInfo disco(pasta);
  return disco.isValid() && disco.bytesAvailable() == 0;
}

const QString kPrefixoPasta = QStringLiteral("kevra-tabela-preco-");
const QString kMarca = QStringLiteral(".processo");

// The start time of process `pid` in clock ticks since boot (field 22 of /proc/<pid>/stat), empty
// when there is no such process or no /proc.
QByteArray inicioDoProcesso(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray linha = stat.readAll();
  const qsizetype fim = linha.lastIndexOf(')');  // the command name may hold spaces
  if (fim < 0) return {};
  const QList<QByteArray> campos = linha.mid(fim + 2).split(' ');
  return campos.size() > 19 ? campos[19] : QByteArray();  // fields 3.. follow the name
}

// Whether the run that made a folder marked "<pid> <start>" is still running.
bool processoVivo(qint64 pid, const QByteArray& inicio) {
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  const QByteArray atual = inicioDoProcesso(pid);
  // Without /proc the id alone decides; with it, a different start time is another process.
  return atual.isEmpty() || inicio.isEmpty() || atual == inicio;
}
}  // namespace

namespace kevra::price {

std::unique_ptr<QTemporaryDir> criaPastaDoEnvio(const QString& temporaria) {
  const qint64 pid = QCoreApplication::applicationPid();
  auto pasta = std::make_unique<QTemporaryDir>(
      QDir(temporaria).filePath(QStringLiteral("%1%2-XXXXXX").arg(kPrefixoPasta).arg(pid)));
  if (!pasta->isValid()) return nullptr;
  QFile marca(pasta->filePath(kMarca));
  if (!marca.open(QIODevice::WriteOnly) || marca.write(QByteArray::number(pid) + ' ' + inicioDoProcesso(pid) + '\n') < 0 ||
      !marca.flush()) {
    // Without its mark a folder would never be swept: no run without one.
    marca.close();
    return nullptr;
  }
  return pasta;
}

int removePastasDeEnviosMortos(const QString& temporaria) {
  static const QRegularExpression nome(
      QStringLiteral("^%1(\\d+)-[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(kPrefixoPasta)));
  const qint64 proprio = QCoreApplication::applicationPid();
  const uint dono = ::geteuid();
  int removidas = 0;
  QDir dir(temporaria);
  const QFileInfoList pastas =
      dir.entryInfoList({kPrefixoPasta + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& fi : pastas) {
    const QRegularExpressionMatch m = nome.match(fi.fileName());
    if (!m.hasMatch() || fi.isSymLink() || fi.ownerId() != dono) continue;
    const qint64 pid = m.captured(1).toLongLong();
    if (pid == proprio) continue;
    QFile marca(QDir(fi.filePath()).filePath(kMarca));
    QByteArray inicio;
    if (marca.open(QIODevice::ReadOnly)) {
      const QList<QByteArray> partes = marca.readAll().trimmed().split(' ');
      if (partes.value(0).toLongLong() != pid) continue;  // not a mark of ours
      inicio = partes.value(1);
    }
    // A folder without its mark is one whose run was killed between making it and marking it.
    if (processoVivo(pid, inicio)) continue;
    if (QDir(fi.filePath()).removeRecursively()) ++removidas;
  }
  return removidas;
}

}  // namespace kevra::price

QString TF_RTabelaPrecoEmail::nomeAnexo(const QString& razaoSocial) {
  QString nome = razaoSocial;
  for (QChar& c : nome)
    if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
  return nome + QStringLiteral(".pdf");
}

void TF_RTabelaPrecoEmail::B_EnviaClick(QObject*) {
  // The send turns the event loop between agents, and ends in the results dialog.
  const kevra::ui::Running running(this);
  CarregaFiltrosClausulaIn();
  EnviaTabelasPorEmail();
}

void TF_RTabelaPrecoEmail::EnviaTabelasPorEmail() {
  const QStringList linhas = ui_->MemoAgente->toPlainText().split(QLatin1Char('\n'));
  const QVariant empresa = kevra::core::EmpresaAtual();
  // Every e-mail and the footer of its PDF carry the current company: one that does not exist
  // sends nothing, rather than reports without the company's address and contact.
  const bool algumAgente =
      std::any_of(linhas.begin(), linhas.end(), [](const QString& l) { return !l.trimmed().isEmpty(); });
  if (algumAgente &&
      (empresa.toInt() <= 0 || kevra::core::RazaoSocialDaEmpresa(empresa.toDouble()).trimmed().isEmpty())) {
    kevra::ui::MessageBox::warning(
        tr("A empresa %1 não está cadastrada. Nenhuma tabela de preço foi enviada.").arg(empresa.toInt()));
    return;
  }
  abreContato();
  qNotificacao_->close();
  qNotificacao_->open();
  qAgente_->close();
  qAgente_->open();
  qAgente_->first();
  if (cdsAviso_->active() && !cdsAviso_->isEmpty()) cdsAviso_->emptyDataSet();
  cdsAviso_->close();
  cdsAviso_->createDataSet();

  // Without a template of process 7 or an employee record of the user there is no sender,
  // subject or message: no e-mail goes out and the row says which one is missing.
  QString semModelo;
  if (qNotificacao_->isEmpty()) {
    Query modelo;
    modelo.setSql({QStringLiteral("SELECT COUNT(*) FROM KEVRA.PROCESSO_NOTIFICACAO PN, KEVRA.AUTO_TEXTO T"),
                   QStringLiteral("WHERE T.ID_PROCESSO_NOTIFICACAO = PN.ID_PROCESSO_NOTIFICACAO"),
                   QStringLiteral("AND PN.ID_PROCESSO_NOTIFICACAO = 7")});
    modelo.open();
    semModelo = modelo.field(0).asInteger() == 0
                    ? QStringLiteral("O processo de notificação 7 não tem modelo de texto. O email não foi enviado.")
                    : QStringLiteral("O usuário %1 não tem cadastro de funcionário. O email não foi enviado.")
                          .arg(kevra::core::UsuarioBanco());
  }

  // The PDFs go into a folder of this run only, under generated names, and the folder goes with
  // the run: an agent's name never becomes a path.
  // When the folder cannot be made, the rows name the temporary folder it was tried in (Qt gives
  // no temporary path for a TMPDIR that does not exist: the variable names it then).
  // What runs that died left there goes first.
  const QString temporaria = QDir::tempPath();
  std::unique_ptr<QTemporaryDir> pasta;
  if (!temporaria.isEmpty()) {
    kevra::price::removePastasDeEnviosMortos(temporaria);
    pasta = kevra::price::criaPastaDoEnvio(temporaria);
  }
  const bool pastaValida = pasta && pasta->isValid();
  const bool pastaCheiaAoCriar = !pastaValida && !temporaria.isEmpty() && semEspaco(temporaria);
  const QString D = pastaValida ? pasta->path()
                                : QDir::toNativeSeparators(temporaria.isEmpty() ? qEnvironmentVariable("TMPDIR") : temporaria);
  int contador = 0;
  int total = 0;
  for (const QString& l : linhas)
    if (!l.trimmed().isEmpty()) ++total;
  ui_->pbEnvio->setRange(0, total);
  ui_->pbEnvio->setValue(0);
  ui_->pbEnvio->setVisible(total > 0);
  B_Envia()->setEnabled(false);
  struct Fim {
    TF_RTabelaPrecoEmail* f;
    ~Fim() {
      f->B_Envia()->setEnabled(true);
      f->ui_->pbEnvio->setVisible(false);
      f->ui_->lblEnvio->clear();
    }
  } fim{this};

  // An agent's turn. Its PDF is written on a writer thread while the next agents' data is read;
  // turns end in the agents' order: the turn's row in the warning list, its e-mail, its PDF
  // removed, the progress bar one step on.
  struct Turno {
    int ordem = 0;          // its place among the agents of the run, from 1
    QString agente;         // as the progress line names it
    QString representante;  // the warning row's first column
    bool aviso = false;     // ended before its e-mail: the row says why
    QString msgUsuario, msgSistema;
    QString P;
    std::future<void> pdf;
    QString chave;
    QVariant destinatario;
    QString erroAnexo;  // reading the agent for the e-mail failed
    ~Turno() {
      if (pdf.valid()) pdf.wait();
      if (!P.isEmpty()) QFile::remove(P);
    }
    void avisa(const QString& quem, const QString& usuario, const QString& sistema) {
      representante = quem;
      aviso = true;
      msgUsuario = usuario;
      msgSistema = sistema;
    }
  };
  kevra::report::PdfWriterThreads escritores;
  std::deque<std::unique_ptr<Turno>> emCurso;
  // The progress line names the agent whose turn the bar's next step counts: the oldest turn
  // not yet ended, however many agents after it are already being read.
  auto mostraAgente = [&](const Turno& t) {
    ui_->lblEnvio->setText(
        tr("Enviando a tabela de preço ao agente %1 (%2 de %3)").arg(t.agente).arg(t.ordem).arg(total));
  };
  // One hidden notification form queues every agent's e-mail: building one per agent costs more
  // than the e-mail itself.
  std::unique_ptr<TF_Notify> notify;
  auto conclui = [&](Turno& t) {
    struct Passo {
      std::function<void()> fim;
      ~Passo() { fim(); }
    } passo{[&] {
      ui_->pbEnvio->setValue(ui_->pbEnvio->value() + 1);
      if (!emCurso.empty()) mostraAgente(*emCurso.front());
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }};
    const QString& razao = t.representante;
    if (t.aviso) {
      InserirAviso(razao, t.msgUsuario, t.msgSistema);
      return;
    }
    try {
      t.pdf.get();
    } catch (const std::exception& e) {
      // A full temporary folder is no matter of permissions.
      const auto* relatorio = dynamic_cast<const kevra::report::ReportError*>(&e);
      if (relatorio && relatorio->cause() == kevra::report::ReportError::Cause::DiskFull)
        InserirAviso(razao, pastaCheia(temporaria), mensagemErro(e));
      else
        InserirAviso(razao,
                     QStringLiteral("Não foi possível criar o anexo do email no diretório: %1. Por favor verifique as "
                                    "permissões do mesmo e tente novamente.")
                         .arg(D),
                     mensagemErro(e));
      return;
    }
    if (!t.erroAnexo.isEmpty()) {
      InserirAviso(razao, kAnexar, t.erroAnexo);
      return;
    }
    if (!notify) notify = std::make_unique<TF_Notify>(this);
    auto pedido = std::make_shared<TNotificacoes>();
    ListaNotificacoes lista;
    const QString nome = nomeAnexo(razao);
    try {
      pedido->chave = t.chave;
      pedido->tabela = QStringLiteral("KEVRA_VEN.TABELA_PRECO");
      pedido->remetente = qNotificacao_->fieldByName(QStringLiteral("EMAIL_REMETENTE")).value();
      pedido->destinatario = t.destinatario;
      pedido->assunto = qNotificacao_->fieldByName(QStringLiteral("assunto")).value();
      pedido->mensagem = qNotificacao_->fieldByName(QStringLiteral("mensagem")).value();
      pedido->idProcesso = qNotificacao_->fieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).asFloat();
      pedido->codigoEmpresa = empresa;
      auto anexo = std::make_shared<TAnexo>();
      anexo->nomeArquivo = nome;
      anexo->caminhoArquivo = t.P;
      pedido->ListaAnexos.add(nome, anexo);
      pedido->Entidade->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), nome);
    } catch (const std::exception& e) {
      InserirAviso(razao, kAnexar, mensagemErro(e));
      return;
    }
    bool enviado = false;
    try {
      lista.add(pedido->chave.toString(), pedido);
      enviado = notify->notificar(lista);
      if (!enviado) {
        InserirAviso(razao, kNaoEnviado, QString());
        kevra::ui::MessageBox::error(QStringLiteral("Erro ao enviar tabela de preço"));
      }
    } catch (const std::exception& e) {
      const QString erro = mensagemErro(e);
      InserirAviso(razao, bancoOcupado(erro) ? kOcupado : kAnexar, erro);
      return;
    }
    if (enviado) InserirAviso(razao, kSucesso, kSucesso);
  };
  // Ends the turns at the front whose PDF is there, and waits for the oldest while more are
  // under way than the writer threads have work for.
  // A turn that fails while it ends stops the run there, as it stopped before the turns after it
  // began: they go without their e-mails.
  auto concluiProntos = [&](size_t maximo) {
    while (!emCurso.empty()) {
      Turno& frente = *emCurso.front();
      const bool pronto = frente.aviso || frente.pdf.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
      if (!pronto && emCurso.size() <= maximo) break;
      const std::unique_ptr<Turno> t = std::move(emCurso.front());
      emCurso.pop_front();
      conclui(*t);
    }
  };
  const size_t emVoo = static_cast<size_t>(escritores.threads()) + 1;

  int ordem = 0;
  for (const QString& linha : linhas) {
    const QString codigo = linha.trimmed();
    if (codigo.isEmpty()) continue;
    auto turno = std::make_unique<Turno>();
    Turno& t = *turno;
    try {
      kevra::core::LimpaClausulaIn(0);
      kevra::core::InsereClausulaIn(0, kevra::core::StrToInt(codigo));
      qAgente_->close();
      qAgente_->open();
      const QString razao = qAgente_->isEmpty() ? QString() : qAgente_->fieldByName(QStringLiteral("razao_social")).asString();
      t.representante = razao;
      t.agente = razao.isEmpty() ? codigo : razao;
      t.ordem = ++ordem;
      if (emCurso.empty()) mostraAgente(t);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

      // An unknown code is told first: a row with no report data would not say which line it was.
      if (qAgente_->isEmpty() || qAgente_->fieldByName(QStringLiteral("codigo_representante")).isNull()) {
        const QString m = QStringLiteral(
                              "O Agente: %1 não foi encontrado. Por favor verifique se o Código do Agente está correto e "
                              "tente novamente.")
                              .arg(codigo);
        t.avisa(linha, m, m);
      } else if (!abreRelatorio(QStringLiteral("%1 - %2").arg(codigo, razao.trimmed()))) {
        // Each agent's PDF carries that agent in its header and the dialog's price type and layout.
        t.avisa(razao, kSemDados, kSemDados);
      } else if (pastaCheiaAoCriar) {
        t.avisa(razao, pastaCheia(temporaria), pastaCheia(temporaria));
      } else if (!pastaValida) {
        const QString m = QStringLiteral("Atenção, o diretório %1 não está acessível. Por favor, procure o setor responsável.").arg(D);
        t.avisa(razao, m, m);
      } else if (qAgente_->fieldByName(QStringLiteral("EMAIL")).isNull()) {
        const QString m =
            QStringLiteral("O email do Agente: %1 não está preenchido. Por favor verifique e tente novamente.").arg(razao.trimmed());
        t.avisa(razao, m, m);
      } else if (!semModelo.isEmpty()) {
        t.avisa(razao, semModelo, semModelo);
      } else {
        t.P = QStringLiteral("%1/agente-%2.pdf").arg(D).arg(++contador);
        // The report is laid out here, before the next agent's data replaces its rows.
        try {
          if (escreverPdf) {
            std::promise<void> feito;
            t.pdf = feito.get_future();
            escreverPdf(relatorio_.report(), t.P);
            feito.set_value();
          } else {
            t.pdf = escritores.write(kevra::report::layout(relatorio_.report()), t.P, kevra::report::PdfFile::Scratch);
          }
        } catch (...) {
          std::promise<void> falhou;
          falhou.set_exception(std::current_exception());
          t.pdf = falhou.get_future();
        }
        try {
          t.chave = qAgente_->fieldByName(QStringLiteral("codigo_representante")).asString();
          t.destinatario = qAgente_->fieldByName(QStringLiteral("EMAIL")).value();
        } catch (const std::exception& e) {
          t.erroAnexo = mensagemErro(e);
        }
      }
    } catch (...) {
      // A line that stops the run (not a number, the database failing): the agents before it
      // still get their e-mails and rows.
      concluiProntos(0);
      throw;
    }
    emCurso.push_back(std::move(turno));
    concluiProntos(emVoo);
  }
  concluiProntos(0);
  if (cdsAviso_->recordCount() > 0) {
    TF_CheckTabelaPrecoEmail resultado(*cdsAviso_, this);
    resultado.exec();
  }
}
