// The plug-in's windows as a user sees them under a window manager (openbox on a virtual X
// server of 1366 x 768): each frame, title bar included, inside the screen's available area, and
// the non-modal price-table dialogs cascading a step apart. Screenshots of the whole screen, as
// the window manager draws it, go to the tests' output folder.
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "host/app/HostDatabase.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "platform/db/query_model.h"
#include "modal_answers.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using guest_test::ModalAnswers;
using guest_test::spin;

QString text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Waits until the window manager has framed the window and the window has stayed in one place
// for a moment (the window's placement goes on for a little after it shows).
void waitFramed(QWidget* window) {
  QRect last;
  int still = 0;
  for (int i = 0; i < 200; ++i) {
    spin(20);
    const QWindow* handle = window->windowHandle();
    // Framed, and no longer being placed by the module (it follows the window manager's
    // answers for a while after the window shows).
    const bool framed = handle && !handle->frameMargins().isNull() &&
                        !window->property("kevra_meant_frame_position").isValid();
    still = framed && window->frameGeometry() == last ? still + 1 : 0;
    if (still >= 10) return;
    last = window->frameGeometry();
  }
  ADD_FAILURE() << "the window manager did not frame " << window->objectName().toStdString();
}

void saveScreen(const QString& name) {
  const QString out = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(out);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(out).filePath(name)));
}

class UnderAWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    database.writeHandOver(1, 1);
    plugin.DBSync(database.session());
    window.abrirFretesCtrcDoMes(database.session(), 1);
    window.resize(1100, 600);
    window.show();
    waitFramed(&window);
  }
  void TearDown() override { plugin.LibExit(); }

  QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

  QTemporaryDir dir;
  kevra::host::HostDatabase database{dir.filePath(QStringLiteral("erp.db"))};
  kevra::host::PluginLibrary plugin{QStringLiteral(KEVRA_PLUGIN_PATH)};
  kevra::host::MainWindow window{plugin, database.description()};
  ModalAnswers answers;
};

TEST_F(UnderAWindowManager, BothCtrcPreviewsShowTheirWholeFrameOnTheScreen) {
  TF_Fretes_CTRC* form = window.fretesCtrc();
  ASSERT_NE(form, nullptr);
  while (form->DS_Fretes->canFetchMore({})) form->DS_Fretes->fetchMore({});
  struct Seen {
    QRect frame, contents;
  };
  QList<Seen> seen;
  answers.on(QStringLiteral("TextPrintPreview"), [&](QWidget* preview) {
    waitFramed(preview);
    seen << Seen{preview->frameGeometry(), preview->geometry()};
    saveScreen(QStringLiteral("x11_ctrc_preview_%1.png").arg(seen.size()));
    static_cast<QDialog*>(preview)->reject();
  });
  for (QPushButton* button : {form->B_ImprimeVarnisco, form->B_ImprimeDornefa}) {
    form->DBGrid1->selectRow(0);
    button->click();
  }
  ASSERT_EQ(seen.size(), 2) << answers.seen().join(QStringLiteral(", ")).toStdString();
  for (const Seen& s : seen) {
    SCOPED_TRACE(text(s.frame).toStdString());
    EXPECT_LT(s.frame.top(), s.contents.top());  // the title bar is part of the frame
    EXPECT_TRUE(available().contains(s.frame)) << text(available()).toStdString();
  }
}

TEST_F(UnderAWindowManager, FourNonModalPriceTableDialogsCascadeAStepApart) {
  QList<QWidget*> dialogs;  // in the order they opened
  for (int i = 0; i < 4; ++i) {
    window.tabelaPrecoNaoModalButton()->click();
    for (QWidget* d : guest_test::visibleWindowsNamed(QStringLiteral("F_RTabelaPrecoEmail")))
      if (!dialogs.contains(d)) dialogs << d;
    ASSERT_EQ(dialogs.size(), i + 1);
    waitFramed(dialogs.last());
  }
  saveScreen(QStringLiteral("x11_price_table_cascade.png"));
  const QPoint step(30, 30);
  for (int i = 0; i < dialogs.size(); ++i) {
    const QRect frame = dialogs[i]->frameGeometry();
    SCOPED_TRACE(QStringLiteral("dialog %1 at %2").arg(i + 1).arg(text(frame)).toStdString());
    EXPECT_TRUE(available().contains(frame));
    for (int j = 0; j < i; ++j) EXPECT_NE(frame.topLeft(), dialogs[j]->frameGeometry().topLeft()) << j + 1;
    if (i == 0) continue;
    // A step down and right of the one before; where that step leaves the screen (a window as
    // tall as this one fits three steps on a 768-pixel screen), the cascade starts again at the
    // screen's top-left corner.
    const QRect stepped = dialogs[i - 1]->frameGeometry().translated(step);
    EXPECT_EQ(frame.topLeft(), available().contains(stepped) ? stepped.topLeft() : available().topLeft());
  }
  for (QWidget* d : dialogs) d->close();
}

}  // namespace
