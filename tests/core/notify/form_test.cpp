// The notification form driven offscreen on the embedded ERP database: recipients from the
// entities' addresses, the tick buttons, attachments, the subject template picker, validation
// (the form stays open with what was typed), new addresses stored with the entity, and the
// queued rows at the end.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/boundary/FormatSettings.h"
#include "core/boundary/SharedInstances.h"
#include "core/notify/TF_Notify.h"
#include "erp_fixture.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "ui_TF_Notify.h"

using kevra::ui::MessageBox;
using kevra::ui::ScriptedMessageBoxes;

namespace {

// Name of entity 20 in the demo data, as the grid and the validation messages show it.
const QString kCarlos = QStringLiteral("Carlos Eduardo Schmitt Representações");

// Members are destroyed in reverse order, so the form goes before the message boxes and the
// database it uses. The form is also built before SetUp adopts db, so its constructor must not
// need the adopted database.
class NotifyFormTest : public ::testing::Test {
 protected:
  void SetUp() override { erp.adopt(db); }

  // A file of this test with the given bytes; returns its path.
  QString arquivo(const QString& nome, const QByteArray& conteudo) { return erp.writeTemp(nome, conteudo); }

  // Entities 20 and 21 of the demo data (agents with "FI" addresses), each with a <NOME> tag.
  static ListaObjetos<TEntidade> entidades(std::initializer_list<int> ids = {20, 21}) {
    ListaObjetos<TEntidade> lista;
    for (int id : ids) {
      auto e = std::make_shared<TEntidade>();
      e->idEntidade = id;
      e->adicionarTag(QStringLiteral("<NOME>"), QStringLiteral("entidade %1").arg(id));
      // Starts empty; the form fills this tag for each entity when it sends, as the queued
      // messages show.
      e->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
      lista.add(QString::number(id), e);
    }
    return lista;
  }

  // Reads through the grid's model, so a test sees what the user would see. Column 0 holds the
  // tick, 1 the code, 2 the name and 3 the addresses.
  QVariant celula(int linha, int coluna, int papel = Qt::DisplayRole) {
    QAbstractItemModel* m = form->ui()->grdDestinatario->model();
    return m->data(m->index(linha, coluna), papel);
  }
  void editaEmail(int linha, const QString& email) {
    QAbstractItemModel* m = form->ui()->grdDestinatario->model();
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(m->setData(m->index(linha, 3), email, Qt::EditRole));
  }
  void preenche(const QString& assunto, const QString& mensagem) {
    form->ui()->edtAssunto->setText(assunto);
    form->ui()->meMensagens->setPlainText(mensagem);
  }
  void envia() {
    // The answer has to be queued before the click, because the question comes up while the click
    // is still being handled.
    boxes.answer(MessageBox::Yes);
    QTest::mouseClick(form->ui()->btnEnviar, Qt::LeftButton);
  }

  kevra::test::ErpFixture erp;
  kevra::db::Database db{QStringLiteral("Data_Base")};
  ScriptedMessageBoxes boxes;
  std::unique_ptr<TF_Notify> form = std::make_unique<TF_Notify>();
};

TEST_F(NotifyFormTest, RecipientsTakeTheAddressesOfTheProcessType) {
  form->gerenciarNotificacoes(1, QStringLiteral("KEVRA_VEN.ENTIDADE"), entidades(), 1, true);
  QAbstractItemModel* m = form->ui()->grdDestinatario->model();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Código");
  EXPECT_EQ(celula(0, 0, Qt::CheckStateRole).toInt(), Qt::Checked);
  // The code shown is not the entity id: entity 20 appears as 3020.
  EXPECT_EQ(celula(0, 1).toString(), "3020");
  EXPECT_EQ(celula(0, 2).toString(), kCarlos);
  EXPECT_EQ(celula(0, 3).toString(), "financeiro@schmittrep.com.br");
  EXPECT_EQ(celula(1, 3).toString(), "financeiro@martinsrep.com.br");
  // The process's default sender first, then the addresses of the session user's employee.
  QComboBox* remetente = form->ui()->cmbRemetente;
  ASSERT_GE(remetente->count(), 2);
  EXPECT_EQ(remetente->currentText(), "financeiro@valedotaquari.com.br");
  // The form has not been shown yet, so isVisible would be false whatever the panel's state.
  // isVisibleTo tells whether it would appear together with the form.
  EXPECT_TRUE(form->ui()->pnlAnexo->isVisibleTo(form.get()));

  TF_Notify outro;
  outro.gerenciarNotificacoes(3, QStringLiteral("KEVRA_VEN.ENTIDADE"), entidades(), 1, false);
  QAbstractItemModel* m3 = outro.ui()->grdDestinatario->model();
  ASSERT_EQ(m3->rowCount(), 2);
  // Process 3 finds no address for the same two agents; their rows stay in the grid with an empty
  // address.
  EXPECT_EQ(m3->data(m3->index(0, 3)).toString(), "");
  EXPECT_EQ(m3->data(m3->index(1, 3)).toString(), "");
  EXPECT_FALSE(outro.ui()->pnlAnexo->isVisibleTo(&outro));
}

TEST_F(NotifyFormTest, TickButtonsGoThroughEveryRow) {
  form->gerenciarNotificacoes(1, QStringLiteral("KEVRA_VEN.ENTIDADE"), entidades({20, 21, 22}), 1, true);
  // Gives one character per row from the top, 1 for ticked, so the state of the whole column is
  // compared at once.
  auto marcados = [this] {
    QString s;
    for (int i = 0; i < 3; ++i) s += celula(i, 0, Qt::CheckStateRole).toInt() == Qt::Checked ? '1' : '0';
    return s;
  };
  EXPECT_EQ(marcados(), "111");
  // Unticking just the middle row makes the inversion give "010", which neither of the other two
  // buttons could produce.
  form->ui()->grdDestinatario->model()->setData(form->ui()->grdDestinatario->model()->index(1, 0),
                                                Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(marcados(), "101");
  form->ui()->b_InverterSelecao->click();
  EXPECT_EQ(marcados(), "010");
  form->ui()->b_SelecionarTodos->click();
  EXPECT_EQ(marcados(), "111");
  form->ui()->b_DesmarcarTodos->click();
  EXPECT_EQ(marcados(), "000");

  form->show();
  envia();
  EXPECT_EQ(boxes.last().text.toStdString(), std::string("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."));
  EXPECT_TRUE(form->isVisible());
}

TEST_F(NotifyFormTest, FromRecipientsToQueuedRows) {
  form->gerenciarNotificacoes(1, QStringLiteral("KEVRA_VEN.ENTIDADE"), entidades(), 1, true);
  TAnexo antes{QStringLiteral("antes.txt"), arquivo(QStringLiteral("antes.txt"), "antes"),
               QStringLiteral("5 bytes"), {}};
  // Receiver 0 attaches the file for every entity, an id such as 21 for that entity alone. This is
  // why the two messages below list different files: antes.txt reaches both, so21.txt only the
  // second.
  ASSERT_TRUE(form->adicionarAnexo(antes, 0));
  TAnexo so21{QStringLiteral("so21.txt"), arquivo(QStringLiteral("so21.txt"), "21"), {}, {}};
  ASSERT_TRUE(form->adicionarAnexo(so21, 21));
  form->show();
  EXPECT_EQ(form->ui()->lvAnexos->topLevelItemCount(), 2);

  // A file picked in the open dialog.
  const QString pdf = arquivo(QStringLiteral("tabela.pdf"), QByteArray(1536, 'x'));
  // The handler is set up before the click, since the click does not return until the modal dialog
  // has closed.
  kevra::ui::whenModal([&](QWidget*) {
    QFileDialog* fd = form->opdCaminhoDocumento();
    // This is the object name of the line edit in Qt's own file dialog; a native dialog would have
    // no such child.
    auto* nome = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nome, nullptr);
    nome->setText(pdf);
    // accept is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(fd)->accept();
    // A dialog that does not take the name stays open. Rejecting it ends the modal loop, so the
    // test fails on the count below instead of hanging.
    if (fd->isVisible()) fd->reject();
  });
  form->ui()->btnAnexarArquivo->click();
  ASSERT_EQ(form->ui()->lvAnexos->topLevelItemCount(), 3);
  EXPECT_EQ(form->ui()->lvAnexos->topLevelItem(2)->text(0), "tabela.pdf");
  // 1536 / 1024 = 1.5, so the text needs a decimal separator; it is taken from the current
  // settings because this test does not fix one.
  EXPECT_EQ(form->ui()->lvAnexos->topLevelItem(2)->text(1),
            QStringLiteral("1") + kevra::core::formatSettings().DecimalSeparator + QStringLiteral("5 Kb"));

  // One known address and one new one in mixed case. The queued row keeps the text as typed, while
  // the entity's address table gets the new one in lower case.
  editaEmail(1, QStringLiteral("financeiro@martinsrep.com.br;Novo@MartinsRep.com.br"));
  preenche(QStringLiteral("Aviso para <NOME>"), QStringLiteral("Anexos: <LISTA_ANEXO>"));
  envia();

  EXPECT_EQ(boxes.boxes().front().text.toStdString(), std::string("Deseja Enviar as Notificações?"));
  EXPECT_EQ(boxes.last().text.toStdString(), std::string("Notificações Geradas com Sucesso!"));
  EXPECT_FALSE(form->isVisible());

  // Ordering by id gives the rows in the order they were queued, entity 20 first, which the
  // indexes below rely on.
  const auto emails = erp.rows(QStringLiteral(
      "SELECT ID_NOTIFICACAO, CHAVE, TABELA, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, "
      "ID_PROCESSO_NOTIFICACAO, CODIGO_EMPRESA, ENVIADO FROM kevra.notificacao ORDER BY ID_NOTIFICACAO"));
  ASSERT_EQ(emails.size(), 2u);
  EXPECT_EQ(emails[0]["CHAVE"].toString(), "20");
  EXPECT_EQ(emails[0]["TABELA"].toString(), "KEVRA_VEN.ENTIDADE");
  EXPECT_EQ(emails[0]["REMETENTE"].toString(), "financeiro@valedotaquari.com.br");
  EXPECT_EQ(emails[0]["DESTINATARIO"].toString(), "financeiro@schmittrep.com.br");
  EXPECT_EQ(emails[0]["ASSUNTO"].toString(), "Aviso para entidade 20");
  EXPECT_EQ(emails[0]["MENSAGEM"].toString(), "Anexos: antes.txt; tabela.pdf");
  EXPECT_EQ(emails[1]["CHAVE"].toString(), "21");
  EXPECT_EQ(emails[1]["DESTINATARIO"].toString(),
            "financeiro@martinsrep.com.br;Novo@MartinsRep.com.br");
  EXPECT_EQ(emails[1]["MENSAGEM"].toString(), "Anexos: antes.txt; so21.txt; tabela.pdf");
  EXPECT_EQ(emails[1]["ID_PROCESSO_NOTIFICACAO"].toInt(), 1);
  EXPECT_EQ(emails[1]["ENVIADO"].toInt(), 0);
  // Two rows for entity 20 and three for entity 21: a shared file is stored once for each
  // notification.
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao_anexo")), 5);
  // The row holds the bytes of the file, not just its name, so the full content is compared.
  EXPECT_EQ(erp.value(QStringLiteral("SELECT ANEXO FROM kevra.notificacao_anexo WHERE NOME_ARQUIVO = "
                                     "'tabela.pdf' AND ID_NOTIFICACAO = :1"),
                      {{"1", emails[1]["ID_NOTIFICACAO"]}})
                .toByteArray(),
            QByteArray(1536, 'x'));

  // The new address is stored with the entity under the process's type, in lower case; the
  // known one is not stored again.
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA_VEN.ENTIDADE_EMAIL"),
                      QStringLiteral("ID_ENTIDADE = 21 AND TIPO_MAIL = 'FI' AND "
                                     "EMAIL = 'novo@martinsrep.com.br'")),
            1);
  // The address it already had plus the new one; a third row would mean that the known one was
  // stored again.
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA_VEN.ENTIDADE_EMAIL"), QStringLiteral("ID_ENTIDADE = 21")), 2);
}

TEST_F(NotifyFormTest, AValidationFailureKeepsTheFormOpenWithWhatWasTyped) {
  form->gerenciarNotificacoes(1, QStringLiteral("KEVRA_VEN.ENTIDADE"), entidades(), 1, true);
  form->show();
  struct Caso {
    QString assunto, mensagem, email;
    QString esperado;
  };
  // In each case one field breaks a rule and the others are good, so the message names the rule
  // under test. A message of blanks counts as missing, and a semicolon after a good address fails
  // because nothing follows it. Row 0 is the edited one, hence entity 20 in every text.
  const std::vector<Caso> casos{
      {"", "texto", "a.b@c.com.br", "É Necessário Informar o Assunto para a Entidade: 20 - " + kCarlos + "!"},
      {"assunto", "  ", "a.b@c.com.br", "É Necessário Informar uma Mensagem para a Entidade: 20 - " + kCarlos + "!"},
      {"assunto", "texto", "", "É Necessário informar o Email para a Entidade: 20 - " + kCarlos + "!"},
      {"assunto", "texto", "carlos@schmittrep.com.br;", "Email Inválido para a Entidade: 20 - " + kCarlos + "!"},
  };
  for (const Caso& c : casos) {
    // Without this, last() could still return the message of the previous case.
    boxes.clear();
    editaEmail(0, c.email);
    preenche(c.assunto, c.mensagem);
    envia();
    EXPECT_EQ(boxes.last().text.toStdString(), c.esperado.toStdString());
    EXPECT_EQ(boxes.last().icon, MessageBox::Icon::Warning);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ui()->edtAssunto->text(), c.assunto);
    EXPECT_EQ(form->ui()->meMensagens->toPlainText(), c.mensagem);
    EXPECT_EQ(celula(0, 3).toString(), c.email);
  }
  // Nothing may be written before validation has passed. The first two cases typed a new,
  // well-formed address, and it must not have been stored with entity 20 either.
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 0);
  EXPECT_EQ(erp.count(QStringLiteral("KEVRA_VEN.ENTIDADE_EMAIL"), QStringLiteral("ID_ENTIDADE = 20")), 2);

  boxes.clear();
  // Row 0 still holds the invalid address of the last case. Since No brings no warning, the
  // question has to come before the validation.
  boxes.answer(MessageBox::No);
  QTest::mouseClick(form->ui()->btnEnviar, Qt::LeftButton);
  EXPECT_EQ(boxes.count(), 1);  // only the question
}

TEST_F(NotifyFormTest, AFailingInsertOfANewAddressIsReported) {
  // The number the address sequence hands out next is taken already.
  erp.exec(QStringLiteral("INSERT INTO KEVRA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, "
                          "TIPO_MAIL, EMAIL) VALUES (100, 22, 'CO', 'paulo@dallacosta.com.br')"));
  // The planted row belongs to entity 22 and has another address, so entity 20 gets as far as the
  // insert and fails there on the number alone.
  form->gerenciarNotificacoes(1, QStringLiteral("KEVRA_VEN.ENTIDADE"), entidades({20}), 1, true);
  form->show();
  editaEmail(0, QStringLiteral("outro@schmittrep.com.br"));
  preenche(QStringLiteral("assunto"), QStringLiteral("texto"));
  envia();
  // The question, the warning and the success message, in that order; the check also guards the
  // index used next.
  ASSERT_GE(boxes.count(), 3);
  const QString aviso = boxes.boxes()[1].text;
  // Only the start is compared, because the rest is the database's own error text.
  EXPECT_TRUE(aviso.startsWith("Não foi possível gravar o e-mail \"outro@schmittrep.com.br\" da entidade 20. Erro: "))
      << aviso.toStdString();
  // An address that cannot be stored does not stop the sending: the notification is still queued.
  EXPECT_EQ(boxes.last().text.toStdString(), std::string("Notificações Geradas com Sucesso!"));
  EXPECT_EQ(erp.count(QStringLiteral("kevra.notificacao")), 1);
}

TEST_F(NotifyFormTest, TheSubjectTemplateReplacesTheSubjectAndAddsItsMessage) {
  form->gerenciarNotificacoes(1, QStringLiteral("KEVRA_VEN.ENTIDADE"), entidades(), 1, true);
  form->show();
  form->ui()->meMensagens->setPlainText(QStringLiteral("Olá"));
  form->ui()->edtAssunto->setText(QStringLiteral("antigo"));
  // Clicks OK without choosing a row, so the picker returns the one it opens with. As with the
  // file dialog, the handler must be in place before the click.
  kevra::ui::whenModal([](QWidget* dialog) {
    auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("B_OK"));
    ASSERT_NE(ok, nullptr);
    ok->click();
  });
  form->ui()->btnLocalizarAssunto->click();
  EXPECT_EQ(form->ui()->edtAssunto->text(), "Títulos em aberto");
  // The template's message goes on a new line after the text already typed, whereas the subject
  // "antigo" is gone.
  EXPECT_EQ(form->ui()->meMensagens->toPlainText(),
            "Olá\nPrezado cliente, constam em aberto os títulos listados abaixo.");
}

TEST_F(NotifyFormTest, TheSameFileNameIsAttachedOnce) {
  form->gerenciarNotificacoes(1, QStringLiteral("KEVRA_VEN.ENTIDADE"), entidades(), 1, true);
  TAnexo a{QStringLiteral("Tabela.pdf"), arquivo(QStringLiteral("Tabela.pdf"), "1"), {}, {}};
  // Path and content differ from the first file and the name differs only in case, so the refusal
  // can rest on nothing but the name compared without case.
  TAnexo b{QStringLiteral("TABELA.PDF"), arquivo(QStringLiteral("outra.pdf"), "2"), {}, {}};
  EXPECT_TRUE(form->adicionarAnexo(a, 0));
  EXPECT_FALSE(form->adicionarAnexo(b, 0));
  EXPECT_EQ(boxes.last().text.toStdString(), std::string("ATENÇÃO: O Arquivo \" TABELA.PDF\" já foi anexado. Por favor verifique."));
  EXPECT_EQ(form->listaAnexos().count(), 1);
  form->show();
  ASSERT_EQ(form->ui()->lvAnexos->topLevelItemCount(), 1);
  // Removal works on the current item, so one has to be made current first.
  form->ui()->lvAnexos->setCurrentItem(form->ui()->lvAnexos->topLevelItem(0));
  form->ui()->btnRemoverAnexo->click();
  EXPECT_EQ(form->ui()->lvAnexos->topLevelItemCount(), 0);
  // The list behind the form has to shrink with the view; otherwise a removed file would still be
  // sent.
  EXPECT_EQ(form->listaAnexos().count(), 0);
}

TEST(NotifyEmail, EmailValidoAsATableOfAddresses) {
  // The rules are simpler than the mail standards: at least 8 characters, exactly one @, at least
  // one dot, neither of them at an end or side by side, and none of a set of refused characters.
  // So ana+1 fails although real addresses may have a plus, while a blank or a comma passes. The
  // semicolon is refused because it separates addresses in the grid.
  const std::vector<std::pair<const char*, bool>> casos{
      {"a@b.c.de", true},           // exactly 8 characters
      {"a@b.cde", false},           // 7 characters
      {"ana silva@empresa.com", true},  // a blank is allowed
      {"ana,silva@empresa.com", true},  // so is a comma
      {"ana.silva.empresa.com", false}, // no @
      {"ana@silva@empresa.com", false}, // two @
      {"anasilva@empresacom", false},   // no dot
      {".ana@empresa.com", false},
      {"ana@empresa.com.", false},
      {"@anaempresa.com", false},
      {"ana@empresa.com@", false},
      {"ana.@empresa.com", false},      // dot before @
      {"ana@.empresa.com", false},      // dot after @
      {"joão@empresa.com", false},      // accented letter
      {"ana;bia@empresa.com", false},
      {"ana(1)@empresa.com", false},
      {"ana+1@empresa.com", false},
      {"anaª@empresa.com", false},
      {"ana~1@empresa.com", true},      // the plain tilde is not in the set
      {"ana˜1@empresa.com", false},     // the small tilde is
      {"ANA_SILVA-1@EMPRESA.COM.BR", true},
  };
  // The accented cases take several bytes each, so they must be decoded as UTF-8 before the check
  // by character.
  for (const auto& [email, valido] : casos)
    EXPECT_EQ(TF_Notify::EmailValido(QString::fromUtf8(email)), valido) << email;
}

TEST(NotifyEmail, FileSizesAsTheListShowsThem) {
  // The setting is shared by the whole program. It is fixed to a comma here so that "1,5 Kb" does
  // not depend on the machine, and reset at the end so that later tests are not affected.
  kevra::core::formatSettings().DecimalSeparator = QLatin1Char(',');
  // A larger unit starts only above its limit: 1024 is still bytes, 1025 is Kb. The quotient is
  // rounded to two decimals and loses trailing zeros: 1025 / 1024 gives "1" and 1234567 / 1048576
  // = 1.177 gives "1,18". A negative size stays in bytes. 3LL keeps the shift in 64 bits, as 3 GB
  // does not fit a 32-bit int.
  const std::vector<std::pair<qint64, const char*>> casos{
      {0, "0 bytes"},        {1024, "1024 bytes"},   {1025, "1 Kb"},
      {1536, "1,5 Kb"},      {1048576, "1024 Kb"},   {1048577, "1 Mb"},
      {5767168, "5,5 Mb"},   {1073741825, "1 Gb"},   {3LL << 30, "3 Gb"},
      {1234567, "1,18 Mb"},  {-1, "-1 bytes"},
  };
  for (const auto& [tamanho, texto] : casos)
    EXPECT_EQ(TF_Notify::FormataTamanhoArquivo(tamanho), texto) << tamanho;
  kevra::core::resetFormatSettings();
}

}  // namespace
