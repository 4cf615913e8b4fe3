#pragma once
// The database-engine handle: one open Qt SQL connection and the dialect that runs on it.
//
// The host creates the Session and passes its address through DBSync; the plug-in adopts it.
// Session stays a plain class: its data members are read inline, and all behaviour comes
// through the dialect's virtual calls, so the host's copy and the plug-in's copy agree.
#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "platform/db/dialect.h"

namespace kevra::db {

class Session {
public:
  // dialect is not owned; it must outlive the session. connectionName names a connection
  // registered with QSqlDatabase (QSqlDatabase::database(connectionName)).
  Session(QString connectionName, const Dialect* dialect)
      : connectionName_(std::move(connectionName)), dialect_(dialect) {}
  virtual ~Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const QString& connectionName() const { return connectionName_; }
  const Dialect* dialect() const { return dialect_; }
  QSqlDatabase database() const { return QSqlDatabase::database(connectionName_, false); }

  // The handle as DBSync passes it, and back.
  void* asHandle() { return this; }
  static Session* fromHandle(void* handle) { return static_cast<Session*>(handle); }

private:
  QString connectionName_;
  const Dialect* dialect_;
};

}  // namespace kevra::db
