#include "platform/ui/modal_test.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace kevra::ui {

void whenModal(std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(10);
  // A dialog that is already modal when the answer is set up (the one whose handler is
  // running) is not the next one: its own event processing must not take the answer.
  QPointer<QWidget> current = QApplication::activeModalWidget();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, timeoutMs, current,
                                                    action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && modal != current) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    } else if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

}  // namespace kevra::ui
