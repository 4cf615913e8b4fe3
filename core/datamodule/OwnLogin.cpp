#include "core/datamodule/OwnLogin.h"

#include "platform/erpdb/erp_database.h"
#include "platform/db/errors.h"

namespace kevra::core {

std::unique_ptr<kevra::db::Session> ownLoginSession(const kevra::db::Database& database) {
  const kevra::db::LoginSettings& settings = database.loginSettings();
  const QString server = kevra::db::LoginSettings::require(settings.serverName, "KEVRA_DB_SERVER");
  const QString user = kevra::db::LoginSettings::require(settings.adminUser, "KEVRA_DB_ADMIN_USER");
  // The embedded database checks no password; the setting is still required, as a server's is.
  kevra::db::LoginSettings::require(settings.adminPassword, "KEVRA_DB_ADMIN_PASSWORD");
  return kevra::erpdb::ErpSession::open(server, user);
}

}  // namespace kevra::core
