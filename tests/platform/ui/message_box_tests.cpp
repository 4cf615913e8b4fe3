/*
 * Tests the message-box helpers and the cursor guards. Two of the box tests put a
 * ScriptedMessageBoxes on the stack, which records each call and answers in the user's place; the
 * third opens a real QMessageBox and operates it from a whenModal callback, which must be set up
 * before the blocking call. The cursor test covers guards that act on the whole application,
 * through Qt's override cursor, and guards that act on a single widget.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

using kevra::ui::MessageBox;
using kevra::ui::ScriptedMessageBoxes;

TEST(MessageBoxTest, StandardBoxesCarryTheirIconTitleAndButtons) {
  ScriptedMessageBoxes boxes;
  MessageBox::warning("Equipe não localizada");
  MessageBox::error("Erro ao enviar tabela de preço");
  MessageBox::information("Relatório exportado com sucesso");
  MessageBox::confirm("Deseja Enviar as Notificações?");
  MessageBox::ask(MessageBox::Icon::Warning, "O Arquivo informado já existe. ");
  MessageBox::warningTitled(".:: Advertência ::.", "Verifique!");
  struct Expected {
    MessageBox::Icon icon;
    const char* title;
    MessageBox::Buttons buttons;
  };
  // Row i describes the i-th call above, so a call added there needs its row at the same position
  // here, and the count of 6 raised.
  const Expected expected[] = {
      {MessageBox::Icon::Warning, "Warning", MessageBox::Ok},
      {MessageBox::Icon::Error, "Error", MessageBox::Ok},
      {MessageBox::Icon::Information, "Information", MessageBox::Ok},
      {MessageBox::Icon::Question, "Confirm", MessageBox::Yes | MessageBox::No},
      {MessageBox::Icon::Warning, "Warning", MessageBox::Yes | MessageBox::No},
      {MessageBox::Icon::Warning, ".:: Advertência ::.", MessageBox::Ok},
  };
  ASSERT_EQ(boxes.count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boxes.boxes()[i].icon, expected[i].icon);
    EXPECT_EQ(boxes.boxes()[i].title, QString::fromUtf8(expected[i].title));
    EXPECT_EQ(boxes.boxes()[i].buttons, expected[i].buttons);
  }
}

TEST(MessageBoxTest, ScriptedAnswersComeInOrderThenTheDefaultButton) {
  ScriptedMessageBoxes boxes;
  // A single answer is queued, and the first box uses it up. The second falls back to its default
  // button, Yes; the third falls back to No, because its last argument makes No the default.
  boxes.answer(MessageBox::No);
  EXPECT_EQ(MessageBox::confirm("primeira"), MessageBox::No);
  EXPECT_EQ(MessageBox::confirm("segunda"), MessageBox::Yes);
  EXPECT_EQ(MessageBox::confirm("terceira", MessageBox::Yes | MessageBox::No, MessageBox::No),
            MessageBox::No);
  EXPECT_EQ(boxes.last().text, "terceira");
}

TEST(MessageBoxTest, RealBoxReturnsTheButtonPressedWithItsCaption) {
  QString title;
  QStringList captions;
  // The callback runs while confirm() is still blocking, so it collects the title and captions
  // into locals that are compared after the box has closed. An ASSERT inside it leaves the lambda
  // only, not the test.
  kevra::ui::whenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    for (QAbstractButton* b : box->buttons()) captions << b->text();
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "&No") b->click();
  });
  EXPECT_EQ(MessageBox::confirm("Deseja?"), MessageBox::No);
  EXPECT_EQ(title, "Confirm");
  // Sorted so that the comparison does not depend on the order in which the box lists its buttons.
  captions.sort();
  EXPECT_EQ(captions, QStringList({"&No", "&Yes"}));

  // Escape has to count as No, even though Yes is the default button of this question.
  kevra::ui::whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(MessageBox::confirm("Deseja?"), MessageBox::No);
}

TEST(CursorTest, GuardsSetTheirShapeAndRestoreAlsoOnFailure) {
  // Qt keeps override cursors on a stack, so one left over from elsewhere would defeat the null
  // checks below.
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  try {
    kevra::ui::HourglassCursor hourglass;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Leaves the block by exception, so the cursor is restored by the guard's destructor during
    // unwinding.
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  QWidget form;
  {
    kevra::ui::SqlWaitCursor wait(&form);
    EXPECT_EQ(form.cursor().shape(), Qt::BusyCursor);
  }
  EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
  form.setCursor(Qt::PointingHandCursor);
  { kevra::ui::SqlWaitCursor wait(&form); }
  // The guard puts back the cursor the form had before, rather than resetting it to the arrow.
  EXPECT_EQ(form.cursor().shape(), Qt::PointingHandCursor);
  { kevra::ui::SqlWaitCursor wholeScreen; EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor); }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
