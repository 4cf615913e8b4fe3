// Lexical checks and conversions of xs:decimal and xs:dateTime, and the SOAP fault error.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "soap/types.h"

namespace kevra::soap {

// Converts decimals and date-times between their text form and native numbers or time points,
// keeps longer texts on the heap and builds the fault error's message. Both the date-time check
// and the conversion to a time point run the same parser, which fills a Parts, so they reject the
// same texts. The conversion then turns the date into a day count and applies the offset. Numbers
// and time points go the other way by being formatted straight into text.
void LexicalText::initHeap(std::string_view s) {
  Heap h{new char[s.size()], s.size()};
  std::memcpy(h.data, s.data(), s.size());
  std::memcpy(buf_, &h, sizeof h);
  size_ = kHeap;
}

namespace {

std::string faultMessage(const std::string& code, const std::string& text) {
  std::string m = "SOAP fault";
  if (!code.empty()) m += " " + code;
  if (!text.empty()) m += ": " + text;
  return m;
}

// A character below '0' wraps to a huge unsigned value, so one comparison covers both ends of the
// range.
bool digit(char c) { return unsigned(c - '0') <= 9; }

bool leapYear(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct Parts {
  long year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int64_t micros = 0;  // fraction, to microseconds
  bool hasOffset = false;
  int offsetMinutes = 0;
};

// Two digits at `p`, or -1.
int two(const char* p) {
  unsigned a = unsigned(p[0] - '0'), b = unsigned(p[1] - '0');
  return a <= 9 && b <= 9 ? int(a * 10 + b) : -1;
}

// Fills `d` while it reads, so after false `d` may be half filled. It must come in fresh, because
// the fraction is added to micros.
bool parseDateTime(std::string_view s, Parts& d) {
  const char* p = s.data();
  const char* e = p + s.size();
  const bool negative = p < e && *p == '-';
  if (negative) ++p;
  const char* y0 = p;
  long year = 0;
  if (e - p > 4 && p[4] == '-' && two(p) >= 0 && two(p + 2) >= 0) {  // the usual four-digit year
    year = two(p) * 100 + two(p + 2);
    p += 4;
  } else {
    while (p < e && digit(*p)) {
      year = year * 10 + (*p++ - '0');
      if (p - y0 > 9) return false;
    }
    if (p - y0 < 4 || *y0 == '0') return false;
  }
  if (year == 0) return false;  // there is no year 0000
  d.year = negative ? -year : year;
  // -MM-DDThh:mm:ss
  if (e - p < 15 || p[0] != '-' || p[3] != '-' || p[6] != 'T' || p[9] != ':' || p[12] != ':') return false;
  d.month = two(p + 1);
  d.day = two(p + 4);
  d.hour = two(p + 7);
  d.minute = two(p + 10);
  d.second = two(p + 13);
  // Catches the -1 that two() gives for non-digits. The upper limit of the day waits until the
  // month is known to index kDays.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.hour < 0 || d.minute < 0 || d.second < 0) return false;
  p += 15;
  bool fraction = false;
  if (p < e && *p == '.') {
    ++p;
    const char* f0 = p;
    // The first digit counts 100000 microseconds, so .25 gives 200000 + 50000. From the seventh
    // digit on scale is 0: the digits add nothing but still set `fraction`, which keeps
    // 24:00:00.0000001 invalid.
    std::int64_t scale = 100000;
    for (; p < e && digit(*p); ++p) {
      if (*p != '0') fraction = true;
      d.micros += (*p - '0') * scale;
      scale /= 10;
    }
    if (p == f0) return false;
  }
  if (p < e) {
    if (*p == 'Z') {
      ++p;
      d.hasOffset = true;
    } else if (*p == '+' || *p == '-') {
      if (e - p != 6 || p[3] != ':') return false;
      const int oh = two(p + 1), om = two(p + 4);
      if (oh < 0 || om < 0 || oh > 14 || om > 59 || (oh == 14 && om != 0)) return false;
      d.hasOffset = true;
      d.offsetMinutes = (*p == '-' ? -1 : 1) * (oh * 60 + om);
      p += 6;
    }
  }
  if (p != e) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = kDays[d.month - 1] + (d.month == 2 && leapYear(year) ? 1 : 0);
  if (d.day > last) return false;
  if (d.hour == 24) return d.minute == 0 && d.second == 0 && !fraction;  // end of the day
  return d.hour < 24 && d.minute < 60 && d.second < 60;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1 and year 399 within it.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, era 4 gives 584388 and doe is 135080; together they are 719468, so the result
  // is 0.
  return era * 146097 + std::int64_t(doe) - 719468;
}

}  // namespace

// The base is built first, so the message is made before code and text are moved from.
Fault::Fault(std::string code, std::string text, std::string detail)
    : Error(faultMessage(code, text)), code_(std::move(code)), text_(std::move(text)),
      detail_(std::move(detail)) {}

Decimal Decimal::fromUnits(std::int64_t units, int scale) {
  bool negative = units < 0;
  // The sign is cut from the text rather than by negating units, which would overflow for the
  // smallest int64.
  std::string digitsText = std::to_string(units);
  if (negative) digitsText.erase(0, 1);
  if (scale > 0) {
    // Pads so that a digit stands before the point: 5 at scale 2 becomes 005, then 0.05.
    if (digitsText.size() <= std::size_t(scale)) digitsText.insert(0, std::size_t(scale) + 1 - digitsText.size(), '0');
    digitsText.insert(digitsText.size() - std::size_t(scale), 1, '.');
  } else if (scale < 0) {
    if (units != 0) digitsText.append(std::size_t(-scale), '0');
  }
  return Decimal((negative ? "-" : "") + digitsText);
}

Decimal Decimal::fromDouble(double v) {
  if (!std::isfinite(v)) throw Error("a decimal cannot hold NaN or an infinity");
  // Fixed notation needs up to 309 digits for the largest doubles and 324 decimal places for the
  // smallest, so 400 is enough.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return Decimal(std::string(buf, r.ptr));
}

double Decimal::toDouble() const {
  if (!valid(text)) throw Error("'" + std::string(text.view().substr(0, 60)) + "' is not a valid decimal");
  std::string_view t = text;
  // from_chars does not accept a leading plus sign.
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

bool DateTime::valid(std::string_view text) {
  Parts d;
  return parseDateTime(text, d);
}

DateTime DateTime::fromTimePoint(TimePoint t) {
  using namespace std::chrono;
  // floor, not truncation, keeps inDay from being negative before 1970.
  const auto days = floor<std::chrono::days>(t);
  const year_month_day ymd{days};
  const auto inDay = t - days;
  const auto h = duration_cast<hours>(inDay);
  const auto m = duration_cast<minutes>(inDay - h);
  const auto s = duration_cast<seconds>(inDay - h - m);
  const auto us = (inDay - h - m - s).count();
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02lld", int(ymd.year()),
                        unsigned(ymd.month()), unsigned(ymd.day()), int(h.count()), int(m.count()),
                        static_cast<long long>(s.count()));
  std::string out(buf, std::size_t(n));
  if (us != 0) {
    std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(us));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return DateTime(out + "Z");
}

DateTime::TimePoint DateTime::toTimePoint() const {
  Parts d;
  if (!parseDateTime(text, d)) throw Error("'" + std::string(text.view().substr(0, 60)) + "' is not a valid date-time");
  using namespace std::chrono;
  // The offset is subtracted to reach UTC: 12:00+02:00 becomes 10:00. Hour 24 simply runs into the
  // next day.
  const std::int64_t secs = daysFromCivil(d.year, unsigned(d.month), unsigned(d.day)) * 86400 +
                            d.hour * 3600 + d.minute * 60 + d.second - std::int64_t(d.offsetMinutes) * 60;
  return TimePoint(microseconds(secs * 1000000 + d.micros));
}

}  // namespace kevra::soap
