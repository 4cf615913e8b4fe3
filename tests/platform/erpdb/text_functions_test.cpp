// UPPER, LOWER and LIKE over UTF-8 bytes, checked against Qt's own decoding and per-character
// case mapping, and against a plain matcher over UTF-16 text, on every code point and on many
// generated texts and patterns.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/erpdb/text_functions.h"

using namespace kevra::erpdb;

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

std::string ofCodePoint(char32_t c) { return utf8(QString::fromUcs4(&c, 1)); }

// The mapping as Qt gives it, one character of text at a time.
std::string qtMapped(const std::string& in, bool upper) {
  QString out;
  for (const char32_t c : QString::fromStdString(in).toUcs4()) {
    const char32_t m = upper ? QChar::toUpper(c) : QChar::toLower(c);
    out += QString::fromUcs4(&m, 1);
  }
  return utf8(out);
}

std::string mapped(const std::string& in, bool upper) {
  std::string out;
  appendCaseMapped(in, upper, out);
  return out;
}

TEST(CaseMapping, EveryCodePointMapsAsQtMapsItsCharacter) {
  // All of Unicode in one text, so that sequences of every length follow one another.
  std::string all;
  for (char32_t c = 0; c <= 0x10FFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += ofCodePoint(c);
  ASSERT_TRUE(isWellFormedUtf8(all));
  for (const bool upper : {true, false}) {
    const std::string got = mapped(all, upper);
    EXPECT_TRUE(got == qtMapped(all, upper)) << (upper ? "upper" : "lower");
    EXPECT_TRUE(isWellFormedUtf8(got));
  }
}

TEST(CaseMapping, TextsWhoseLengthInBytesChanges) {
  struct Case {
    const char* in;
    bool upper;
    const char* out;
  } cases[] = {
      {"straße", true, "STRAßE"},          // one to one: ß stays
      {"ẞ", false, "ß"},                   // 3 bytes to 2
      {"ıi", true, "II"},                  // dotless i, 2 bytes to 1
      {"ȿx", true, "ⱾX"},                  // 2 bytes to 3
      {"𐐨𐐩 ok", true, "𐐀𐐁 OK"},           // 4-byte letters
      {"Ação É", false, "ação é"},
  };
  for (const Case& c : cases) EXPECT_EQ(mapped(c.in, c.upper), c.out) << c.in;
  EXPECT_EQ(mapped(std::string("a\0b", 3), true), std::string("A\0B", 3));
  std::string appended = "x";
  appendCaseMapped("ab", true, appended);
  EXPECT_EQ(appended, "xAB");
}

// Well-formed exactly when Qt reads the bytes back unchanged (a leading byte-order mark aside,
// which Qt drops).
bool qtKeeps(const std::string& b) {
  return QString::fromUtf8(b.data(), qsizetype(b.size())).toStdString() == b;
}

TEST(WellFormedUtf8, AgreesWithQtOnSequencesAtTheEdges) {
  const std::vector<std::string> texts = {
      "", "plain ascii text", "\xC3\xA7", "\xC3", "\xC3\x28", "\xC2\x80", "\xC1\xBF", "\xC0\x80",
      "\xDF\xBF", "\xE0\xA0\x80", "\xE0\x9F\xBF", "\xED\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
      "\xEE\x80\x80", "\xEF\xBF\xBF", "\xEF\xBF\xBE", "\xE2\x82", "\xE2\x82\xAC", "\xF0\x90\x80\x80",
      "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
      "\xF8\x88\x80\x80\x80", "\xFF", "\x80", "a\xBF", "abcdefg\xC3", "abcdefgh\xC3\xA7ijklmnop",
      "12345678\xE2\x82\xAC", "\xF0\x9F\x98\x80\xF0\x9F\x98",
  };
  for (const std::string& t : texts)
    EXPECT_EQ(isWellFormedUtf8(t), qtKeeps(t)) << QByteArray::fromStdString(t).toHex().constData();
}

TEST(WellFormedUtf8, AgreesWithQtOnGeneratedBytes) {
  // Bytes drawn mostly from lead and continuation bytes, so that most texts are near misses.
  const unsigned char alphabet[] = {'a', 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC2, 0xC3, 0xDF,
                                    0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xC0, 0xFF};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, int(sizeof alphabet) - 1), length(1, 12);
  int wellFormed = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string t;
    for (int k = length(rng); k > 0; --k) t += char(alphabet[pick(rng)]);
    if (t.rfind("\xEF\xBB\xBF", 0) == 0) continue;
    const bool ok = isWellFormedUtf8(t);
    wellFormed += ok;
    ASSERT_EQ(ok, qtKeeps(t)) << QByteArray::fromStdString(t).toHex().constData();
  }
  EXPECT_GT(wellFormed, 1000);  // the draw reached both sides
}

// LIKE over UTF-16 text, '_' taking one unit: for text of the Basic Multilingual Plane the
// same answers as over code points.
bool utf16Like(QStringView s, QStringView p, std::optional<QChar> esc) {
  qsizetype i = 0, j = 0, starP = -1, starS = 0;
  while (i < s.size()) {
    if (j < p.size() && esc && p[j] == *esc && j + 1 < p.size()) {
      if (s[i] == p[j + 1]) {
        ++i;
        j += 2;
        continue;
      }
    } else if (j < p.size() && p[j] == QLatin1Char('%')) {
      starP = j++;
      starS = i;
      continue;
    } else if (j < p.size() && (p[j] == QLatin1Char('_') || p[j] == s[i])) {
      ++i;
      ++j;
      continue;
    }
    if (starP < 0) return false;
    j = starP + 1;
    i = ++starS;
  }
  while (j < p.size() && p[j] == QLatin1Char('%')) ++j;
  return j == p.size();
}

TEST(Like, AgreesWithAUtf16MatcherOnGeneratedTextsAndPatterns) {
  const QString letters = QStringLiteral("aé€ç\\");
  const QString wild = QStringLiteral("aé€ç\\%%__");
  const std::optional<QChar> escapes[] = {std::nullopt, QLatin1Char('\\'), QChar(0xE9), QLatin1Char('%'),
                                          QLatin1Char('_')};
  std::mt19937 rng(11);
  auto draw = [&](const QString& from, int maxLen) {
    QString s;
    for (int k = std::uniform_int_distribution<int>(0, maxLen)(rng); k > 0; --k)
      s += from[std::uniform_int_distribution<int>(0, int(from.size()) - 1)(rng)];
    return s;
  };
  int matched = 0;
  for (int n = 0; n < 100000; ++n) {
    const QString s = draw(letters, 7), p = draw(wild, 6);
    const std::optional<QChar> esc = escapes[n % std::size(escapes)];
    const std::optional<char32_t> e = esc ? std::optional<char32_t>(esc->unicode()) : std::nullopt;
    const bool want = utf16Like(s, p, esc);
    matched += want;
    ASSERT_EQ(likeMatches(utf8(s), utf8(p), e), want)
        << utf8(s) << " LIKE " << utf8(p) << (esc ? " ESCAPE " + utf8(QString(*esc)) : "");
    const LikePattern ready(utf8(p), e);
    ASSERT_EQ(ready.matches(utf8(s)), want)
        << utf8(s) << " LIKE " << utf8(p) << (esc ? " ESCAPE " + utf8(QString(*esc)) : "");
  }
  EXPECT_GT(matched, 1000);
}

TEST(Like, WildcardsTakeWholeCharacters) {
  struct Case {
    const char* value;
    const char* pattern;
    std::optional<char32_t> escape;
    bool match;
  } cases[] = {
      {"ação", "a__o", {}, true},
      {"ação", "a_o", {}, false},
      {"😀", "_", {}, true},  // one character of four bytes
      {"😀", "__", {}, false},
      {"x😀y", "x_y", {}, true},
      {"x😀y", "%😀%", {}, true},
      {"😀😁", "%_😁", {}, true},
      {"😀😁", "_%_%_", {}, false},
      {"pão de queijo", "%ão%", {}, true},
      {"São", "%o", {}, true},
      {"São", "S_o", {}, true},
      {"São", "S%ã", {}, false},
      {"ç", "%", {}, true},
      {"", "%", {}, true},
      {"", "_", {}, false},
      {"50%", "50ç%", U'ç', true},  // an escape of two bytes
      {"50x", "50ç%", U'ç', false},
      {"a😀", "a😀😀", U'😀', true},  // a four-byte escape: 😀😀 is one 😀
      {"a\\", "a\\", U'\\', true},   // an escape at the end stands for itself
      {"10%", "10\\%", U'\\', true},
      {"100", "10\\%", U'\\', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(likeMatches(c.value, c.pattern, c.escape), c.match) << c.value << " LIKE " << c.pattern;
    EXPECT_EQ(LikePattern(c.pattern, c.escape).matches(c.value), c.match) << c.value << " LIKE " << c.pattern;
  }
}

}  // namespace
