/*
 * Checks where an exception goes when it leaves code run for the user interface: to the installed
 * handler, to an error box when there is none, or nowhere when it is a silent abort. The tests
 * reach the guard directly through runGuarded, through guarded() around a slot or lambda, and
 * through GuardedEvents around a widget's event handlers. The handler lives in the shared
 * application object, while the boxes are recorded by the fixture's own ScriptedMessageBoxes.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

using kevra::ui::Application;
using kevra::ui::MessageBox;
using kevra::ui::ScriptedMessageBoxes;

namespace {

class GuardTest : public ::testing::Test {
 protected:
  // Handlers set by the tests capture locals by reference; one left installed could be called
  // after those locals are gone.
  void TearDown() override { Application::instance().clearExceptionHandler(); }
  ScriptedMessageBoxes boxes;
};

struct Form : QWidget {
  int clicks = 0;
  void B_SairClick() {
    // Counted before the throw, so the count proves that the slot ran although it never returns
    // normally.
    ++clicks;
    throw std::runtime_error("falhou no clique");
  }
};

}  // namespace

TEST_F(GuardTest, WithoutHandlerAnEscapedExceptionShowsAPlainErrorBox) {
  Application::instance().setTitle("Host");
  EXPECT_FALSE(kevra::ui::runGuarded([] { throw std::runtime_error("Tipo de dado inválido!"); }));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().icon, MessageBox::Icon::Error);
  EXPECT_EQ(boxes.last().title, "Host");
  EXPECT_EQ(boxes.last().text, QString::fromUtf8("Tipo de dado inválido!"));
  EXPECT_EQ(boxes.last().buttons, MessageBox::Buttons(MessageBox::Ok));
}

TEST_F(GuardTest, InstalledHandlerReceivesTheExceptionInsteadOfTheBox) {
  std::string seen;
  Application::instance().setExceptionHandler([&](const std::exception& e) { seen = e.what(); });
  kevra::ui::runGuarded([] { throw std::runtime_error("ORA-00001"); });
  EXPECT_EQ(seen, "ORA-00001");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GuardTest, SilentAbortIsDroppedWithoutHandlerOrBox) {
  bool called = false;
  Application::instance().setExceptionHandler([&](const std::exception&) { called = true; });
  EXPECT_FALSE(kevra::ui::runGuarded([] { kevra::ui::abortSilently(); }));
  EXPECT_FALSE(called);
  // Without a handler, an ordinary exception would end in the box, so this second abort shows that
  // it is dropped on that path too.
  Application::instance().clearExceptionHandler();
  kevra::ui::runGuarded([] { throw kevra::ui::SilentAbort(); });
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GuardTest, AFailingHandlerFallsBackToThePlainBox) {
  Application::instance().setExceptionHandler(
      [](const std::exception&) { throw std::runtime_error("tradução falhou"); });
  kevra::ui::runGuarded([] { throw std::runtime_error("original"); });
  ASSERT_EQ(boxes.count(), 1);
  // The box carries the handler's own failure, not the text "original" that the handler was given.
  EXPECT_EQ(boxes.last().text, QString::fromUtf8("tradução falhou"));
}

TEST_F(GuardTest, GuardedSlotsAndLambdasRunInsideTheGuardFromRealSignals) {
  Form form;
  QPushButton button(&form);
  QObject::connect(&button, &QPushButton::clicked, &form, kevra::ui::guarded(&form, &Form::B_SairClick));
  // -1 means that the lambda never ran. The button is not checkable, so its click passes false and
  // the value becomes 0. That also shows that the exception from the slot connected first did not
  // keep the signal from reaching the second one.
  int lambdaChecked = -1;
  QObject::connect(&button, &QPushButton::clicked, &form, kevra::ui::guarded([&](bool checked) {
                     lambdaChecked = checked ? 1 : 0;
                     throw std::runtime_error("no lambda");
                   }));
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(form.clicks, 1);
  EXPECT_EQ(lambdaChecked, 0);
  ASSERT_EQ(boxes.count(), 2);
  // The boxes come in the order of the connections: first the slot, then the lambda.
  EXPECT_EQ(boxes.boxes()[0].text, "falhou no clique");
  EXPECT_EQ(boxes.boxes()[1].text, "no lambda");
}

TEST_F(GuardTest, GuardedEventsCatchesWhatAnEventHandlerThrows) {
  // The override has no try block of its own, so the exception has to be caught in the base,
  // around the event's delivery.
  struct Throwing : kevra::ui::GuardedEvents<QWidget> {
    void keyPressEvent(QKeyEvent*) override { throw std::runtime_error("tecla"); }
  } widget;
  QTest::keyClick(&widget, Qt::Key_A);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "tecla");
}
