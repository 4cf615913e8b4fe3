#pragma once
// Test aids for modal dialogs (library kevra_test_ui: tests and benchmarks link it, the plug-in
// does not).
//
// whenModal answers the next modal dialog from inside its own modal loop, so a test can call
// exec() (or a handler that calls it) without hanging:
//
//   kevra::ui::whenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
//   form.exec();
//
// ScriptedMessageBoxes answers the message boxes without any modal loop:
//
//   kevra::ui::ScriptedMessageBoxes boxes;          // from now on no box is shown
//   boxes.answer(kevra::ui::MessageBox::No);        // the next box answers No
//   form.B_EnviaClick();
//   EXPECT_EQ(boxes.last().text, "Deseja Enviar as Notificações?");
//
// A box with no scripted answer left answers with its default button.
#include "platform/ui/message_box.h"

#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

namespace kevra::ui {

// Polls for the active modal widget (every 10 ms, for at most `timeoutMs`: generous, because a
// loaded machine can take seconds to show a first window) and calls `action`
// with it once. The modal widget active when this is called is skipped, so a handler can set up
// the answer to a dialog its own dialog opens. When no modal widget shows up in time nothing is
// called.
void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 60000);

// While alive, every box is recorded instead of shown and answered from the script.
class ScriptedMessageBoxes {
 public:
  ScriptedMessageBoxes();
  ~ScriptedMessageBoxes();
  ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
  ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

  // Queues the answer of the next box.
  void answer(MessageBox::Button button) { answers_.push_back(button); }
  const std::vector<MessageBox::Box>& boxes() const { return boxes_; }
  int count() const { return static_cast<int>(boxes_.size()); }
  bool empty() const { return boxes_.empty(); }
  // The last box shown; throws std::logic_error when none was.
  const MessageBox::Box& last() const;
  void clear() { boxes_.clear(); }

 private:
  std::vector<MessageBox::Box> boxes_;
  std::deque<MessageBox::Button> answers_;
};

}  // namespace kevra::ui
