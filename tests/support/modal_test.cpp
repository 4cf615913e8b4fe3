#include "support/modal_test.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace kevra::ui {

void whenModal(std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto shown = std::make_shared<QElapsedTimer>();
  timer->setInterval(10);
  // A dialog that is already modal when the answer is set up (the one whose handler is
  // running) is not the next one: its own event processing must not take the answer.
  QPointer<QWidget> current = QApplication::activeModalWidget();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, shown, timeoutMs, current,
                                                    action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    // The answer waits until the dialog is the active window, so that its focus is where a
    // user would find it (a loaded machine activates a new window a little after showing it);
    // a dialog that never becomes active is answered after ten seconds all the same.
    if (modal != nullptr && modal->isVisible() && modal != current) {
      if (!modal->isActiveWindow() && !shown->isValid()) shown->start();
      if (!modal->isActiveWindow() && shown->elapsed() < 10000) return;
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

ScriptedMessageBoxes::ScriptedMessageBoxes() {
  MessageBox::setHandler([this](const MessageBox::Box& box) {
    boxes_.push_back(box);
    if (answers_.empty()) return box.defaultButton;
    MessageBox::Button answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { MessageBox::setHandler(nullptr); }

const MessageBox::Box& ScriptedMessageBoxes::last() const {
  if (boxes_.empty()) throw std::logic_error("no message box was shown");
  return boxes_.back();
}

}  // namespace kevra::ui
