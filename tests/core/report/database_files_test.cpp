// Writes at a user's choice aimed at the open database's files: a print to file, the CTRC text
// save (the printer stream to a file) and the exports, at each file of the session's database
// (main, schema, its "-wal", "-shm" and lock files), named directly, through a link and under a
// hard link's other name. Each is refused with a message that names the file, and the file is
// the same afterwards (checked by its status, never by opening it).
#include "core/baseforms/TF_Consult_Form5.h"
#include "core/boundary/Lifecycle.h"
#include "core/boundary/SharedInstances.h"
#include "core/datamodule/U_Datamodule_Library.h"
#include "core/report/Planilha.h"
#include "core/report/TF_RelatorioExportar.h"
#include "core/report/TF_Print_Form5.h"
#include "host/app/HostDatabase.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/textprint/preview_dialog.h"
#include "platform/textprint/print_output.h"
#include "platform/ui/message_box.h"
#include "platform/ui/protected_files.h"
#include "support/modal_test.h"
#include "support/window_fit_check.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::HasSubstr;

namespace {

struct Status {
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const Status& o) const {
    return inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

Status statusOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return {st.st_ino, st.st_size, st.st_mtim};
}

// Answers No to Qt's own questions while alive: a dialog that took a database file asks whether
// to replace it, and the fault then fails the test instead of holding it up. Counts them.
class QtQuestionsAnsweredNo {
 public:
  QtQuestionsAnsweredNo() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++asked_;
        box->reject();
      }
    });
    timer_.start(50);
  }
  int asked() const { return asked_; }

 private:
  QTimer timer_;
  int asked_ = 0;
};

// The session's database, handed to the plug-in's core as DBSync hands it.
class DatabaseFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    database = new kevra::host::HostDatabase(dir->filePath(QStringLiteral("db/erp.db")));
    database->writeHandOver(1, 1);
    kevra::core::exigeBibliotecaAtiva("DBSync");
    kevra::core::DBSync(database->session());
  }
  static void TearDownTestSuite() {
    kevra::core::LibExit();
    delete database;
    delete dir;
  }
  static inline QTemporaryDir* dir = nullptr;
  static inline kevra::host::HostDatabase* database = nullptr;
};

TEST_F(DatabaseFiles, WritesAimedAtThemAreRefusedAndLeaveThemAsTheyWere) {
  const QDir db(dir->filePath(QStringLiteral("db")));
  QStringList files;
  for (const char* name : {"erp.db", "erp.KEVRA.db", "erp.KEVRA_FIN.db", "erp.db-wal", "erp.KEVRA.db-shm", "erp.db-lock"})
    if (QFileInfo::exists(db.filePath(QLatin1String(name)))) files << db.filePath(QLatin1String(name));
  // The main file, a schema's file and at least one companion of each kind.
  ASSERT_GE(files.size(), 5) << files.join(QStringLiteral(", ")).toStdString();

  const QDir elsewhere(dir->path());
  struct Writer {
    const char* what;
    std::function<void(const QString&)> write;
  };
  const Writer writers[] = {
      {"print to file", [](const QString& path) {
         QPrinter printer(QPrinter::HighResolution);
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(path);
         kevra::report::PrintOptions options;
         options.showDialog = false;
         options.printer = &printer;
         kevra::report::print(kevra::report::Document{}, options);
       }},
      {"CTRC text save", [](const QString& path) {
         kevra::textprint::sendToTarget(QByteArrayLiteral("\x1b@CTRC\f"), {path, {}}, QStringLiteral("CTRC"));
       }},
      {"export to PDF", [](const QString& path) {
         kevra::report::Report report;
         TF_Print_Form5 form;
         form.exportar_pdf(report, path);
       }},
      {"export to a workbook", [](const QString& path) { kevra::core::Planilha book(path); }},
  };
  kevra::ui::ScriptedMessageBoxes boxes;  // an overwrite question would be answered Yes
  for (const QString& file : files) {
    const QString name = QFileInfo(file).fileName();
    const QString link = elsewhere.filePath(QStringLiteral("link-to-") + name);
    ASSERT_TRUE(QFile::link(file, link));
    const QString linkToLink = elsewhere.filePath(QStringLiteral("link-to-link-to-") + name);
    ASSERT_TRUE(QFile::link(link, linkToLink));
    const QString hard = elsewhere.filePath(QStringLiteral("hard-") + name);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()), 0);
    for (const QString& target : {file, link, linkToLink, hard, dir->filePath(QStringLiteral("db/./") + name)}) {
      for (const Writer& writer : writers) {
        SCOPED_TRACE(std::string(writer.what) + " to " + target.toStdString());
        const Status before = statusOf(file);
        boxes.answer(kevra::ui::MessageBox::Yes);
        try {
          writer.write(target);
          ADD_FAILURE() << "written";
        } catch (const kevra::ui::ProtectedFileError& e) {
          EXPECT_THAT(e.what(), HasSubstr(file.toStdString()));
          EXPECT_THAT(e.what(), HasSubstr("banco de dados"));
        }
        EXPECT_TRUE(statusOf(file) == before) << "the file changed";
        boxes.clear();
      }
    }
  }
  // A file beside them is written as before.
  const QString beside = db.filePath(QStringLiteral("ctrc.prn"));
  kevra::textprint::sendToTarget(QByteArrayLiteral("CTRC"), {beside, {}}, QStringLiteral("CTRC"));
  EXPECT_EQ(QFileInfo(beside).size(), 4);
}

TEST_F(DatabaseFiles, ThePrintDialogRefusesThemAndStaysOpenForAnotherChoice) {
  const QString file = dir->filePath(QStringLiteral("db/erp.KEVRA.db"));
  const QString other = dir->filePath(QStringLiteral("report.pdf"));
  const Status before = statusOf(file);
  kevra::ui::ScriptedMessageBoxes boxes;
  const QtQuestionsAnsweredNo questions;
  bool stillOpen = false, shown = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    answer.stop();
    shown = true;
    auto* output = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->isEnabled()) << "no printing to a file on this machine";
    output->setText(file);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    stillOpen = dialog->isVisible();
    output->setText(other);  // a file of the user's: Qt's own checks, then the print
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    if (dialog->isVisible()) dialog->reject();  // a fault fails the test, never holds it up
  });
  answer.start(20);
  EXPECT_TRUE(kevra::report::print(kevra::report::Document{}, {}));
  EXPECT_GT(QFileInfo(other).size(), 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(stillOpen) << "the dialog took the database file";
  EXPECT_EQ(questions.asked(), 0) << "Qt asked whether to replace the database file";
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr(file.toStdString()));
  EXPECT_TRUE(statusOf(file) == before);
}

// The save dialogs (the CTRC preview's, the report export's) refuse them before Qt's own question
// whether to replace the file, and stay open: the next name is taken.
TEST_F(DatabaseFiles, TheSaveDialogsRefuseThemBeforeAskingToReplaceAndStayOpen) {
  const QString file = dir->filePath(QStringLiteral("db/erp.KEVRA.db"));
  const Status before = statusOf(file);
  struct Case {
    const char* name;
    const char* screenshot;  // of the dialog left open by the refusal
    QString other;           // the name chosen after the refusal
    std::function<void(const QString& other)> run;  // opens the dialog, then checks what the other name gave
  } cases[] = {
      {"the CTRC preview's save", "save_refused_ctrc.png", dir->filePath(QStringLiteral("ctrc.prn")),
       [](const QString& other) {
         const kevra::textprint::PageSettings settings{36, 140, 6, 17};
         kevra::textprint::PreviewDialog preview({kevra::textprint::Page{}}, settings, QStringLiteral("CTRC"));
         preview.show();
         preview.findChild<QPushButton*>(QStringLiteral("B_Salvar"))->click();
         EXPECT_GT(QFileInfo(other).size(), 0);
       }},
      {"the report export's file", "save_refused_export.png", dir->filePath(QStringLiteral("relatorio.xlsx")),
       [](const QString& other) {
         TF_RelatorioExportar form;
         form.show();
         form.b_arquivo()->click();
         EXPECT_EQ(form.caminho()->text(), other);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kevra::ui::ScriptedMessageBoxes boxes;
    const QtQuestionsAnsweredNo questions;
    bool stillOpen = false;
    kevra::ui::whenModal([&](QWidget* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(file);
      QTest::keyClick(name, Qt::Key_Return);
      stillOpen = dialog->isVisible();
      kevra::test::saveScreenshot(dialog, QString::fromLatin1(c.screenshot));
      name->setText(c.other);
      QTest::keyClick(name, Qt::Key_Return);
      if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();  // a fault fails, never waits
    });
    c.run(c.other);
    EXPECT_TRUE(stillOpen) << "the save dialog closed on the database file";
    EXPECT_EQ(questions.asked(), 0) << "Qt asked whether to replace the database file";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr(file.toStdString()));
    EXPECT_TRUE(statusOf(file) == before);
  }
}

// The base forms keep a print dialog of their own (the printer set-up); both refuse a database
// file before the dialog opens it, and stay open.
TEST_F(DatabaseFiles, TheBaseFormsPrintDialogsRefuseThemBeforeOpeningThem) {
  const QString file = dir->filePath(QStringLiteral("db/erp.db"));
  const Status before = statusOf(file);
  TF_Print_Form5 printForm;
  TF_Consult_Form5 consultForm;
  const struct {
    const char* form;
    QPrintDialog* dialog;
  } dialogs[] = {{"TF_Print_Form5", printForm.PrintDialog1()}, {"TF_Consult_Form5", consultForm.PrintDialog1()}};
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.form);
    kevra::ui::ScriptedMessageBoxes boxes;
    const QtQuestionsAnsweredNo questions;
    bool stillOpen = false;
    QTimer::singleShot(0, d.dialog, [&] {
      auto* output = d.dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      ASSERT_NE(output, nullptr);
      output->setEnabled(true);
      output->setText(file);
      d.dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      stillOpen = d.dialog->isVisible();
      d.dialog->reject();
    });
    d.dialog->exec();
    EXPECT_TRUE(stillOpen) << "the dialog took the database file";
    EXPECT_EQ(questions.asked(), 0) << "Qt asked whether to replace the database file";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr(file.toStdString()));
  }
  EXPECT_TRUE(statusOf(file) == before);
}

TEST_F(DatabaseFiles, TheRefusalIsToldInTheSessionsLanguage) {
  const QString file = dir->filePath(QStringLiteral("db/erp.KEVRA.db"));
  const QString link = dir->filePath(QStringLiteral("kevra.prn"));
  ASSERT_TRUE(QFile::link(file, link));
  EXPECT_EQ(kevra::ui::protectedFileAt(file), file);
  EXPECT_EQ(kevra::ui::protectedFileAt(dir->filePath(QStringLiteral("db/erp.KEVRA.db.bak"))), QString());
  const auto refusal = [](const QString& path) -> QString {
    try {
      kevra::ui::refuseProtectedFile(path);
    } catch (const kevra::ui::ProtectedFileError& e) {
      return QString::fromUtf8(e.what());
    }
    return QStringLiteral("not refused");
  };
  struct Case {
    int language;
    QString direct, throughLink;
  };
  const Case cases[] = {
      {1, QStringLiteral("O arquivo \"%1\" é um arquivo do banco de dados aberto e não pode ser substituído. Escolha outro arquivo."),
       QStringLiteral("O arquivo \"%2\" é o arquivo \"%1\" do banco de dados aberto e não pode ser substituído. Escolha outro arquivo.")},
      {2, QStringLiteral("El archivo \"%1\" es un archivo de la base de datos abierta y no se puede sustituir. Elija otro archivo."),
       QStringLiteral("El archivo \"%2\" es el archivo \"%1\" de la base de datos abierta y no se puede sustituir. Elija otro archivo.")},
      {3, QStringLiteral("The file \"%1\" is a file of the open database and cannot be replaced. Choose another file."),
       QStringLiteral("The file \"%2\" is the open database's file \"%1\" and cannot be replaced. Choose another file.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    DataModule_Library->siLangDispatcher_Main().setActiveLanguage(c.language);
    EXPECT_EQ(refusal(file), c.direct.arg(file));
    EXPECT_EQ(refusal(link), c.throughLink.arg(file, link));
  }
  DataModule_Library->siLangDispatcher_Main().setActiveLanguage(1);
}

}  // namespace
