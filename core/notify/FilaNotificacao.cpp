/*
 * Queues e-mails as database rows, with the contents of their attachments stored as blobs. For
 * each request notificar sets a savepoint, takes an id, chooses the attachments of the entity,
 * replaces the tags in message and subject, then inserts the rows and commits. A failure while
 * preparing a request is raised to the caller and ends the loop; a failure from the first insert
 * on is shown to the user and the next request is tried. Savepoint, inserts and commit use the
 * same database name because they have to share one transaction.
 */
#include "core/notify/FilaNotificacao.h"

#include <QFile>

#include <stdexcept>

#include "core/routines/U_KEVRA.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/message_box.h"

namespace kevra::notify {

namespace {

const QString kDataBase = QStringLiteral("Data_Base");
const QString kSavepoint = QStringLiteral("KV_NOTIFICACAO");
const QString kListaAnexo = QStringLiteral("<LISTA_ANEXO>");

// A request value as a number: empty is 0; text must convert.
double numero(const QVariant& valor) {
  if (!valor.isValid() || valor.isNull()) return 0;
  bool ok = false;
  // Text is trimmed and read with a point as the decimal mark whatever the system's locale: " 12.5
  // " gives 12.5, while "12,5" does not convert and raises the error below.
  const double n = valor.typeId() == QMetaType::QString
                       ? valor.toString().trimmed().toDouble(&ok)
                       : valor.toDouble(&ok);
  if (!ok)
    throw std::runtime_error(
        (QStringLiteral("Não foi possível converter o valor \"") + valor.toString() +
         QStringLiteral("\" em número."))
            .toStdString());
  return n;
}

// Whether an attachment goes with the e-mail of `entidade`: its idEntidade is 0 (or empty), or
// that entity's id.
bool anexoDaEntidade(const TAnexo& anexo, const TEntidade* entidade) {
  // Ids are compared as numbers, so the text "7" matches the number 7. Without an entity, only
  // attachments with id 0 go along.
  const double id = numero(anexo.idEntidade);
  if (id == 0) return true;
  return entidade != nullptr && numero(entidade->idEntidade) == id;
}

QByteArray leArquivo(const QString& caminho) {
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw std::runtime_error((QStringLiteral("Não foi possível abrir o arquivo \"") + caminho +
                              QStringLiteral("\": ") + arquivo.errorString())
                                 .toStdString());
  // A file can open and still fail to read (an I/O error): its content counts only when the
  // whole read went well.
  const QByteArray conteudo = arquivo.readAll();
  if (arquivo.error() != QFileDevice::NoError)
    throw std::runtime_error((QStringLiteral("Não foi possível ler o arquivo \"") + caminho +
                              QStringLiteral("\": ") + arquivo.errorString())
                                 .toStdString());
  const qint64 tamanho = arquivo.size();
  // A reported size of 0 is not compared, since some special files report no size and still give
  // content.
  if (tamanho > 0 && conteudo.size() != tamanho)
    throw std::runtime_error(QStringLiteral("O arquivo \"%1\" foi lido só em parte (%2 de %3 bytes).")
                                 .arg(caminho)
                                 .arg(conteudo.size())
                                 .arg(tamanho)
                                 .toStdString());
  return conteudo;
}

void executa(const QString& comando) {
  db::Query q(kDataBase);
  q.setSql({comando});
  q.execSql();
}

// Undoes everything of the current request.
void desfaz() {
  // Rolling back to the savepoint undoes what came after it and leaves the transaction open, with
  // earlier work intact. An error here is swallowed so that it does not replace the failure that
  // led to the call.
  try {
    executa(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
  } catch (const std::exception&) {
    // Nothing is left to undo when the savepoint is gone with the failure itself.
  }
}

QString mensagemDe(const std::exception& e) {
  // A database error carries its own text; the what() of other errors is read as UTF-8, which is
  // what toStdString wrote for those raised here.
  if (const auto* d = dynamic_cast<const db::DatabaseError*>(&e)) return d->message();
  return QString::fromUtf8(e.what());
}

// An attachment row failed: its own message, unlike a failure of the e-mail row or a file.
class FalhaAnexo : public std::runtime_error {
 public:
  explicit FalhaAnexo(const QString& m) : std::runtime_error(m.toStdString()), texto(m) {}
  QString texto;
};

}  // namespace

// The id comes in as a parameter because the attachment rows must refer to the same number. Date
// and user are taken from the database session, and enviado starts at 0.
QStringList sqlInserirNotificacao() {
  // The e-mail row commits with its attachments (after the last one), not inside this block.
  return {QStringLiteral("BEGIN"),
          QString(),
          QStringLiteral("insert into kevra.notificacao"),
          QStringLiteral("(id_notificacao,"),
          QStringLiteral("id_processo_notificacao,"),
          QStringLiteral("data_criacao,"),
          QStringLiteral("usuario_criacao,"),
          QStringLiteral("tipo,"),
          QStringLiteral("remetente,"),
          QStringLiteral("destinatario,"),
          QStringLiteral("assunto,"),
          QStringLiteral("mensagem,"),
          QStringLiteral("enviado,"),
          QStringLiteral("tabela ,"),
          QStringLiteral("chave,"),
          QStringLiteral("codigo_empresa)"),
          QStringLiteral("values"),
          QStringLiteral("(:id_notificacao,"),
          QStringLiteral(":id_processo_notificacao,"),
          QStringLiteral("sysdate,"),
          QStringLiteral("trim(user),"),
          QStringLiteral(":tipo,"),
          QStringLiteral(":remetente,"),
          QStringLiteral(":destinatario,"),
          QStringLiteral(":assunto,"),
          QStringLiteral(":mensagem,"),
          QStringLiteral("0 ,"),
          QStringLiteral(":tabela ,"),
          QStringLiteral(":chave,"),
          QStringLiteral(":codigo_empresa);"),
          QStringLiteral("END;")};
}

QStringList sqlInserirAnexoNotificacao() {
  // The attachment's own id is drawn inside the statement, as nothing here needs it afterwards.
  return {QStringLiteral("INSERT INTO kevra.notificacao_anexo"),
          QStringLiteral("(ID_NOTIFICACAO_ANEXO,"),
          QStringLiteral("ID_NOTIFICACAO,"),
          QStringLiteral("ANEXO,"),
          QStringLiteral("NOME_ARQUIVO)"),
          QStringLiteral("VALUES(KEVRA.SQ_NOTIFICACAO_ANEXO.NEXTVAL,"),
          QStringLiteral(":ID_NOTIFICACAO,"),
          QStringLiteral(":ANEXO,"),
          QStringLiteral(":NOME_ARQUIVO)")};
}

QString SubstituiVariavelMensagem(const ListaObjetos<TTag>& ListaTags,
                                  const QString& mensagemOriginal) {
  QString texto = mensagemOriginal;
  // Tags are applied in list order to the text already changed, so a value that contains a later
  // tag has that tag replaced too. Letter case is ignored: <NOME> also replaces <nome>.
  for (const auto& item : ListaTags) {
    if (!item.objeto) continue;
    const QString variavel = core::VarToStr(item.objeto->variavel);
    // An empty name would match at every position of the text, so it is skipped.
    if (variavel.isEmpty()) continue;
    texto.replace(variavel, core::VarToStr(item.objeto->valor), Qt::CaseInsensitive);
  }
  return texto;
}

bool notificar(const ListaNotificacoes& pListaNotificacoes) {
  // An empty list counts as not notified, and no query is created.
  if (pListaNotificacoes.empty()) return false;
  bool todas = true;
  db::Query qryInserirNotificacoes(kDataBase);
  qryInserirNotificacoes.setSql(sqlInserirNotificacao());
  db::Query qryInserirAnexoNotificacao(kDataBase);
  qryInserirAnexoNotificacao.setSql(sqlInserirAnexoNotificacao());
  // Stands in for the tags of a request without an entity; being static, it can be bound by
  // reference below.
  static const ListaObjetos<TTag> semTags;

  for (const auto& item : pListaNotificacoes) {
    // Each item must hold a request, unlike the tag and attachment lists, where empty items are
    // skipped.
    const TNotificacoes& pedido = *item.objeto;
    TEntidade* entidade = pedido.Entidade.get();

    // The e-mail's transaction begins here and waits for other sessions' writes; the
    // sequence is taken under its lock. Errors up to the e-mail row reach the caller and
    // leave nothing.
    try {
      executa(QStringLiteral("SAVEPOINT ") + kSavepoint);
    } catch (const db::DatabaseError& e) {
      throw db::DatabaseError(QStringLiteral("Não foi possível gravar a notificação para ") +
                              core::VarToStr(pedido.destinatario) + QStringLiteral(": ") + e.message());
    }
    double idNotificacao = 0;
    std::vector<std::shared_ptr<TAnexo>> anexos;
    try {
      // The id is drawn before the insert because both the e-mail row and its attachments use it.
      idNotificacao = core::ProximoValorSequencia(QStringLiteral("KEVRA.SQ_NOTIFICACAO"));
      qryInserirNotificacoes.close();
      qryInserirNotificacoes.paramByName(QStringLiteral("id_notificacao")).setAsFloat(idNotificacao);
      qryInserirNotificacoes.paramByName(QStringLiteral("id_processo_notificacao"))
          .setAsFloat(numero(pedido.idProcesso));
      qryInserirNotificacoes.paramByName(QStringLiteral("tipo")).setAsString(QStringLiteral("E"));
      qryInserirNotificacoes.paramByName(QStringLiteral("remetente"))
          .setAsString(core::VarToStr(pedido.remetente));
      qryInserirNotificacoes.paramByName(QStringLiteral("destinatario"))
          .setAsString(core::VarToStr(pedido.destinatario));
      qryInserirNotificacoes.paramByName(QStringLiteral("tabela"))
          .setAsString(core::VarToStr(pedido.tabela));
      qryInserirNotificacoes.paramByName(QStringLiteral("chave"))
          .setAsString(core::VarToStr(pedido.chave));
      qryInserirNotificacoes.paramByName(QStringLiteral("codigo_empresa"))
          .setAsFloat(numero(pedido.codigoEmpresa));

      QStringList nomes;
      for (const auto& a : pedido.ListaAnexos) {
        // Attachments are chosen once here, so the names written in the message are those of the
        // files inserted later.
        if (!a.objeto || !anexoDaEntidade(*a.objeto, entidade)) continue;
        anexos.push_back(a.objeto);
        nomes << core::VarToStr(a.objeto->nomeArquivo);
      }
      const ListaObjetos<TTag>& tags = entidade != nullptr ? entidade->ListaTags : semTags;
      // Has to come before the replacement below, which reads this value. Two files give "a.pdf;
      // b.pdf"; a list without this tag leaves the names out of the text.
      if (auto lista = tags.find(kListaAnexo)) lista->valor = nomes.join(QStringLiteral("; "));
      qryInserirNotificacoes.paramByName(QStringLiteral("mensagem"))
          .setAsString(SubstituiVariavelMensagem(tags, core::VarToStr(pedido.mensagem)));
      qryInserirNotificacoes.paramByName(QStringLiteral("assunto"))
          .setAsString(SubstituiVariavelMensagem(tags, core::VarToStr(pedido.assunto)));
    } catch (...) {
      // Undoes this request and ends the loop: requests already committed stay, and the later ones
      // are not tried.
      desfaz();
      throw;
    }

    // The e-mail row and its attachment rows, together or not at all.
    try {
      qryInserirNotificacoes.execSql();
      for (const auto& anexo : anexos) {
        // A file that cannot be read throws here, after the e-mail row was inserted, and the
        // handler below takes that row back as well.
        const QByteArray conteudo = leArquivo(core::VarToStr(anexo->caminhoArquivo));
        qryInserirAnexoNotificacao.close();
        qryInserirAnexoNotificacao.paramByName(QStringLiteral("ID_NOTIFICACAO"))
            .setAsFloat(idNotificacao);
        qryInserirAnexoNotificacao.paramByName(QStringLiteral("ANEXO")).setAsBlob(conteudo);
        qryInserirAnexoNotificacao.paramByName(QStringLiteral("NOME_ARQUIVO"))
            .setAsString(core::VarToStr(anexo->nomeArquivo));
        // Only a failed insert becomes FalhaAnexo; a file error keeps its type and gets the
        // general notification message.
        try {
          qryInserirAnexoNotificacao.execSql();
        } catch (const std::exception& e) {
          throw FalhaAnexo(mensagemDe(e));
        }
      }
      // Ends the transaction for this request, so a later failure cannot undo it. Work the caller
      // left pending in the same transaction is committed with it.
      executa(QStringLiteral("COMMIT"));
    } catch (const std::exception& e) {
      todas = false;
      // Undone before the message box opens, so that the locks taken since the savepoint are not
      // held while the user reads.
      desfaz();
      if (const auto* anexo = dynamic_cast<const FalhaAnexo*>(&e))
        ui::MessageBox::error(QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ") +
                              anexo->texto);
      else
        ui::MessageBox::error(QStringLiteral("Erro ao gerar Notificação. Erro: ") + mensagemDe(e));
    }
  }
  // False when at least one request was undone, even if others were committed.
  return todas;
}

}  // namespace kevra::notify
