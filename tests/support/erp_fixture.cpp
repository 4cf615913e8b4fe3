/*
 * Gives each test a private database by copying a template file set that is built once per
 * process, then opening a session on the copy. Statements go through the session's dialect with
 * named parameters, and failures surface as db::DatabaseError. The integrity check stands apart:
 * it opens a file directly through SQLite, without a fixture or session.
 */
#include "erp_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <stdexcept>

#include <sqlite3.h>

#include "platform/db/errors.h"

namespace kevra::test {
namespace {

// Creating and seeding takes a moment; it is done once per process for each user and
// content, and every fixture copies those files.
QString templateFor(ErpFixture::Content content, const QString& user) {
  static QTemporaryDir root;
  static std::mutex lock;
  // Held across both the existence check and the creation, so two threads cannot build the same
  // template or copy one that is half written.
  std::lock_guard<std::mutex> guard(lock);
  // Content and user together form the key: Demo for user ABC gives demo_ABC.db.
  const QString name = (content == ErpFixture::Content::Demo ? QStringLiteral("demo_") : QStringLiteral("empty_")) +
                       user + QStringLiteral(".db");
  const QString path = root.filePath(name);
  if (!QFileInfo::exists(path)) {
    if (content == ErpFixture::Content::Demo) erpdb::createDemoDatabase(path, user);
    else erpdb::createDatabase(path);
  }
  return path;
}

// Copies the main file and then one file per schema name. QFile::copy does not overwrite, so the
// targets must not exist yet.
void copyDatabase(const QString& from, const QString& to) {
  if (!QFile::copy(from, to)) throw db::DatabaseError(QStringLiteral("cannot copy ") + from);
  for (const QString& s : erpdb::schemaNames())
    if (!QFile::copy(erpdb::schemaFile(from, s), erpdb::schemaFile(to, s)))
      throw db::DatabaseError(QStringLiteral("cannot copy schema ") + s);
}

std::vector<db::BoundValue> bound(const ErpFixture::Params& params) {
  std::vector<db::BoundValue> out;
  for (const auto& [name, value] : params) out.push_back({name, value});
  return out;
}

}  // namespace

// Upper-casing the user first lets "abc" and "ABC" share one template.
ErpFixture::ErpFixture(Content content, const QString& user) : user_(user.toUpper()) {
  if (!dir_.isValid()) throw db::DatabaseError(QStringLiteral("no temporary folder"));
  path_ = dir_.filePath(QStringLiteral("erp.db"));
  copyDatabase(templateFor(content, user_), path_);
  session_ = erpdb::ErpSession::open(path_, user_);
}

// Members are destroyed in reverse order of declaration, so the session goes before the temporary
// folder that holds its files.
ErpFixture::~ErpFixture() = default;

void ErpFixture::exec(const QString& sql, const Params& params) {
  db::ExecResult r = session_->dialect()->execute(session_->database(), sql, bound(params));
  if (!r.ok()) throw db::DatabaseError(r.error);
}

std::vector<QVariantMap> ErpFixture::rows(const QString& sql, const Params& params) {
  db::ExecResult r = session_->dialect()->execute(session_->database(), sql, bound(params));
  if (!r.ok()) throw db::DatabaseError(r.error);
  std::vector<QVariantMap> out;
  const auto& cols = r.cursor->columns();
  while (r.cursor->next()) {
    QVariantMap row;
    // Columns whose labels differ only in case share one key, and the later one wins.
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) row.insert(cols[i].name.toUpper(), r.cursor->value(i));
    out.push_back(std::move(row));
  }
  // next() returns false both at the end and on an error, so without this check a query that broke
  // off would pass for a shorter result.
  if (!r.cursor->error().isEmpty()) throw db::DatabaseError(r.cursor->error());
  return out;
}

QVariant ErpFixture::value(const QString& sql, const Params& params) {
  db::ExecResult r = session_->dialect()->execute(session_->database(), sql, bound(params));
  if (!r.ok()) throw db::DatabaseError(r.error);
  if (!r.cursor->next()) {
    if (!r.cursor->error().isEmpty()) throw db::DatabaseError(r.cursor->error());
    return {};
  }
  return r.cursor->value(0);
}

int ErpFixture::count(const QString& table, const QString& where) {
  QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
  // The condition is spliced into the SQL as text, not bound, so any literals in it must already
  // be quoted.
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return value(sql).toInt();
}

QString ErpFixture::writeTemp(const QString& fileName, const QByteArray& bytes) const {
  const QString path = tempPath(fileName);
  QFile f(path);
  // A short write counts as a failure too, not just a failed open.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write the test file " + path.toStdString());
  return path;
}

QString integrityCheck(const QString& file) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr);
  // Only the first row is read: a sound file yields the single row "ok", a damaged one its first
  // reported problem. When no row comes, the connection's error message is returned instead.
  const QString verdict = sqlite3_step(st) == SQLITE_ROW
                              ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                              : QString::fromUtf8(sqlite3_errmsg(h));
  // The verdict is already copied into a QString, as finalizing frees the column text. The
  // statement must go before the connection, because sqlite3_close refuses to close while one is
  // open.
  sqlite3_finalize(st);
  sqlite3_close(h);
  return verdict;
}

}  // namespace kevra::test
