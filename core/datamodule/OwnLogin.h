#pragma once
// The login that Database1 makes by itself when a query needs it and it holds no handle: before
// the first DBSync, or while DBSync has dropped the handle.
#include <memory>

#include "platform/db/database.h"

namespace kevra::core {

// Opens a session on the database that the server setting names, as the administrative login
// of the settings. A missing setting raises an error that names it (never a value).
std::unique_ptr<kevra::db::Session> ownLoginSession(const kevra::db::Database& database);

}  // namespace kevra::core
