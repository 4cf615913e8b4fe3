#pragma once
// Test aid: answers the next modal dialog from inside its own modal loop, so a test can call
// exec() (or a handler that calls it) without hanging.
//
//   kevra::ui::whenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
//   form.exec();
#include <QWidget>

#include <functional>

namespace kevra::ui {

// Polls for the active modal widget (every 10 ms, for at most `timeoutMs`: generous, because a
// loaded machine can take seconds to show a first window) and calls `action`
// with it once. The modal widget active when this is called is skipped, so a handler can set up
// the answer to a dialog its own dialog opens. When no modal widget shows up in time nothing is
// called.
void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 60000);

}  // namespace kevra::ui
