// The host program's life through its window, as a user lives it: the price-table dialog opened
// twice without a modal loop, then the host's window closed while both are open. The dialogs
// close with the window, LibExit runs and the program's event loop ends. One plug-in life per
// process, so this is a program of its own.
#include "host/app/HostOptions.h"
#include "host/app/HostProgram.h"
#include "host/app/MainWindow.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "platform/ui/window_placement.h"
#include "support/window_fit_check.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QList<QWidget*> visiblePriceTableDialogs() {
  QList<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("F_RTabelaPrecoEmail") && w->isVisible()) found << w;
  return found;
}

bool sharedDialogsExist() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("F_PesquisaGlobal5") || w->objectName() == QLatin1String("F_Erro"))
      return true;
  return false;
}

TEST(HostProgram, ClosingTheWindowClosesThePluginsDialogsRunsLibExitAndEnds) {
  QTemporaryDir dir;
  kevra::host::HostOptions options;
  options.databasePath = dir.filePath("erp.db");
  options.pluginPath = QStringLiteral(KEVRA_PLUGIN_PATH);
  kevra::ui::ScriptedMessageBoxes boxes;

  QList<QPointer<QWidget>> dialogs;
  QPoint firstAt, secondAt;
  bool sharedBeforeClose = false;
  // Should the window not end the program, the test stops it after a minute and fails.
  bool stoppedByTimeout = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    stoppedByTimeout = true;
    QCoreApplication::exit(99);
  });
  watchdog.start(60000);

  const int rc = kevra::host::runHost(options, [&](kevra::host::MainWindow& window) {
    kevra::test::saveScreenshot(&window, "host_main_window.png");
    window.tabelaPrecoNaoModalButton()->click();
    window.tabelaPrecoNaoModalButton()->click();
    for (QWidget* d : visiblePriceTableDialogs()) dialogs << d;
    ASSERT_EQ(dialogs.size(), 2) << (boxes.empty() ? "" : boxes.last().text.toStdString());
    // The second opens a cascade step from the first, both within the screen.
    firstAt = kevra::test::frameOf(dialogs[0]).topLeft();
    secondAt = kevra::test::frameOf(dialogs[1]).topLeft();
    if (secondAt.x() < firstAt.x()) std::swap(firstAt, secondAt);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (QWidget* d : dialogs) EXPECT_TRUE(available.contains(kevra::test::frameOf(d)));
    kevra::test::saveScreenScreenshot("host_price_table_dialogs_cascaded.png");
    sharedBeforeClose = sharedDialogsExist();
    window.close();
  });

  EXPECT_FALSE(stoppedByTimeout);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
  EXPECT_EQ(secondAt - firstAt, QPoint(kevra::ui::kCascadeStep, kevra::ui::kCascadeStep));
  // The dialogs closed with the window; the plug-in's application object frees them at unload.
  ASSERT_EQ(dialogs.size(), 2);
  for (const QPointer<QWidget>& d : dialogs) EXPECT_TRUE(!d || !d->isVisible());
  EXPECT_TRUE(visiblePriceTableDialogs().isEmpty());
  // LibExit ran: the shared dialogs it frees are gone.
  EXPECT_TRUE(sharedBeforeClose);
  EXPECT_FALSE(sharedDialogsExist());
}

}  // namespace
