// Test main for widget tests: an offscreen QApplication whose screen is a laptop's 1366 x 768
// (unless the environment names another platform), and the check that every window the tests
// show fits that screen.
#include "support/window_fit_check.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Settings of the programs under test (the host remembers there the databases it opened) go
  // to a folder of this process alone, never the user's, and never another test's.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen")
    platform = QByteArrayLiteral("offscreen:configfile=" KEVRA_TEST_SCREEN_CONFIG);
  qputenv("QT_QPA_PLATFORM", platform);
  QApplication app(argc, argv);
  kevra::test::installWindowFitCheck();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
