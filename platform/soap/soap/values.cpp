// Lexical checks and conversions of xs:decimal and xs:dateTime, and the SOAP fault error.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "soap/types.h"

namespace kevra::soap {

namespace {

std::string faultMessage(const std::string& code, const std::string& text) {
  std::string m = "SOAP fault";
  if (!code.empty()) m += " " + code;
  if (!text.empty()) m += ": " + text;
  return m;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `n` digits at `p` into `v`.
bool digits(const char*& p, const char* e, int n, int& v) {
  if (e - p < n) return false;
  v = 0;
  for (int i = 0; i < n; ++i, ++p) {
    if (!digit(*p)) return false;
    v = v * 10 + (*p - '0');
  }
  return true;
}

bool leapYear(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct Parts {
  long year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int64_t micros = 0;  // fraction, to microseconds
  bool hasOffset = false;
  int offsetMinutes = 0;
};

bool parseDateTime(std::string_view s, Parts& d) {
  const char* p = s.data();
  const char* e = p + s.size();
  bool negative = p < e && *p == '-';
  if (negative) ++p;
  const char* y0 = p;
  while (p < e && digit(*p)) ++p;
  std::size_t yl = std::size_t(p - y0);
  if (yl < 4 || (yl > 4 && *y0 == '0') || yl > 9) return false;
  d.year = 0;
  for (const char* q = y0; q < p; ++q) d.year = d.year * 10 + (*q - '0');
  if (d.year == 0) return false;  // there is no year 0000
  if (negative) d.year = -d.year;
  if (p == e || *p++ != '-' || !digits(p, e, 2, d.month) || p == e || *p++ != '-' ||
      !digits(p, e, 2, d.day) || p == e || *p++ != 'T' || !digits(p, e, 2, d.hour) || p == e ||
      *p++ != ':' || !digits(p, e, 2, d.minute) || p == e || *p++ != ':' || !digits(p, e, 2, d.second))
    return false;
  bool fraction = false;
  if (p < e && *p == '.') {
    ++p;
    const char* f0 = p;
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
      int sign = *p++ == '-' ? -1 : 1, oh = 0, om = 0;
      if (!digits(p, e, 2, oh) || p == e || *p++ != ':' || !digits(p, e, 2, om)) return false;
      if (oh > 14 || om > 59 || (oh == 14 && om != 0)) return false;
      d.hasOffset = true;
      d.offsetMinutes = sign * (oh * 60 + om);
    }
  }
  if (p != e) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.month < 1 || d.month > 12 || d.day < 1) return false;
  int last = kDays[d.month - 1] + (d.month == 2 && leapYear(d.year < 0 ? -d.year : d.year) ? 1 : 0);
  if (d.day > last) return false;
  if (d.hour == 24) return d.minute == 0 && d.second == 0 && !fraction;  // end of the day
  return d.hour < 24 && d.minute < 60 && d.second < 60;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

}  // namespace

Fault::Fault(std::string code, std::string text, std::string detail)
    : Error(faultMessage(code, text)), code_(std::move(code)), text_(std::move(text)),
      detail_(std::move(detail)) {}

bool Decimal::valid(std::string_view s) {
  std::size_t i = 0, n = s.size(), count = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < n && digit(s[i]); ++i) ++count;
  if (i < n && s[i] == '.')
    for (++i; i < n && digit(s[i]); ++i) ++count;
  return i == n && count > 0;
}

Decimal Decimal::fromUnits(std::int64_t units, int scale) {
  bool negative = units < 0;
  std::string digitsText = std::to_string(units);
  if (negative) digitsText.erase(0, 1);
  if (scale > 0) {
    if (digitsText.size() <= std::size_t(scale)) digitsText.insert(0, std::size_t(scale) + 1 - digitsText.size(), '0');
    digitsText.insert(digitsText.size() - std::size_t(scale), 1, '.');
  } else if (scale < 0) {
    if (units != 0) digitsText.append(std::size_t(-scale), '0');
  }
  return Decimal((negative ? "-" : "") + digitsText);
}

Decimal Decimal::fromDouble(double v) {
  if (!std::isfinite(v)) throw Error("a decimal cannot hold NaN or an infinity");
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return Decimal(std::string(buf, r.ptr));
}

double Decimal::toDouble() const {
  if (!valid(text)) throw Error("'" + text.substr(0, 60) + "' is not a valid decimal");
  std::string_view t = text;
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
  if (!parseDateTime(text, d)) throw Error("'" + text.substr(0, 60) + "' is not a valid date-time");
  using namespace std::chrono;
  const std::int64_t secs = daysFromCivil(d.year, unsigned(d.month), unsigned(d.day)) * 86400 +
                            d.hour * 3600 + d.minute * 60 + d.second - std::int64_t(d.offsetMinutes) * 60;
  return TimePoint(microseconds(secs * 1000000 + d.micros));
}

}  // namespace kevra::soap
