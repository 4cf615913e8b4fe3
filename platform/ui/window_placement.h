#pragma once
// Placement of top-level windows on the user's screen: a window never opens larger than the
// screen's available area (the desktop without its panels) nor partly outside it, and a window
// that would open exactly over another visible window of its kind opens a step down and to the
// right of it, as desktop applications cascade their windows.
//
// installWindowPlacement() applies both to every top-level window of the module's own (see
// own_windows.h) as it is shown, so the host and the plug-in need no code per form, and neither
// places the other's windows. Placement goes by the frame as the window system shows it, title
// bar included: a window placed before the window manager framed it is placed again once framed.
#include <QMargins>
#include <QRect>

class QWidget;

namespace kevra::ui {

// The frame `frame` fitted into `available`: no wider or taller than it, moved the least that
// brings it inside. `minimum` is the smallest frame the window accepts; a window whose minimum
// is larger than the area keeps its minimum and is placed at the area's top-left corner.
QRect fitFrame(const QRect& frame, const QRect& available, const QSize& minimum = {});

// The frame margins (title bar and borders) of `window` as the window system reports them; while
// they are not known yet (a window not yet mapped), those of another visible top-level window,
// else none.
QMargins frameMarginsOf(const QWidget* window);

// The available area of the screen that shows `window` (or would: the screen under its centre).
QRect availableAreaOf(const QWidget* window);

// Reduces the size of the top-level widget `window` to the available area of its screen, its
// frame included (never below its minimum size).
void fitSizeToScreen(QWidget* window);
// Moves `window` inside the available area when the application chose its place (a dialog
// centred over its parent, a window moved by the code); a window that the window manager places
// keeps the manager's choice.
void keepOnScreen(QWidget* window);
// Both: what a window needs once it is shown.
void fitToScreen(QWidget* window);

// The distance between two cascaded windows.
inline constexpr int kCascadeStep = 30;

// Moves `window` a cascade step down and right while another visible top-level window of the
// same class has its frame at the same place; the steps stay within the available area (they
// start again at its top-left corner when the next one would leave it).
void cascadeOverSameKind(QWidget* window);

// Installs, once, the event filter that fits the size of every own top-level window before it
// shows (so that a dialog centres itself at that size), then cascades it over its kind and keeps
// it on the screen once it is placed. Popups, tool tips and splash screens are left as Qt places
// them. Needs the QApplication; the filter belongs to this module, not to the application, and
// removeWindowPlacement() takes it out again (before the module's code goes).
void installWindowPlacement();
void removeWindowPlacement();
bool windowPlacementInstalled();

}  // namespace kevra::ui
