// A feature export called before the first DBSync: the plug-in's database has no handle yet, so
// the first query of the CTRC print logs in by itself from the settings in the environment and
// runs the after-connect sequence. The settings are read when the library loads, so each case
// runs in a process of its own (ctest runs this program once per case, with a filter).
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "host/app/HostDatabase.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "print_first_ctrc.h"
#include "platform/db/query_model.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const char kRolePassword[] = "KEVRAROLE0123456789ABCDEFGHIJ";  // 29 characters

struct Printed {
  std::vector<kevra::ui::MessageBox::Box> boxes;
  int pages = 0;
};

// Loads the plug-in with the login settings set (the role password only when given), opens the
// host's CTRC form and prints its first row with the 36-line layout, without any DBSync.
Printed printBeforeDBSync(bool withRolePassword) {
  QTemporaryDir dir;
  kevra::host::HostDatabase database(dir.filePath("erp.db"));
  qputenv("KEVRA_DB_SERVER", database.path().toUtf8());
  qputenv("KEVRA_DB_ADMIN_USER", kevra::host::HostDatabase::defaultUser().toUtf8());
  qputenv("KEVRA_DB_ADMIN_PASSWORD", "demo-password");
  if (withRolePassword) qputenv("KEVRA_DB_ROLE_PASSWORD", kRolePassword);
  else qunsetenv("KEVRA_DB_ROLE_PASSWORD");
  kevra::host::PluginLibrary plugin(QStringLiteral(KEVRA_PLUGIN_PATH));

  Printed result;
  {
    kevra::ui::ScriptedMessageBoxes boxes;
    result.pages = static_cast<int>(printFirstCtrc(plugin, database).size());
    result.boxes = boxes.boxes();
  }
  plugin.LibExit();
  return result;
}

TEST(OwnLoginFromAnExport, PrintsAfterLoggingInFromTheSettings) {
  const Printed printed = printBeforeDBSync(true);
  for (const auto& box : printed.boxes) ADD_FAILURE() << box.text.toStdString();
  EXPECT_EQ(printed.pages, 1);
}

TEST(OwnLoginFromAnExport, AMissingRolePasswordIsNamedAndNeverShown) {
  const Printed printed = printBeforeDBSync(false);
  ASSERT_FALSE(printed.boxes.empty());
  const std::string text = printed.boxes.back().text.toStdString();
  EXPECT_THAT(text, HasSubstr("KEVRA_DB_ROLE_PASSWORD"));
  EXPECT_THAT(text, Not(HasSubstr("demo-password")));
}

}  // namespace
