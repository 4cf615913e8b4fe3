#pragma once
// Checks, for the widget tests, that every top-level window they show fits the available area
// of its screen (frame included), and saves screenshots where the tests ask.
#include <QRect>
#include <QString>

class QWidget;

namespace kevra::test {

// Installs the check on the application: each top-level window (not popups or tool tips) that
// is shown is compared with its screen's available area, and a window that does not fit is a
// test failure naming it: larger than the area, or, placed by the application (dialogs, moved
// windows), not inside it. Called by the test main.
void installWindowFitCheck();

// Windows checked so far, and the last one checked (its frame as it showed).
int checkedWindowCount();
QRect lastCheckedFrame();

// The frame of `window` as the window system shows it (margins included once known).
QRect frameOf(const QWidget* window);

// Saves the window's picture as `name` (a PNG) in the tests' output folder; returns the path.
QString saveScreenshot(QWidget* window, const QString& name);
// Saves the whole screen, every shown window in its place, the same way.
QString saveScreenScreenshot(const QString& name);

}  // namespace kevra::test
