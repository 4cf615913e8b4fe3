// The host's and the plug-in's windows as a user sees them under a window manager (openbox on a
// virtual X server, 1366 x 768 or, for the small-screen run, 1024 x 600), in Portuguese and in
// Spanish: each frame, title bar included, inside the screen's available area, and non-modal
// price-table dialogs opened one after the other each a cascade step from every other.
// Screenshots of the whole screen, as the window manager draws it, go to the tests' output folder.
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "host/app/HostDatabase.h"
#include "host/app/HostOptions.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "platform/db/query_model.h"
#include "platform/ui/window_placement.h"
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
#include <cstdlib>
#include <string>

namespace {

using guest_test::ModalAnswers;
using guest_test::spin;

QString text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Waits until the window manager has framed the window and the window has stayed in one place
// for a moment.
void waitFramed(QWidget* window) {
  QRect last;
  int still = 0;
  for (int i = 0; i < 250; ++i) {
    spin(20);
    const QWindow* handle = window->windowHandle();
    const bool framed = handle && !handle->frameMargins().isNull();
    still = framed && window->frameGeometry() == last ? still + 1 : 0;
    if (still >= 10) return;
    last = window->frameGeometry();
  }
  ADD_FAILURE() << "the window manager did not frame " << window->objectName().toStdString();
}

// The screenshot's name with the screen's size and the language: "x11_<name>_1366x768_pt.png".
QString shotName(const char* name, int language) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  static const char* const languages[] = {"pt", "es", "en"};
  return QStringLiteral("x11_%1_%2x%3_%4.png")
      .arg(QString::fromLatin1(name))
      .arg(screen.width())
      .arg(screen.height())
      .arg(QString::fromLatin1(languages[language - 1]));
}

void saveScreen(const QString& name) {
  const QString out = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(out);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(out).filePath(name)));
}

// The host's window, at the size the host gives it, over the month's CTRCs; the session handed
// to the plug-in in the test's language (the parameter: 1 Portuguese, 2 Spanish).
class UnderAWindowManager : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    kevra::ui::installWindowPlacement();  // the host's own windows' placement, as kevra_host's
    database.writeHandOver(GetParam(), 1);
    plugin.DBSync(database.session());
    window.abrirFretesCtrcDoMes(database.session(), 1);
    window.show();
    waitFramed(&window);
  }
  void TearDown() override {
    plugin.LibExit();
    kevra::host::useHostLanguage(1);
  }

  QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

  // The host's language comes first: its window takes its texts when it is made.
  const bool hostLanguageSet = (kevra::host::useHostLanguage(GetParam()), true);
  QTemporaryDir dir;
  kevra::host::HostDatabase database{dir.filePath(QStringLiteral("erp.db"))};
  kevra::host::PluginLibrary plugin{QStringLiteral(KEVRA_PLUGIN_PATH)};
  kevra::host::MainWindow window{plugin, database.description()};
  ModalAnswers answers;
};

TEST_P(UnderAWindowManager, TheHostsWindowShowsItsWholeFrameOnTheScreen) {
  const QRect frame = window.frameGeometry();
  EXPECT_LT(frame.top(), window.geometry().top());  // the title bar is part of the frame
  EXPECT_TRUE(available().contains(frame)) << text(frame).toStdString() << " on " << text(available()).toStdString();
  saveScreen(shotName("host_window", GetParam()));
}

TEST_P(UnderAWindowManager, BothCtrcPreviewsShowTheirWholeFrameOnTheScreen) {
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
    saveScreen(shotName(seen.size() == 1 ? "ctrc_preview_36" : "ctrc_preview_48", GetParam()));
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

// As a user opens them, one after the other without waiting for the window manager: every frame
// on the screen where the plug-in put it, no two of them within a step's half of each other.
TEST_P(UnderAWindowManager, EightNonModalPriceTableDialogsOpenAStepApartFromEachOther) {
  QList<QWidget*> dialogs;  // in the order they opened
  for (int i = 0; i < 8; ++i) {
    if (i > 0) spin(400);
    window.tabelaPrecoNaoModalButton()->click();
    for (QWidget* d : guest_test::visibleWindowsNamed(QStringLiteral("F_RTabelaPrecoEmail")))
      if (!dialogs.contains(d)) dialogs << d;
    ASSERT_EQ(dialogs.size(), i + 1);
  }
  for (QWidget* d : dialogs) waitFramed(d);
  saveScreen(shotName("price_table_cascade", GetParam()));
  for (int i = 0; i < dialogs.size(); ++i) {
    const QRect frame = dialogs[i]->frameGeometry();
    SCOPED_TRACE(QStringLiteral("dialog %1 at %2").arg(i + 1).arg(text(frame)).toStdString());
    EXPECT_LT(frame.top(), dialogs[i]->geometry().top());  // framed, title bar and all
    EXPECT_TRUE(available().contains(frame)) << text(available()).toStdString();
    EXPECT_EQ(frame.topLeft(), dialogs[i]->property("kevra_chosen_frame_position").toPoint())
        << "not where the plug-in placed it";
    for (int j = 0; j < i; ++j) {
      const QPoint d = frame.topLeft() - dialogs[j]->frameGeometry().topLeft();
      EXPECT_TRUE(std::abs(d.x()) > 15 || std::abs(d.y()) > 15)
          << "within 15 px of dialog " << j + 1 << " at " << text(dialogs[j]->frameGeometry()).toStdString();
    }
  }
  for (QWidget* d : dialogs) d->close();
}

TEST_P(UnderAWindowManager, ThePriceTableDialogShowsItsWholeFrameOnTheScreen) {
  window.tabelaPrecoNaoModalButton()->click();
  const QList<QWidget*> shown = guest_test::visibleWindowsNamed(QStringLiteral("F_RTabelaPrecoEmail"));
  ASSERT_EQ(shown.size(), 1);
  waitFramed(shown[0]);
  const QRect frame = shown[0]->frameGeometry();
  EXPECT_TRUE(available().contains(frame)) << text(frame).toStdString() << " on " << text(available()).toStdString();
  saveScreen(shotName("price_table", GetParam()));
  shown[0]->close();
}

INSTANTIATE_TEST_SUITE_P(Languages, UnderAWindowManager, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? std::string("Portuguese") : std::string("Spanish");
                         });

}  // namespace
