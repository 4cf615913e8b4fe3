/*
 * Turns a Box description into a modal QMessageBox and returns the button the user chose. The
 * convenience calls fill in icon, title and buttons and end in show(), which hands the box to an
 * installed handler or else to showModal. With a handler set no window opens, and its return value
 * is the answer. Buttons are added with the module's own captions, so the answer is found by
 * button pointer, not by Qt's standard button codes.
 */
#include "platform/ui/message_box.h"
#include "platform/ui/application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace kevra::ui {

namespace {

MessageBox::Handler& handlerSlot() {
  static MessageBox::Handler handler;
  return handler;
}

// Also fixes the order in which buttons are added. A button missing from this list would never
// appear, even when a box asks for it.
constexpr MessageBox::Button kAllButtons[] = {
    MessageBox::Yes,    MessageBox::No,      MessageBox::Ok,       MessageBox::Cancel,
    MessageBox::Abort,  MessageBox::Retry,   MessageBox::Ignore,   MessageBox::All,
    MessageBox::NoToAll, MessageBox::YesToAll, MessageBox::Help};

QMessageBox::ButtonRole roleOf(MessageBox::Button b) {
  switch (b) {
    case MessageBox::Ok:
    case MessageBox::Yes:
    case MessageBox::All:
    case MessageBox::YesToAll:
      return QMessageBox::YesRole;
    case MessageBox::No:
    case MessageBox::NoToAll:
      return QMessageBox::NoRole;
    case MessageBox::Cancel:
    case MessageBox::Abort:
      return QMessageBox::RejectRole;
    case MessageBox::Help:
      return QMessageBox::HelpRole;
    // Retry and Ignore land here, since neither simply accepts nor rejects.
    default:
      return QMessageBox::ActionRole;
  }
}

// The answer of a box closed without pressing a button (Esc, close button).
MessageBox::Button escapeAnswer(MessageBox::Buttons buttons) {
  // The first offered button in this order wins: Yes, No and Cancel give Cancel, Yes and No give
  // No. With Retry and Ignore alone the answer is Cancel, though the box did not offer it, so
  // callers must be ready for it.
  for (auto b : {MessageBox::Cancel, MessageBox::No, MessageBox::Abort, MessageBox::Ok})
    if (buttons.testFlag(b)) return b;
  return MessageBox::Cancel;
}

MessageBox::Button showModal(const MessageBox::Box& box) {
  QMessageBox dialog(QApplication::activeWindow());
  dialog.setWindowTitle(box.title);
  dialog.setText(box.text);
  switch (box.icon) {
    case MessageBox::Icon::Warning: dialog.setIcon(QMessageBox::Warning); break;
    case MessageBox::Icon::Error: dialog.setIcon(QMessageBox::Critical); break;
    case MessageBox::Icon::Information: dialog.setIcon(QMessageBox::Information); break;
    case MessageBox::Icon::Question: dialog.setIcon(QMessageBox::Question); break;
    case MessageBox::Icon::None: break;
  }
  std::map<QAbstractButton*, MessageBox::Button> answers;
  for (auto b : kAllButtons) {
    if (!box.buttons.testFlag(b)) continue;
    QPushButton* button = dialog.addButton(MessageBox::buttonCaption(b), roleOf(b));
    answers[button] = b;
    // Takes effect only if the default is among the offered buttons; otherwise the choice is left
    // to Qt.
    if (b == box.defaultButton) dialog.setDefaultButton(button);
  }
  // Declared after the dialog, so the mark ends before the dialog is destroyed. While the box is
  // open, Running::innermostWindow() can return it.
  const Running running(&dialog);
  dialog.exec();
  // When no button was clicked the pointer is null, which is not in the map, so the escape answer
  // is used.
  auto it = answers.find(dialog.clickedButton());
  return it == answers.end() ? escapeAnswer(box.buttons) : it->second;
}

}  // namespace

QString MessageBox::standardTitle(Icon icon) {
  switch (icon) {
    case Icon::Warning: return tr("Warning");
    case Icon::Error: return tr("Error");
    case Icon::Information: return tr("Information");
    case Icon::Question: return tr("Confirm");
    case Icon::None: break;
  }
  return {};
}

// The "&" marks the Alt key letter: "N&o to All" takes O because "&No" already has N.
QString MessageBox::buttonCaption(Button button) {
  switch (button) {
    case Yes: return tr("&Yes");
    case No: return tr("&No");
    case Ok: return tr("OK");
    case Cancel: return tr("Cancel");
    case Abort: return tr("&Abort");
    case Retry: return tr("&Retry");
    case Ignore: return tr("&Ignore");
    case All: return tr("&All");
    case NoToAll: return tr("N&o to All");
    case YesToAll: return tr("Yes to &All");
    case Help: return tr("&Help");
    case NoButton: break;
  }
  return {};
}

MessageBox::Button MessageBox::show(const Box& box) {
  // An empty handler tests false, so passing one to setHandler brings the real boxes back.
  if (auto& handler = handlerSlot()) return handler(box);
  return showModal(box);
}

void MessageBox::warning(const QString& text) { warningTitled(standardTitle(Icon::Warning), text); }
void MessageBox::error(const QString& text) { errorTitled(standardTitle(Icon::Error), text); }
void MessageBox::information(const QString& text) {
  informationTitled(standardTitle(Icon::Information), text);
}
MessageBox::Button MessageBox::confirm(const QString& text, Buttons buttons, Button defaultButton) {
  return ask(Icon::Question, text, buttons, defaultButton);
}
MessageBox::Button MessageBox::ask(Icon icon, const QString& text, Buttons buttons,
                                   Button defaultButton) {
  // The title follows from the icon, so confirm(), which passes Question, is headed "Confirm";
  // Icon::None leaves it empty.
  return show({icon, standardTitle(icon), text, buttons, defaultButton});
}
void MessageBox::warningTitled(const QString& title, const QString& text) {
  show({Icon::Warning, title, text, Ok, Ok});
}
void MessageBox::errorTitled(const QString& title, const QString& text) {
  show({Icon::Error, title, text, Ok, Ok});
}
void MessageBox::informationTitled(const QString& title, const QString& text) {
  show({Icon::Information, title, text, Ok, Ok});
}
MessageBox::Button MessageBox::questionTitled(const QString& title, const QString& text,
                                              Buttons buttons, Button defaultButton) {
  return show({Icon::Question, title, text, buttons, defaultButton});
}

// Replaces the earlier handler for all callers, the application object's plain error box included.
void MessageBox::setHandler(Handler handler) { handlerSlot() = std::move(handler); }

}  // namespace kevra::ui
