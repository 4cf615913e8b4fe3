#include "platform/ui/window_placement.h"

#include "platform/ui/own_windows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace kevra::ui {
namespace {

bool isPlacedWindow(const QWidget* w) {
  if (!w || !w->isWindow()) return false;
  switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
      return false;
    default:
      break;
  }
  // Widgets that only stand in for a window handle and are never shown.
  return !w->testAttribute(Qt::WA_DontShowOnScreen);
}

bool isFitted(const QWidget* window) {
  return isPlacedWindow(window) &&
         !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QMargins marginsOfHandle(const QWidget* w) {
  const QWindow* handle = w ? w->windowHandle() : nullptr;
  return handle ? handle->frameMargins() : QMargins();
}

// The frame of `w` where the window system shows it, or, before the window is framed, where it
// is meant to go: a window's position is its frame's top-left corner (as QWidget::move() takes
// it), the frame as large as `margins` make it.
QRect frameOf(const QWidget* w, const QMargins& margins) {
  if (!marginsOfHandle(w).isNull()) return w->frameGeometry();
  return QRect(w->pos(), w->size().grownBy(margins));
}

// Whether the application chose the window's place: dialogs are centred over their parent by
// Qt (which then clears WA_Moved), other windows only when moved by the code. The window
// manager places the others.
bool placedByApplication(const QWidget* w) {
  return w->testAttribute(Qt::WA_Moved) || w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet;
}

// The least the window's contents accept.
QSize minimumSizeOf(const QWidget* window) {
  QSize minimum = window->minimumSize();
  if (window->layout() && window->layout()->sizeConstraint() != QLayout::SetNoConstraint)
    minimum = minimum.expandedTo(window->minimumSizeHint());
  return minimum;
}

QSize extentOf(const QMargins& margins) {
  return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

// Where the placement put the frame's top-left corner of a window as it was last shown (the
// host's copy of this code and the plug-in's write and read the same property). The cascade
// keeps clear of these places, not of what the window manager has reported by then: its answers
// come later, one event at a time.
constexpr char kChosenPlaceProperty[] = "kevra_chosen_frame_position";

// The places that visible windows of the kind of `window` hold: the chosen ones, or the frame
// of a window that the window manager placed.
QList<QPoint> placesOfKind(const QWidget* window) {
  // The window's C++ class, by name: the host and the plug-in each carry their own type
  // information, whose names agree.
  const char* kind = typeid(*window).name();
  QList<QPoint> places;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible() || !isPlacedWindow(other)) continue;
    if (std::strcmp(typeid(*other).name(), kind) != 0) continue;
    const QVariant chosen = other->property(kChosenPlaceProperty);
    places << (chosen.isValid() ? chosen.toPoint() : frameOf(other, frameMarginsOf(other)).topLeft());
  }
  return places;
}

// Puts the frame's top-left corner of `w` at `frameTopLeft`, keeping WA_Moved as it was (a
// dialog that Qt centres is centred again when shown again). A framed window moves as
// QWidget::move() moves it; one that is not framed yet is handed to the window system with its
// frame's position, so that the window manager frames it there as it maps it.
void putFrameAt(QWidget* w, const QPoint& frameTopLeft) {
  const bool moved = w->testAttribute(Qt::WA_Moved);
  if (w->pos() != frameTopLeft) w->move(frameTopLeft);
  if (QWindow* handle = w->windowHandle(); handle && marginsOfHandle(w).isNull())
    handle->setFramePosition(frameTopLeft);
  w->setAttribute(Qt::WA_Moved, moved);
}

// Places a window that is about to be mapped: no larger than the screen's available area and,
// where the application chose its place, inside that area and clear of every other window of
// its kind.
void place(QWidget* w) {
  fitSizeToScreen(w);
  if (!isFitted(w) || !placedByApplication(w)) {
    w->setProperty(kChosenPlaceProperty, QVariant());
    return;
  }
  const QRect available = availableAreaOf(w);
  QRect frame = frameOf(w, frameMarginsOf(w));
  if (available.isValid()) {
    frame = fitFrame(frame, available);
    frame.moveTopLeft(cascadePlace(frame, available, placesOfKind(w)));
  }
  putFrameAt(w, frame.topLeft());
  w->setProperty(kChosenPlaceProperty, frame.topLeft());
}

// The widget whose window `window` is.
QWidget* widgetOf(QWindow* window) {
  if (!window->handle()) return nullptr;
  QWidget* w = QWidget::find(window->winId());
  return w && w->windowHandle() == window ? w : nullptr;
}

class PlacementFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (watched->isWidgetType()) {
      // Before the widget's own show handling: a dialog then centres itself at its final size.
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && isPlacedWindow(w) && isOwnWindow(w)) fitSizeToScreen(w);
    } else if (watched->isWindowType()) {
      // The window of a widget that has done its own show handling (a dialog has centred
      // itself), right before the window system maps it.
      QWidget* w = widgetOf(static_cast<QWindow*>(watched));
      if (w && isPlacedWindow(w) && isOwnWindow(w)) place(w);
    }
    return false;
  }
};

std::unique_ptr<QObject>& placementFilter() {
  static std::unique_ptr<QObject> filter;
  return filter;
}

}  // namespace

QRect fitFrame(const QRect& frame, const QRect& available, const QSize& minimum) {
  if (!available.isValid()) return frame;
  QSize size = frame.size().boundedTo(available.size()).expandedTo(minimum);
  QRect fitted(frame.topLeft(), size);
  // Right and bottom edges first, then left and top: a frame larger than the area (its minimum
  // does not allow less) keeps its top-left corner, with the title bar, on the screen.
  if (fitted.right() > available.right()) fitted.moveRight(available.right());
  if (fitted.bottom() > available.bottom()) fitted.moveBottom(available.bottom());
  if (fitted.left() < available.left()) fitted.moveLeft(available.left());
  if (fitted.top() < available.top()) fitted.moveTop(available.top());
  return fitted;
}

QPoint cascadePlace(const QRect& frame, const QRect& available, const QList<QPoint>& taken) {
  const auto isTaken = [&](const QPoint& at) {
    return std::any_of(taken.begin(), taken.end(), [&](const QPoint& t) {
      return std::abs(t.x() - at.x()) <= kCascadeApart && std::abs(t.y() - at.y()) <= kCascadeApart;
    });
  };
  const auto inside = [&](const QPoint& at) { return available.contains(QRect(at, frame.size())); };
  const QPoint step(kCascadeStep, kCascadeStep);
  // The series from the frame's own place, then series from the area's top edge, each starting
  // a step further right than the one before; every place of a series is a step down and right
  // of the one before it. The series from the top edge hold places the first one does not: no
  // two series share a diagonal a step wide.
  QPoint at = frame.topLeft();
  for (int series = 0; inside(at); ++series) {
    for (; inside(at); at += step)
      if (!isTaken(at)) return at;
    at = available.topLeft() + QPoint(series * kCascadeStep, 0);
  }
  return frame.topLeft();  // the area holds no free place: the window keeps its own
}

QMargins frameMarginsOf(const QWidget* window) {
  const QMargins own = marginsOfHandle(window);
  if (!own.isNull()) return own;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible() || !isPlacedWindow(other)) continue;
    if (other->windowFlags() & Qt::FramelessWindowHint) continue;
    const QMargins theirs = marginsOfHandle(other);
    if (!theirs.isNull()) return theirs;
  }
  // The program's first window on X11: its window manager's frame is known only once the window
  // is mapped, too late for its size. A frame as the style draws one for a window inside a
  // window (a title bar and borders) stands in for it.
  if (QGuiApplication::platformName() != QLatin1String("xcb") || (window->windowFlags() & Qt::FramelessWindowHint))
    return {};
  QStyleOptionTitleBar option;
  option.initFrom(window);
  option.titleBarFlags = window->windowFlags();
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
  const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
  return {border, title + border, border, border};
}

QRect availableAreaOf(const QWidget* window) {
  QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
  if (!screen) screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void fitSizeToScreen(QWidget* window) {
  if (!isFitted(window)) return;
  const QRect available = availableAreaOf(window);
  if (!available.isValid()) return;
  const QSize room = available.size() - extentOf(frameMarginsOf(window));
  QSize size = window->size();
  if (size.width() <= room.width() && size.height() <= room.height()) return;
  window->resize(size.boundedTo(room).expandedTo(minimumSizeOf(window)));
}

void installWindowPlacement() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    installApplicationFilter(placementFilter(), std::make_unique<PlacementFilter>());
}

void removeWindowPlacement() { removeApplicationFilter(placementFilter()); }

bool windowPlacementInstalled() { return placementFilter() != nullptr; }

}  // namespace kevra::ui
