// Sending from the export as the host calls it: a team and three agents picked through the
// lookup dialog, one queued e-mail with its PDF per agent with an address, the results form,
// and nothing left on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileSystemModel>

#include <functional>
#include <memory>
#include <vector>
#include <stdexcept>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "core/lookup/TF_PesquisaGlobal5.h"
#include "core/report/TF_Preview.h"
#include "platform/i18n/language_dispatcher.h"
#include "platform/ui/application.h"
#include "platform/ui/elided_label.h"
#include "price_table_mail/Ex_F_RTabelaPrecoEmail.h"
#include "platform/db/database.h"
#include "platform/erpdb/erp_database.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/Render.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "price_table_mail/TF_CheckTabelaPrecoEmail.h"
#include "price_table_mail/TF_RTabelaPrecoEmail.h"
#include "support/erp_fixture.h"
#include "ui_TF_CheckTabelaPrecoEmail.h"
#include "ui_TF_PesquisaGlobal5.h"
#include "ui_TF_RTabelaPrecoEmail.h"

using kevra::ui::ScriptedMessageBoxes;

namespace {

// The text of the PDF file at `scratch`, which is removed.
QString pdfText(const QString& scratch) {
  QProcess p;
  p.start("pdftotext", {"-layout", scratch, "-"});
  p.waitForFinished(30000);
  QFile::remove(scratch);
  return QString::fromUtf8(p.readAllStandardOutput());
}

void saveShot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("KEVRA_TEST_OUTPUT");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w.grab().save(QDir(dir).filePath(name));
}

// The next lookup: a word search on its default column that finds one row accepts it.
void pick(const QString& word) {
  kevra::ui::whenModal([word](QWidget* w) {
    auto* p = qobject_cast<TF_PesquisaGlobal5*>(w);
    ASSERT_NE(p, nullptr);
    p->ui()->Word_Search->setText(word);
    p->B_LocalizaClick();
  });
}

// The KEVRA schema's file of the database at `mainPath` (the queue's file).
QString kevraFile(const QString& mainPath) {
  const QFileInfo main(mainPath);
  return main.absoluteDir().filePath(main.completeBaseName() + ".KEVRA.db");
}

// Runs the sqlite3 command on `file` in a process of its own; its output, trimmed.
std::string sqlite3(const QString& file, const QStringList& commands, int* exitCode = nullptr) {
  QProcess p;
  p.start("sqlite3", QStringList{file} + commands);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitCode();
  return p.readAllStandardOutput().trimmed().toStdString();
}

// Another process holding a write transaction on `file` until it is killed. It waits for the
// lock itself: the probe below holds it for a moment now and then.
std::unique_ptr<QProcess> holdWriteLock(const QString& file) {
  auto holder = std::make_unique<QProcess>();
  holder->start("sqlite3", {file, ".timeout 30000", "BEGIN IMMEDIATE", ".system sleep 60", "ROLLBACK"});
  holder->waitForStarted();
  for (int i = 0; i < 3000; ++i) {
    int rc = 0;
    sqlite3(file, {".timeout 0", "BEGIN IMMEDIATE", "ROLLBACK"}, &rc);
    if (rc != 0) return holder;
    QTest::qWait(10);
  }
  ADD_FAILURE() << "the other process did not take the lock";
  return holder;
}

QStringList pdfFiles(const QString& dir) {
  QStringList found;
  QDir d(dir);
  for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (fi.isDir()) found << pdfFiles(fi.filePath());
    else if (fi.suffix() == "pdf") found << fi.filePath();
  }
  return found;
}

// An agent whose name fills its column (100 characters, the widest letters), sent to in
// Spanish: the progress line takes the dialog's width as it is and cuts the name with an
// ellipsis, the whole line in its tool tip; the dialog keeps its width during the send and after
// it, within a netbook's 1024 pixels.
TEST(PriceTableSending, TheProgressLineOfTheLongestAgentNameKeepsTheDialogsWidth) {
  kevra::test::ErpFixture erp;
  kevra::db::Database db("Data_Base");
  erp.adopt(db);
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");
  const QString name = QStringLiteral("Distribuidora de Carnes y Alimentos Frigoríficos del Litoral S.A. ")
                           .leftJustified(100, QLatin1Char('M'));
  ASSERT_EQ(name.size(), 100);
  erp.exec(QStringLiteral("UPDATE KEVRA_FIN.REPRESENTANTE SET RAZAO_SOCIAL = '%1' WHERE CODIGO_REPRESENTANTE = 102")
               .arg(name));
  QTemporaryDir tmp;
  qputenv("TMPDIR", tmp.path().toUtf8());
  kevra::i18n::LanguageDispatcher idioma;
  idioma.setActiveLanguage(2);
  ScriptedMessageBoxes boxes;
  {
    TF_RTabelaPrecoEmail f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const int width = f.width();
    ASSERT_LE(width, 1024);
    auto* line = dynamic_cast<kevra::ui::ElidedLabel*>(f.ui()->lblEnvio);
    ASSERT_NE(line, nullptr);
    f.ui()->MemoAgente->setPlainText("102\n104");
    struct Seen {
      int dialog, minimum, label;
      QString text, shown, tip;
    };
    std::vector<Seen> during;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!line->text().contains(name)) return;
      line->repaint();
      during.push_back({f.frameGeometry().width(), f.minimumSizeHint().width(), line->geometry().right(),
                        line->text(), line->shownText(), line->toolTip()});
      if (during.size() == 1) saveShot(f, "price_table_long_agent_es.png");
    });
    watch.start();
    kevra::ui::whenModal([](QWidget* r) { r->close(); });
    f.B_Envia()->click();
    watch.stop();
    ASSERT_FALSE(during.empty());
    for (const Seen& s : during) {
      EXPECT_EQ(s.dialog, f.frameGeometry().width());
      EXPECT_LE(s.minimum, 1024);
      EXPECT_LT(s.label, f.width());
      EXPECT_TRUE(s.text.startsWith(QStringLiteral("Enviando la tabla de precios al agente"))) << s.text.toStdString();
      EXPECT_TRUE(s.shown.endsWith(QChar(0x2026))) << s.shown.toStdString();
      EXPECT_LT(s.shown.size(), s.text.size());
      EXPECT_EQ(s.tip, s.text);
    }
    EXPECT_EQ(f.width(), width);
    EXPECT_LE(f.minimumSizeHint().width(), 1024);
  }
  idioma.setActiveLanguage(1);
  qunsetenv("TMPDIR");
  EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), 2);
}

TEST(PriceTableSending, FromTheExportOneEmailPerAgentWithItsOwnPdf) {
  kevra::test::ErpFixture erp;
  kevra::db::Database db("Data_Base");
  erp.adopt(db);
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");  // the ERP's session works for company 1
  QTemporaryDir tmp;
  qputenv("TMPDIR", tmp.path().toUtf8());
  kevra::price::definirRelogios({}, [] { return QDateTime::currentDateTime(); });
  ScriptedMessageBoxes boxes;
  std::vector<std::vector<QString>> results;
  bool resultsShown = false;
  kevra::ui::whenModal([&](QWidget* w) {
    auto* f = qobject_cast<TF_RTabelaPrecoEmail*>(w);
    ASSERT_NE(f, nullptr);
    auto team = [&](const QString& word) {
      pick(word);
      f->ui()->b_pesquisaEquipe->click();
    };
    auto agent = [&](const QString& word) {
      pick(word);
      f->ui()->b_pesquisaUnidades->click();
    };
    team("Serra");
    EXPECT_EQ(f->ui()->EdtEquipe->text(), "20");
    agent("Luciana");
    team("Vale");
    agent("Paulo");
    team("Serra");
    agent("Gilberto");
    EXPECT_EQ(f->ui()->MemoAgente->toPlainText(), "102\n103\n104");
    kevra::ui::whenModal([&](QWidget* r) {
      auto* check = qobject_cast<TF_CheckTabelaPrecoEmail*>(r);
      ASSERT_NE(check, nullptr) << r->metaObject()->className() << " " << r->windowTitle().toStdString();
      resultsShown = true;
      auto* m = check->ui()->DBGrid1->model();
      for (int i = 0; i < m->rowCount(); ++i)
        results.push_back({m->index(i, 0).data().toString(), m->index(i, 1).data().toString()});
      saveShot(*check, "price_table_results.png");
      check->reject();
    });
    f->B_Envia()->click();
    EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());  // idle, the dialog still shows
    f->reject();
  });
  kevra::price::abrirTabelaPrecoEmailExport(true);
  kevra::price::definirRelogios({}, {});

  EXPECT_TRUE(resultsShown);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0][0], "Luciana Martins Rep. Comerciais");
  EXPECT_EQ(results[0][1], "Tabela de Preço enviada com sucesso.");
  EXPECT_EQ(results[1][0], "Paulo Roberto Dalla Costa");
  EXPECT_EQ(results[1][1],
            "O email do Agente: Paulo Roberto Dalla Costa não está preenchido. Por favor verifique e tente novamente.");
  EXPECT_EQ(results[2][1], "Tabela de Preço enviada com sucesso.");
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.last().text.toStdString());

  const auto mails = erp.rows(
      "SELECT N.ID_NOTIFICACAO, N.CODIGO_EMPRESA, N.DESTINATARIO, N.CHAVE, N.ASSUNTO, N.MENSAGEM, N.ID_PROCESSO_NOTIFICACAO, "
      "A.NOME_ARQUIVO, A.ANEXO FROM KEVRA.NOTIFICACAO N, KEVRA.NOTIFICACAO_ANEXO A "
      "WHERE A.ID_NOTIFICACAO = N.ID_NOTIFICACAO ORDER BY N.ID_NOTIFICACAO");
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), 2);
  EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO", "CHAVE = '103'"), 0);
  struct Expected {
    const char* email;
    const char* code;
    const char* name;
    const char* table;
    QStringList prices;  // prices of that agent's table under its payment conditions
  } expected[] = {{"luciana@martinsrep.com.br", "102", "Luciana Martins Rep. Comerciais", "102 - Atacado RS",
                   {"64.90", "65.87", "66.84", "25.90"}},
                  {"gilberto.hammes@terra.com.br", "104", "Gilberto Hammes Representações", "101 - Varejo RS",
                   {"70.52", "43.28", "27.74", "26.60"}}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].code);
    const QVariantMap& m = mails[i];
    EXPECT_EQ(m["DESTINATARIO"].toString(), expected[i].email);
    EXPECT_EQ(m["CHAVE"].toString(), expected[i].code);
    EXPECT_EQ(m["ID_PROCESSO_NOTIFICACAO"].toInt(), 7);
    EXPECT_EQ(m["CODIGO_EMPRESA"].toInt(), 1);
    EXPECT_EQ(m["ASSUNTO"].toString(), "Tabela de preço Vale do Taquari");
    EXPECT_EQ(m["NOME_ARQUIVO"].toString(), QString(expected[i].name) + ".pdf");
    EXPECT_TRUE(m["MENSAGEM"].toString().contains(QString(expected[i].name) + ".pdf"));
    const QString text = pdfText(erp.writeTemp("anexo.pdf", m["ANEXO"].toByteArray()));
    EXPECT_TRUE(text.contains("Relatório de Tabela de Preço"));
    EXPECT_TRUE(text.contains(QString("%1 - %2").arg(expected[i].code, expected[i].name))) << text.toStdString();
    EXPECT_TRUE(text.contains(expected[i].table)) << text.toStdString();
    EXPECT_TRUE(text.contains("Rua Júlio de Castilhos, 1450")) << text.toStdString();  // the company's footer
    for (const QString& price : expected[i].prices) EXPECT_TRUE(text.contains(price)) << price.toStdString();
  }
  EXPECT_TRUE(pdfFiles(tmp.path()).isEmpty());
  EXPECT_TRUE(pdfFiles(QDir::currentPath() + "/..").filter("agente-").isEmpty());
  qunsetenv("TMPDIR");
}

// The database failing in an agent's turn stops the run there: the agents before it (their
// PDFs possibly still being written when it fails) get their e-mails; nothing is left on disk.
TEST(PriceTableSending, AFailingTurnStopsTheRunAfterTheAgentsBeforeIt) {
  kevra::test::ErpFixture erp;
  kevra::db::Database db("Data_Base");
  erp.adopt(db);
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");
  // Agent 103 alone in the agents' filter (its own turn, not the filters of the whole memo).
  erp.script("CREATE TEMP TRIGGER RECUSA_103 BEFORE INSERT ON KEVRA__CLAUSULA_IN "
             "WHEN NEW.CHAVE = 0 AND NEW.NUMERO = 103 AND NOT EXISTS (SELECT 1 FROM KEVRA__CLAUSULA_IN WHERE CHAVE = 0) "
             "BEGIN SELECT RAISE(ABORT, 'recusado'); END;");
  QTemporaryDir tmp;
  qputenv("TMPDIR", tmp.path().toUtf8());
  TF_RTabelaPrecoEmail f;
  f.show();
  f.ui()->MemoAgente->setPlainText("102\n104\n103\n102");
  EXPECT_ANY_THROW(f.B_EnviaClick(f.B_Envia()));
  qunsetenv("TMPDIR");
  EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), 2);
  EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO", "CHAVE IN ('102', '104')"), 2);
  EXPECT_TRUE(pdfFiles(tmp.path()).isEmpty());
  EXPECT_TRUE(f.B_Envia()->isEnabled());
}

TEST(PriceTableSending, WithoutTheTemplateNothingIsQueuedAndTheRowSaysWhy) {
  struct Case {
    const char* remove;
    const char* message;
  } cases[] = {{"DELETE FROM KEVRA.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = 7",
                "O processo de notificação 7 não tem modelo de texto. O email não foi enviado."},
               {"DELETE FROM KEVRA_RH.FUNCIONARIO WHERE USERNAME = USER",
                "não tem cadastro de funcionário. O email não foi enviado."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    kevra::test::ErpFixture erp;
    kevra::db::Database db("Data_Base");
    erp.adopt(db);
    erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");
    erp.exec(c.remove);
    TF_RTabelaPrecoEmail f;
    f.show();
    f.ui()->MemoAgente->setPlainText("102");
    QString row;
    kevra::ui::whenModal([&](QWidget* r) {
      auto* check = qobject_cast<TF_CheckTabelaPrecoEmail*>(r);
      ASSERT_NE(check, nullptr);
      row = check->ui()->DBGrid1->model()->index(0, 1).data().toString();
      check->reject();
    });
    f.B_EnviaClick(f.B_Envia());
    EXPECT_TRUE(row.contains(c.message)) << row.toStdString();
    EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), 0);
  }
}

// One memo a case: the row each failure leaves in the results form, and nothing queued or left
// on disk.
TEST(PriceTableSending, EveryFailureLeavesItsOwnRow) {
  const QString semDados = QStringLiteral(
      "Não foram encontrados dados para este representante. Por favor, verifique se existe uma tabela de preço do "
      "tipo Condição de Pagamento.");
  const QString luciana = QStringLiteral("Luciana Martins Rep. Comerciais");
  QTemporaryDir tmp;
  const QString semPasta = tmp.path() + "/apagada/kevra";  // a temporary folder that does not exist
  std::unique_ptr<QProcess> outraSessao;  // another process holding the queue's file
  struct Case {
    const char* situacao;
    QString memo;
    std::function<void(kevra::test::ErpFixture&, TF_RTabelaPrecoEmail&)> prepara;
    QString representante, usuario, sistema;  // the row; none when representante is empty
    QStringList caixas;
    bool sistemaContem = false;  // the technical message holds `sistema` (it names a scratch file)
  } cases[] = {
      {"empty memo", " \n\n", {}, {}, {}, {}, {}},
      {"unknown agent", " 999 ", {}, " 999 ",
       "O Agente: 999 não foi encontrado. Por favor verifique se o Código do Agente está correto e tente novamente.",
       "O Agente: 999 não foi encontrado. Por favor verifique se o Código do Agente está correto e tente novamente.",
       {}},
      {"no data", "102",
       [](auto& erp, auto&) { erp.exec("DELETE FROM KEVRA_VEN.TABELA_PRECO_REPRESENTANTE WHERE CODIGO_REPRESENTANTE = 102"); },
       luciana, semDados, semDados, {}},
      {"PDF not written", "102",
       [](auto&, auto& f) {
         f.escreverPdf = [](kevra::report::Report&, const QString&) { throw std::runtime_error("disco cheio"); };
       },
       luciana, "Não foi possível criar o anexo do email no diretório: ", "disco cheio", {}},
      {"queue refused", "102",
       [](auto& erp, auto&) {
         erp.script("CREATE TRIGGER KEVRA.RECUSA BEFORE INSERT ON NOTIFICACAO BEGIN SELECT RAISE(ABORT, 'fila recusada'); END;");
       },
       luciana, "Não foi possível enviar o email para este representante. Por favor, informe o setor responsável.", "",
       {"Erro ao enviar tabela de preço"}},
      // The PDF written by the report's own writer into a device that has no space left.
      {"temporary folder full", "102",
       [](auto&, auto& f) {
         f.escreverPdf = [](kevra::report::Report& r, const QString& path) {
           ASSERT_TRUE(QFile::link("/dev/full", path));
           kevra::report::writePdf(r, path, kevra::report::PdfFile::Scratch);
         };
       },
       luciana,
       "O diretório temporário " + QDir::toNativeSeparators(tmp.path()) + " está cheio. Libere espaço nele e envie novamente.",
       ": o disco está cheio.", {}, true},
      // Another session writes in the queue's file for longer than the wait, from when the
      // agent's PDF is written until the run ends.
      {"database busy", "102",
       [&](auto& erp, auto& f) {
         erp.session().setBusyTimeout(300);
         f.escreverPdf = [&](kevra::report::Report& r, const QString& path) {
           kevra::report::writePdf(r, path, kevra::report::PdfFile::Scratch);
           outraSessao = holdWriteLock(kevraFile(erp.path()));
         };
       },
       luciana,
       "O banco de dados está ocupado por outra sessão e o email deste representante não foi enviado. Por favor, "
       "tente enviar novamente.",
       "ORA-00054", {}, true},
      {"no temporary folder", "102", [&](auto&, auto&) { qputenv("TMPDIR", semPasta.toUtf8()); }, luciana,
       "Atenção, o diretório " + semPasta + " não está acessível. Por favor, procure o setor responsável.",
       "Atenção, o diretório " + semPasta + " não está acessível. Por favor, procure o setor responsável.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situacao);
    kevra::test::ErpFixture erp;
    kevra::db::Database db("Data_Base");
    erp.adopt(db);
    erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");
    qputenv("TMPDIR", tmp.path().toUtf8());
    TF_RTabelaPrecoEmail f;
    f.show();
    f.ui()->MemoAgente->setPlainText(c.memo);
    if (c.prepara) c.prepara(erp, f);
    ScriptedMessageBoxes boxes;
    std::vector<QStringList> rows;
    bool shown = false;
    kevra::ui::whenModal(
        [&](QWidget* r) {
          auto* check = qobject_cast<TF_CheckTabelaPrecoEmail*>(r);
          ASSERT_NE(check, nullptr);
          shown = true;
          auto* m = check->ui()->DBGrid1->model();
          for (int i = 0; i < m->rowCount(); ++i) {
            check->ui()->DBGrid1->setCurrentIndex(m->index(i, 0));
            rows.push_back({m->index(i, 0).data().toString(), m->index(i, 1).data().toString(),
                            check->ui()->DBRichEdit1->toPlainText()});
          }
          check->reject();
        },
        // Where no results form may show, the answer runs out soon (the wait below); where one
        // must, it waits as long as a slow machine needs.
        c.representante.isEmpty() ? 500 : 60000);
    f.B_EnviaClick(f.B_Envia());
    qunsetenv("TMPDIR");
    if (outraSessao) {
      outraSessao->kill();
      outraSessao->waitForFinished();
      outraSessao.reset();
    }
    EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), 0);
    EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO_ANEXO"), 0);
    QStringList caixas;
    for (const auto& b : boxes.boxes()) caixas << b.text;
    if (!c.caixas.isEmpty()) {
      EXPECT_EQ(caixas.mid(caixas.size() - c.caixas.size()), c.caixas);  // after the queue writer's own
    } else {
      EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    }
    EXPECT_TRUE(pdfFiles(tmp.path()).isEmpty());
    if (c.representante.isEmpty()) {
      QTest::qWait(600);  // the answer for a results form that must not show runs out
      EXPECT_FALSE(shown);
      continue;
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], c.representante);
    EXPECT_TRUE(rows[0][1].startsWith(c.usuario)) << rows[0][1].toStdString();
    if (c.sistemaContem)
      EXPECT_TRUE(rows[0][2].contains(c.sistema)) << rows[0][2].toStdString();
    else
      EXPECT_EQ(rows[0][2], c.sistema);
  }
}

TEST(PriceTableSending, AttachmentNameKeepsTheAgentsNameWithoutSeparators) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"Carlos Schmitt", "Carlos Schmitt.pdf"},
               {"../../etc/passwd", ".._.._etc_passwd.pdf"},
               {"A\\B:C\tD", "A_B_C_D.pdf"}};
  for (const Case& c : cases) EXPECT_EQ(TF_RTabelaPrecoEmail::nomeAnexo(c.name), c.file);
}

TEST(PriceTableSending, ResultsFormShowsEveryRowAndTheTechnicalMessage) {
  auto aviso = kevra::db::Query::inMemory();
  for (const char* f : {"representante", "msg_usuario", "msg_sistema"})
    aviso->addFieldDef(f, kevra::db::FieldType::String);
  aviso->createDataSet();
  const char* rows[][3] = {{"Ana", "Tabela de Preço enviada com sucesso.", "Tabela de Preço enviada com sucesso."},
                           {"Beto", "Não foi possível criar o anexo", "disk full"}};
  for (auto& r : rows) {
    aviso->append();
    for (int i = 0; i < 3; ++i) aviso->field(i).setValue(QString(r[i]));
    aviso->post();
  }
  TF_CheckTabelaPrecoEmail check(*aviso);
  check.show();
  auto* grid = check.ui()->DBGrid1;
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Representante");
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Mensagem ao Usuário");
  EXPECT_EQ(check.windowTitle(), "Envio de Tabela de Preço");
  EXPECT_EQ(check.ui()->DBRichEdit1->toPlainText(), rows[0][2]);
  grid->setCurrentIndex(grid->model()->index(1, 1));
  EXPECT_EQ(check.ui()->DBRichEdit1->toPlainText(), "disk full");
}

// The company the session works for does not exist: the run says so before any agent's turn,
// and nothing is written, queued or shown as results.
TEST(PriceTableSending, AnUnknownCompanyIsRefusedAndNothingIsQueued) {
  kevra::test::ErpFixture erp;
  kevra::db::Database db("Data_Base");
  erp.adopt(db);
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(99); END;");
  QTemporaryDir tmp;
  qputenv("TMPDIR", tmp.path().toUtf8());
  kevra::i18n::LanguageDispatcher idioma;
  struct Case {
    int language;
    const char* message;
  } cases[] = {{1, "A empresa 99 não está cadastrada. Nenhuma tabela de preço foi enviada."},
               {3, "Company 99 is not registered. No price table was sent."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    idioma.setActiveLanguage(c.language);
    TF_RTabelaPrecoEmail f;
    f.show();
    f.ui()->MemoAgente->setPlainText("102\n104");
    ScriptedMessageBoxes boxes;
    f.B_Envia()->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, c.message);
    EXPECT_EQ(boxes.last().icon, kevra::ui::MessageBox::Icon::Warning);
    EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), 0);
    EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO_ANEXO"), 0);
    EXPECT_EQ(f.cdsAviso().recordCount(), 0) << "no results form";
    EXPECT_TRUE(pdfFiles(tmp.path()).isEmpty());
    EXPECT_TRUE(f.B_Envia()->isEnabled());
  }
  idioma.setActiveLanguage(1);
  // The same agents for company 1 go out.
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");
  TF_RTabelaPrecoEmail f;
  f.show();
  f.ui()->MemoAgente->setPlainText("102\n104");
  kevra::ui::whenModal([](QWidget* r) { static_cast<QDialog*>(r)->reject(); });
  f.B_Envia()->click();
  qunsetenv("TMPDIR");
  EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO", "CODIGO_EMPRESA = 1"), 2);
}

// Spanish and English sessions: the conversion error of an agent line, the tool bar, the
// progress line, the results form's close button and the preview's captions are in the
// session's language; the messages of the run's rows stay as the system gives them.
TEST(PriceTableSending, TheDialogsFollowTheSessionsLanguage) {
  kevra::test::ErpFixture erp;
  kevra::db::Database db("Data_Base");
  erp.adopt(db);
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");
  QTemporaryDir tmp;
  qputenv("TMPDIR", tmp.path().toUtf8());
  QStringList erros;
  kevra::ui::Application::instance().setExceptionHandler(
      [&](const std::exception& e) { erros << QString::fromUtf8(e.what()); });
  kevra::i18n::LanguageDispatcher idioma;
  ScriptedMessageBoxes boxes;
  struct Case {
    int language;
    const char* sufixo;
    const char* conversao;
    QStringList barra;  // Visualiza, Imprime, Envia, Sair
    const char* progresso;
    const char* sairResultado;
    QStringList previa;  // title, Sair, Imprime, first zoom item, page label, page status
  } cases[] = {
      {1, "pt", "'abc' não é um valor inteiro válido", {"&Visualiza", "&Imprime", "&Envia", "&Sair"},
       "Enviando a tabela de preço ao agente Luciana Martins Rep. Comerciais (1 de 1)", "&Sair",
       {"Visualização", "&Sair", "&Imprime", "Largura da Página", "Paginação", "Página 1 de 1"}},
      {2, "es", "'abc' no es un valor entero válido", {"&Ver", "&Imprime", "&Envia", "&Salir"},
       "Enviando la tabla de precios al agente Luciana Martins Rep. Comerciais (1 de 1)", "&Salir",
       {"Vista previa", "&Salir", "&Imprime", "Ancho de página", "Paginación", "Página 1 de 1"}},
      {3, "en", "'abc' is not a valid integer value", {"&View", "&Print", "&Send", "E&xit"},
       "Sending the price table to agent Luciana Martins Rep. Comerciais (1 of 1)", "E&xit",
       {"Preview", "E&xit", "&Print", "Page width", "Pages", "Page 1 of 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    idioma.setActiveLanguage(c.language);
    TF_RTabelaPrecoEmail f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Envio Tabela de Preço");
    EXPECT_EQ(QStringList({f.B_Visualiza()->text(), f.B_Imprime()->text(), f.B_Envia()->text(), f.B_Sair()->text()}),
              c.barra);
    // An agent line that is no number: preview and sending stop with the error, nothing queued.
    f.ui()->MemoAgente->setPlainText("102\nabc");
    erros.clear();
    const int fila = erp.count("KEVRA.NOTIFICACAO");
    f.B_Visualiza()->click();
    f.B_Envia()->click();
    EXPECT_EQ(erros, QStringList({c.conversao, c.conversao}));
    EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), fila);

    f.ui()->MemoAgente->setPlainText("102");
    QString progresso, sair, mensagem;
    kevra::ui::whenModal([&](QWidget* r) {
      auto* check = qobject_cast<TF_CheckTabelaPrecoEmail*>(r);
      ASSERT_NE(check, nullptr);
      progresso = f.ui()->lblEnvio->text();
      sair = check->B_Sair()->text();
      mensagem = check->ui()->DBGrid1->model()->index(0, 1).data().toString();
      saveShot(f, QStringLiteral("price_table_sending_%1.png").arg(c.sufixo));
      saveShot(*check, QStringLiteral("price_table_results_%1.png").arg(c.sufixo));
      check->reject();
    });
    f.B_Envia()->click();
    EXPECT_EQ(progresso, c.progresso);
    EXPECT_EQ(sair, c.sairResultado);
    EXPECT_EQ(mensagem, "Tabela de Preço enviada com sucesso.");

    f.ui()->MemoAgente->clear();
    f.ui()->MemoTabela->setPlainText("101");
    QStringList previa;
    kevra::ui::whenModal([&](QWidget* w) {
      auto* p = qobject_cast<TF_Preview*>(w);
      ASSERT_NE(p, nullptr);
      previa << p->windowTitle() << p->button("B_Sair")->text() << p->button("B_Imprime")->text()
             << p->AdrockComboBox1()->itemText(0) << p->findChild<QLabel*>("Label2")->text()
             << p->findChild<kevra::report::PreviewWidget*>()->statusText();
      saveShot(*p, QStringLiteral("price_table_preview_%1.png").arg(c.sufixo));
      p->reject();
    });
    f.B_Visualiza()->click();
    EXPECT_EQ(previa, c.previa);
    EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
  }
  idioma.setActiveLanguage(1);
  kevra::ui::Application::instance().clearExceptionHandler();
  qunsetenv("TMPDIR");
}

}  // namespace

namespace {

// The print dialog shown over the database's own folder (accepted, then cancelled), a send, an
// outside sqlite3 reading the queue and another taking a sequence number, a second send: both
// e-mails are queued, and an outside sqlite3 counts both once the session has ended. A dialog
// that opened the files it lists would have dropped this process's locks on them, and the outside
// processes would then have checkpointed and removed the log the session still writes in.
TEST(PriceTableSending, PrintDialogOverTheDatabaseFolderAndOtherSessionsBetweenSends) {
  kevra::ui::installFileDialogGuard();  // as the plug-in does when it loads
  kevra::test::ErpFixture erp;
  const QString folder = QFileInfo(erp.path()).absolutePath();
  const QString queue = kevraFile(erp.path());
  auto host = kevra::erpdb::ErpSession::open(erp.path(), erp.user());
  kevra::db::Database db("Data_Base");
  db.adoptHandle(host.get());
  ASSERT_TRUE(host->dialect()->execute(host->database(), "BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;", {}).error.isEmpty());
  QTemporaryDir tmp;
  qputenv("TMPDIR", tmp.path().toUtf8());
  // The print dialog lists the home folder and proposes its output file in the working folder.
  const QByteArray home = qgetenv("HOME");
  const QString cwd = QDir::currentPath();
  qputenv("HOME", folder.toUtf8());
  QDir::setCurrent(folder);
  ScriptedMessageBoxes boxes;
  QStringList rows;
  {
    TF_RTabelaPrecoEmail f;
    f.show();
    f.ui()->MemoTabela->setPlainText("102");
    f.ui()->MemoAgente->setPlainText("102");
    auto printOnce = [&](bool accept, const QString& shot) {
      bool listed = false;
      kevra::ui::whenModal([&](QWidget* w) {
        auto* print = qobject_cast<QDialog*>(w);
        ASSERT_NE(print, nullptr);
        for (int waited = 0; waited < 20000 && !listed; waited += 20) {
          for (auto* m : w->findChildren<QFileSystemModel*>())
            listed = listed || m->rowCount(m->index(folder)) >= 4;  // erp.db and its schemas' files
          QTest::qWait(20);
        }
        QTest::qWait(300);  // the listing's results reach the model through the event loop
        saveShot(*w, shot);
        if (auto* file = w->findChild<QLineEdit*>("filename")) file->setText(tmp.filePath("impressao.pdf"));
        accept ? print->accept() : print->reject();
      });
      f.B_Imprime()->click();
      EXPECT_TRUE(listed) << "the print dialog did not list the database's folder";
    };
    auto send = [&] {
      kevra::ui::whenModal([&](QWidget* r) {
        auto* check = qobject_cast<TF_CheckTabelaPrecoEmail*>(r);
        ASSERT_NE(check, nullptr);
        auto* m = check->ui()->DBGrid1->model();
        for (int i = 0; i < m->rowCount(); ++i) rows << m->index(i, 1).data().toString();
        check->reject();
      });
      f.B_Envia()->click();
    };
    printOnce(true, "price_table_print_over_database_accepted.png");
    send();
    EXPECT_EQ(sqlite3(queue, {".timeout 5000", "SELECT COUNT(*) FROM NOTIFICACAO"}), "1");
    printOnce(false, "price_table_print_over_database_cancelled.png");
    EXPECT_EQ(sqlite3(queue, {".timeout 5000", "BEGIN IMMEDIATE",
                              "UPDATE KV_SEQUENCE SET NEXT_VALUE = NEXT_VALUE + 1 WHERE SEQUENCE_NAME LIKE '%NOTIFICACAO'",
                              "SELECT changes()", "COMMIT"}),
              "1");
    send();
    EXPECT_EQ(kevra::erpdb::statementsInProgress(), QStringList());  // idle, the dialog still shows
    f.close();
  }
  qputenv("HOME", home);
  QDir::setCurrent(cwd);
  qunsetenv("TMPDIR");
  EXPECT_EQ(rows, QStringList({"Tabela de Preço enviada com sucesso.", "Tabela de Preço enviada com sucesso."}))
      << rows.join(" | ").toStdString();
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.last().text.toStdString());
  db.dropHandle();
  host.reset();  // the host ends
  EXPECT_EQ(sqlite3(queue, {".timeout 5000", "SELECT COUNT(*) FROM NOTIFICACAO"}), "2");
  EXPECT_EQ(sqlite3(queue, {".timeout 5000", "PRAGMA integrity_check"}), "ok");
}

// The database's files deleted while the dialog is open on the host's session (`rm -f demo*`),
// then Envia for two agents: SQLite would commit each e-mail into the deleted files, and the
// results would say sent for e-mails that are gone once the host ends. Each agent's e-mail is
// refused: the queue writer's box names the file and says what happened, and each agent has
// the row of an e-mail not sent, not the row of one sent.
TEST(PriceTableSending, EmailsIntoDeletedDatabaseFilesAreNotReportedSent) {
  kevra::test::ErpFixture erp;
  kevra::db::Database db("Data_Base");
  erp.adopt(db);
  erp.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");
  QTemporaryDir tmp;
  qputenv("TMPDIR", tmp.path().toUtf8());
  ScriptedMessageBoxes boxes;
  TF_RTabelaPrecoEmail f;
  f.show();
  f.ui()->MemoAgente->setPlainText("101\n102");
  const QDir pasta = QFileInfo(erp.path()).dir();
  for (const QString& file : pasta.entryList({"erp*"}, QDir::Files)) ASSERT_TRUE(QFile::remove(pasta.filePath(file)));
  std::vector<QStringList> rows;
  kevra::ui::whenModal([&](QWidget* r) {
    auto* check = qobject_cast<TF_CheckTabelaPrecoEmail*>(r);
    ASSERT_NE(check, nullptr);
    auto* m = check->ui()->DBGrid1->model();
    for (int i = 0; i < m->rowCount(); ++i) {
      check->ui()->DBGrid1->setCurrentIndex(m->index(i, 0));
      rows.push_back({m->index(i, 0).data().toString(), m->index(i, 1).data().toString(),
                      check->ui()->DBRichEdit1->toPlainText()});
    }
    saveShot(*check, "price_table_results_files_deleted.png");
    check->reject();
  });
  f.B_Envia()->click();
  qunsetenv("TMPDIR");

  const QString naoEnviado =
      "Não foi possível enviar o email para este representante. Por favor, informe o setor responsável.";
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], QStringList({"Carlos Eduardo Schmitt Representações", naoEnviado, ""}));
  EXPECT_EQ(rows[1], QStringList({"Luciana Martins Rep. Comerciais", naoEnviado, ""}));
  QStringList caixas;
  for (const auto& b : boxes.boxes()) caixas << b.text;
  const QString recusa = QString("Erro ao gerar Notificação. Erro: Não foi possível gravar no banco de dados %1: o "
                                 "arquivo %2 foi apagado ou substituído enquanto estava em uso")
                             .arg(erp.path(), kevraFile(erp.path()));
  ASSERT_EQ(caixas.size(), 4) << caixas.join(" | ").toStdString();
  for (int agente = 0; agente < 2; ++agente) {
    EXPECT_TRUE(caixas[2 * agente].startsWith(recusa)) << caixas[2 * agente].toStdString();
    EXPECT_EQ(caixas[2 * agente + 1], "Erro ao enviar tabela de preço");
  }
  EXPECT_EQ(erp.count("KEVRA.NOTIFICACAO"), 0);  // nothing even in the files the session still holds
  EXPECT_TRUE(pdfFiles(tmp.path()).isEmpty());
  EXPECT_TRUE(f.B_Envia()->isEnabled());
}

}  // namespace
