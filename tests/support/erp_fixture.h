#pragma once
// A fresh embedded ERP database for one test: seeded with the demo data (or empty), a session
// on it, and helpers to read and write rows in the plug-in's own SQL (the Oracle dialect).
//
//   kevra::test::ErpFixture erp;                 // seeded copy in a temporary folder
//   kevra::db::Database db("Data_Base");
//   erp.adopt(db);                               // queries naming "Data_Base" run on it
//   EXPECT_EQ(erp.value("SELECT COUNT(*) FROM KEVRA.NOTIFICACAO").toInt(), 0);
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <utility>
#include <vector>

#include "platform/erpdb/erp_database.h"
#include "platform/db/database.h"

namespace kevra::test {

class ErpFixture {
public:
  enum class Content { Demo, Empty };
  explicit ErpFixture(Content content = Content::Demo,
                      const QString& user = QString::fromLatin1(erpdb::kDemoUser));
  ~ErpFixture();
  ErpFixture(const ErpFixture&) = delete;
  ErpFixture& operator=(const ErpFixture&) = delete;

  erpdb::ErpSession& session() { return *session_; }
  // The main file of the database (the schema files lie beside it).
  const QString& path() const { return path_; }
  const QString& user() const { return user_; }
  // A folder of this test's own that is removed with the fixture.
  QString tempPath(const QString& fileName) const { return dir_.filePath(fileName); }
  // Writes `bytes` to tempPath(fileName) and returns that path.
  QString writeTemp(const QString& fileName, const QByteArray& bytes) const;

  // Makes db use this database's session (as DBSync adopts the host's handle).
  void adopt(db::Database& db) { db.adoptHandle(session_.get()); }

  using Params = std::vector<std::pair<QString, QVariant>>;
  // Runs a statement in the plug-in's dialect; throws db::DatabaseError.
  void exec(const QString& sql, const Params& params = {});
  // Every row of a query, column name (as the statement labels it, upper-cased) to value.
  std::vector<QVariantMap> rows(const QString& sql, const Params& params = {});
  // The first column of the first row; a null QVariant when there is no row.
  QVariant value(const QString& sql, const Params& params = {});
  // Runs plain SQLite statements (scratch tables and rows for a test): no translation.
  void script(const QString& sqliteSql) { session_->runScript(sqliteSql); }
  // Rows of a table, optionally with a condition in the plug-in's dialect.
  int count(const QString& table, const QString& where = {});

private:
  QTemporaryDir dir_;
  QString path_;
  QString user_;
  std::unique_ptr<erpdb::ErpSession> session_;
};

// What SQLite's PRAGMA integrity_check says of one database file: "ok" when it is whole.
QString integrityCheck(const QString& file);

}  // namespace kevra::test
