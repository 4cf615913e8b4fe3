#include "platform/erpdb/sqlite_support.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <cstring>

#include "platform/db/errors.h"

// The SQL files are a resource of this static library: register them before the first read.
static void initErpdbResources() { Q_INIT_RESOURCE(erpdb); }

namespace kevra::erpdb::detail {

using db::DatabaseError;

QString readResource(const QString& name) {
  static const bool once = (initErpdbResources(), true);
  (void)once;
  QFile f(QStringLiteral(":/erpdb/sql/") + name);
  if (!f.open(QIODevice::ReadOnly))
    throw DatabaseError(QStringLiteral("Recurso do banco embutido ausente: %1").arg(name));
  return QString::fromUtf8(f.readAll());
}

QString lastError(sqlite3* h) { return QString::fromUtf8(sqlite3_errmsg(h)); }

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString diskFullText(sqlite3* h) {
  const QString main = QString::fromUtf8(sqlite3_db_filename(h, "main"));
  return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                     "Não foi possível gravar no banco de dados %1: o disco da pasta %2 está cheio. "
                                     "Libere espaço nesse disco e tente de novo."))
      .arg(main, QFileInfo(main).absolutePath());
}

QString damagedFileAdvice() {
  return filesText(QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles",
                                     "Nenhum arquivo foi alterado. Feche os programas que usam o banco de dados e "
                                     "restaure esse arquivo de uma cópia de segurança."));
}

// SQLite's messages in the form the ERP's error package knows.
QString oracleMessage(sqlite3* h) {
  if ((sqlite3_errcode(h) & 0xff) == SQLITE_FULL) return diskFullText(h);
  const QString m = lastError(h);
  if (m.startsWith(QLatin1String("ORA-")) || m.startsWith(QLatin1String("PLS-"))) return m;
  struct Map {
    const char* prefix;
    const char* code;
  };
  static const Map maps[] = {
      {"no such table", "ORA-00942: table or view does not exist"},
      {"no such column", "ORA-00904: invalid identifier"},
      {"UNIQUE constraint failed", "ORA-00001: unique constraint violated"},
      {"NOT NULL constraint failed", "ORA-01400: cannot insert NULL"},
      {"FOREIGN KEY constraint failed", "ORA-02291: integrity constraint violated - parent key not found"},
      {"no such function", "ORA-00904: invalid identifier"},
  };
  for (const Map& map : maps)
    if (m.startsWith(QLatin1String(map.prefix)))
      return QStringLiteral("%1 (%2)").arg(QLatin1String(map.code), m);
  return m;
}

// Before the first connection of the process: SQLite hands every new page cache a block of
// twenty pages at once, filled in when it is made. A query here opens a dozen short-lived
// in-memory tables (its IN lists, DISTINCT and sorts), each with a cache of its own that uses
// a page or two, so each page is allocated when it is first needed instead. Too late (another
// part of the process started SQLite first), the call is refused and nothing changes.
void configureSqlite() {
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    return true;
  }();
  (void)done;
}

void exec(sqlite3* h, const QString& sql) {
  char* err = nullptr;
  if (const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err); rc != SQLITE_OK) {
    const QString msg = (rc & 0xff) == SQLITE_FULL ? diskFullText(h) : QString::fromUtf8(err ? err : "error");
    sqlite3_free(err);
    throw DatabaseError(msg);
  }
}

sqlite3* handleOf(const QSqlDatabase& db) {
  const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

}  // namespace kevra::erpdb::detail
