/*
 * Sets up the plug-in's database component and prepares each session that it logs in to by itself.
 * The constructor hands Database1 its login settings, starting parameters, connector and
 * after-connect handler, and create() then loads the optional component translations. The queries
 * here find the database through the alias "Data_Base", so the constructor and the queries must
 * use the same one. After an own login the role, the NLS parameters and the company are set in
 * that order, and a failure stops the steps after it.
 */
#include "core/datamodule/U_Datamodule_Library.h"

#include "core/boundary/FormatSettings.h"
#include "core/datamodule/OwnLogin.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// The empresa parameter of the set-company block, bound as a floating-point number.
void executaSetEmpresa(kevra::db::Query& q, double empresa) {
  q.setSql({QStringLiteral("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(:empresa); END;")});
  q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
  q.execSql();
}

}  // namespace

TDataModule_Library* TDataModule_Library::create() {
  auto* module = kevra::ui::Application::instance().create<TDataModule_Library>();
  try {
    // The handler runs on a finished module, so a std::exception from the translation file costs
    // only the translations. DataModule_Library is not assigned yet: the caller sets it from the
    // return value, so the handler must work on its own object.
    module->DataModuleCreate(module);
  } catch (const std::exception& e) {
    kevra::ui::Application::instance().handleException(e);
  }
  return module;
}

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner),
      Database1_(std::make_unique<kevra::db::Database>(QStringLiteral("Data_Base"))),
      siLangDispatcher_Main_(new kevra::i18n::LanguageDispatcher(this)),
      cxLocalizer_(new cxLocalizer(this)) {
  setObjectName(QStringLiteral("DataModule_Library"));
  siLangDispatcher_Main_->setObjectName(QStringLiteral("siLangDispatcher_Main"));
  cxLocalizer_->setObjectName(QStringLiteral("cxLocalizer"));
  const kevra::db::LoginSettings settings = kevra::db::LoginSettings::fromEnvironment();
  Database1_->setLoginSettings(settings);
  Database1_->setParams(defaultParams(settings));
  Database1_->setConnector(&kevra::core::ownLoginSession);
  Database1_->setAfterConnect([this](kevra::db::Database& db) { Database1AfterConnect(db); });
}

TDataModule_Library::~TDataModule_Library() {
  // LibExit clears the variable before it deletes, so this test matters when the owner deletes the
  // module: the variable would otherwise keep pointing at freed memory.
  if (DataModule_Library == this) DataModule_Library = nullptr;
}

QStringList TDataModule_Library::defaultParams(const kevra::db::LoginSettings& settings) {
  // A missing setting becomes an empty value, such as "SERVER NAME=", so the module can be built
  // without it; ownLoginSession raises the error at login.
  return {
      QStringLiteral("SERVER NAME=") + settings.serverName.value_or(QString()),
      QStringLiteral("NET PROTOCOL=TNS"),
      QStringLiteral("OPEN MODE=READ/WRITE"),
      QStringLiteral("SCHEMA CACHE SIZE=8"),
      QStringLiteral("LANGDRIVER=BLLT1PT0"),
      QStringLiteral("SQLQRYMODE=SERVER"),
      QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
      QStringLiteral("SCHEMA CACHE TIME=-1"),
      QStringLiteral("MAX ROWS=-1"),
      QStringLiteral("BATCH COUNT=200"),
      QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
      QStringLiteral("SCHEMA CACHE DIR="),
      QStringLiteral("ENABLE BCD=FALSE"),
      QStringLiteral("ENABLE INTEGERS=FALSE"),
      QStringLiteral("LIST SYNONYMS=NONE"),
      QStringLiteral("ROWSET SIZE=20"),
      QStringLiteral("BLOBS TO CACHE=6144"),
      QStringLiteral("BLOB SIZE=8192"),
      QStringLiteral("USER NAME=") + settings.adminUser.value_or(QString()),
      QStringLiteral("PASSWORD=") + settings.adminPassword.value_or(QString()),
      QStringLiteral("DEFAULT COMPANY=1"),
  };
}

QString TDataModule_Library::translationFilePath() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate(QObject*) {
  const QString path = translationFilePath();
  if (!QFileInfo::exists(path)) return;
  cxLocalizer_->LoadFromFile(path);
  // Must follow the load, because the index is clamped to the languages present: with three
  // sections it selects the second, with only one it becomes 0.
  cxLocalizer_->SetLanguageIndex(1);
  cxLocalizer_->SetActive(true);
}

void TDataModule_Library::Database1AfterConnect(kevra::db::Database& Sender) {
  // The role password cannot travel as a bound value in SET ROLE: it joins the text only once
  // it has the password's fixed shape.
  const QString rolePassword = Sender.loginSettings().checkedRolePassword();
  kevra::db::Query q(QStringLiteral("Data_Base"));
  q.setSql({QStringLiteral("SET ROLE KEVRA_USER IDENTIFIED BY ") + rolePassword});
  try {
    q.execSql();
  } catch (const kevra::db::DatabaseError& e) {
    // The database's message goes on, but never with the password in it.
    QString message = e.message();
    message.replace(rolePassword, QStringLiteral("*****"));
    throw kevra::db::DatabaseError(message);
  }
  q.setSql({QStringLiteral("BEGIN KEVRA.SET_NLS_PARAMETERS; END;")});
  q.execSql();
  // Read from the list in force at this login: 1 from defaultParams, or the host's value once
  // DBSync has replaced the list. Text that is not a number gives 1.0.
  const double empresa =
      kevra::core::TryStrToFloat(Sender.paramValue(QStringLiteral("DEFAULT COMPANY"))).value_or(1.0);
  executaSetEmpresa(q, empresa);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  kevra::db::Query q(QStringLiteral("Data_Base"));
  executaSetEmpresa(q, codigo_empresa);
}
