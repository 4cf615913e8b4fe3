#include "core/datamodule/OwnLogin.h"

#include "platform/db/errors.h"

namespace kevra::core {

std::unique_ptr<kevra::db::Session> ownLoginSession(const kevra::db::Database& database) {
  const kevra::db::LoginSettings& settings = database.loginSettings();
  const QString server = kevra::db::LoginSettings::require(settings.serverName, "KEVRA_DB_SERVER");
  kevra::db::LoginSettings::require(settings.adminUser, "KEVRA_DB_ADMIN_USER");
  kevra::db::LoginSettings::require(settings.adminPassword, "KEVRA_DB_ADMIN_PASSWORD");
  throw kevra::db::DatabaseError(
      QStringLiteral("O banco de dados \"%1\" não pode ser aberto por este plug-in.").arg(server));
}

}  // namespace kevra::core
