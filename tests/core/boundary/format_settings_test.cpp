// The plug-in's format settings: the short date format of the main block, and numbers written
// and read with the decimal separator only.
#include "core/boundary/FormatSettings.h"

#include <gtest/gtest.h>

using namespace kevra::core;

namespace {

// Converts dates, times and numbers to text and back, and compares the results with fixed values.
// The conversions take no format argument: they read the shared object that formatSettings()
// returns, so a test changes a field there and the next call follows it. That state outlives a
// test, which is why the fixture resets it on both sides of each one.
class FormatSettingsTest : public ::testing::Test {
protected:
  void SetUp() override { resetFormatSettings(); }
  void TearDown() override { resetFormatSettings(); }
};

TEST_F(FormatSettingsTest, ShortDateFormatIsDayMonthYear) {
  EXPECT_EQ(formatSettings().ShortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(DateToStr(QDate(2026, 3, 7)), "07/03/2026");
  EXPECT_EQ(TryStrToDate("07/03/2026"), QDate(2026, 3, 7));
  EXPECT_FALSE(TryStrToDate("2026-03-07").has_value());
  // The text fits dd/mm/yyyy, but February has no day 31, so the result is empty instead of
  // rolling over into March.
  EXPECT_FALSE(TryStrToDate("31/02/2026").has_value());
}

TEST_F(FormatSettingsTest, DateTimeShowsTheTimeOnlyWhenNotMidnight) {
  EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2026, 3, 7), QTime(0, 0))), "07/03/2026");
  EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))), "07/03/2026 14:05:09");
}

TEST_F(FormatSettingsTest, ChangedSettingsApplyToEveryConversion) {
  formatSettings().ShortDateFormat = "yyyy-mm-dd";
  EXPECT_EQ(DateToStr(QDate(2026, 3, 7)), "2026-03-07");
  EXPECT_EQ(TryStrToDate("2026-03-07"), QDate(2026, 3, 7));
}

TEST_F(FormatSettingsTest, NumbersUseTheDecimalSeparatorOnly) {
  struct Case {
    QChar separator;
    QString text;
    std::optional<double> value;
  };
  // The other mark is not skipped as a thousands separator: with '.', "1,5" gives no value, not
  // 15. Surrounding blanks are accepted, and empty text gives no value, not 0.
  const Case cases[] = {
      {'.', "1.5", 1.5},   {'.', " 2 ", 2.0},  {'.', "1,5", std::nullopt},
      {',', "1,5", 1.5},   {',', "1.5", std::nullopt}, {',', "", std::nullopt},
      {'.', "abc", std::nullopt},
  };
  for (const Case& c : cases) {
    formatSettings().DecimalSeparator = c.separator;
    EXPECT_EQ(TryStrToFloat(c.text), c.value) << c.text.toStdString() << " with '"
                                              << QString(c.separator).toStdString() << "'";
  }
  formatSettings().DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(2.25), "2,25");
  // A whole number gets neither a separator nor a trailing zero.
  EXPECT_EQ(FloatToStr(3), "3");
}

}  // namespace
