#pragma once
// The database component: a named connection that queries find by alias.
//
// Every query names a database alias ("Data_Base"); the alias is matched without regard to
// case through the registry of the module that holds this code (the host and the plug-in each
// carry their own copy, so each has a registry of its own), so all of the module's queries that
// name it run on this component.
// The component either holds an adopted Session (the host's handle) or logs in by itself from
// its parameter list, through its connector, when a query needs it; only such a login runs
// the after-connect hook.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/session.h"

namespace kevra::db {

class Query;

// Login settings read from the environment; none has a built-in default.
//   KEVRA_DB_SERVER          the server alias (for the embedded database: its file)
//   KEVRA_DB_ADMIN_USER      the administrative login
//   KEVRA_DB_ADMIN_PASSWORD  that login's password
//   KEVRA_DB_ROLE_PASSWORD   the password of the role KEVRA_USER ([A-Z0-9]{29})
struct LoginSettings {
  std::optional<QString> serverName;
  std::optional<QString> adminUser;
  std::optional<QString> adminPassword;
  std::optional<QString> rolePassword;

  static LoginSettings fromEnvironment();
  // The value, or a DatabaseError naming the missing environment variable (never a value).
  static QString require(const std::optional<QString>& value, const char* variableName);
  // The role password checked against [A-Z0-9]{29}; a DatabaseError that shows no value
  // when it is missing or malformed.
  QString checkedRolePassword() const;
};

class Database {
public:
  // Opens a session for a login of the component's own; throws DatabaseError on failure.
  using Connector = std::function<std::unique_ptr<Session>(const Database&)>;
  using AfterConnect = std::function<void(Database&)>;

  explicit Database(QString alias = QStringLiteral("Data_Base"));
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& alias() const { return alias_; }
  // The component registered under this alias (case-insensitive), or nullptr. Components may
  // be made, found and destroyed on several threads at once; one found stays the finder's to
  // use only while its owner keeps it.
  static Database* find(const QString& alias);

  // Parameter list: lines NAME=VALUE.
  const QStringList& params() const { return params_; }
  void setParams(const QStringList& lines) { params_ = lines; }
  // Replaces the list by the lines of a text (CR/LF or LF separated; an empty text empties it).
  void setParamsText(const QString& text);
  // Value of the first line whose name matches (case-insensitive); empty when there is none.
  QString paramValue(const QString& name) const;
  bool hasParam(const QString& name) const;

  // Connection state.
  bool connected() const { return session_ != nullptr; }
  // The session queries run on; logs in first when not connected.
  Session& session();
  // Adopts a host session (not owned): connected without login and without the hook.
  void adoptHandle(Session* session);
  // Forgets the adopted session (the host's connection itself stays open).
  void dropHandle();
  Session* handle() const { return session_; }
  // Logs in by itself (connector, then after-connect hook). No-op when connected.
  void open();
  // Closes every dataset open on it, then drops the adopted handle or ends its own login.
  void close();
  void closeDatasets();

  void setConnector(Connector connector) { connector_ = std::move(connector); }
  void setAfterConnect(AfterConnect hook) { afterConnect_ = std::move(hook); }
  // Read from the environment when the component is made; tests may replace them.
  const LoginSettings& loginSettings() const { return loginSettings_; }
  void setLoginSettings(LoginSettings settings) { loginSettings_ = std::move(settings); }

  // Open datasets register here so close() can close them.
  void attach(Query* query);
  void detach(Query* query);

private:
  QString alias_;
  QStringList params_;
  Session* session_ = nullptr;
  std::unique_ptr<Session> ownSession_;
  Connector connector_;
  AfterConnect afterConnect_;
  LoginSettings loginSettings_;
  std::vector<Query*> datasets_;
};

}  // namespace kevra::db
