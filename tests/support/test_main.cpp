// Test main for tests without widgets: a QCoreApplication so Qt SQL and timers work.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Settings of the programs under test (the host remembers there the databases it opened) go
  // to a folder of this process alone, never the user's, and never another test's.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
