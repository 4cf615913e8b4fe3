// The host's pieces: its command line, the demo database with the hand-over rows, the plug-in
// loader's errors, and the window's handling of an error raised by an export.
#include "host/app/HostDatabase.h"
#include "host/app/HostOptions.h"
#include "host/app/HostProgram.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "host/app/RegionalSettings.h"
#include "platform/erpdb/erp_database.h"
#include "platform/db/dialect.h"
#include "platform/db/session.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "platform/ui/window_placement.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace kevra::host;
using ::testing::HasSubstr;

namespace {

TEST(HostOptions, ParsesEachOptionAndRefusesBadValues) {
  const struct {
    QStringList args;
    bool ok;
    int exitCode;
  } cases[] = {
      {{}, true, 0},
      {{"--smoke", "--database", "/tmp/x.db", "--library", "/tmp/p.so", "--language", "3", "--company", "2"}, true, 0},
      {{"--help"}, false, 0},
      {{"--language", "4"}, false, 2},
      {{"--language", "x"}, false, 2},
      {{"--company", "0"}, false, 2},
      {{"--database"}, false, 2},
      {{"--no-such-option"}, false, 2},
      {{"stray"}, false, 2},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = parseHostOptions(QStringList{"kevra_host"} + c.args);
    EXPECT_EQ(parsed.options.has_value(), c.ok) << c.args.join(' ').toStdString();
    EXPECT_EQ(parsed.exitCode, c.exitCode) << c.args.join(' ').toStdString();
  }
  const HostOptions o = *parseHostOptions({"kevra_host", "--smoke", "--database", "/tmp/x.db",
                                           "--language", "3", "--company", "2"}).options;
  EXPECT_TRUE(o.smoke);
  EXPECT_EQ(o.databasePath, "/tmp/x.db");
  EXPECT_EQ(o.language, 3);
  EXPECT_EQ(o.company, 2);
  EXPECT_FALSE(parseHostOptions({"kevra_host"}).options->smoke);
}

// The host's command-line messages are in the language that --language asks for, as kevra_host
// sets it before it parses the rest; a language it cannot take leaves Portuguese.
TEST(HostOptions, MessagesFollowTheLanguageAskedFor) {
  const struct {
    QStringList args;
    int language;
    const char* message;
  } cases[] = {
      {{"--company", "0"}, 1, "--company aceita um código de empresa positivo, não \"0\"."},
      {{"--language", "2", "--company", "x"}, 2, "--company acepta un código de empresa positivo, no \"x\"."},
      {{"--company=-3", "--language=3"}, 3, "--company takes a positive company code, not \"-3\"."},
      {{"--language", "7"}, 1, "--language aceita 1, 2 ou 3, não \"7\"."},
      {{"--language", "3", "stray"}, 3, "Unexpected argument: stray"},
      {{"--language", "2", "--help"}, 2, "Empresa entregada al plug-in como su empresa por defecto."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const QStringList arguments = QStringList{"kevra_host"} + c.args;
    EXPECT_EQ(languageArgument(arguments), c.language);
    useHostLanguage(languageArgument(arguments));
    EXPECT_THAT(parseHostOptions(arguments).message.toStdString(), HasSubstr(c.message));
  }
  useHostLanguage(1);
}

// The host shows texts of three kinds, each in one catalog: its own, its CTRC form's, and those
// of the layers it shares with the plug-in (the database's files, the dialogs), which stand in
// the plug-in's catalog beside the host's own and read the same whichever program shows them.
TEST(HostOptions, EveryTextTheHostShowsFollowsItsLanguage) {
  const struct {
    int language;
    const char* own;
    const char* form;
    const char* shared;
  } cases[] = {
      {1, "Fretes CTRC", "Pendente", "O banco de dados já existe: %1"},
      {2, "Fletes CTRC", "Pendiente", "La base de datos ya existe: %1"},
      {3, "CTRC freight", "Pending", "The database already exists: %1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    useHostLanguage(c.language);
    EXPECT_EQ(QCoreApplication::translate("kevra::host::MainWindow", "Fretes CTRC"), c.own);
    EXPECT_EQ(QCoreApplication::translate("TF_Fretes_CTRC", "Pendente"), c.form);
    EXPECT_EQ(QCoreApplication::translate("kevra::erpdb::DatabaseFiles", "O banco de dados já existe: %1"),
              c.shared);
  }
  useHostLanguage(1);
}

// The demo database lies in a folder of its own under the user's data folder, where no file
// dialog of the process starts.
TEST(HostOptions, TheDefaultDatabaseHasAFolderOfItsOwn) {
  const QFileInfo database(defaultDatabasePath());
  EXPECT_EQ(database.fileName(), "demo.db");
  EXPECT_EQ(database.absoluteDir().dirName(), "database");
  EXPECT_EQ(database.absolutePath(),
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("database"));
  EXPECT_NE(QDir(kevra::ui::dialogStartFolder()).absolutePath(), database.absolutePath());
  EXPECT_NE(QDir::homePath(), database.absolutePath());
}

TEST(HostRegionalSettings, OnlyALocaleOtherThanCOrPosixKeepsTheEnvironmentsSettings) {
  const struct {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    bool own;
  } cases[] = {
      {"", "", "", false},
      {"", "", "C", false},
      {"", "", "POSIX", false},
      {"", "", "C.UTF-8", false},
      {"", "", "C.utf8", false},
      {"", "", "en_US.UTF-8", true},
      {"", "", "pt_BR.UTF-8", true},
      {"", "de_DE.UTF-8", "C", true},          // numbers follow LC_NUMERIC
      {"", "C", "en_US.UTF-8", false},
      {"C", "", "en_US.UTF-8", false},         // LC_ALL decides over the others
      {"fr_FR.UTF-8", "C", "C", true},
      {"", "", "Catalan", true},               // a name that only starts with C
  };
  for (const auto& c : cases)
    EXPECT_EQ(namesOwnLocale(c.lcAll, c.lcNumeric, c.lang), c.own)
        << "LC_ALL=" << c.lcAll << " LC_NUMERIC=" << c.lcNumeric << " LANG=" << c.lang;
}

// Writes a file that is not what its name says (a database, a library); returns its path.
QString writeJunk(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
  return path;
}

// The rows of kevra.kevra_session in the order the plug-in reads them.
QStringList sessionRows(kevra::db::Session& session) {
  kevra::db::ExecResult r = session.dialect()->execute(
      session.database(), "select name, c_value from kevra.kevra_session order by n_value", {});
  EXPECT_TRUE(r.ok()) << r.error.toStdString();
  QStringList rows;
  while (r.cursor && r.cursor->next())
    rows << r.cursor->value(0).toString() + "=" + r.cursor->value(1).toString();
  return rows;
}

TEST(HostDatabase, CreatesSeedsAndReopensTheDemoDatabaseAndWritesTheHandOver) {
  QTemporaryDir dir;
  const QString path = dir.filePath("nested/demo.db");
  {
    HostDatabase db(path);
    EXPECT_TRUE(db.created());
    db.writeHandOver(2, 3);
    db.writeHandOver(2, 3);  // a second start replaces the rows instead of doubling them
    EXPECT_EQ(sessionRows(*db.session()),
              (QStringList{"*BDE*SERVER NAME=" + QFileInfo(path).absoluteFilePath(),
                           "*BDE*USER NAME=" + HostDatabase::defaultUser(), "*BDE*LANGUAGE=2", "*BDE*DEFAULT COMPANY=3"}));
    // The session works for that company, as the ERP's does after its login.
    kevra::db::ExecResult r = db.session()->dialect()->execute(
        db.session()->database(), "select KEVRA.PKG_KEVRA.Get_Empresa from dual", {});
    ASSERT_TRUE(r.ok() && r.cursor && r.cursor->next()) << r.error.toStdString();
    EXPECT_EQ(r.cursor->value(0).toInt(), 3);
  }
  HostDatabase again(path);
  EXPECT_FALSE(again.created());
  EXPECT_EQ(sessionRows(*again.session()).size(), 4);
}

TEST(HostDatabase, AFileThatIsNoDatabaseGivesAClearError) {
  QTemporaryDir dir;
  const QString path = writeJunk(dir.filePath("demo.db"), "this is not a database");
  try {
    HostDatabase db(path);
    FAIL() << "opened";
  } catch (const DatabaseOpenError& e) {
    EXPECT_THAT(e.what(), HasSubstr(path.toStdString()));
  }
  EXPECT_TRUE(QFile::exists(path));  // not ours to remove
}

TEST(PluginLibrary, ErrorsNameTheLibrary) {
  QTemporaryDir dir;
  EXPECT_THAT([&] { PluginLibrary(dir.filePath("missing.so")); },
              ::testing::ThrowsMessage<PluginError>(HasSubstr("missing.so não existe")));
  const QString junk = writeJunk(dir.filePath("junk.so"), "not an ELF file");
  EXPECT_THAT([&] { PluginLibrary{junk}; },
              ::testing::ThrowsMessage<PluginError>(HasSubstr("junk.so não pôde ser carregada")));
}

// The box is in the language the host was asked for (and hands the plug-in).
TEST(HostProgram, AnUnknownDefaultCompanyIsNamedAndTheHostDoesNotStart) {
  QTemporaryDir dir;
  HostOptions options;
  options.databasePath = dir.filePath("erp.db");
  options.pluginPath = dir.filePath("missing.so");  // the company's verdict comes first
  options.company = 99;
  const std::string path = QFileInfo(options.databasePath).absoluteFilePath().toStdString();
  const struct {
    int language;
    std::string told;
  } languages[] = {
      {1, "A empresa 99 não existe no banco de dados " + path + ". Suas empresas: 1 ("},
      {2, "La empresa 99 no existe en la base de datos " + path + ". Sus empresas: 1 ("},
      {3, "Company 99 does not exist in the database " + path + ". Its companies: 1 ("},
  };
  for (const auto& l : languages) {
    options.language = l.language;
    for (const bool smoke : {false, true}) {
      SCOPED_TRACE(std::to_string(l.language) + (smoke ? " --smoke" : " with its window"));
      options.smoke = smoke;
      kevra::ui::ScriptedMessageBoxes boxes;
      EXPECT_EQ(runHost(options, [](MainWindow&) { ADD_FAILURE() << "the window opened"; }), 2);
      if (smoke) {
        EXPECT_TRUE(boxes.empty());
        continue;
      }
      ASSERT_EQ(boxes.count(), 1);
      EXPECT_EQ(boxes.last().icon, kevra::ui::MessageBox::Icon::Error);
      EXPECT_EQ(boxes.last().title, "KEVRA ERP");
      EXPECT_THAT(boxes.last().text.toStdString(), ::testing::StartsWith(l.told));
      EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr(", 2 ("));
    }
  }
  useHostLanguage(1);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

// The database opens on its own thread while the plug-in loads; what is told, and the exit code,
// is as if the two happened one after the other, the database first.
TEST(HostProgram, TheDatabasesErrorComesBeforeThePluginsAndEachEndsTheStart) {
  QTemporaryDir dir;
  const QString notADatabase = writeJunk(dir.filePath("junk.db"), "this is not a database");
  struct Case {
    const char* name;
    QString database, plugin;
    std::string told;
  };
  const Case cases[] = {
      {"a broken database, a missing plug-in", notADatabase, dir.filePath("missing.so"),
       "O banco de dados de demonstração " + notADatabase.toStdString() + " não pôde ser aberto"},
      {"a broken database, the plug-in", notADatabase, KEVRA_PLUGIN_PATH,
       "O banco de dados de demonstração " + notADatabase.toStdString() + " não pôde ser aberto"},
      {"a new database, a missing plug-in", dir.filePath("new/erp.db"), dir.filePath("missing.so"),
       "missing.so não existe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options;
    options.databasePath = c.database;
    options.pluginPath = c.plugin;
    kevra::ui::ScriptedMessageBoxes boxes;
    EXPECT_EQ(runHost(options, [](MainWindow&) { ADD_FAILURE() << "the window opened"; }), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr(c.told));
  }
  EXPECT_TRUE(QFile::exists(notADatabase));  // not ours to remove
  EXPECT_TRUE(QFile::exists(dir.filePath("new/erp.db")));  // created and seeded all the same
}

// The database's files deleted between two starts: the second start, with its window, shows in
// the host's language a warning box that the database is not the one it had, before it goes
// on (here to a plug-in that is missing); with --smoke it shows no box.
TEST(HostProgram, ADatabaseThatIsNotTheOneItHadIsToldInABoxInTheHostsLanguage) {
  const struct {
    int language;
    const char* told;
  } languages[] = {
      {1, "O banco de dados %1 não existe mais: seus arquivos foram apagados ou movidos"},
      {2, "La base de datos %1 ya no existe: sus archivos fueron borrados o movidos"},
      {3, "The database %1 no longer exists: its files were deleted or moved"},
  };
  for (const auto& l : languages)
    for (const bool smoke : {false, true}) {
      SCOPED_TRACE(std::to_string(l.language) + (smoke ? " --smoke" : " with its window"));
      QTemporaryDir dir;
      HostOptions options;
      options.databasePath = dir.filePath("erp.db");
      options.pluginPath = dir.filePath("missing.so");
      options.language = l.language;
      options.smoke = smoke;
      { HostDatabase first(options.databasePath); }
      for (const QString& f : QDir(dir.path()).entryList({"erp*"}, QDir::Files)) ASSERT_TRUE(QFile::remove(dir.filePath(f)));
      kevra::ui::ScriptedMessageBoxes boxes;
      EXPECT_EQ(runHost(options, [](MainWindow&) { ADD_FAILURE() << "the window opened"; }), 1);
      if (smoke) {
        EXPECT_TRUE(boxes.empty());
        continue;
      }
      ASSERT_EQ(boxes.count(), 2) << boxes.last().text.toStdString();  // then the missing plug-in's
      EXPECT_EQ(boxes.boxes()[0].icon, kevra::ui::MessageBox::Icon::Warning);
      EXPECT_EQ(boxes.boxes()[0].title, "KEVRA ERP");
      EXPECT_THAT(boxes.boxes()[0].text.toStdString(),
                  ::testing::StartsWith(QString::fromUtf8(l.told).arg(dir.filePath("erp.db")).toStdString()));
    }
  useHostLanguage(1);
}

TEST(MainWindow, AnErrorOfAnExportIsShownAndTheWindowGoesOn) {
  PluginLibrary plugin(KEVRA_PLUGIN_PATH);
  MainWindow window(plugin, "demo");
  EXPECT_NE(window.ctrcLayout(), nullptr);
  kevra::ui::ScriptedMessageBoxes boxes;
  window.callPlugin("Enviar tabela de preço…", [] { throw std::runtime_error("Tabela indisponível"); });
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Enviar tabela de preço…");
  EXPECT_EQ(boxes.last().text, "Tabela indisponível");
  plugin.LibExit();
}

}  // namespace
