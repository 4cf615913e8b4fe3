// Placement of top-level windows: the fitting rule on rectangles, then real windows on the test
// screen (1366 x 768): too large, partly off the screen, and two of a kind opened at one place.
#include "platform/ui/window_placement.h"
#include "support/window_fit_check.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using kevra::ui::fitFrame;

namespace {

// Gives a failed comparison a readable form, such as "200,27 904x741".
QString text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

TEST(WindowPlacement, AFrameIsCutToTheAreaAndMovedTheLeastIntoIt) {
  const QRect area(0, 27, 1366, 741);  // a laptop's screen below a top panel
  struct Case {
    const char* what;
    QRect frame;
    QSize minimum;
    QRect fitted;
  };
  // Too tall: the height 930 is cut to 741 and y moves from 0 to 27, while x and the width, which
  // fit, stay. Past the bottom right: the area ends at 1366 and 768, so x becomes 1366 - 500 = 866
  // and y 768 - 300 = 468. In the last case the minimum stops the height at 800, more than the
  // area's 741, so the frame starts at the top, 27, and its bottom hangs over.
  const Case cases[] = {
      {"inside stays", {100, 100, 800, 600}, {}, {100, 100, 800, 600}},
      {"exactly the area stays", area, {}, area},
      {"too tall: cut, moved up", {200, 0, 904, 930}, {}, {200, 27, 904, 741}},
      {"too wide and tall", {-50, -50, 2000, 1200}, {}, area},
      {"past the bottom right: moved back", {1000, 600, 500, 300}, {}, {866, 468, 500, 300}},
      {"above the panel: moved down", {10, 0, 300, 200}, {}, {10, 27, 300, 200}},
      {"minimum larger than the area: top-left kept on it", {300, 300, 900, 900}, {900, 800},
       {300, 27, 900, 800}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(fitFrame(c.frame, area, c.minimum)), text(c.fitted)) << c.what;
}

QString text(const QPoint& p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

TEST(WindowPlacement, ACascadeStepsAwayFromAPlaceTakenOrNearlyTaken) {
  const QRect area(0, 0, 1366, 768);
  // The lowest y that keeps 690 px on the screen is 768 - 690 = 78, so a series from here has the
  // places y 11, 41 and 71; 101 would be too low.
  const QRect frame(368, 11, 630, 690);  // three steps fit below it
  struct Case {
    const char* what;
    QList<QPoint> taken;
    QPoint at;
  };
  // A place is taken when a window lies within 15 px of it on both axes: 383 is 15 px from 368 and
  // forces a step, 384 is 16 px away and does not. When the three places from 368,11 are used up,
  // the series starts again at 0,0 with 30,30 and 60,60, and after those at 30,0.
  const Case cases[] = {
      {"nothing taken: its own place", {}, {368, 11}},
      {"its place taken: a step down and right", {{368, 11}}, {398, 41}},
      {"a window 8 px beside it: a step", {{360, 11}}, {398, 41}},
      {"a window 15 px to the right: a step", {{383, 11}}, {398, 41}},
      {"a window 16 px to the right: its own place", {{384, 11}}, {368, 11}},
      {"the series full: the screen's top-left corner", {{368, 11}, {398, 41}, {428, 71}}, {0, 0}},
      {"that series full too: a step right of the corner",
       {{368, 11}, {398, 41}, {428, 71}, {0, 0}, {30, 30}, {60, 60}}, {30, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(kevra::ui::cascadePlace(frame, area, c.taken)), text(c.at)) << c.what;
  // A frame as large as the area has one possible place, which is returned even though it is
  // taken.
  EXPECT_EQ(text(kevra::ui::cascadePlace(area, area, {{0, 0}})), text(QPoint(0, 0))) << "no free place";
}

// Dialogs of a kind opened one after the other, each placed with those before it still open.
TEST(WindowPlacement, DialogsOfAKindOpenedOneAfterAnotherNeverShareAPlace) {
  struct Case {
    const char* what;
    QRect area, frame;
    int count;
  };
  // In the netbook case y can only be 0, so the dialogs must part sideways: x runs from 0 to 1024
  // - 630 = 394, which gives 14 places 30 px apart for the 12 dialogs.
  const Case cases[] = {
      {"a laptop's screen, tall dialogs from the centre", {0, 0, 1366, 768}, {368, 11, 630, 690}, 12},
      {"a laptop's screen, small dialogs", {0, 0, 1366, 768}, {500, 300, 300, 200}, 60},
      {"below a panel", {0, 27, 1366, 741}, {368, 40, 630, 690}, 12},
      {"a netbook's screen, dialogs as tall as it", {0, 0, 1024, 600}, {197, 0, 630, 600}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QList<QPoint> taken;
    for (int i = 0; i < c.count; ++i) {
      const QPoint at = kevra::ui::cascadePlace(c.frame, c.area, taken);
      ASSERT_TRUE(c.area.contains(QRect(at, c.frame.size()))) << i + 1 << " at " << text(at).toStdString();
      // A difference of more than 15 px on one axis is enough, the same distance as in the single
      // cases above.
      for (const QPoint& t : taken)
        ASSERT_TRUE(std::abs(at.x() - t.x()) > 15 || std::abs(at.y() - t.y()) > 15)
            << i + 1 << " at " << text(at).toStdString() << " beside " << text(t).toStdString();
      // Added after the checks, since the place would otherwise be compared with itself and fail.
      taken << at;
    }
  }
}

class Shown : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so the installation is repeated within one process.
  void SetUp() override { kevra::ui::installWindowPlacement(); }
  QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// A dialog of its own class, as the plug-in's forms are.
class TallDialog : public QDialog {
 public:
  explicit TallDialog(QSize size) {
    setWindowTitle(QStringLiteral("Alta"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Conteúdo")));
    resize(size);
  }
};
// Neither dialog class declares Q_OBJECT, so both report QDialog as their meta-object's class
// name. The tests still expect them to count as two kinds, so that name cannot be what tells them
// apart.
class OtherDialog : public QDialog {};

TEST_F(Shown, TheTestScreenIsALaptops) {
  // The sizes and positions in the tests below are chosen for this screen; with another one they
  // could fit where they should not.
  EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
}

TEST_F(Shown, AWindowTallerOrWiderThanTheScreenOpensWithinIt) {
  EXPECT_TRUE(kevra::ui::windowPlacementInstalled());
  // The first size is only too tall, the second only too wide and the third both, so the width is
  // checked for the first and the height for the second.
  for (const QSize size : {QSize(904, 1000), QSize(1600, 500), QSize(2000, 2000)}) {
    TallDialog dialog(size);
    // Read before show(), because showing the dialog is what raises the count.
    const int before = kevra::test::checkedWindowCount();
    dialog.show();
    EXPECT_EQ(kevra::test::checkedWindowCount(), before + 1);  // the fit check saw it
    const QRect frame = kevra::test::frameOf(&dialog);
    EXPECT_TRUE(available().contains(frame)) << text(frame).toStdString();
    // Cut only where it did not fit.
    if (size.width() < available().width()) {
      EXPECT_EQ(dialog.width(), size.width());
    }
    if (size.height() < available().height()) {
      EXPECT_EQ(dialog.height(), size.height());
    }
  }
}

TEST_F(Shown, AWindowPlacedPartlyOffTheScreenIsMovedOntoIt) {
  TallDialog dialog(QSize(600, 400));
  // The dialog would reach 1100 + 600 = 1700 and 600 + 400 = 1000, past the right and bottom
  // edges. Its size fits, so only its position may change.
  dialog.move(1100, 600);
  dialog.show();
  const QRect frame = kevra::test::frameOf(&dialog);
  EXPECT_TRUE(available().contains(frame)) << text(frame).toStdString();
  EXPECT_EQ(dialog.size(), QSize(600, 400));
  // Flush with the edge: it was moved just as far as needed.
  EXPECT_EQ(frame.right(), available().right());
}

TEST_F(Shown, ASecondWindowOfAKindOpensACascadeStepFromTheFirst) {
  TallDialog first(QSize(500, 300)), second(QSize(500, 300)), third(QSize(500, 300));
  OtherDialog other;
  other.resize(500, 300);
  for (QDialog* d : {static_cast<QDialog*>(&first), static_cast<QDialog*>(&second),
                     static_cast<QDialog*>(&third), static_cast<QDialog*>(&other)})
    d->move(200, 150);
  first.show();
  second.show();
  third.show();
  other.show();
  // The steps are measured from where the first frame really opened, not from 200,150, so the
  // expectations hold even if that frame was shifted.
  const QPoint at = kevra::test::frameOf(&first).topLeft();
  const QPoint step(kevra::ui::kCascadeStep, kevra::ui::kCascadeStep);
  EXPECT_EQ(kevra::test::frameOf(&second).topLeft(), at + step);
  EXPECT_EQ(kevra::test::frameOf(&third).topLeft(), at + 2 * step);
  EXPECT_EQ(kevra::test::frameOf(&other).topLeft(), at);  // another kind keeps its place
  // Closed, the first leaves its place to the next one of its kind.
  first.close();
  // The first dialog still exists as an object; being closed is enough to free its place, while
  // the second and third stay open.
  TallDialog fourth(QSize(500, 300));
  fourth.move(200, 150);
  fourth.show();
  EXPECT_EQ(kevra::test::frameOf(&fourth).topLeft(), at);
}

TEST_F(Shown, CascadedWindowsStayOnTheScreen) {
  // Keeps every dialog alive and open until the end, so each new one has to find its place among
  // all the earlier ones.
  std::vector<std::unique_ptr<TallDialog>> dialogs;
  // From y 200 a 500 px high dialog has room for at most three places, 200, 230 and 260, as 290 +
  // 500 passes 768. Thirty dialogs therefore have to go through several series.
  for (int i = 0; i < 30; ++i) {
    dialogs.push_back(std::make_unique<TallDialog>(QSize(700, 500)));
    dialogs.back()->move(600, 200);
    dialogs.back()->show();
    const QRect frame = kevra::test::frameOf(dialogs.back().get());
    ASSERT_TRUE(available().contains(frame)) << i << ": " << text(frame).toStdString();
  }
}

}  // namespace
