/*
 * Keeps the list of database components by alias and manages the session each one lends to its
 * queries. A query finds its component with find(), takes session(), which logs in when needed,
 * and attaches itself while its result is open. session_ is the session in use, and ownSession_ is
 * set only when the component logged in by itself. Datasets are closed before either is let go,
 * because their cursors still read from it.
 */
#include "platform/db/database.h"

#include <QRegularExpression>
#include <algorithm>
#include <mutex>

#include "platform/db/errors.h"
#include "platform/db/query.h"

namespace kevra::db {
namespace {

// Every database component of the process, by alias. Components are made and queries look
// them up on any thread (a host opens its database on a thread of its own while the plug-in
// loads), so the list is used only under its lock.
struct Registry {
  std::mutex mutex;
  std::vector<Database*> all;
};
// Built on first use, so a component made while the module is still loading finds the list ready.
Registry& registry() {
  static Registry r;
  return r;
}

// An unset variable gives nullopt and one set to nothing gives an empty string; require() rejects
// both.
std::optional<QString> env(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qEnvironmentVariable(name);
}

}  // namespace

LoginSettings LoginSettings::fromEnvironment() {
  LoginSettings s;
  s.serverName = env("KEVRA_DB_SERVER");
  s.adminUser = env("KEVRA_DB_ADMIN_USER");
  s.adminPassword = env("KEVRA_DB_ADMIN_PASSWORD");
  s.rolePassword = env("KEVRA_DB_ROLE_PASSWORD");
  return s;
}

QString LoginSettings::require(const std::optional<QString>& value, const char* variableName) {
  if (!value || value->isEmpty())
    throw DatabaseError(QStringLiteral("A configuração %1 não está definida.")
                            .arg(QLatin1String(variableName)));
  return *value;
}

QString LoginSettings::checkedRolePassword() const {
  const QString value = require(rolePassword, "KEVRA_DB_ROLE_PASSWORD");
  static const QRegularExpression shape(QStringLiteral("^[A-Z0-9]{29}$"));
  if (!shape.match(value).hasMatch())
    throw DatabaseError(QStringLiteral(
        "A configuração KEVRA_DB_ROLE_PASSWORD não tem a forma esperada "
        "(29 letras maiúsculas e algarismos)."));
  return value;
}

Database::Database(QString alias)
    : alias_(std::move(alias)), loginSettings_(LoginSettings::fromEnvironment()) {
  // Registered last, so find() cannot return a component whose alias and settings are still being
  // built.
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.all.push_back(this);
}

Database::~Database() {
  // Also clears each query's pointer to this component, so a query that outlives it does not
  // detach from a destroyed object.
  closeDatasets();
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.all.erase(std::remove(r.all.begin(), r.all.end(), this), r.all.end());
}

Database* Database::find(const QString& alias) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // With two components of one alias, the one made first wins.
  for (Database* d : r.all)
    if (d->alias_.compare(alias, Qt::CaseInsensitive) == 0) return d;
  return nullptr;
}

void Database::setParamsText(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList lines = t.split(QLatin1Char('\n'));
  // A closing line break leaves an empty last piece: "A=1\r\nB=2\r\n" gives two lines, not three.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  params_ = lines;
}

QString Database::paramValue(const QString& name) const {
  for (const QString& line : params_) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QStringView key = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
    // Only the first '=' divides the line, so "X=a=b" gives "a=b"; a line without '=' is a name
    // with an empty value.
    if (key.compare(name, Qt::CaseInsensitive) == 0)
      return eq < 0 ? QString() : line.mid(eq + 1);
  }
  return {};
}

// Tells a name that is missing from one with an empty value, which paramValue() returns alike.
bool Database::hasParam(const QString& name) const {
  for (const QString& line : params_) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QStringView key = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
    if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

Session& Database::session() {
  if (!session_) open();
  return *session_;
}

void Database::adoptHandle(Session* session) {
  // Adopting the same session again leaves its open datasets alone; a different one, or null,
  // closes them first.
  if (session_ && session_ != session) close();
  session_ = session;
}

void Database::dropHandle() {
  closeDatasets();
  session_ = nullptr;
  ownSession_.reset();
}

void Database::open() {
  if (session_) return;
  if (!connector_)
    throw DatabaseError(
        QStringLiteral("O banco de dados \"%1\" não tem conexão nem meio de se conectar.")
            .arg(alias_));
  ownSession_ = connector_(*this);
  if (!ownSession_)
    throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados \"%1\".")
                            .arg(alias_));
  session_ = ownSession_.get();
  // session_ is already set here, so queries run by the hook use the new login instead of calling
  // open() again.
  if (afterConnect_) {
    try {
      afterConnect_(*this);
    } catch (...) {
      // A login whose set-up failed is not kept: the next query logs in again.
      closeDatasets();
      session_ = nullptr;
      ownSession_.reset();
      throw;
    }
  }
}

void Database::close() {
  closeDatasets();
  session_ = nullptr;
  ownSession_.reset();
}

void Database::closeDatasets() {
  // A copy, because each close() calls detach(), which removes the query from datasets_ during the
  // loop.
  const std::vector<Query*> open = datasets_;
  for (Query* q : open) q->close();
}

void Database::attach(Query* query) {
  if (std::find(datasets_.begin(), datasets_.end(), query) == datasets_.end())
    datasets_.push_back(query);
}

void Database::detach(Query* query) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), query), datasets_.end());
}

}  // namespace kevra::db
