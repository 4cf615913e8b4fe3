// TNumEdit: the key filter as a table of (text, decimals, caret, selection, key) to
// (text, caret, beep), reading the text as a number, focus and painting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include "core/numedit/TNumEdit.h"
#include "platform/db/query.h"

namespace {

// Both the display format and the beep handler belong to the process, not to an edit, so each test
// has to put them back. The handler captures this fixture and must be gone before the fixture is
// destroyed.
class NumEditTest : public ::testing::Test {
 protected:
  // Only the decimal separator is forced to a comma. The rest of the format stays as found,
  // including whatever yields the "." grouping expected below.
  void SetUp() override {
    saved_ = kevra::db::displayFormat();
    kevra::db::DisplayFormat f = saved_;
    f.decimalSeparator = ',';
    kevra::db::setDisplayFormat(f);
    TNumEdit::setBeepHandler([this] { ++beeps_; });
  }
  void TearDown() override {
    TNumEdit::setBeepHandler(nullptr);
    kevra::db::setDisplayFormat(saved_);
  }
  // sendEvent delivers the key synchronously, so the result can be checked on return, and the
  // widget needs neither focus nor a visible window. It does not take ownership, which is why the
  // event can live on the stack.
  static void press(QWidget* w, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &e);
  }
  kevra::db::DisplayFormat saved_;
  int beeps_ = 0;
};

// With a selection, caret is where it starts and selection its length; 0 means a plain caret.
struct KeyCase {
  const char* name;
  QString text;
  int decimals, caret, selection;
  Qt::Key key;
  QString keyText;
  QString expectedText;
  int expectedCaret;
  bool beep;
};

}  // namespace

// Two rows are easy to misread. Typing 5 at caret 3 of "12,34" pushes the 3 along and drops the 4,
// giving "12,53"; overwriting would give "12,54". A comma at caret 1 of "1234" keeps only two of
// the three digits behind it, giving "1,23".
TEST_F(NumEditTest, KeyFilter) {
  const std::vector<KeyCase> cases = {
      {"point becomes the separator", "12", 2, 2, 0, Qt::Key_Period, ".", "12,", 3, false},
      {"comma is the separator", "12", 2, 2, 0, Qt::Key_Comma, ",", "12,", 3, false},
      {"no separator with 0 decimals", "12", 0, 2, 0, Qt::Key_Comma, ",", "12", 2, true},
      {"letters are refused", "12", 2, 1, 0, Qt::Key_A, "a", "12", 1, true},
      {"Enter is refused", "12", 2, 2, 0, Qt::Key_Return, "\r", "12", 2, true},
      {"nothing before the minus", "-12", 2, 0, 0, Qt::Key_5, "5", "-12", 0, true},
      {"minus before the minus toggles", "-12", 2, 0, 0, Qt::Key_Minus, "-", "12", 0, false},
      {"minus in a positive number", "12", 2, 1, 0, Qt::Key_Minus, "-", "-12", 2, false},
      {"minus in a negative number", "-12", 2, 2, 0, Qt::Key_Minus, "-", "12", 1, false},
      {"minus on zero does nothing", "0", 2, 1, 0, Qt::Key_Minus, "-", "0", 1, false},
      {"minus replaces the whole selection", "12,34", 2, 0, 5, Qt::Key_Minus, "-", "-", 1, false},
      {"second separator jumps after the first", "12,34", 2, 1, 0, Qt::Key_Comma, ",", "12,34", 3, false},
      {"separator cuts what exceeds the decimals", "1234", 2, 1, 0, Qt::Key_Comma, ",", "1,23", 2, false},
      {"separator with few digits after the caret", "1234", 2, 2, 0, Qt::Key_Comma, ",", "12,34", 3, false},
      {"full decimals: digit takes the place", "12,34", 2, 3, 0, Qt::Key_5, "5", "12,53", 4, false},
      {"full decimals: digit at the end refused", "12,34", 2, 5, 0, Qt::Key_5, "5", "12,34", 5, true},
      {"full decimals: backspace deletes", "12,34", 2, 5, 0, Qt::Key_Backspace, "\b", "12,3", 4, false},
      {"decimals not full yet", "12,3", 2, 4, 0, Qt::Key_4, "4", "12,34", 5, false},
      {"digits in the integer part", "12,34", 2, 2, 0, Qt::Key_7, "7", "127,34", 3, false},
      {"digit replaces the selection", "12,34", 2, 0, 5, Qt::Key_9, "9", "9", 1, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TNumEdit edit;
    edit.setDecimals(std::uint8_t(c.decimals));
    edit.setText(c.text);
    if (c.selection > 0) edit.setSelection(c.caret, c.selection);
    else edit.setCursorPosition(c.caret);
    // Cleared after the set-up, so only beeps caused by the key count.
    beeps_ = 0;
    press(&edit, c.key, c.keyText);
    EXPECT_EQ(edit.text(), c.expectedText);
    EXPECT_EQ(edit.cursorPosition(), c.expectedCaret);
    EXPECT_EQ(beeps_ > 0, c.beep);
  }
}

// A minus counts only as the very first character: "1-2" reads as 12, and " -3" as 3 because a
// space precedes the sign. Separators after the first are skipped, so "1,2,3" is 1.23.
TEST_F(NumEditTest, ReadsTheTextAsANumber) {
  const std::vector<std::pair<QString, double>> cases = {
      {"", 0}, {"1.234,56", 1234.56}, {"-5", -5}, {"-000", 0}, {"1-2", 12},
      {"1,2,3", 1.23}, {"abc7", 7}, {" -3", 3},
  };
  TNumEdit edit;
  for (const auto& [text, value] : cases) {
    edit.setText(text);
    EXPECT_DOUBLE_EQ(double(edit.Value()), value) << text.toStdString();
  }
  edit.setDecimals(0);
  // Rounding shows here: truncation would give "-12".
  edit.setValue(-12.6L);
  EXPECT_EQ(edit.text(), "-13");
}

// The edit must start without focus, since gaining it rewrites the text and leaving it runs the
// bounds check. The window has to be active first, or setFocus would not deliver focus events.
TEST_F(NumEditTest, FocusShowsThePlainNumberAndPaintingTheFormattedOne) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new TNumEdit;
  auto* other = new QLineEdit;
  layout->addWidget(edit);
  layout->addWidget(other);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other->setFocus();
  QApplication::processEvents();
  edit->setValue(1234.5L);
  EXPECT_EQ(edit->text(), "1234,50");
  EXPECT_EQ(edit->displayText(), "1.234,50");
  edit->setShowSeparator(false);
  EXPECT_EQ(edit->displayText(), "1234,50");
  edit->setShowSeparator(true);
  // Grouped and one decimal short, so the "1234,50" expected after focusing proves that the text
  // was rewritten.
  edit->setText("1.234,5");
  int entered = 0, exited = 0;
  QObject::connect(edit, &TNumEdit::entered, [&] { ++entered; });
  QObject::connect(edit, &TNumEdit::exited, [&] { ++exited; });
  edit->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(edit->text(), "1234,50");
  EXPECT_EQ(edit->selectedText(), "1234,50");

  // Out of bounds: the focus comes back, the text is selected, no exit.
  edit->setMinValue(1);
  edit->setMaxValue(100);
  other->setFocus();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(exited, 0);
  // No OnOutOfRange handler is set yet, so the refusal beeps. Once one is set, it is called
  // instead and the count stays at 1.
  EXPECT_EQ(beeps_, 1);
  int outOfRange = 0;
  edit->OnOutOfRange = [&](TNumEdit* sender) { outOfRange += sender == edit; };
  edit->setMaxValue(0);  // both bounds apply: with only a minimum of 1, 1234.5 is out
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(outOfRange, 1);
  EXPECT_EQ(beeps_, 1);
  EXPECT_EQ(exited, 0);
  // With both bounds at 0 no range applies, so 1234.5 may leave and exited fires for the first
  // time.
  edit->setMinValue(0);
  other->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(edit->hasFocus());
  EXPECT_EQ(exited, 1);
}
