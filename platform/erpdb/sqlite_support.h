#pragma once
// What the sessions and the creation of a database (creation.cpp) share:
// the SQL resources, SQLite's and the system's error texts, the conversion triggers and the
// parts of the busy texts.
#include <QLocale>
#include <QString>

#include <chrono>

struct sqlite3;
class QSqlDatabase;

namespace kevra::erpdb::detail {

// One SQL file of the schemas' resource (sql/NAME); throws db::DatabaseError when missing.
QString readResource(const QString& name);
// SQLite's last message on the handle.
QString lastError(sqlite3* h);
// The system's text for an errno value.
QString systemReason(int error);
// A write that found the disk full (SQLITE_FULL), in the user's language: the database, the
// folder whose disk is full, and what to do.
QString diskFullText(sqlite3* h);
// SQLite's messages in the form the ERP's error package knows (a full disk: diskFullText).
QString oracleMessage(sqlite3* h);
// The SQLite handle of a Qt connection of the QSQLITE driver; null for any other.
sqlite3* handleOf(const QSqlDatabase& db);
// Before the first connection of the process: the page cache's settings.
void configureSqlite();
// Runs plain SQLite statements; throws db::DatabaseError with SQLite's message.
void exec(sqlite3* h, const QString& sql);
// Triggers that convert text stored into the NUMBER and DATE columns of a schema's tables and
// check the lengths of its VARCHAR2 columns. `oracleSchema` names the schema in messages; for
// the session's TEMP tables (SCHEMA__TABLE) it comes from the table's name.
void addConversionTriggers(sqlite3* h, const QString& schema, const QString& oracleSchema = {});
// Seconds waited, as a person reads them: "0", "0,004", "0,3", "1,5", "12".
QString waitText(const QLocale& locale, std::chrono::steady_clock::duration waited);
// The locale whose numbers the busy texts show (the user's, from the translator installed).
QLocale busyLocale();
// A text of the database's files (refusals of files that cannot be used or made), in the
// user's language: `source` is marked with QT_TRANSLATE_NOOP("kevra::erpdb::DatabaseFiles", …).
QString filesText(const char* source);
// What to do about a damaged file, said after its refusal: nothing was changed, restore it.
QString damagedFileAdvice();
// The first line of the busy texts: Oracle's code for a lock that could not be had in time.
QString busyHead();

}  // namespace kevra::erpdb::detail
