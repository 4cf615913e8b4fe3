/*
 * Reads a schema's tables and their declared column types, and builds one DDL text of triggers
 * that is run at the end. NUMBER and DATE columns each get a pair of triggers that rewrite the
 * stored value; the sized VARCHAR2 columns of a table share one pair that checks lengths. The
 * triggers call the kv_ functions by name, so a connection that fires them must have those
 * functions registered, though creating the triggers does not need them.
 */
#include "platform/erpdb/sqlite_support.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringList>

namespace kevra::erpdb::detail {

// Every NUMBER and DATE column converts text stored into it under the session's NLS
// settings, as Oracle converts a text bound to such a column, and refuses text that does not
// convert.
void addConversionTriggers(sqlite3* h, const QString& schema, const QString& oracleSchema) {
  const bool temp = schema == QLatin1String("temp");
  static const QRegularExpression varchar2(QStringLiteral("^N?VARCHAR2\\s*\\(\\s*(\\d+)\\s*(BYTE|CHAR)?\\s*\\)$"));
  QStringList tables;
  sqlite3_stmt* st = nullptr;
  const QByteArray list = QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
                              .arg(schema)
                              .toUtf8();
  sqlite3_prepare_v2(h, list.constData(), -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  QString ddl;
  for (const QString& table : tables) {
    const QByteArray info = QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, table).toUtf8();
    sqlite3_prepare_v2(h, info.constData(), -1, &st, nullptr);
    QStringList checks, checked;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
      if (const auto m = varchar2.match(type); m.hasMatch()) {
        // Three arguments per column: NOME VARCHAR2(30) adds 'NOME', 30, NEW.NOME.
        checks << QStringLiteral("'%1', %2, NEW.%1").arg(col, m.captured(1));
        checked << col;
        continue;
      }
      QString when, fn;
      if (type.startsWith(QLatin1String("NUMBER"))) {
        // SQLite's numeric affinity has already turned text such as '12' into a number, so only
        // text it could not read, such as '1,5', gets here.
        when = QStringLiteral("typeof(NEW.%1) = 'text'").arg(col);
        fn = QStringLiteral("kv_to_number_column");
      } else if (type == QLatin1String("DATE")) {
        // NULL and text already in the stored form, such as '2024-03-05 00:00:00', are passed
        // over; '05/03/2024' or a number is converted.
        when = QStringLiteral("NEW.%1 IS NOT NULL AND NOT (typeof(NEW.%1) = 'text' AND NEW.%1 GLOB "
                              "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]')")
                   .arg(col);
        fn = QStringLiteral("kv_to_date_column");
      } else {
        continue;
      }
      // The row must already exist to be found by rowid, hence AFTER. On insert this UPDATE can
      // fire the column's _U trigger too, where WHEN passes over a value already in stored form.
      const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 = %3(NEW.%2) WHERE rowid = NEW.rowid; END;\n")
                               .arg(table, col, fn);
      const QString create = temp ? QStringLiteral("CREATE TEMP TRIGGER ") : QStringLiteral("CREATE TRIGGER ");
      ddl += create + QStringLiteral("KV_CONV_%1_%2_I AFTER INSERT ON %1 WHEN %3 ").arg(table, col, when) + body;
      ddl += create + QStringLiteral("KV_CONV_%1_%2_U AFTER UPDATE OF %2 ON %1 WHEN %3 ").arg(table, col, when) + body;
    }
    sqlite3_finalize(st);
    if (checks.isEmpty()) continue;
    // One check of every VARCHAR2 column per row written (ORA-12899 on the first too long).
    QString owner = oracleSchema, name = table;
    // Only the first "__" splits: A__B__C gives owner A and table B__C.
    if (temp && table.contains(QLatin1String("__"))) {
      owner = table.section(QStringLiteral("__"), 0, 0);
      name = table.section(QStringLiteral("__"), 1);
    }
    const QString call = QStringLiteral("BEGIN SELECT kv_check_lengths('\"%1\".\"%2\"', %3); END;\n")
                             .arg(owner.toUpper(), name.toUpper(), checks.join(QStringLiteral(", ")));
    const QString create = temp ? QStringLiteral("CREATE TEMP TRIGGER ") : QStringLiteral("CREATE TRIGGER ");
    ddl += create + QStringLiteral("KV_LEN_%1_I BEFORE INSERT ON %1 ").arg(table) + call;
    // BEFORE lets the check run ahead of the write, and the column list spares updates that set no
    // checked column.
    ddl += create + QStringLiteral("KV_LEN_%1_U BEFORE UPDATE OF %2 ON %1 ").arg(table, checked.join(QLatin1Char(','))) + call;
  }
  // By now the statements that read the schema are finalized, so no trigger is added while
  // sqlite_master is being read.
  exec(h, ddl);
}

}  // namespace kevra::erpdb::detail
