#pragma once
// Translation of the Oracle SQL that the plug-in writes into SQL that SQLite runs.
//
// A statement text becomes a list of steps: plain statements with '?' markers and the names
// bound to them, or transaction steps. Anonymous blocks become one step per statement inside
// them, run under a savepoint so that a failing block leaves nothing behind. Constructs the
// translator does not know are refused with a message that names them.
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace kevra::erpdb {

// What the translator needs to know about the database behind it.
struct Catalog {
  // Package routines by their full upper-case name ("KEVRA.PKG_KEVRA.GET_EMPRESA") mapped to
  // the SQLite function that implements them.
  struct Routine {
    QString function;
    bool table = false;   // a table function: used as TABLE(name(args))
    bool writes = false;  // changes tables of the database (a statement calling it writes)
  };
  QHash<QString, Routine> routines;
  // Views that span schemas, and the session's own tables: "KEVRA_VEN.V_X" mapped to the
  // temporary object's name.
  QHash<QString, QString> views;
  // The names in `views` that are tables of the session: writing them takes no lock on the
  // shared files.
  QSet<QString> sessionTables;
};

struct Step {
  enum Kind { Sql, Commit, Rollback, Savepoint, RollbackToSavepoint, ReleaseSavepoint, NoOp };
  Kind kind = Sql;
  QString sql;          // for Sql: the SQLite text; for savepoint steps: the savepoint's name
  QStringList params;   // names bound to the '?' markers, in order
  bool query = false;   // a SELECT whose rows are the statement's result
  bool writes = false;  // changes the shared database files (DML, NEXTVAL, a writing routine)
};

struct Translation {
  std::vector<Step> steps;
  bool block = false;   // came from BEGIN ... END;
  bool writes = false;  // some step writes
  QString error;        // set when the text is refused
};

Translation translate(const QString& oracleSql, const Catalog& catalog);

}  // namespace kevra::erpdb
