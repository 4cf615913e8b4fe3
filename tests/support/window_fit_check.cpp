#include "support/window_fit_check.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace kevra::test {
namespace {

int checked = 0;
QRect lastFrame;

bool isCheckedWindow(const QWidget* w) {
  if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen)) return false;
  const Qt::WindowType type = w->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

QString nameOf(const QWidget* w) {
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += QStringLiteral(" \"%1\"").arg(w->objectName());
  if (!w->windowTitle().isEmpty()) name += QStringLiteral(" (%1)").arg(w->windowTitle());
  return name;
}

QString text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Looks at each window once it is shown and placed (ShowToParent follows the window's own show
// handling, where dialogs centre themselves). Every window must be no larger than the available
// area; a window whose place the application chose (a dialog, a window it moved) must lie inside
// it. The others are placed by the window manager, which keeps a window that fits on the screen.
class FitCheck : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShowToParent || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!isCheckedWindow(w) ||
        (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
      return false;
    const QRect frame = frameOf(w);
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    ++checked;
    lastFrame = frame;
    const bool placedByApplication = w->testAttribute(Qt::WA_Moved) || w->windowType() == Qt::Dialog;
    const bool fits = frame.width() <= available.width() && frame.height() <= available.height() &&
                      (!placedByApplication || available.contains(frame));
    if (!fits)
      ADD_FAILURE() << "window " << nameOf(w).toStdString() << " shows at " << text(frame).toStdString()
                    << ", outside the screen's available area " << text(available).toStdString();
    return false;
  }
};

}  // namespace

QRect frameOf(const QWidget* window) {
  const QRect client = window->geometry();
  const QWindow* handle = window->windowHandle();
  const QMargins margins = handle ? handle->frameMargins() : QMargins();
  const QRect frame = window->frameGeometry();
  return frame != client || margins.isNull() ? frame : client.marginsAdded(margins);
}

void installWindowFitCheck() { qApp->installEventFilter(new FitCheck(qApp)); }

int checkedWindowCount() { return checked; }
QRect lastCheckedFrame() { return lastFrame; }

namespace {

QString outputPath(const QString& name) {
  const QString out = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(out);
  return QDir(out).filePath(name);
}

}  // namespace

QString saveScreenshot(QWidget* window, const QString& name) {
  const QString path = outputPath(name);
  EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
  return path;
}

QString saveScreenScreenshot(const QString& name) {
  // Each window's own picture at its place on the screen (the offscreen screen has no picture of
  // its own): main windows first, then dialogs down the screen, as a cascade stacks them.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QImage image(screen.size(), QImage::Format_RGB32);
  image.fill(QColor(40, 60, 90));
  QPainter painter(&image);
  QList<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && isCheckedWindow(w)) windows << w;
  std::stable_sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
    const bool dialogA = a->windowType() == Qt::Dialog, dialogB = b->windowType() == Qt::Dialog;
    if (dialogA != dialogB) return dialogB;
    return frameOf(a).top() < frameOf(b).top();
  });
  for (QWidget* w : windows) {
    const QRect frame = frameOf(w);
    painter.fillRect(frame.translated(-screen.topLeft()), QColor(200, 200, 200));
    painter.drawPixmap(w->geometry().topLeft() - screen.topLeft(), w->grab());
  }
  painter.end();
  const QString path = outputPath(name);
  EXPECT_TRUE(image.save(path)) << path.toStdString();
  return path;
}

}  // namespace kevra::test
