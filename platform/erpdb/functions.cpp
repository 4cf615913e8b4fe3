// Oracle built-ins and the ERP's packages as SQLite functions.
#include <sqlite3.h>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/erpdb/connection_state.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/text_functions.h"

namespace kevra::erpdb {
namespace {

ConnectionState* stateOf(sqlite3_context* ctx) {
  return static_cast<ConnectionState*>(sqlite3_user_data(ctx));
}

QString text(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

bool isNumber(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

void resultText(sqlite3_context* ctx, const QString& s) {
  if (s.isEmpty()) {
    sqlite3_result_null(ctx);  // Oracle: an empty text is NULL
    return;
  }
  const QByteArray b = s.toUtf8();
  sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& msg) {
  const QByteArray b = msg.toUtf8();
  sqlite3_result_error(ctx, b.constData(), static_cast<int>(b.size()));
}

// Oracle date format -> Qt format (DD, MM, YYYY, RRRR, YY, HH24, HH, MI, SS).
QString qtFormat(QString f) {
  f = f.toUpper();
  QString out;
  for (qsizetype i = 0; i < f.size();) {
    auto take = [&](const char* tok, const char* qt) {
      const qsizetype n = static_cast<qsizetype>(qstrlen(tok));
      if (f.mid(i, n) == QLatin1String(tok)) {
        out += QLatin1String(qt);
        i += n;
        return true;
      }
      return false;
    };
    if (take("HH24", "HH") || take("YYYY", "yyyy") || take("RRRR", "yyyy") || take("DD", "dd") ||
        take("MM", "MM") || take("MI", "mm") || take("SS", "ss") || take("HH", "hh") ||
        take("YY", "yy"))
      continue;
    if (f[i].isLetter()) out += QLatin1Char('\'') + f[i] + QLatin1Char('\'');
    else out += f[i];
    ++i;
  }
  return out;
}

// Text to date under a format; also the format's date part alone, and the stored form.
std::optional<QDateTime> toDate(const QString& s, const QString& oracleFormat) {
  const QString t = s.trimmed();
  if (isCanonicalDate(t)) return parseCanonicalDate(t);
  const QString full = qtFormat(oracleFormat);
  QDateTime dt = QDateTime::fromString(t, full);
  if (dt.isValid()) return dt;
  const qsizetype sp = full.indexOf(QLatin1Char(' '));
  if (sp > 0) {
    const QDate d = QDate::fromString(t, full.left(sp));
    if (d.isValid()) return d.startOfDay();
  }
  const QDate d = QDate::fromString(t, full);
  if (d.isValid()) return d.startOfDay();
  return std::nullopt;
}

std::optional<double> toNumber(const QString& s, const NlsSettings& nls) {
  QString t = s.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Without a format Oracle takes the decimal character only, no group separators.
  if (t.contains(nls.group)) return std::nullopt;
  if (nls.decimal != QLatin1Char('.')) {
    if (t.contains(QLatin1Char('.'))) return std::nullopt;
    t.replace(nls.decimal, QLatin1Char('.'));
  }
  static const QRegularExpression shape(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  if (!shape.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  const double d = t.toDouble(&ok);
  return ok ? std::optional<double>(d) : std::nullopt;
}

void resultNumber(sqlite3_context* ctx, double d) {
  if (std::floor(d) == d && std::fabs(d) < 9e15) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
  else sqlite3_result_double(ctx, d);
}

// A value as Oracle turns it into text.
QString asOracleText(sqlite3_value* v, const ConnectionState& st) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return oracleNumberText(sqlite3_value_double(v), st.nls.decimal);
    default: {
      const QString s = text(v);
      if (isCanonicalDate(s)) return parseCanonicalDate(s).toString(qtFormat(st.nls.dateFormat));
      return s;
    }
  }
}

// ---- scalar functions ---------------------------------------------------------------------

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
  resultText(ctx, canonicalDate(QDateTime::currentDateTime()));
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, stateOf(ctx)->user); }

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  QString s;
  for (int i = 0; i < argc; ++i) s += asOracleText(argv[i], *stateOf(ctx));
  resultText(ctx, s);
}

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

void fnNvl2(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

bool sameValue(sqlite3_value* a, sqlite3_value* b) {
  if (isNull(a) || isNull(b)) return isNull(a) && isNull(b);
  if (isNumber(a) && isNumber(b)) return sqlite3_value_double(a) == sqlite3_value_double(b);
  if (isNumber(a) != isNumber(b)) {
    // Oracle converts the text to a number when the expression is numeric.
    sqlite3_value* num = isNumber(a) ? a : b;
    sqlite3_value* txt = isNumber(a) ? b : a;
    bool ok = false;
    const double d = text(txt).trimmed().toDouble(&ok);
    return ok && d == sqlite3_value_double(num);
  }
  return text(a) == text(b);
}

void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc < 3) {
    resultError(ctx, QStringLiteral("ORA-00938: not enough arguments for function DECODE"));
    return;
  }
  int i = 1;
  for (; i + 1 < argc; i += 2) {
    if (sameValue(argv[0], argv[i])) {
      sqlite3_result_value(ctx, argv[i + 1]);
      return;
    }
  }
  if (i < argc) sqlite3_result_value(ctx, argv[i]);
  else sqlite3_result_null(ctx);
}

void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (isNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  if (!isNumber(argv[0])) {
    const QString s = text(argv[0]);
    if (isCanonicalDate(s)) {
      const QDateTime dt = parseCanonicalDate(s);
      const QString f = argc > 1 ? text(argv[1]).toUpper() : QStringLiteral("DD");
      QDate d = dt.date();
      QTime t(0, 0);
      if (f == QLatin1String("MM") || f == QLatin1String("MONTH") || f == QLatin1String("MON")) d = QDate(d.year(), d.month(), 1);
      else if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YY")) d = QDate(d.year(), 1, 1);
      else if (f == QLatin1String("HH") || f == QLatin1String("HH24")) t = QTime(dt.time().hour(), 0);
      else if (f == QLatin1String("MI")) t = QTime(dt.time().hour(), dt.time().minute());
      else if (f != QLatin1String("DD") && f != QLatin1String("DDD") && f != QLatin1String("J")) {
        resultError(ctx, QStringLiteral("ORA-01898: too many precision specifiers"));
        return;
      }
      resultText(ctx, canonicalDate(QDateTime(d, t)));
      return;
    }
    if (!toNumber(s, stateOf(ctx)->nls)) {
      resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
      return;
    }
  }
  const double x = isNumber(argv[0]) ? sqlite3_value_double(argv[0]) : *toNumber(text(argv[0]), stateOf(ctx)->nls);
  const int n = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
  const double scale = std::pow(10.0, n);
  resultNumber(ctx, std::trunc(x * scale + (x >= 0 ? 1e-9 : -1e-9)) / scale);
}

// ---- UPPER, LOWER and LIKE over the UTF-8 bytes ---------------------------------------------

// Whether the text may be a stored date (isCanonicalDate on its characters: nineteen of them,
// digits and the separators), without making a text object of it.
bool mayBeCanonicalDate(std::string_view b) {
  if (b.size() < 19 || b.size() > 19 * 3) return false;  // 19 characters of the BMP
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  std::size_t at = 0;
  for (int i = 0; i < 19; ++i) {
    if (at >= b.size()) return false;
    const int len = utf8SequenceLength(p[at]);
    const char32_t c = decodeUtf8(p + at);
    at += std::size_t(len);
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (sep) {
      if (c != char32_t(i == 10 ? ' ' : (i < 10 ? '-' : ':'))) return false;
    } else if (c > 0xFFFF || !QChar(char16_t(c)).isDigit()) {
      return false;
    }
  }
  return at == b.size();
}

// The bytes of a text as the Qt conversion reads them: malformed sequences become U+FFFD and
// a leading byte-order mark is dropped. What is well-formed and starts with no mark is
// returned as it stands; otherwise `holder` keeps the converted text.
std::string_view readableUtf8(std::string_view b, QByteArray& holder) {
  const bool mark = b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF";
  if (!mark && isWellFormedUtf8(b)) return b;
  holder = QString::fromUtf8(b.data(), qsizetype(b.size())).toUtf8();
  return {holder.constData(), std::size_t(holder.size())};
}

std::string_view bytesOf(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// A value (not NULL) as Oracle turns it into text (asOracleText), in UTF-8: a text as SQLite
// holds it, an integer in `digits`, a fraction or a stored date formatted into `holder`.
std::string_view oracleTextBytes(sqlite3_value* v, const ConnectionState& st, QByteArray& holder,
                                 std::array<char, 24>& digits) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), sqlite3_value_int64(v));
      return {digits.data(), std::size_t(r.ptr - digits.data())};
    }
    case SQLITE_FLOAT:
      holder = asOracleText(v, st).toUtf8();
      return {holder.constData(), std::size_t(holder.size())};
    default: {
      const std::string_view b = readableUtf8(bytesOf(v), holder);
      if (!mayBeCanonicalDate(b)) return b;
      holder = asOracleText(v, st).toUtf8();
      return {holder.constData(), std::size_t(holder.size())};
    }
  }
}

void fnCase(sqlite3_context* ctx, sqlite3_value* arg, bool upper) {
  if (isNull(arg)) {
    sqlite3_result_null(ctx);
    return;
  }
  QByteArray holder;
  std::array<char, 24> digits;
  ConnectionState& state = *stateOf(ctx);
  const std::string_view in = oracleTextBytes(arg, state, holder, digits);
  std::string& out = state.caseMapped;
  out.clear();
  appendCaseMapped(in, upper, out);
  if (out.empty()) {
    sqlite3_result_null(ctx);  // Oracle: an empty text is NULL
    return;
  }
  // Given as NUL-terminated where it holds no NUL: SQLite then keeps it so, and a LIKE that
  // reads it needs no copy to add the terminator.
  const bool nul = std::memchr(out.data(), 0, out.size()) != nullptr;
  sqlite3_result_text(ctx, out.c_str(), nul ? int(out.size()) : -1, SQLITE_TRANSIENT);
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) { fnCase(ctx, argv[0], true); }

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) { fnCase(ctx, argv[0], false); }

void deleteLikePattern(void* p) { delete static_cast<LikePattern*>(p); }

// x LIKE y ESCAPE z calls like(y, x, z): case-sensitive, as Oracle compares. The pattern, made
// ready once, stays with the statement while it is the same (a literal or a bound value).
void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
    sqlite3_result_null(ctx);
    return;
  }
  std::optional<char32_t> esc;
  if (argc > 2) {
    QByteArray holder;
    const std::string_view e = readableUtf8(bytesOf(argv[2]), holder);
    if (e.empty() || std::size_t(utf8SequenceLength(static_cast<unsigned char>(e[0]))) != e.size()) {
      resultError(ctx, QStringLiteral("ORA-01425: escape character must be character string of length 1"));
      return;
    }
    esc = decodeUtf8(reinterpret_cast<const unsigned char*>(e.data()));
  }
  QByteArray valueHolder;
  std::array<char, 24> digits;
  const std::string_view value = oracleTextBytes(argv[1], *stateOf(ctx), valueHolder, digits);
  const auto* kept = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, 0));
  if (kept && kept->escape() == esc) {
    sqlite3_result_int(ctx, kept->matches(value) ? 1 : 0);
    return;
  }
  QByteArray patternHolder;
  auto pattern = std::make_unique<LikePattern>(std::string(readableUtf8(bytesOf(argv[0]), patternHolder)), esc);
  sqlite3_result_int(ctx, pattern->matches(value) ? 1 : 0);
  // Last: SQLite may delete the pattern at once.
  sqlite3_set_auxdata(ctx, 0, pattern.release(), deleteLikePattern);
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (isNull(argv[i])) {
      sqlite3_result_null(ctx);
      return;
    }
  const QString s = asOracleText(argv[0], *stateOf(ctx));
  qsizetype pos = static_cast<qsizetype>(sqlite3_value_double(argv[1]));
  if (pos == 0) pos = 1;
  if (pos < 0) pos = s.size() + pos + 1;
  if (pos < 1 || pos > s.size()) {
    sqlite3_result_null(ctx);
    return;
  }
  qsizetype len = s.size() - pos + 1;
  if (argc > 2) {
    const double l = sqlite3_value_double(argv[2]);
    if (l < 1) {
      sqlite3_result_null(ctx);
      return;
    }
    len = std::min<qsizetype>(len, static_cast<qsizetype>(l));
  }
  resultText(ctx, s.mid(pos - 1, len));
}

void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (isNull(argv[i])) {
      sqlite3_result_null(ctx);
      return;
    }
  const QString s = asOracleText(argv[0], *stateOf(ctx));
  const QString sub = asOracleText(argv[1], *stateOf(ctx));
  const qsizetype start = argc > 2 ? sqlite3_value_int(argv[2]) : 1;
  int occurrence = argc > 3 ? sqlite3_value_int(argv[3]) : 1;
  if (start < 1) {
    resultError(ctx, QStringLiteral("ORA-01428: argument is out of range (negative positions are not supported)"));
    return;
  }
  qsizetype at = start - 2;
  while (occurrence-- > 0) {
    at = s.indexOf(sub, at + 1);
    if (at < 0) break;
  }
  sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
  for (int i = 0; i < argc; ++i)
    if (isNull(argv[i])) {
      sqlite3_result_null(ctx);
      return;
    }
  const QString s = asOracleText(argv[0], *stateOf(ctx));
  const qsizetype n = static_cast<qsizetype>(sqlite3_value_double(argv[1]));
  const QString fill = argc > 2 ? text(argv[2]) : QStringLiteral(" ");
  if (n < 1 || fill.isEmpty()) {
    sqlite3_result_null(ctx);
    return;
  }
  if (s.size() >= n) {
    resultText(ctx, s.left(n));
    return;
  }
  QString padding;
  while (padding.size() < n - s.size()) padding += fill;
  padding.truncate(n - s.size());
  resultText(ctx, left ? padding + s : s + padding);
}
void fnLpad(sqlite3_context* c, int n, sqlite3_value** v) { pad(c, n, v, true); }
void fnRpad(sqlite3_context* c, int n, sqlite3_value** v) { pad(c, n, v, false); }

void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (isNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  if (isNumber(argv[0])) {
    sqlite3_result_value(ctx, argv[0]);
    return;
  }
  const auto d = toNumber(text(argv[0]), stateOf(ctx)->nls);
  if (!d) resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
  else resultNumber(ctx, *d);
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (isNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  const QString fmt = argc > 1 ? text(argv[1]) : stateOf(ctx)->nls.dateFormat;
  const auto d = toDate(text(argv[0]), fmt);
  if (!d) resultError(ctx, QStringLiteral("ORA-01861: literal does not match format string"));
  else resultText(ctx, canonicalDate(*d));
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (isNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  const ConnectionState& st = *stateOf(ctx);
  if (argc > 1 && !isNumber(argv[0]) && isCanonicalDate(text(argv[0]))) {
    resultText(ctx, parseCanonicalDate(text(argv[0])).toString(qtFormat(text(argv[1]))));
    return;
  }
  if (argc > 1 && isNumber(argv[0])) {
    // Numeric formats: FM, 9, 0, D/. and G/, are honoured.
    QString f = text(argv[1]).toUpper();
    const bool fm = f.startsWith(QLatin1String("FM"));
    if (fm) f = f.mid(2);
    const qsizetype dot = std::max(f.indexOf(QLatin1Char('D')), f.indexOf(QLatin1Char('.')));
    const int decimals = dot < 0 ? 0 : static_cast<int>(f.size() - dot - 1);
    const double x = sqlite3_value_double(argv[0]);
    QString digits = QString::number(std::fabs(x), 'f', decimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    const QString frac = decimals ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    if (f.contains(QLatin1Char('G')) || f.contains(QLatin1Char(','))) {
      for (qsizetype k = intPart.size() - 3; k > 0; k -= 3) intPart.insert(k, st.nls.group);
    }
    QString out = (x < 0 ? QStringLiteral("-") : QString()) + intPart;
    if (decimals) out += st.nls.decimal + frac;
    if (!fm && out.size() < f.size() + 1) out = out.rightJustified(f.size() + 1, QLatin1Char(' '));
    resultText(ctx, out);
    return;
  }
  resultText(ctx, asOracleText(argv[0], st));
}

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest) {
  sqlite3_value* best = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (isNull(argv[i])) {
      sqlite3_result_null(ctx);
      return;
    }
    if (!best) {
      best = argv[i];
      continue;
    }
    const bool more = isNumber(argv[i]) && isNumber(best)
                          ? sqlite3_value_double(argv[i]) > sqlite3_value_double(best)
                          : text(argv[i]) > text(best);
    const bool less = isNumber(argv[i]) && isNumber(best)
                          ? sqlite3_value_double(argv[i]) < sqlite3_value_double(best)
                          : text(argv[i]) < text(best);
    if (greatest ? more : less) best = argv[i];
  }
  sqlite3_result_value(ctx, best);
}
void fnGreatestF(sqlite3_context* c, int n, sqlite3_value** v) { fnGreatest(c, n, v, true); }
void fnLeastF(sqlite3_context* c, int n, sqlite3_value** v) { fnGreatest(c, n, v, false); }

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (isNull(argv[0]) || isNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
  resultNumber(ctx, b == 0 ? a : a - b * std::trunc(a / b));
}

// Converts text stored into a NUMBER or DATE column (the triggers of every such column call
// these) under the session's NLS settings; text that does not convert is refused.
void fnToNumberColumn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
    sqlite3_result_value(ctx, argv[0]);
    return;
  }
  const auto d = toNumber(text(argv[0]), stateOf(ctx)->nls);
  if (!d) resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
  else resultNumber(ctx, *d);
}

void fnToDateColumn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
    if (isNull(argv[0])) sqlite3_result_null(ctx);
    else resultError(ctx, QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE got NUMBER"));
    return;
  }
  const auto d = toDate(text(argv[0]), stateOf(ctx)->nls.dateFormat);
  if (!d) resultError(ctx, QStringLiteral("ORA-01861: literal does not match format string"));
  else resultText(ctx, canonicalDate(*d));
}

// Characters of a UTF-8 text of n bytes, NUL included.
qint64 utf8Chars(const unsigned char* p, int n) {
  qint64 chars = 0;
  for (int i = 0; i < n; ++i) chars += (p[i] & 0xC0) != 0x80;
  return chars;
}

// The length of a value stored into a VARCHAR2 column. The ERP's database keeps its text in a
// single-byte character set with byte length semantics (Oracle's default), so a byte is a
// character: "ção" takes 3 of a VARCHAR2(3).
qint64 varcharLength(sqlite3_value* v, const ConnectionState& st) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
      return utf8Chars(sqlite3_value_text(v), sqlite3_value_bytes(v));
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return asOracleText(v, st).size();
    default:
      return 0;  // NULL; a blob is no text
  }
}

// kv_check_lengths('"SCHEMA"."TABLE"', 'COL', max, value, ...): the triggers of every table
// with VARCHAR2 columns call it before a row is written.
void fnCheckLengths(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 1; i + 2 < argc; i += 3) {
    const qint64 max = sqlite3_value_int64(argv[i + 1]);
    const qint64 actual = varcharLength(argv[i + 2], *stateOf(ctx));
    if (actual > max) {
      resultError(ctx, QStringLiteral("ORA-12899: value too large for column %1.\"%2\" (actual: %3, maximum: %4)")
                           .arg(text(argv[0]), text(argv[i]))
                           .arg(actual)
                           .arg(max));
      return;
    }
  }
  sqlite3_result_null(ctx);
}

// LENGTH in characters of the whole text (SQLite's own stops at a NUL).
void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      sqlite3_result_null(ctx);
      return;
    case SQLITE_BLOB:
      sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
      return;
    case SQLITE_TEXT:
      sqlite3_result_int64(ctx, utf8Chars(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0])));
      return;
    default:
      sqlite3_result_int64(ctx, asOracleText(argv[0], *stateOf(ctx)).size());
  }
}

// An operand of + - * /: a number stays as it is; text converts as Oracle converts it
// implicitly (under the session's NLS settings) or raises ORA-01722.
void fnNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
    case SQLITE_NULL:
      sqlite3_result_value(ctx, argv[0]);
      return;
    case SQLITE_BLOB:
      resultError(ctx, QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got BLOB"));
      return;
    default: {
      const QString s = text(argv[0]);
      if (isCanonicalDate(s)) {
        resultError(ctx, QStringLiteral("ORA-00932: inconsistent datatypes: arithmetic on a DATE is not supported here"));
        return;
      }
      const auto d = toNumber(s, stateOf(ctx)->nls);
      if (!d) resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
      else resultNumber(ctx, *d);
    }
  }
}

// ---- sequences ----------------------------------------------------------------------------

}  // namespace

void releaseSequenceStatements(ConnectionState& state) {
  for (sqlite3_stmt* st : std::as_const(state.sequenceSteps)) sqlite3_finalize(st);
  state.sequenceSteps.clear();
}

QByteArray sequenceTable(sqlite3* db, const QString& name) {
  const QString schema = name.section(QLatin1Char('.'), 0, 0);
  if (!schemaNames().contains(schema)) return {};
  const QByteArray own = "\"" + schema.toLatin1() + "\".KV_SEQUENCE";
  // Files made before the sequences moved into their schema's file keep them in the main file.
  const int found = sqlite3_table_column_metadata(db, schema.toLatin1().constData(), "KV_SEQUENCE", nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  return found == SQLITE_OK ? own : QByteArray("main.KV_SEQUENCE");
}

namespace {


// The UPDATE that draws the next number of sequence `name` (upper case), kept on the connection:
// an e-mail draws three numbers, and preparing the statement each time was most of what a number
// cost. Null with `error` when the sequence does not exist or the statement does not prepare.
sqlite3_stmt* sequenceStep(sqlite3* db, ConnectionState& state, const QString& name, QString& error) {
  if (sqlite3_stmt* kept = state.sequenceSteps.value(name)) return kept;
  const QByteArray table = sequenceTable(db, name);
  if (table.isEmpty()) {
    error = QStringLiteral("ORA-02289: sequence %1 does not exist").arg(name);
    return nullptr;
  }
  const QByteArray sql = "UPDATE " + table + " SET NEXT_VALUE = NEXT_VALUE + 1 "
                         "WHERE SEQUENCE_NAME = ?1 RETURNING NEXT_VALUE - 1";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    error = QString::fromUtf8(sqlite3_errmsg(db));
    return nullptr;
  }
  const QByteArray n = name.toUtf8();
  sqlite3_bind_text(st, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
  state.sequenceSteps.insert(name, st);
  return st;
}

void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const QString name = text(argv[0]).toUpper();
  sqlite3* db = sqlite3_context_db_handle(ctx);
  ConnectionState& state = *stateOf(ctx);
  QString error;
  sqlite3_stmt* st = sequenceStep(db, state, name, error);
  if (st == nullptr) {
    resultError(ctx, error);
    return;
  }
  // The UPDATE is made whole at the first step (RETURNING gives its rows after it): the statement
  // goes back reset at once, and holds no lock once this call returns.
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const qlonglong v = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    state.currval[name] = v;
    sqlite3_result_int64(ctx, v);
    return;
  }
  const QString message = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_reset(st);
  resultError(ctx, rc == SQLITE_DONE ? QStringLiteral("ORA-02289: sequence %1 does not exist").arg(name) : message);
  // A lock that another session held past the wait: the statement fails as busy (the caller
  // gives the busy message, and runs again after a stale snapshot).
  if (rc != SQLITE_DONE && ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)) sqlite3_result_error_code(ctx, rc);
}

void fnCurrval(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const QString name = text(argv[0]).toUpper();
  const auto it = stateOf(ctx)->currval.find(name);
  if (it == stateOf(ctx)->currval.end())
    resultError(ctx, QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in this session").arg(name));
  else
    sqlite3_result_int64(ctx, *it);
}

// ---- packages -----------------------------------------------------------------------------

void pkgSetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (isNull(argv[0])) stateOf(ctx)->company.reset();
  else if (isNumber(argv[0])) stateOf(ctx)->company = sqlite3_value_double(argv[0]);
  else {
    const auto d = toNumber(text(argv[0]), stateOf(ctx)->nls);
    if (!d) {
      resultError(ctx, QStringLiteral("ORA-06502: PL/SQL: numeric or value error"));
      return;
    }
    stateOf(ctx)->company = *d;
  }
  sqlite3_result_null(ctx);
}

void pkgGetEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
  const auto& c = stateOf(ctx)->company;
  if (c) resultNumber(ctx, *c);
  else sqlite3_result_null(ctx);
}

// The stand-in's server runs on the user's machine: its numeric characters follow that machine's
// locale, as the plug-in's run time does, so a number the plug-in writes as text converts.
void pkgSetNls(sqlite3_context* ctx, int, sqlite3_value**) {
  NlsSettings& nls = stateOf(ctx)->nls;
  const QString point = QLocale::system().decimalPoint();
  const bool comma = point == QLatin1String(",");
  nls.decimal = comma ? QLatin1Char(',') : QLatin1Char('.');
  nls.group = comma ? QLatin1Char('.') : QLatin1Char(',');
  nls.dateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS");
  sqlite3_result_null(ctx);
}

// kevra.pkg_erro.mensagem_erro: the text a user is shown for a database error.
void pkgMensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const QString msg = text(argv[0]);
  static const QRegularExpression code(QStringLiteral("ORA-(\\d{5}):\\s*([^\\n]*)"));
  const QRegularExpressionMatch m = code.match(msg);
  if (!m.hasMatch()) {
    resultText(ctx, msg);
    return;
  }
  const int n = m.captured(1).toInt();
  QString shown;
  switch (n) {
    case 1: shown = QStringLiteral("Registro já cadastrado."); break;
    case 1400: shown = QStringLiteral("Campo obrigatório não informado."); break;
    case 2291: shown = QStringLiteral("Registro relacionado não encontrado."); break;
    case 2292: shown = QStringLiteral("Registro possui dependentes e não pode ser excluído."); break;
    case 1722: shown = QStringLiteral("Número inválido."); break;
    case 1861: shown = QStringLiteral("Data inválida."); break;
    case 942: shown = QStringLiteral("Tabela ou visão inexistente."); break;
    default:
      // Errors the application raises (ORA-20000 to ORA-20999) carry their own text.
      shown = (n >= 20000 && n <= 20999) ? m.captured(2).trimmed() : msg;
  }
  resultText(ctx, shown);
}

bool runNested(sqlite3_context* ctx, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(sqlite3_context_db_handle(ctx), sql, nullptr, nullptr, &err) != SQLITE_OK) {
    resultError(ctx, QString::fromUtf8(err ? err : "error"));
    sqlite3_free(err);
    return false;
  }
  return true;
}

void pkgGravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
  if (runNested(ctx, "INSERT INTO KEVRA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                     "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
                     "FROM KEVRA_FIS.INCONSISTENCIA_PENDENTE"))
    sqlite3_result_null(ctx);
}

void pkgZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
  if (runNested(ctx, "DELETE FROM KEVRA_FIS.INCONSISTENCIA_PENDENTE")) sqlite3_result_null(ctx);
}

// ---- stock balance: a table-valued function ------------------------------------------------
// kv_saldo_disponivel(empresa, deposito, material, data): one row per material with the
// weight available for production up to that date (deposit 0: all; material 0: all).

struct SaldoRow {
  qlonglong material;
  double peso;
};

}  // namespace

// The stock function needs its own connection handle; keep it in the module's client data.
namespace {

struct SaldoTab {
  sqlite3_vtab base{};
  sqlite3* db = nullptr;
  // The balance query, prepared at the first call and kept (reset) for the next: a report
  // calls the function once per row.
  sqlite3_stmt* query = nullptr;
};

int saldoConnect2(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
  const int rc = sqlite3_declare_vtab(
      db,
      "CREATE TABLE x(CODIGO_MATERIAL INTEGER, PESO_DISPONIVEL_PRODUCAO REAL, "
      "p_empresa HIDDEN, p_deposito HIDDEN, p_material HIDDEN, p_data HIDDEN)");
  if (rc != SQLITE_OK) return rc;
  auto* t = new SaldoTab;
  t->db = db;
  *out = &t->base;
  return SQLITE_OK;
}

int saldoDisconnect2(sqlite3_vtab* v) {
  auto* t = reinterpret_cast<SaldoTab*>(v);
  sqlite3_finalize(t->query);  // SQLite disconnects before it checks that a closing connection is idle
  delete t;
  return SQLITE_OK;
}

struct SaldoCursor2 {
  sqlite3_vtab_cursor base{};
  std::vector<SaldoRow> rows;
  size_t at = 0;
  sqlite3_int64 args[3] = {0, 0, 0};
  QByteArray date;
};

int saldoBestIndex(sqlite3_vtab* tab, sqlite3_index_info* info) {
  int mask = 0;
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (c.iColumn < 2 || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (!c.usable) return SQLITE_CONSTRAINT;
    const int arg = c.iColumn - 2;
    info->aConstraintUsage[i].argvIndex = arg + 1;
    info->aConstraintUsage[i].omit = 1;
    mask |= 1 << arg;
  }
  if (mask != 0xF) {
    sqlite3_free(tab->zErrMsg);
    tab->zErrMsg = sqlite3_mprintf(
        "PLS-00306: wrong number or types of arguments in call to PPL_SALDO_DISPONIVEL");
    return SQLITE_ERROR;
  }
  info->estimatedCost = 10;
  return SQLITE_OK;
}

int saldoOpen2(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  *out = &(new SaldoCursor2)->base;
  return SQLITE_OK;
}

int saldoClose2(sqlite3_vtab_cursor* c) {
  delete reinterpret_cast<SaldoCursor2*>(c);
  return SQLITE_OK;
}

int saldoFilter2(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv) {
  auto* c = reinterpret_cast<SaldoCursor2*>(cur);
  sqlite3* db = reinterpret_cast<SaldoTab*>(cur->pVtab)->db;
  c->rows.clear();
  c->at = 0;
  if (argc != 4) return SQLITE_ERROR;
  for (int i = 0; i < 3; ++i) c->args[i] = sqlite3_value_int64(argv[i]);
  const auto* d = reinterpret_cast<const char*>(sqlite3_value_text(argv[3]));
  c->date = d ? QByteArray(d) : QByteArray("9999-12-31 23:59:59");
  sqlite3_stmt*& st = reinterpret_cast<SaldoTab*>(cur->pVtab)->query;
  const char* sql =
      "SELECT CODIGO_MATERIAL, SUM(NVL(PESO_PRODUCAO,0) - NVL(PESO_RESERVADO,0)) "
      "FROM KEVRA_MAT.SALDO_ESTOQUE WHERE CODIGO_EMPRESA = ?1 "
      "AND (?2 = 0 OR CODIGO_DEPOSITO = ?2) AND (?3 = 0 OR CODIGO_MATERIAL = ?3) "
      "AND DATA <= ?4 GROUP BY CODIGO_MATERIAL ORDER BY CODIGO_MATERIAL";
  if (!st && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    st = nullptr;
    sqlite3_free(cur->pVtab->zErrMsg);
    cur->pVtab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    return SQLITE_ERROR;
  }
  for (int i = 0; i < 3; ++i) sqlite3_bind_int64(st, i + 1, c->args[i]);
  sqlite3_bind_text(st, 4, c->date.constData(), static_cast<int>(c->date.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW)
    c->rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1)});
  sqlite3_reset(st);
  return SQLITE_OK;
}

int saldoNext2(sqlite3_vtab_cursor* cur) {
  ++reinterpret_cast<SaldoCursor2*>(cur)->at;
  return SQLITE_OK;
}

int saldoEof2(sqlite3_vtab_cursor* cur) {
  auto* c = reinterpret_cast<SaldoCursor2*>(cur);
  return c->at >= c->rows.size();
}

int saldoColumn2(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col) {
  auto* c = reinterpret_cast<SaldoCursor2*>(cur);
  const SaldoRow& r = c->rows[c->at];
  switch (col) {
    case 0: sqlite3_result_int64(ctx, r.material); break;
    case 1: sqlite3_result_double(ctx, r.peso); break;
    case 2: case 3: case 4: sqlite3_result_int64(ctx, c->args[col - 2]); break;
    default:
      sqlite3_result_text(ctx, c->date.constData(), static_cast<int>(c->date.size()), SQLITE_TRANSIENT);
  }
  return SQLITE_OK;
}

int saldoRowid2(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
  *rowid = static_cast<sqlite3_int64>(reinterpret_cast<SaldoCursor2*>(cur)->at) + 1;
  return SQLITE_OK;
}

sqlite3_module saldoModule() {
  sqlite3_module m{};
  m.iVersion = 0;
  m.xCreate = nullptr;  // eponymous only: used as a function, never created as a table
  m.xConnect = saldoConnect2;
  m.xBestIndex = saldoBestIndex;
  m.xDisconnect = saldoDisconnect2;
  m.xOpen = saldoOpen2;
  m.xClose = saldoClose2;
  m.xFilter = saldoFilter2;
  m.xNext = saldoNext2;
  m.xEof = saldoEof2;
  m.xColumn = saldoColumn2;
  m.xRowid = saldoRowid2;
  return m;
}

}  // namespace

QString canonicalDate(const QDateTime& dt) {
  return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool isCanonicalDate(QStringView t) {
  if (t.size() != 19) return false;
  for (qsizetype i = 0; i < 19; ++i) {
    const QChar c = t[i];
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (sep) {
      const char want = i == 10 ? ' ' : (i < 10 ? '-' : ':');
      if (c != QLatin1Char(want)) return false;
    } else if (!c.isDigit()) {
      return false;
    }
  }
  return true;
}

QDateTime parseCanonicalDate(QStringView t) {
  // The fields read in place (a report reads a date or two in every row; the format parser
  // costs many times more): "yyyy-MM-dd HH:mm:ss", as isCanonicalDate checks it.
  if (!isCanonicalDate(t)) return {};
  auto number = [&](qsizetype from, qsizetype count) {
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) n = n * 10 + t[i].digitValue();
    return n;
  };
  const QDate date(number(0, 4), number(5, 2), number(8, 2));
  const QTime time(number(11, 2), number(14, 2), number(17, 2));
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

QString oracleNumberText(double value, QChar decimal) {
  if (std::floor(value) == value && std::fabs(value) < 1e15)
    return QString::number(static_cast<qlonglong>(value));
  QString s = QString::number(value, 'g', 15);
  if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
  else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
  if (decimal != QLatin1Char('.')) s.replace(QLatin1Char('.'), decimal);
  return s;
}

void registerFunctions(sqlite3* db, ConnectionState* state) {
  struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
  };
  static const Fn fns[] = {
      {"kv_sysdate", 0, fnSysdate, false},
      {"kv_user", 0, fnUser, false},
      {"kv_concat", -1, fnConcat, true},
      {"kv_nextval", 1, fnNextval, false},
      {"kv_currval", 1, fnCurrval, false},
      {"kv_to_number_column", 1, fnToNumberColumn, false},
      {"kv_to_date_column", 1, fnToDateColumn, false},
      {"kv_check_lengths", -1, fnCheckLengths, false},
      {"kv_num", 1, fnNum, false},
      {"LENGTH", 1, fnLength, false},
      {"NVL", 2, fnNvl, true},
      {"NVL2", 3, fnNvl2, true},
      {"DECODE", -1, fnDecode, true},
      {"TRUNC", 1, fnTrunc, true},
      {"TRUNC", 2, fnTrunc, true},
      {"UPPER", 1, fnUpper, true},
      {"LOWER", 1, fnLower, true},
      {"like", 2, fnLike, true},
      {"like", 3, fnLike, true},
      {"SUBSTR", 2, fnSubstr, true},
      {"SUBSTR", 3, fnSubstr, true},
      {"INSTR", 2, fnInstr, true},
      {"INSTR", 3, fnInstr, true},
      {"INSTR", 4, fnInstr, true},
      {"LPAD", 2, fnLpad, true},
      {"LPAD", 3, fnLpad, true},
      {"RPAD", 2, fnRpad, true},
      {"RPAD", 3, fnRpad, true},
      {"TO_NUMBER", 1, fnToNumber, false},
      {"TO_DATE", 1, fnToDate, false},
      {"TO_DATE", 2, fnToDate, false},
      {"TO_CHAR", 1, fnToChar, false},
      {"TO_CHAR", 2, fnToChar, false},
      {"GREATEST", -1, fnGreatestF, true},
      {"LEAST", -1, fnLeastF, true},
      {"MOD", 2, fnMod, true},
      {"KEVRA__PKG_KEVRA__SET_EMPRESA", 1, pkgSetEmpresa, false},
      {"KEVRA__PKG_KEVRA__GET_EMPRESA", 0, pkgGetEmpresa, false},
      {"KEVRA__SET_NLS_PARAMETERS", 0, pkgSetNls, false},
      {"KEVRA__PKG_ERRO__MENSAGEM_ERRO", 1, pkgMensagemErro, true},
      {"KEVRA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", 0, pkgGravaInconsistencia, false},
      {"KEVRA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0, pkgZeraInconsistencia, false},
  };
  for (const Fn& f : fns) {
    const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, f.name, f.args, flags, state, f.fn, nullptr, nullptr, nullptr);
  }
  static const sqlite3_module module = saldoModule();
  sqlite3_create_module(db, "kv_saldo_disponivel", &module, nullptr);
}

}  // namespace kevra::erpdb
