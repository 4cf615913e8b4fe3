#include "platform/ui/window_placement.h"

#include "platform/ui/own_windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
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

QMargins marginsOfHandle(const QWidget* w) {
  const QWindow* handle = w ? w->windowHandle() : nullptr;
  return handle ? handle->frameMargins() : QMargins();
}

// The frame as the window system will show it, its margins included even when they are not
// reflected in the widget's frame geometry yet.
QRect frameOf(const QWidget* w, const QMargins& margins) {
  const QRect client = w->geometry();
  const QRect frame = w->frameGeometry();
  if (frame != client || margins.isNull()) return frame;
  return client.marginsAdded(margins);
}

// Whether the application chose the window's place: dialogs are centred over their parent by
// Qt (which then clears WA_Moved), other windows only when moved by the code. The window
// manager places the others.
bool placedByApplication(const QWidget* w) {
  return w->testAttribute(Qt::WA_Moved) || w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet;
}

// Moves the window so that its frame's top-left corner is at `frameTopLeft`, `margins` being the
// frame as the window system shows it (or will). QWidget::move() places the contents of a
// window that exists but is not framed yet, so the contents are placed the margins further in.
void moveFrameTo(QWidget* w, const QPoint& frameTopLeft, const QMargins& margins) {
  const QPoint contentsAt = frameTopLeft + QPoint(margins.left(), margins.top());
  const QPoint by = contentsAt - w->geometry().topLeft();
  if (!by.isNull()) w->move(w->pos() + by);
}

// The property that holds, until the window manager has framed the window, where its frame was
// meant to be: placed before its frame was known, it is placed again once the frame is.
constexpr char kMeantFrameProperty[] = "kevra_meant_frame_position";

// How long a window's frame is waited for, on a clock of the module's; once the frame is known,
// how many looks of the window's timer follow it (the timer's looks come late on a busy machine,
// as the window manager's answers do), and after how many looks in a row with the frame where it
// was meant to be the window counts as placed (never before a least number of looks: a manager's
// answer to an earlier request can still be on its way).
constexpr char kFrameDeadlineProperty[] = "kevra_frame_placement_deadline";
constexpr char kLooksProperty[] = "kevra_frame_placement_looks";
constexpr char kSettledProperty[] = "kevra_frame_placement_settled";
constexpr qint64 kFrameWaitMs = 10000;
constexpr int kLookIntervalMs = 50;
constexpr int kMostLooks = 40;
constexpr int kSettledLooks = 3;
constexpr int kLeastLooks = 10;

qint64 nowMs() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

void endFramePlacement(QWidget* w) {
  for (const char* name : {kMeantFrameProperty, kFrameDeadlineProperty, kLooksProperty, kSettledProperty})
    w->setProperty(name, QVariant());
}

enum class Look { OnEvent, OnTimer };
void placeAgainFramed(QWidget* w, Look look = Look::OnEvent);

void place(QWidget* w) {
  cascadeOverSameKind(w);
  keepOnScreen(w);
  if (marginsOfHandle(w).isNull() && QGuiApplication::platformName() == QLatin1String("xcb") &&
      placedByApplication(w)) {
    w->setProperty(kMeantFrameProperty, frameOf(w, frameMarginsOf(w)).topLeft());
    w->setProperty(kFrameDeadlineProperty, nowMs() + kFrameWaitMs);
    w->setProperty(kLooksProperty, 0);
    w->setProperty(kSettledProperty, 0);
    // Qt may take the frame into the window's place without telling the window it moved, so
    // the place is also looked at now and then. The timer is the window's child: it goes with
    // the window, never outliving the code it calls (a library that is unloaded).
    auto* look = new QTimer(w);
    look->setInterval(kLookIntervalMs);
    QObject::connect(look, &QTimer::timeout, look, [w, look] {
      placeAgainFramed(w, Look::OnTimer);
      if (!w->property(kMeantFrameProperty).isValid()) look->deleteLater();
    });
    look->start();
  }
}

// Once framed, a window placed before its frame was known gets its frame where it was meant
// to be, kept on the screen with its real frame (a window manager's title bar may be taller than
// the estimate). The window manager's answers come one event at a time, and Qt takes a request
// for done before the manager has answered it (a move computed from a place the manager has not
// confirmed yet can land off by the frame), so the frame is looked at on each move and expose
// and on the window's timer until it has stayed where it was meant to be for a few looks; after
// a bounded number of looks the manager's (or the user's) choice stands.
void placeAgainFramed(QWidget* w, Look look) {
  const QVariant meant = w->property(kMeantFrameProperty);
  if (!meant.isValid()) return;
  const QMargins margins = marginsOfHandle(w);
  if (margins.isNull()) {
    if (look == Look::OnTimer && nowMs() > w->property(kFrameDeadlineProperty).toLongLong())
      endFramePlacement(w);
    return;
  }
  const QPoint wanted = fitFrame(QRect(meant.toPoint(), w->size().grownBy(margins)), availableAreaOf(w)).topLeft();
  // The frame from the contents and the window's own margins: the widget's frame geometry
  // leaves the margins out until Qt has looked at them again.
  const bool there = w->geometry().topLeft() - QPoint(margins.left(), margins.top()) == wanted;
  if (!there) moveFrameTo(w, wanted, margins);
  if (look != Look::OnTimer) return;
  const int looks = w->property(kLooksProperty).toInt() + 1;
  const int settled = there ? w->property(kSettledProperty).toInt() + 1 : 0;
  if (looks >= kMostLooks || (looks >= kLeastLooks && settled >= kSettledLooks)) {
    endFramePlacement(w);
    return;
  }
  w->setProperty(kLooksProperty, looks);
  w->setProperty(kSettledProperty, settled);
}

class PlacementFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Expose && watched->isWindowType()) {
      // The first expose of a window comes once the window manager has framed it.
      auto* window = static_cast<QWindow*>(watched);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) placeAgainFramed(w);
      return false;
    }
    if ((type != QEvent::Show && type != QEvent::ShowToParent && type != QEvent::Move) ||
        !watched->isWidgetType())
      return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow()) return false;
    if (type == QEvent::Move) {
      placeAgainFramed(w);
      return false;
    }
    if (!isPlacedWindow(w) || !isOwnWindow(w)) return false;
    if (type == QEvent::Show) {
      // Before the window's own show handling: a dialog then centres itself at its final size.
      fitSizeToScreen(w);
    } else {
      // Shown and placed (ShowToParent follows the window's own show handling).
      place(w);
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

QMargins frameMarginsOf(const QWidget* window) {
  const QMargins own = marginsOfHandle(window);
  if (!own.isNull()) return own;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible() || !isPlacedWindow(other)) continue;
    if (other->windowFlags() & Qt::FramelessWindowHint) continue;
    const QMargins theirs = marginsOfHandle(other);
    if (!theirs.isNull()) return theirs;
  }
  return {};
}

QRect availableAreaOf(const QWidget* window) {
  QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
  if (!screen) screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

namespace {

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

bool isFitted(const QWidget* window) {
  return isPlacedWindow(window) &&
         !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

}  // namespace

void fitSizeToScreen(QWidget* window) {
  if (!isFitted(window)) return;
  const QRect available = availableAreaOf(window);
  if (!available.isValid()) return;
  const QSize room = available.size() - extentOf(frameMarginsOf(window));
  QSize size = window->size();
  if (size.width() <= room.width() && size.height() <= room.height()) return;
  window->resize(size.boundedTo(room).expandedTo(minimumSizeOf(window)));
}

void keepOnScreen(QWidget* window) {
  if (!isFitted(window) || !placedByApplication(window)) return;
  const QRect available = availableAreaOf(window);
  if (!available.isValid()) return;
  const QRect frame = frameOf(window, frameMarginsOf(window));
  const QPoint inside = fitFrame(frame, available).topLeft();
  if (inside != frame.topLeft()) moveFrameTo(window, inside, frameMarginsOf(window));
}

void fitToScreen(QWidget* window) {
  fitSizeToScreen(window);
  keepOnScreen(window);
}

void cascadeOverSameKind(QWidget* window) {
  if (!isFitted(window) || !placedByApplication(window)) return;
  const QRect available = availableAreaOf(window);
  const QMargins margins = frameMarginsOf(window);
  // The window's C++ class, by name: the host and the plug-in each carry their own type
  // information, whose names agree.
  const char* kind = typeid(*window).name();
  QRect frame = frameOf(window, margins);
  const QRect start = frame;
  const auto taken = [&](const QPoint& at) {
    for (const QWidget* other : QApplication::topLevelWidgets()) {
      if (other == window || !other->isVisible() || !isPlacedWindow(other)) continue;
      if (std::strcmp(typeid(*other).name(), kind) != 0) continue;
      if ((frameOf(other, frameMarginsOf(other)).topLeft() - at).manhattanLength() <= 2) return true;
    }
    return false;
  };
  // Enough steps to go once across the area; windows beyond that many stay where they are.
  const int steps = available.isValid() ? std::max(1, available.height() / kCascadeStep) : 16;
  for (int i = 0; i < steps && taken(frame.topLeft()); ++i) {
    frame.translate(kCascadeStep, kCascadeStep);
    if (available.isValid() && (frame.right() > available.right() || frame.bottom() > available.bottom()))
      frame.moveTopLeft(available.topLeft());
  }
  if (frame.topLeft() != start.topLeft()) moveFrameTo(window, frame.topLeft(), margins);
}

void installWindowPlacement() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    installApplicationFilter(placementFilter(), std::make_unique<PlacementFilter>());
}

void removeWindowPlacement() { removeApplicationFilter(placementFilter()); }

bool windowPlacementInstalled() { return placementFilter() != nullptr; }

}  // namespace kevra::ui
