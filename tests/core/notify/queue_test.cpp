// The e-mail queue writer on the embedded ERP database: the rows and values of a queued e-mail,
// attachments picked by entity, message variables, and requests that fail leaving nothing of
// themselves (and nothing of the host's undone) while the next request is queued.
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/notify/FilaNotificacao.h"
#include "core/notify/U_Notify.h"
#include "erp_fixture.h"
#include "platform/db/database.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

using kevra::notify::notificar;
using kevra::notify::SubstituiVariavelMensagem;
using kevra::ui::MessageBox;
using kevra::ui::ScriptedMessageBoxes;

namespace {

// A fresh fixture object serves each test, so the tests can count on an empty queue and on numbers
// starting from 1. notificar takes just the list of requests, so the session it writes through is
// the one SetUp ties to db.
class FilaNotificacaoTest : public ::testing::Test {
 protected:
  void SetUp() override { erp.adopt(db); }

  // A file of this test with the given bytes; returns its path.
  QString arquivo(const QString& nome, const QByteArray& conteudo) { return erp.writeTemp(nome, conteudo); }

  // A request whose key is the one thing that varies; tests change the rest as they need. The
  // subject and the message carry tags, one of them in lower case, to be replaced when the request
  // is queued. Entidade is not set here: a new TNotificacoes already comes with one, which the
  // tests fill in directly.
  static std::shared_ptr<TNotificacoes> pedido(const QVariant& chave) {
    auto n = std::make_shared<TNotificacoes>();
    n->chave = chave;
    n->tabela = QStringLiteral("KEVRA_VEN.TABELA_PRECO");
    n->remetente = QStringLiteral("vendas@valedotaquari.com.br");
    // Two recipients in one string: they make one row holding the whole string, not a row per
    // address.
    n->destinatario = QStringLiteral("carlos@schmittrep.com.br;financeiro@schmittrep.com.br");
    n->assunto = QStringLiteral("Tabela de preço <NOME>");
    n->mensagem = QStringLiteral("Prezado <NOME>,\nsegue: <lista_anexo>");
    n->nome = QStringLiteral("Carlos Eduardo Schmitt Representações");
    n->codigoEmpresa = 1;
    n->idProcesso = 7;
    return n;
  }

  // The order of these members matters: they are destroyed in reverse, so db goes away before erp,
  // whose session it has taken on.
  kevra::test::ErpFixture erp;
  kevra::db::Database db{QStringLiteral("Data_Base")};
  ScriptedMessageBoxes boxes;
};

TEST_F(FilaNotificacaoTest, QueuesTheEmailRowAndItsAttachmentWithTheFileBytes) {
  QByteArray pdf("%PDF-1.4\n");
  // The header takes offsets 0 to 8, so the NUL sits at offset 9 and the file has 265 bytes. Code
  // that handled the content as a C string would store 9 bytes and fail the comparison at the end.
  for (int i = 0; i < 256; ++i) pdf.append(char(i));  // every byte value, NUL included
  auto n = pedido(101);
  n->Entidade->idEntidade = 20;
  n->Entidade->adicionarTag(QStringLiteral("<NOME>"), QStringLiteral("Carlos"));
  // The list tag is given without a value: notificar fills it with the names of the attachments.
  // The message writes it as <lista_anexo>, so the match must ignore case.
  n->Entidade->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
  n->adicionarAnexo(arquivo(QStringLiteral("Carlos.pdf"), pdf));
  ListaNotificacoes lista;
  lista.add(QStringLiteral("101"), n);

  // Two seconds of slack on both sides, so that a stored date cut to whole seconds does not fall
  // outside the range.
  const QDateTime antes = QDateTime::currentDateTime().addSecs(-2);
  EXPECT_TRUE(notificar(lista));
  EXPECT_TRUE(boxes.empty());

  const auto emails = erp.rows(QStringLiteral("SELECT * FROM kevra.notificacao"));
  // An ASSERT and not an EXPECT, because the next line reads emails[0], which an empty result does
  // not have.
  ASSERT_EQ(emails.size(), 1u);
  const QVariantMap& e = emails[0];
  EXPECT_EQ(e["ID_NOTIFICACAO"].toInt(), 1);  // first value of KEVRA.SQ_NOTIFICACAO
  EXPECT_EQ(e["ID_PROCESSO_NOTIFICACAO"].toInt(), 7);
  EXPECT_GE(e["DATA_CRIACAO"].toDateTime(), antes);
  EXPECT_LE(e["DATA_CRIACAO"].toDateTime(), QDateTime::currentDateTime().addSecs(2));
  EXPECT_EQ(e["USUARIO_CRIACAO"].toString(), erp.user());
  EXPECT_EQ(e["TIPO"].toString(), "E");
  EXPECT_EQ(e["REMETENTE"].toString(), "vendas@valedotaquari.com.br");
  EXPECT_EQ(e["DESTINATARIO"].toString(), "carlos@schmittrep.com.br;financeiro@schmittrep.com.br");
  EXPECT_EQ(e["ASSUNTO"].toString(), "Tabela de preço Carlos");
  EXPECT_EQ(e["MENSAGEM"].toString(), "Prezado Carlos,\nsegue: Carlos.pdf");
  EXPECT_EQ(e["ENVIADO"].toInt(), 0);
  EXPECT_EQ(e["TABELA"].toString(), "KEVRA_VEN.TABELA_PRECO");
  EXPECT_EQ(e["CHAVE"].toString(), "101");
  EXPECT_EQ(e["CODIGO_EMPRESA"].toInt(), 1);

  const auto anexos = erp.rows(QStringLiteral("SELECT * FROM kevra.notificacao_anexo"));
  ASSERT_EQ(anexos.size(), 1u);
  EXPECT_EQ(anexos[0]["ID_NOTIFICACAO"].toInt(), 1);
  EXPECT_EQ(anexos[0]["NOME_ARQUIVO"].toString(), "Carlos.pdf");
  EXPECT_EQ(anexos[0]["ANEXO"].toByteArray(), pdf);
}

TEST_F(FilaNotificacaoTest, AttachmentsArePickedByEntityAndListedInTheirOrder) {
  // One attachment list and one entity lent to two requests, as the notification form does.
  auto entidade = std::make_shared<TEntidade>();
  entidade->idEntidade = 20;
  entidade->adicionarTag(QStringLiteral("<Lista_Anexo>"), QString());
  auto todos = std::make_shared<TAnexo>(
      TAnexo{QStringLiteral("todos.txt"), arquivo(QStringLiteral("todos.txt"), "T"), {}, 0});
  auto outro = std::make_shared<TAnexo>(
      TAnexo{QStringLiteral("outro.txt"), arquivo(QStringLiteral("outro.txt"), "O"), {}, 21});
  // The entity is a double here while the request's is the integer 20; the two must still count as
  // equal.
  auto deste = std::make_shared<TAnexo>(
      TAnexo{QStringLiteral("deste.txt"), arquivo(QStringLiteral("deste.txt"), "D"), {}, 20.0});
  // Two edge cases in one: a null entity, which must act like 0, and a file of zero bytes, which
  // must still get its row and its place in the list.
  auto vazio = std::make_shared<TAnexo>(
      TAnexo{QStringLiteral("vazio.txt"), arquivo(QStringLiteral("vazio.txt"), ""), {}, {}});

  ListaNotificacoes lista;
  for (int chave : {20, 21}) {
    auto n = pedido(chave);
    n->mensagem = QStringLiteral("Anexos: <LISTA_ANEXO>.");
    // Request 20 holds the very object the test holds, not a copy, which is what the checks on the
    // lent entity at the end rely on. Request 21 gets an entity of its own.
    n->Entidade = chave == 20 ? entidade : std::make_shared<TEntidade>();
    if (chave == 21) {
      n->Entidade->idEntidade = 21;
      n->Entidade->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
    }
    // Both requests receive all four attachments in the same order. Picking by entity is left to
    // notificar, and the names in the text and the rows must keep this order.
    for (const auto& a : {todos, outro, deste, vazio})
      n->ListaAnexos.add(a->nomeArquivo.toString(), a);
    lista.add(QString::number(chave), n);
  }
  EXPECT_TRUE(notificar(lista));

  const auto emails = erp.rows(QStringLiteral(
      "SELECT ID_NOTIFICACAO, CHAVE, MENSAGEM FROM kevra.notificacao ORDER BY ID_NOTIFICACAO"));
  ASSERT_EQ(emails.size(), 2u);
  EXPECT_EQ(emails[0]["MENSAGEM"].toString(), "Anexos: todos.txt; deste.txt; vazio.txt.");
  EXPECT_EQ(emails[1]["MENSAGEM"].toString(), "Anexos: todos.txt; outro.txt; vazio.txt.");
  const auto anexos = erp.rows(QStringLiteral(
      "SELECT ID_NOTIFICACAO, NOME_ARQUIVO, ANEXO FROM kevra.notificacao_anexo "
      "ORDER BY ID_NOTIFICACAO_ANEXO"));
  ASSERT_EQ(anexos.size(), 6u);
  const QStringList esperados{"todos.txt", "deste.txt", "vazio.txt",
                              "todos.txt", "outro.txt", "vazio.txt"};
  // Rows 0 to 2 belong to the first e-mail and rows 3 to 5 to the second, which i / 3 gives: row 4
  // is outro.txt of emails[1].
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(anexos[i]["ID_NOTIFICACAO"], emails[i / 3]["ID_NOTIFICACAO"]);
    EXPECT_EQ(anexos[i]["NOME_ARQUIVO"].toString(), esperados[i]);
  }
  EXPECT_EQ(anexos[1]["ANEXO"].toByteArray(), QByteArray("D"));
  // The lent objects are still there for their owner.
  EXPECT_EQ(entidade.use_count(), 2);  // the test's and the first request's
  // notificar writes the list into the tag itself, so the owner of a lent entity finds the tag's
  // value changed from empty to the names of the last list built.
  EXPECT_EQ(entidade->ListaTags.objeto(0)->valor.toString(), "todos.txt; deste.txt; vazio.txt");
}

// The list of attachments is put in the text through its tag and in no other way. With no such tag
// in the entity, <lista_anexo> stays in the message as it was written.
TEST_F(FilaNotificacaoTest, WithoutAListTagTheTextsTakeTheOtherTagsOnly) {
  auto n = pedido(101);
  n->Entidade->adicionarTag(QStringLiteral("<NOME>"), QStringLiteral("Carlos"));
  ListaNotificacoes lista;
  lista.add(QStringLiteral("101"), n);
  EXPECT_TRUE(notificar(lista));
  EXPECT_EQ(erp.value(QStringLiteral("SELECT MENSAGEM FROM kevra.notificacao")).toString(),
            "Prezado Carlos,\nsegue: <lista_anexo>");
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 0);
}

// The tags are applied one after another, each to the whole text as the earlier ones left it, so
// their order decides the result. With <A> before <B>, "<a>" becomes "<B>" and then "fim"; with
// <B> first there is nothing for it to match yet, and "<B>" is left standing.
TEST(SubstituiVariavelMensagem, ReplacesEveryTagInListOrderIgnoringCase) {
  struct Caso {
    // A list of pairs and not a map, since the cases depend on the order of the tags and on the
    // same variable given twice.
    std::vector<std::pair<QString, QVariant>> tags;
    QString original;
    QString esperado;
  };
  // The number case fixes the decimal point: 12.5 must not come out with a comma. The last case
  // needs case folding beyond ASCII, so that ÇÃO also matches "ção" and leaves the "a" before it
  // alone.
  const std::vector<Caso> casos{
      {{{"<NOME>", "Ana"}}, "Olá <nome>, <NOME> e <Nome>", "Olá Ana, Ana e Ana"},
      {{{"<A>", "<B>"}, {"<B>", "fim"}}, "<a>", "fim"},  // a later tag sees the earlier's text
      {{{"<B>", "fim"}, {"<A>", "<B>"}}, "<a>", "<B>"},
      {{{"<X>", "1"}, {"<X>", "2"}}, "<X>", "1"},         // the same variable twice: first wins
      {{{"<VALOR>", 12.5}, {"<COD>", 7}}, "<VALOR>/<COD>", "12.5/7"},
      {{{"", "nada"}}, "texto", "texto"},                 // an empty variable changes nothing
      {{}, "sem tags <NOME>", "sem tags <NOME>"},
      {{{"ÇÃO", "x"}}, "ação AÇÃO", "ax Ax"},
  };
  for (const Caso& c : casos) {
    TEntidade e;
    for (const auto& [variavel, valor] : c.tags) e.adicionarTag(variavel, valor);
    EXPECT_EQ(SubstituiVariavelMensagem(e.ListaTags, c.original), c.esperado) << c.original.toStdString();
  }
}

// A failed request is undone by itself: the undo must reach back to where that request began and
// no further, or it would take the host's pending row 50 with it.
TEST_F(FilaNotificacaoTest, AnUnreadableAttachmentLeavesNoRowOfItsRequestAndTheNextIsQueued) {
  // The host has work of its own pending in its transaction; none of it may be undone.
  erp.script(QStringLiteral("BEGIN;"));
  erp.exec(QStringLiteral("INSERT INTO KEVRA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, "
                          "DESCRICAO) VALUES (50, 'do host')"));

  auto falha = pedido(101);
  falha->adicionarAnexo(arquivo(QStringLiteral("bom.pdf"), "bom"));
  // The missing file stands between two good ones, so the request fails with one attachment
  // already handled and one still to come; neither may leave a row.
  falha->adicionarAnexo(erp.tempPath(QStringLiteral("nao-existe.pdf")));
  falha->adicionarAnexo(arquivo(QStringLiteral("depois.pdf"), "depois"));
  auto boa = pedido(102);
  boa->adicionarAnexo(arquivo(QStringLiteral("102.pdf"), "cento e dois"));
  ListaNotificacoes lista;
  lista.add(QStringLiteral("101"), falha);
  lista.add(QStringLiteral("102"), boa);

  // One failed request makes the whole call return false, even though request 102 was queued. A
  // caller cannot take false to mean that nothing was written.
  EXPECT_FALSE(notificar(lista));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().icon, MessageBox::Icon::Error);
  EXPECT_TRUE(boxes.last().text.startsWith("Erro ao gerar Notificação. Erro: "));
  EXPECT_TRUE(boxes.last().text.contains("nao-existe.pdf"));

  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao"), QStringLiteral("CHAVE = '101'")), 0);
  const auto emails = erp.rows(QStringLiteral("SELECT ID_NOTIFICACAO, CHAVE FROM kevra.notificacao"));
  ASSERT_EQ(emails.size(), 1u);
  EXPECT_EQ(emails[0]["CHAVE"].toString(), "102");
  const auto anexos = erp.rows(QStringLiteral("SELECT ID_NOTIFICACAO, NOME_ARQUIVO FROM kevra.notificacao_anexo"));
  ASSERT_EQ(anexos.size(), 1u);
  // Compared with the e-mail's own number and not with a fixed one, since the failed request may
  // have used up a number of the sequence.
  EXPECT_EQ(anexos[0]["ID_NOTIFICACAO"], emails[0]["ID_NOTIFICACAO"]);
  EXPECT_EQ(anexos[0]["NOME_ARQUIVO"].toString(), "102.pdf");
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA.PROCESSO_NOTIFICACAO"),
                      QStringLiteral("ID_PROCESSO_NOTIFICACAO = 50")), 1);
}

TEST_F(FilaNotificacaoTest, AnAttachmentWhoseReadFailsAfterItOpenedFailsItsRequestWhole) {
  // The process's own memory file opens, but reading it at offset 0 fails (an I/O error).
  QFile memoria(QStringLiteral("/proc/self/mem"));
  // Makes sure the file does open here. If it did not, the request would fail on opening, as with
  // a missing file, and the failed read would go untested.
  ASSERT_TRUE(memoria.open(QIODevice::ReadOnly));
  memoria.close();
  auto falha = pedido(101);
  falha->adicionarAnexo(arquivo(QStringLiteral("bom.pdf"), "bom"));
  falha->adicionarAnexo(QStringLiteral("/proc/self/mem"));
  ListaNotificacoes lista;
  lista.add(QStringLiteral("101"), falha);

  EXPECT_FALSE(notificar(lista));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().icon, MessageBox::Icon::Error);
  EXPECT_TRUE(boxes.last().text.startsWith("Erro ao gerar Notificação. Erro: ")) << boxes.last().text.toStdString();
  EXPECT_TRUE(boxes.last().text.contains("/proc/self/mem")) << boxes.last().text.toStdString();
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 0);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 0);
}

// The name has 300 + 4 = 304 characters and the column takes 255. The first attachment is valid,
// so its row and the e-mail's row must both go when the second is refused.
TEST_F(FilaNotificacaoTest, AnAttachmentNameLongerThanItsColumnFailsTheRequestWhole) {
  auto longo = pedido(101);
  longo->adicionarAnexo(arquivo(QStringLiteral("a.pdf"), "a"));
  auto anexo = longo->adicionarAnexo(arquivo(QStringLiteral("b.pdf"), "b"));
  // Just the name to be stored is made long; the file on disk is still b.pdf and can be read, so
  // the failure comes from the insert.
  anexo->nomeArquivo = QString(300, QLatin1Char('n')) + QStringLiteral(".pdf");
  ListaNotificacoes lista;
  lista.add(QStringLiteral("101"), longo);

  EXPECT_FALSE(notificar(lista));
  ASSERT_EQ(boxes.count(), 1);
  // "Erro ao gerar Anexo Notificação" marks a failure while writing an attachment's row. A failure
  // of the e-mail's row, or of reading an attached file, says "Erro ao gerar Notificação" instead.
  EXPECT_TRUE(boxes.last().text.startsWith("Erro ao gerar Anexo Notificação. Erro: ORA-12899: value too large for "
                                           "column \"KEVRA\".\"NOTIFICACAO_ANEXO\".\"NOME_ARQUIVO\" "
                                           "(actual: 304, maximum: 255)"))
      << boxes.last().text.toStdString();
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 0);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 0);
}

// Request 101 draws number 1, which is taken, and fails. The number stays used, so request 102
// draws the next one and goes in.
TEST_F(FilaNotificacaoTest, AFailingEmailRowIsReportedAndTheNextRequestGoesOn) {
  // A row already holds the sequence's next number: the first e-mail row cannot go in.
  erp.exec(QStringLiteral("INSERT INTO kevra.notificacao (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, "
                          "DATA_CRIACAO, USUARIO_CRIACAO, TIPO, ENVIADO) "
                          "VALUES (1, 7, SYSDATE, 'OUTRO', 'E', 1)"));
  auto primeira = pedido(101);
  primeira->adicionarAnexo(arquivo(QStringLiteral("a.pdf"), "a"));
  ListaNotificacoes lista;
  lista.add(QStringLiteral("101"), primeira);
  // This request has no attachment, so the count of zero attachment rows below shows that a.pdf of
  // the failed request was not stored.
  lista.add(QStringLiteral("102"), pedido(102));

  EXPECT_FALSE(notificar(lista));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Erro ao gerar Notificação. Erro: "));
  // The row put in beforehand has no CHAVE, so it is counted neither here nor in the next check.
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao"), QStringLiteral("CHAVE = '101'")), 0);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao"), QStringLiteral("CHAVE = '102'")), 1);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 0);
}

// The database's files deleted while the host's session has them open (`rm -f demo*`): SQLite
// would commit into the deleted files and the e-mails would be gone once the session closes.
// Neither request is reported queued, each box names the queue's file and says what happened.
TEST_F(FilaNotificacaoTest, EmailsIntoDeletedDatabaseFilesAreNotReportedQueued) {
  const QDir pasta = QFileInfo(erp.path()).dir();
  // The pattern takes in the main file and those beside it whose names begin the same way.
  // Deleting files that are open works on Unix, where the session keeps reading them through its
  // open handles.
  for (const QString& f : pasta.entryList({QFileInfo(erp.path()).completeBaseName() + QLatin1Char('*')}, QDir::Files))
    ASSERT_TRUE(QFile::remove(pasta.filePath(f)));
  auto primeira = pedido(101);
  primeira->adicionarAnexo(arquivo(QStringLiteral("a.pdf"), "a"));
  ListaNotificacoes lista;
  lista.add(QStringLiteral("101"), primeira);
  lista.add(QStringLiteral("102"), pedido(102));

  EXPECT_FALSE(notificar(lista));
  // The second request is tried although the first failed for a cause that affects both, so there
  // is a box for each.
  ASSERT_EQ(boxes.count(), 2);
  for (const auto& caixa : boxes.boxes())
    EXPECT_TRUE(caixa.text.startsWith(QStringLiteral("Erro ao gerar Notificação. Erro: Não foi possível gravar no "
                                                     "banco de dados %1: o arquivo %2 foi apagado ou substituído "
                                                     "enquanto estava em uso")
                                          .arg(erp.path(), kevra::erpdb::schemaFile(erp.path(), "KEVRA"))))
        << caixa.text.toStdString();
  // Nothing of them in the files the session still reads.
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 0);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 0);
}

// The queue's file cannot grow (a full disk; here SQLite's page limit of the session, which
// answers as a full disk does): the request is told failed in the user's language, naming the
// database and the folder whose disk is full, and nothing of it stays.
TEST_F(FilaNotificacaoTest, AFullDiskIsToldInTheUsersLanguageAndLeavesNothingOfTheRequest) {
  sqlite3_stmt* st = nullptr;
  // The count is asked of the KEVRA schema by name: each attached file has its own size and its
  // own limit, and the queue's tables are in this one.
  ASSERT_EQ(sqlite3_prepare_v2(erp.session().handle(), "PRAGMA KEVRA.page_count", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const int pages = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  ASSERT_GT(pages, 0);
  // With the limit at the present size the file cannot gain a page, though space already inside it
  // can still be used. That is why the small e-mail row may fit and the attachment not.
  erp.script(QStringLiteral("PRAGMA KEVRA.max_page_count = %1").arg(pages));
  auto pedidoGrande = pedido(101);
  // 64 KiB is far more than pages already in the file can be expected to spare: with pages of 4096
  // bytes it needs at least 16 of them.
  pedidoGrande->adicionarAnexo(arquivo(QStringLiteral("a.pdf"), QByteArray(64 * 1024, 'x')));
  ListaNotificacoes lista;
  lista.add(QStringLiteral("101"), pedidoGrande);

  EXPECT_FALSE(notificar(lista));
  ASSERT_EQ(boxes.count(), 1);
  // The attachment is what no longer fits.
  EXPECT_EQ(boxes.last().text.toStdString(),
            QStringLiteral("Erro ao gerar Anexo Notificação. Erro: Não foi possível gravar no banco de dados %1: o disco "
                           "da pasta %2 está cheio. Libere espaço nesse disco e tente de novo.")
                .arg(erp.path(), QFileInfo(erp.path()).absolutePath())
                .toStdString());
  // The e-mail's row was accepted before the attachment failed, so a count of zero shows that it
  // was taken back.
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 0);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 0);
}

// False without a box: here the result means that nothing was queued, not that an error was
// reported.
TEST_F(FilaNotificacaoTest, AnEmptyListWritesNothingAndReturnsFalse) {
  ListaNotificacoes lista;
  EXPECT_FALSE(notificar(lista));
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 0);
  EXPECT_TRUE(boxes.empty());
}

// Unlike the failures above, this one leaves notificar as an exception and not as a box and false,
// so a caller has to be ready for both.
TEST_F(FilaNotificacaoTest, AValueThatIsNoNumberEndsTheCallBeforeAnyRowOfItsRequest) {
  auto ruim = pedido(101);
  // The field accepts a text as readily as a number, so the bad value goes unnoticed until
  // notificar needs it as a number.
  ruim->idProcesso = QStringLiteral("sete");
  ListaNotificacoes lista;
  lista.add(QStringLiteral("101"), ruim);
  EXPECT_THROW(notificar(lista), std::exception);
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 0);
}

}  // namespace
