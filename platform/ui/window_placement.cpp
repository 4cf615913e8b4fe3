#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace kevra::ui {
namespace {

// The application property that says a placement filter is installed (the host and the plug-in
// each carry this code; the property lives on the one application object they share).
constexpr char kInstalledProperty[] = "kevra_window_placement";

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

class PlacementFilter : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::ShowToParent) || !watched->isWidgetType())
      return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!isPlacedWindow(w)) return false;
    if (type == QEvent::Show) {
      // Before the window's own show handling: a dialog then centres itself at its final size.
      fitSizeToScreen(w);
    } else {
      // Shown and placed (ShowToParent follows the window's own show handling).
      cascadeOverSameKind(w);
      keepOnScreen(w);
    }
    return false;
  }
};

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

bool isFitted(const QWidget* window) {
  return isPlacedWindow(window) &&
         !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

}  // namespace

void fitSizeToScreen(QWidget* window) {
  if (!isFitted(window)) return;
  const QRect available = availableAreaOf(window);
  if (!available.isValid()) return;
  const QMargins margins = frameMarginsOf(window);
  const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
  const QSize room = available.size() - extra;
  QSize size = window->size();
  if (size.width() <= room.width() && size.height() <= room.height()) return;
  QSize minimum = window->minimumSize();
  if (window->layout() && window->layout()->sizeConstraint() != QLayout::SetNoConstraint)
    minimum = minimum.expandedTo(window->minimumSizeHint());
  window->resize(size.boundedTo(room).expandedTo(minimum));
}

void keepOnScreen(QWidget* window) {
  if (!isFitted(window) || !placedByApplication(window)) return;
  const QRect available = availableAreaOf(window);
  if (!available.isValid()) return;
  const QRect frame = frameOf(window, frameMarginsOf(window));
  const QPoint inside = fitFrame(frame, available).topLeft();
  if (inside != frame.topLeft()) window->move(inside);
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
  if (frame.topLeft() != start.topLeft()) window->move(frame.topLeft());
}

void installWindowPlacement() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || app->property(kInstalledProperty).toBool()) return;
  app->installEventFilter(new PlacementFilter(app));
  app->setProperty(kInstalledProperty, true);
}

bool windowPlacementInstalled() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && app->property(kInstalledProperty).toBool();
}

}  // namespace kevra::ui
