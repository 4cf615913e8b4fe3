#pragma once
// Placement of top-level windows on the user's screen: a window never opens larger than the
// screen's available area (the desktop without its panels) nor, where the application chose its
// place, partly outside it, and a window of a kind opens a cascade step away from every other
// visible window of its kind, as desktop applications cascade their windows.
//
// installWindowPlacement() applies both to every top-level window of the module's own (see
// own_windows.h), so the host and the plug-in need no code per form, and neither places the
// other's windows. A window is placed as it is shown, after its own show handling (a dialog has
// centred itself) and before the window system maps it: the window manager frames it where it is
// meant to be, title bar included, and nothing follows the manager's answers afterwards.
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace kevra::ui {

// The frame `frame` fitted into `available`: no wider or taller than it, moved the least that
// brings it inside. `minimum` is the smallest frame the window accepts; a window whose minimum
// is larger than the area keeps its minimum and is placed at the area's top-left corner.
QRect fitFrame(const QRect& frame, const QRect& available, const QSize& minimum = {});

// The frame margins (title bar and borders) of `window` as the window system reports them; while
// they are not known yet (a window not yet mapped), those of another visible top-level window;
// on X11 with no window framed yet, a frame as the style draws one; else none.
QMargins frameMarginsOf(const QWidget* window);

// The available area of the screen that shows `window` (or would: the screen under its centre).
QRect availableAreaOf(const QWidget* window);

// Reduces the size of the top-level widget `window` to the available area of its screen, its
// frame included (never below its minimum size).
void fitSizeToScreen(QWidget* window);

// The distance between two cascaded windows; the frames' top-left corners of two windows of a
// kind are never within kCascadeApart of each other along both axes.
inline constexpr int kCascadeStep = 30;
inline constexpr int kCascadeApart = kCascadeStep / 2;

// Where a window whose frame is `frame` (inside `available`) opens when windows of its kind hold
// the places `taken` (their frames' top-left corners): its own place when no other is within
// kCascadeApart of it, else the first free place of the series of steps down and right of it;
// where that series leaves the area, series from the area's top edge follow, each starting a step
// further right, so that no two windows share a place. With no free place left, `frame`'s own.
QPoint cascadePlace(const QRect& frame, const QRect& available, const QList<QPoint>& taken);

// Installs, once, the event filter that fits the size of every own top-level window before it
// shows (so that a dialog centres itself at that size), then, before the window is mapped, keeps
// it on the screen and cascades it over its kind. Popups, tool tips and splash screens are left
// as Qt places them. Needs the QApplication; the filter belongs to this module, not to the application, and
// removeWindowPlacement() takes it out again (before the module's code goes).
void installWindowPlacement();
void removeWindowPlacement();
bool windowPlacementInstalled();

}  // namespace kevra::ui
