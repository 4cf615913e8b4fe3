#pragma once
// What the host programs of these tests do as a user would: answer each modal window as it
// comes, and open the price-table dialog's lookups one after the other.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace guest_test {

// Answers every modal window as it comes: by its object name when there is an answer for it,
// else a message box with its escape or default button and any other dialog with reject().
class ModalAnswers {
 public:
  using Answer = std::function<void(QWidget*)>;
  ModalAnswers() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
  }
  // `name`: the window's object name, or its class name.
  void on(const QString& name, Answer answer) { answers_[name] = std::move(answer); }
  QStringList seen() const { return seen_; }

 private:
  // A window is answered once each time it shows (the price-table dialog stays shown while its
  // lookups run over it).
  void look() {
    answered_.removeIf([](const QPointer<QWidget>& w) { return w.isNull() || !w->isVisible(); });
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || answered_.contains(modal)) return;
    answered_ << modal;
    // A dialog shown again at once (the same lookup for the next button) is new once it finished.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      QObject::connect(dialog, &QDialog::finished, &timer_, [this, dialog] { answered_.removeAll(dialog); },
                       Qt::SingleShotConnection);
    seen_ << (modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                            : modal->objectName());
    auto found = answers_.find(modal->objectName());
    if (found == answers_.end()) found = answers_.find(QString::fromLatin1(modal->metaObject()->className()));
    if (found != answers_.end()) {
      found->second(modal);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      QAbstractButton* button = box->escapeButton();
      if (!button) button = box->defaultButton();
      if (button) button->click();
      else box->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
  QTimer timer_;
  std::map<QString, Answer> answers_;
  QList<QPointer<QWidget>> answered_;
  QStringList seen_;
};

inline QList<QWidget*> visibleWindowsNamed(const QString& name) {
  QList<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) found << w;
  return found;
}

// Clicks the price-table dialog's lookup buttons one after the other from the dialog's own event
// loop, each once the lookup it opened (modally) has closed, then runs `then`.
inline void openEachLookup(QWidget* dialog, std::function<void()> then) {
  QList<QPointer<QToolButton>> buttons;
  for (const char* name : {"b_pesquisaEquipe", "b_pesquisaUnidades", "b_pesquisaLinha", "b_pesquisaTabela"}) {
    auto* button = dialog->findChild<QToolButton*>(QLatin1String(name));
    EXPECT_NE(button, nullptr) << name;
    if (button) buttons << button;
  }
  QTimer::singleShot(0, dialog, [buttons, then = std::move(then)] {
    for (const QPointer<QToolButton>& button : buttons)
      if (button) button->click();
    then();
  });
}

// Runs the events for `ms` milliseconds (inside a modal dialog's loop too).
inline void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace guest_test
