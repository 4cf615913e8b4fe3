// The host's start as a user meets it when the database takes a while to open (a large
// database's check of its files, another host's creation to wait for): a box says what the
// program is doing until the database is open, then the window opens. The database's creation
// is held before its last move by the file calls' shim, which this test's program is started
// with (LD_PRELOAD), until the test has seen the box. One plug-in life per process.
#include "host/app/HostOptions.h"
#include "host/app/HostProgram.h"
#include "host/app/MainWindow.h"
#include "support/window_fit_check.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

QProgressDialog* shownProgressBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible()) return box;
  return nullptr;
}

TEST(AStartThatTakesAWhile, ShowsWhatItDoesUntilTheDatabaseIsOpenThenTheWindow) {
  QTemporaryDir dir;
  const QString database = dir.filePath(QStringLiteral("demo.db"));
  const QString held = dir.filePath(QStringLiteral("held"));
  qputenv("KEVRA_SHIM_AT", QStringLiteral("before renameat2 %1").arg(database).toUtf8());
  qputenv("KEVRA_SHIM_HOLD", QFile::encodeName(held));
  kevra::host::HostOptions options;
  options.databasePath = database;
  options.pluginPath = QStringLiteral(KEVRA_PLUGIN_PATH);

  // Should no box show up, the start is let go after a minute (from a thread of its own: the
  // window's thread may be waiting for the database), and the test fails instead of hanging.
  std::mutex m;
  std::condition_variable done;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!done.wait_for(lock, std::chrono::minutes(1), [&] { return finished; })) QFile::remove(held);
  });

  QString title, text;
  bool cancellable = true, heldWhileShown = false;
  // The box is looked for from the event loop that the window's thread runs while it waits.
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    QProgressDialog* box = shownProgressBox();
    if (!box) return;
    look.stop();
    title = box->windowTitle();
    text = box->labelText();
    cancellable = !box->findChildren<QPushButton*>().isEmpty();
    kevra::test::saveScreenshot(box, QStringLiteral("host_start_wait.png"));
    // The creation is still held: the box is there while the database is not open yet.
    heldWhileShown = QTest::qWaitFor([&] { return QFile::exists(held); }, 60000);
    QFile::remove(held);
  });
  look.start();
  bool opened = false, boxAtWindow = true;
  const int rc = kevra::host::runHost(options, [&](kevra::host::MainWindow& window) {
    opened = true;
    boxAtWindow = shownProgressBox() != nullptr;
    window.close();
  });
  {
    std::lock_guard lock(m);
    finished = true;
  }
  done.notify_one();
  watchdog.join();
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(heldWhileShown);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(boxAtWindow);
  EXPECT_EQ(title, QStringLiteral("KEVRA ERP"));
  EXPECT_EQ(text, QStringLiteral("Abrindo o banco de dados %1 e verificando seus arquivos…").arg(database));
  EXPECT_FALSE(cancellable);
  EXPECT_TRUE(QFileInfo::exists(database));
}

}  // namespace
