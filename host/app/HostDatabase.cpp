#include "host/app/HostDatabase.h"

#include "platform/erpdb/erp_database.h"
#include "platform/db/dialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QSqlDatabase>
#include <QSqlDriver>

// The host's texts are in the language it speaks (useHostLanguage), on the database's own opening
// thread too: translation is safe there.
namespace kevra::host {
namespace {

void run(kevra::db::Session& session, const QString& sql, std::vector<kevra::db::BoundValue> params) {
  const kevra::db::ExecResult r = session.dialect()->execute(session.database(), sql, params);
  if (!r.error.isEmpty())
    throw DatabaseOpenError(QCoreApplication::translate("kevra::host::HostDatabase",
                                                        "A entrega da sessão não pôde ser gravada: %1")
                                .arg(r.error)
                                .toStdString());
}

// The identities of the databases the host opened, one per absolute path, in the host's own
// settings under the user's configuration folder (never beside the database, whose folder a
// user may clean or replace whole).
std::unique_ptr<QSettings> rememberedDatabases() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KEVRA"),
                                     QStringLiteral("kevra_host"));
}

QString rememberedKey(const QString& path) {
  return QStringLiteral("databases/") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

}  // namespace

HostDatabase::HostDatabase(const QString& path, const QString& user)
    : path_(QFileInfo(path).absoluteFilePath()) {
  const auto fail = [this](const char* message, const std::exception& e) {
    return DatabaseOpenError(QCoreApplication::translate("kevra::host::HostDatabase", message)
                                 .arg(path_, QString::fromUtf8(e.what()))
                                 .toStdString());
  };
  const QString remembered = rememberedDatabases()->value(rememberedKey(path_)).toString();
  const bool missing = !QFileInfo::exists(path_);
  if (missing && !QDir().mkpath(QFileInfo(path_).absolutePath()))
    throw DatabaseOpenError(
        QCoreApplication::translate("kevra::host::HostDatabase",
                                    "A pasta do banco de dados de demonstração %1 não pôde ser criada.")
            .arg(path_)
            .toStdString());
  // Another host started at the same moment may be creating it too: one creates it, the other
  // waits and opens what it made. A creation that fails has removed what it made. With the
  // database there, what a creation killed after its last move left beside it goes.
  try {
    created_ = kevra::erpdb::createDemoDatabaseIfMissing(path_, user);
  } catch (const std::exception& e) {
    throw fail(QT_TRANSLATE_NOOP("kevra::host::HostDatabase", "O banco de dados de demonstração %1 não pôde ser criado: %2"), e);
  }
  try {
    session_ = kevra::erpdb::ErpSession::open(path_, user);
  } catch (const std::exception& e) {
    throw fail(QT_TRANSLATE_NOOP("kevra::host::HostDatabase", "O banco de dados de demonstração %1 não pôde ser aberto: %2"), e);
  }
  // Every file is checked before the session goes to the plug-in: a damaged one is refused by
  // name, and nothing is written into it (the session is closed without copying a log into it).
  std::optional<kevra::erpdb::DamagedFile> damaged;
  try {
    damaged = kevra::erpdb::firstDamagedFile(session_);
  } catch (const std::exception& e) {
    session_.reset();
    throw fail(QT_TRANSLATE_NOOP("kevra::host::HostDatabase", "O banco de dados de demonstração %1 não pôde ser aberto: %2"), e);
  }
  if (damaged)
    throw fail(QT_TRANSLATE_NOOP("kevra::host::HostDatabase", "O banco de dados de demonstração %1 não pôde ser aberto: %2"),
               std::runtime_error(damaged->message.toStdString()));
  noteIdentity(remembered, missing);
  // What the opening set aside, and what creations killed on their way left beside the
  // database (named at every start until the user has removed it).
  for (const QString& told : session_->openingNotices() + kevra::erpdb::abandonedCreations(path_))
    notice_ += (notice_.isEmpty() ? QString() : QStringLiteral("\n\n")) + told;
}

void HostDatabase::noteIdentity(const QString& remembered, bool missing) {
  const QString id = session_->databaseId();
  if (id == remembered) return;
  if (!remembered.isEmpty())
    notice_ = missing ? QCoreApplication::translate(
                            "kevra::host::HostDatabase",
                            "O banco de dados %1 não existe mais: seus arquivos foram apagados ou movidos (talvez "
                            "enquanto este programa o usava). O banco que este programa abriu ali da última vez "
                            "(identificação %2) não está mais lá, e o que foi gravado nele não está no banco de "
                            "demonstração novo, criado agora em seu lugar. Se houver uma cópia de segurança do banco "
                            "anterior, feche o programa e restaure-a no lugar dos arquivos novos.")
                            .arg(path_, remembered)
                      : QCoreApplication::translate(
                            "kevra::host::HostDatabase",
                            "O banco de dados %1 não é o que este programa abriu ali da última vez (identificação "
                            "%2; a deste é %3): seus arquivos foram apagados e criados de novo, ou substituídos por "
                            "outros. O que foi gravado no banco anterior não está neste. Se houver uma cópia de "
                            "segurança do banco anterior, feche o programa e restaure-a no lugar destes arquivos.")
                            .arg(path_, remembered, id.isEmpty() ? QStringLiteral("-") : id);
  // From now on this is the database of that path (one made by a version that wrote no identity
  // leaves nothing to compare with).
  const std::unique_ptr<QSettings> settings = rememberedDatabases();
  if (id.isEmpty())
    settings->remove(rememberedKey(path_));
  else
    settings->setValue(rememberedKey(path_), id);
}

HostDatabase::~HostDatabase() = default;

void HostDatabase::prepareThread() { kevra::erpdb::ErpSession::prepareThread(); }

QString HostDatabase::defaultUser() { return QString::fromLatin1(kevra::erpdb::kDemoUser); }

kevra::db::Session* HostDatabase::session() const { return session_.get(); }

void HostDatabase::writeHandOver(int language, int company) {
  // One transaction for the whole hand-over: the rows appear together, and the start of the
  // host waits for one flush of the disk instead of one per row.
  run(*session_, QStringLiteral("SAVEPOINT kevra_hand_over"), {});
  try {
    run(*session_, QStringLiteral("delete kevra.kevra_session where name like '*BDE*%'"), {});
    const QString insert = QStringLiteral(
        "insert into kevra.kevra_session (name, c_value, n_value) values (:name, :c_value, :n_value)");
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("SERVER NAME"), path_},
        {QStringLiteral("USER NAME"), session_->user()},
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
    };
    int order = 0;
    for (const auto& [name, value] : rows)
      run(*session_, insert,
          {{QStringLiteral("name"), QStringLiteral("*BDE*") + name},
           {QStringLiteral("c_value"), value},
           {QStringLiteral("n_value"), ++order}});
    // The ERP's session works for its company from the login on; the plug-in reads it back.
    run(*session_, QStringLiteral("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(:empresa); END;"),
        {{QStringLiteral("empresa"), company}});
    run(*session_, QStringLiteral("COMMIT"), {});
  } catch (...) {
    session_->dialect()->execute(session_->database(), QStringLiteral("ROLLBACK"), {});
    throw;
  }
}

QList<Company> HostDatabase::companies() const {
  kevra::db::ExecResult r = session_->dialect()->execute(
      session_->database(),
      QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KEVRA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA"), {});
  if (!r.error.isEmpty())
    throw DatabaseOpenError(QCoreApplication::translate("kevra::host::HostDatabase",
                                                        "As empresas de %1 não puderam ser lidas: %2")
                                .arg(path_, r.error)
                                .toStdString());
  QList<Company> companies;
  while (r.cursor && r.cursor->next())
    companies.append({r.cursor->value(0).toInt(), r.cursor->value(1).toString()});
  return companies;
}

void HostDatabase::moveToThread(QThread* thread) {
  QSqlDatabase db = session_->database();
  if (db.driver()) db.driver()->moveToThread(thread);
}

QString HostDatabase::description() const {
  return QStringLiteral("%1 — %2").arg(path_, session_->user());
}

}  // namespace kevra::host
