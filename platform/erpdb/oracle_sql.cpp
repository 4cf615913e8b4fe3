/*
 * Turns Oracle SQL or a simple BEGIN ... END block into steps of SQLite text with positional bind
 * variables. translate() cuts the text into tokens, folds them into a tree of parentheses and
 * hands it to translateStatement(), directly or by way of translateBlock(). There a fixed sequence
 * of passes rewrites the tree in place, and serialize() prints the result and gathers the bind
 * names. Text that a pass produces is marked raw, so that later passes do not read it as source
 * again. A construct that cannot be translated throws Refused, which translate() turns into the
 * error text of the result.
 */
#include "platform/erpdb/oracle_sql.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace kevra::erpdb {
namespace {

// ---- tokens and the tree of parentheses ---------------------------------------------------

struct Tok {
  // Str and Quoted keep their quotes and doubled quotes in text, so they print back unchanged. Op
  // also serves for the empty token that tokenize() may put at the end.
  enum Kind { Word, Quoted, Str, Num, Param, Op };
  Kind kind = Op;
  QString text;   // as written (for Param: the name without colon)
  QString space;  // white space and comments before the token
};

// Either one token or a whole parenthesised group. For a group, tok is the "(" with the white
// space before it, so printing tok, kids and close in that order gives the source back.
struct Node {
  Tok tok;
  bool group = false;  // tok is "(", kids are inside, close is ")"
  std::vector<Node> kids;
  Tok close;
  bool outerMark = false;  // the Oracle outer-join marker "(+)"
  bool raw = false;        // text produced by the translator, emitted as it stands
};

using List = std::vector<Node>;

// The message is held a second time as a QString because translate() hands it on in that form,
// without a way back from the narrow text of what().
struct Refused : std::runtime_error {
  explicit Refused(const QString& m) : std::runtime_error(m.toStdString()), message(m) {}
  QString message;
};

// Characters that may continue a name. A word must start with a letter or '_', but a bind variable
// may start with any of these, so :1 is accepted as well as :name.
bool nameChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
         c == QLatin1Char('#');
}

// White space and comments are not dropped: they gather in space and travel with the token that
// follows, so they reappear in the translated text.
std::vector<Tok> tokenize(const QString& s) {
  std::vector<Tok> out;
  const qsizetype n = s.size();
  qsizetype i = 0;
  QString space;
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) {
      space += c;
      ++i;
      continue;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
      const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
      const qsizetype end = e < 0 ? n : e;
      space += s.mid(i, end - i);
      // The line break is added even when the comment runs to the end of the text. Without it,
      // anything printed after the comment would become part of the comment.
      space += QLatin1Char('\n');
      i = end + (e < 0 ? 0 : 1);
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
      const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
      if (e < 0) throw Refused(QStringLiteral("ORA-01756: unterminated comment"));
      space += s.mid(i, e + 2 - i);
      i = e + 2;
      continue;
    }
    if (c.unicode() == 0) throw Refused(QStringLiteral("ORA-00911: invalid character (NUL) outside a literal"));
    Tok t;
    t.space = space;
    space.clear();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      qsizetype j = i + 1;
      for (;;) {
        if (j >= n)
          throw Refused(c == QLatin1Char('\'')
                            ? QStringLiteral("ORA-01756: quoted string not properly terminated")
                            : QStringLiteral("ORA-01740: missing double quote in identifier"));
        // A doubled quote stands for one quote inside the literal: 'it''s' is a single token, and
        // only a quote without a twin ends it.
        if (s[j] == c) {
          if (j + 1 < n && s[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      t.kind = c == QLatin1Char('\'') ? Tok::Str : Tok::Quoted;
      t.text = s.mid(i, j + 1 - i);
      i = j + 1;
      if (t.text.contains(QChar(0))) {
        if (t.kind == Tok::Quoted) throw Refused(QStringLiteral("ORA-00911: invalid character (NUL) in an identifier"));
        // SQLite's parser stops at a NUL: the literal goes in as the bytes of its text.
        const QString body = t.text.mid(1, t.text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        // The doubled quotes are undone first, since the hex digits spell the value and not its
        // source form: a, NUL, b becomes CAST(X'610062' AS TEXT). The kind stays Str, so the
        // arithmetic pass still sees a text literal.
        t.text = QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(body.toUtf8().toHex()));
      }
    } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
      qsizetype j = i;
      while (j < n && s[j].isDigit()) ++j;
      if (j < n && s[j] == QLatin1Char('.')) {
        ++j;
        while (j < n && s[j].isDigit()) ++j;
      }
      // The exponent belongs to the number only when a digit follows, with or without a sign: 1e5
      // and 1e-5 are one token, while 1else is the number 1 and the word else.
      if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E')) && j + 1 < n &&
          (s[j + 1].isDigit() || ((s[j + 1] == QLatin1Char('+') || s[j + 1] == QLatin1Char('-')) &&
                                  j + 2 < n && s[j + 2].isDigit()))) {
        j += 2;
        while (j < n && s[j].isDigit()) ++j;
      }
      t.kind = Tok::Num;
      t.text = s.mid(i, j - i);
      i = j;
    } else if (c.isLetter() || c == QLatin1Char('_')) {
      qsizetype j = i;
      while (j < n && nameChar(s[j])) ++j;
      t.kind = Tok::Word;
      t.text = s.mid(i, j - i);
      i = j;
    } else if (c == QLatin1Char(':') && i + 1 < n && nameChar(s[i + 1])) {
      // Reached only when a name character follows the colon, so := falls through to the
      // operators. The text leaves the colon out because it goes as it is into the list of bind
      // names.
      qsizetype j = i + 1;
      while (j < n && nameChar(s[j])) ++j;
      t.kind = Tok::Param;
      t.text = s.mid(i + 1, j - i - 1);
      i = j;
    } else {
      // The two-character operators are tried before the single character is accepted. The passes
      // compare whole operators, so a || split in two would be missed by rewriteConcat(), and <=
      // would not match in rewriteRownum().
      static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", ":=", "=>", "**"};
      t.kind = Tok::Op;
      t.text = c;
      for (const char* op : twoChar) {
        if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
          t.text = QString::fromLatin1(op, 2);
          break;
        }
      }
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  // Without this token a comment after the last word would be lost. In exchange, code that looks
  // at the end of a list has to step over a token with empty text; isEmptyTok() and trimmed() are
  // for that.
  if (!space.isEmpty()) {
    Tok end;
    end.kind = Tok::Op;
    end.space = space;  // trailing white space, kept on an empty token
    out.push_back(std::move(end));
  }
  return out;
}

// Parentheses nest at most this deep: deeper texts are refused before any pass walks them.
constexpr int kMaxNesting = 100;

// pos is shared by the whole recursion. A call for a group stops on its ")" without consuming it,
// and the caller takes it as close. The outermost list has depth 0, so 100 nested parentheses pass
// and the 101st is refused.
List buildTree(const std::vector<Tok>& toks, size_t& pos, bool inGroup, int depth = 0) {
  if (depth > kMaxNesting)
    throw Refused(QStringLiteral("PLS-00123: program too large: parentheses nested deeper than %1 levels").arg(kMaxNesting));
  List out;
  while (pos < toks.size()) {
    const Tok& t = toks[pos];
    if (t.kind == Tok::Op && t.text == QLatin1String(")")) {
      if (!inGroup) throw Refused(QStringLiteral("ORA-00933: SQL command not properly ended: unmatched ')'"));
      return out;
    }
    Node node;
    node.tok = t;
    ++pos;
    if (t.kind == Tok::Op && t.text == QLatin1String("(")) {
      node.group = true;
      node.kids = buildTree(toks, pos, true, depth + 1);
      if (pos >= toks.size()) throw Refused(QStringLiteral("ORA-00907: missing right parenthesis"));
      node.close = toks[pos++];
      // The spacing sits in the tokens, not in the text compared here, so ( + ) counts as the
      // marker just as (+) does.
      node.outerMark = node.kids.size() == 1 && !node.kids[0].group &&
                       node.kids[0].tok.kind == Tok::Op && node.kids[0].tok.text == QLatin1String("+");
    }
    out.push_back(std::move(node));
  }
  if (inGroup) throw Refused(QStringLiteral("ORA-00907: missing right parenthesis"));
  return out;
}

// A raw node has the kind Word, but isWord() and isKeyword() reject it and isOp() does not match
// it. A raw comma is therefore no separator to later passes, whereas endsOperand() takes raw text
// for a finished operand.
Node rawNode(const QString& text, const QString& space = QStringLiteral(" ")) {
  Node n;
  n.tok.kind = Tok::Word;
  n.tok.text = text;
  n.tok.space = space;
  n.raw = true;
  return n;
}

// A keyword the translator adds; later passes see it as the keyword it is.
Node keywordNode(const char* word) {
  Node n;
  n.tok.kind = Tok::Word;
  n.tok.text = QString::fromLatin1(word);
  n.tok.space = QStringLiteral(" ");
  return n;
}

Node groupNode(List kids, const QString& space = QStringLiteral(" ")) {
  Node n;
  n.group = true;
  n.tok.kind = Tok::Op;
  n.tok.text = QStringLiteral("(");
  n.tok.space = space;
  n.close.kind = Tok::Op;
  n.close.text = QStringLiteral(")");
  n.kids = std::move(kids);
  return n;
}

// Quoted tokens do not match, so a column named "ORDER" in double quotes is not mistaken for the
// keyword.
bool isWord(const Node& n, const char* w) {
  return !n.group && n.tok.kind == Tok::Word && !n.raw &&
         n.tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}
bool isOp(const Node& n, const char* op) {
  return !n.group && n.tok.kind == Tok::Op && n.tok.text == QLatin1String(op);
}
bool isEmptyTok(const Node& n) { return !n.group && n.tok.kind == Tok::Op && n.tok.text.isEmpty(); }

// Bind variables become plain question marks, so the order of params is what ties names to places.
// It has to be gathered from the finished tree, because the passes move conditions. A name used
// twice is listed twice: :a, :b, :a gives ?, ?, ? and a, b, a.
void serialize(const List& list, QString& out, QStringList& params) {
  for (const Node& n : list) {
    out += n.tok.space;
    if (n.tok.kind == Tok::Param) {
      out += QLatin1Char('?');
      params << n.tok.text;
    } else {
      out += n.tok.text;
    }
    if (n.group) {
      serialize(n.kids, out, params);
      out += n.close.space;
      out += n.close.text;
    }
  }
}

// ---- words --------------------------------------------------------------------------------

const QSet<QString>& keywords() {
  // A word outside this list counts as a name: a group after it may be read as its arguments, and
  // the word itself as an operand or an alias. Entries must be in upper case, since the lookup
  // converts only the token.
  static const QSet<QString> k = {
      "SELECT", "FROM",  "WHERE",  "AND",     "OR",     "NOT",    "AS",     "WHEN",
      "THEN",   "ELSE",  "END",    "CASE",    "IS",     "NULL",   "LIKE",   "IN",
      "BETWEEN", "ON",   "JOIN",   "LEFT",    "RIGHT",  "FULL",   "INNER",  "OUTER",
      "CROSS",  "BY",    "ORDER",  "GROUP",   "HAVING", "UNION",  "ALL",    "DISTINCT",
      "ESCAPE", "VALUES", "SET",   "INTO",    "DESC",   "ASC",    "EXISTS", "LIMIT",
      "INSERT", "UPDATE", "DELETE", "MINUS",  "INTERSECT", "EXCEPT", "WITH", "PRIOR",
      "CONNECT", "START", "NULLS", "FIRST",   "LAST",   "FOR",    "ANY",    "SOME"};
  return k;
}

bool isKeyword(const Node& n) {
  return !n.group && n.tok.kind == Tok::Word && !n.raw && keywords().contains(n.tok.text.toUpper());
}

// Ends an operand: what may stand before a binary operator.
bool endsOperand(const Node& n) {
  if (n.group) return true;
  switch (n.tok.kind) {
    case Tok::Word:
      // NULL and END are keywords that complete an expression, so a minus after them subtracts.
      // After other keywords, as in THEN -1, it is a sign.
      return n.raw || !isKeyword(n) || isWord(n, "NULL") || isWord(n, "END");
    case Tok::Quoted:
    case Tok::Str:
    case Tok::Num:
    case Tok::Param:
      return true;
    case Tok::Op:
      return false;
  }
  return false;
}

// The white space of the tokens is left out, so kevra . orders and KEVRA.ORDERS give the same key
// for the catalog. A quoted part keeps its quotes.
QString upperChain(const List& list, size_t from, size_t to) {
  QString s;
  for (size_t i = from; i < to; ++i) s += list[i].tok.text.toUpper();
  return s;
}

// Rewrites names: package routines, sequences, views that span schemas, SYSDATE, USER,
// TABLE(function(...)), MINUS, and division that must not truncate integers.
void rewriteNames(List& list, const Catalog& cat) {
  // Groups first; the group of TABLE(...) is read below, its arguments rewritten there.
  for (size_t k = 0; k < list.size(); ++k)
    if (list[k].group && !(k > 0 && isWord(list[k - 1], "TABLE"))) rewriteNames(list[k].kids, cat);
  List out;
  out.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    Node& n = list[i];
    // The arguments of a group were rewritten by the loop above, and raw text is finished, so both
    // pass through untouched.
    if (n.group || n.raw) {
      out.push_back(std::move(n));
      continue;
    }
    // * and / have the same rank and run left to right, so the factor turns the left side into a
    // real number before the division: 7 / 2 becomes 7 * 1.0 / 2, which is 3.5 and not 3.
    if (isOp(n, "/")) {
      // NUMBER division is exact; SQLite would truncate two integers.
      out.push_back(rawNode(QStringLiteral("* 1.0"), n.tok.space));
      n.tok.space = QStringLiteral(" ");
      out.push_back(std::move(n));
      continue;
    }
    if (n.tok.kind == Tok::Str && n.tok.text == QLatin1String("''")) {
      out.push_back(rawNode(QStringLiteral("NULL"), n.tok.space));  // Oracle: '' is NULL
      continue;
    }
    if (n.tok.kind != Tok::Word) {
      out.push_back(std::move(n));
      continue;
    }
    // Chains are gathered only from an unquoted first name. In "T".USER the quoted part has
    // already gone to the output, and this test keeps USER a column there instead of turning it
    // into a function call.
    const bool afterDot = !out.empty() && isOp(out.back(), ".");
    // An identifier chain a.b.c (no blanks around the dots in the plug-in's texts are needed).
    size_t end = i + 1;
    while (end + 1 < list.size() && isOp(list[end], ".") && !list[end + 1].group &&
           (list[end + 1].tok.kind == Tok::Word || list[end + 1].tok.kind == Tok::Quoted))
      end += 2;
    // Names and dots alternate from i up to end, which is exclusive: a.b.c spans 5 tokens, and (5
    // + 1) / 2 gives 3 parts.
    const size_t parts = (end - i + 1) / 2;
    const QString chain = upperChain(list, i, end);
    // After INTO, FROM, UPDATE, JOIN or TABLE a name is a table, and a following group is a
    // column list, not arguments.
    const bool tableName = !out.empty() && (isWord(out.back(), "INTO") || isWord(out.back(), "FROM") ||
                                            isWord(out.back(), "UPDATE") || isWord(out.back(), "JOIN"));
    const bool call = !tableName && end < list.size() && list[end].group && !list[end].outerMark;
    const QString last = list[end - 1].tok.text.toUpper();
    const QString space = n.tok.space;

    if (afterDot) {
      out.push_back(std::move(n));
      continue;
    }
    // For S1.NEXTVAL the last 8 characters, the word and its dot, are cut off. The remaining S1
    // has no schema and gets the default one, which gives kv_nextval('KEVRA.S1').
    // callsWritingFunction() later looks for exactly this spelling of the function.
    if (parts >= 2 && (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL"))) {
      QString seq = chain.left(chain.size() - last.size() - 1);
      if (!seq.contains(QLatin1Char('.'))) seq.prepend(QStringLiteral("KEVRA."));
      out.push_back(rawNode(QStringLiteral("kv_%1('%2')").arg(last.toLower(), seq), space));
      // The loop adds one itself, so this leaves i on the first token after the chain. The other
      // branches that replace a chain do the same.
      i = end - 1;
      continue;
    }
    if (isWord(n, "TABLE") && i + 1 < list.size() && list[i + 1].group) {
      // TABLE(pkg.function(args)) -> the virtual table of that function.
      List& inner = list[i + 1].kids;
      // e ends up on the group of arguments, which must be the last thing inside TABLE(...). The
      // loop at the top left this group alone because the branch for ordinary routines would have
      // refused the name of a table function; its arguments are therefore rewritten here.
      size_t e = 1;
      while (e + 1 < inner.size() && isOp(inner[e], ".")) e += 2;
      const QString fn = inner.empty() ? QString() : upperChain(inner, 0, e);
      const auto it = cat.routines.find(fn);
      if (it == cat.routines.end() || !it->table || e + 1 != inner.size() || !inner[e].group)
        throw Refused(QStringLiteral("ORA-00904: TABLE() over \"%1\": not a known table function").arg(fn));
      out.push_back(rawNode(it->function, space));
      rewriteNames(inner[e].kids, cat);
      out.push_back(std::move(inner[e]));
      ++i;
      continue;
    }
    if (parts >= 2) {
      if (auto v = cat.views.find(chain); v != cat.views.end()) {
        out.push_back(rawNode(*v, space));
        i = end - 1;
        continue;
      }
      if (auto r = cat.routines.find(chain); r != cat.routines.end()) {
        if (r->table)
          throw Refused(QStringLiteral("ORA-00904: \"%1\": a table function is read through TABLE()").arg(chain));
        out.push_back(rawNode(r->function, space));
        // Oracle lets a function without arguments be called by its bare name, while SQLite needs
        // the parentheses. When the source has a group, it follows in the next round of the loop.
        if (!call) out.push_back(rawNode(QStringLiteral("()"), QString()));
        i = end - 1;
        continue;
      }
      // A two-part name that the catalog does not know may be alias.column or schema.table, so it
      // passes unchanged. With arguments, or with three or more parts, it can only be something
      // undeclared here.
      if (call || parts >= 3)
        throw Refused(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(chain));
    }
    if (parts == 1 && !call) {
      const QString w = n.tok.text.toUpper();
      if (w == QLatin1String("SYSDATE")) {
        out.push_back(rawNode(QStringLiteral("kv_sysdate()"), space));
        continue;
      }
      if (w == QLatin1String("USER")) {
        out.push_back(rawNode(QStringLiteral("kv_user()"), space));
        continue;
      }
      if (w == QLatin1String("MINUS")) {
        out.push_back(rawNode(QStringLiteral("EXCEPT"), space));
        continue;
      }
    }
    // A name the catalog does not know stays as written, which lets ordinary SQL functions such as
    // UPPER(...) through.
    if (parts == 1 && call) {
      if (auto r = cat.routines.find(n.tok.text.toUpper()); r != cat.routines.end()) {
        out.push_back(rawNode(r->function, space));
        continue;
      }
    }
    out.push_back(std::move(n));
  }
  list = std::move(out);
}

// ---- conditions ---------------------------------------------------------------------------

// Splits a range of a list at the top-level AND of a condition (not the AND of BETWEEN).
std::vector<List> splitAnd(const List& cond) {
  std::vector<List> parts(1);
  // Counts the BETWEENs still waiting for their own AND. In a BETWEEN 1 AND 2 AND b = 3 the first
  // AND is used up by the BETWEEN and the second one splits, giving two parts.
  int between = 0;
  for (const Node& n : cond) {
    if (isWord(n, "BETWEEN")) ++between;
    if (isWord(n, "AND")) {
      if (between > 0) {
        --between;
      } else {
        parts.emplace_back();
        continue;
      }
    }
    parts.back().push_back(n);
  }
  return parts;
}

// Looks at this level only, not into groups. Applied to the kids of a group, the test for SELECT
// therefore tells a subquery from a plain parenthesised expression.
bool hasWord(const List& l, const char* w) {
  return std::any_of(l.begin(), l.end(), [&](const Node& n) { return isWord(n, w); });
}

bool containsOuterMark(const List& l) {
  for (const Node& n : l) {
    if (n.outerMark) return true;
    // A marker inside a subquery belongs to the joins of that subquery, not to this condition, so
    // groups that hold a SELECT are not entered.
    if (n.group && !hasWord(n.kids, "SELECT") && containsOuterMark(n.kids)) return true;
  }
  return false;
}

// Removes the markers of a condition and returns the qualifiers they stood after.
void takeOuterMarks(List& l, QStringList& marked) {
  // For y.k(+) the output already ends in y, '.' and k when the marker is reached. The marker is
  // dropped and Y is noted. A qualifier may be noted several times; the caller removes the
  // repeats.
  List out;
  for (Node& n : l) {
    if (n.outerMark) {
      // The marker follows a column: qualifier '.' column.
      if (out.size() >= 3 && isOp(out[out.size() - 2], ".") && !out[out.size() - 3].group)
        marked << out[out.size() - 3].tok.text.toUpper();
      else
        throw Refused(QStringLiteral("ORA-01416: the outer-join marker (+) needs a qualified column (alias.column)"));
      continue;
    }
    if (n.group && !hasWord(n.kids, "SELECT")) takeOuterMarks(n.kids, marked);
    out.push_back(std::move(n));
  }
  l = std::move(out);
}

// Only the first name of a dotted chain counts as a qualifier, so a.b.c yields A and not B.
// Subqueries are entered too, since a correlated one can name a table of the outer block.
void collectQualifiers(const List& l, QSet<QString>& q) {
  for (size_t i = 0; i + 2 < l.size() + 0 && i + 1 < l.size(); ++i) {
    if (!l[i].group && (l[i].tok.kind == Tok::Word || l[i].tok.kind == Tok::Quoted) &&
        isOp(l[i + 1], ".") && (i == 0 || !isOp(l[i - 1], ".")))
      q.insert(l[i].tok.text.toUpper());
  }
  for (const Node& n : l)
    if (n.group) collectQualifiers(n.kids, q);
}

// One entry of a FROM list. The alias is its last name in upper case without quotes, so
// KEVRA.ORDERS o answers to O and KEVRA.ORDERS alone answers to ORDERS. It is empty when the entry
// ends in a group.
struct FromItem {
  List tokens;
  QString alias;
};

// A query block: the positions of its clauses in one list.
struct Block {
  size_t select = 0, from = 0, where = 0, end = 0;  // where == end: none; from == end: none
  // Check hasFrom before using from: findBlocks() leaves from at 0 in a block that has no FROM.
  bool hasFrom = false, hasWhere = false;
};

// rewriteNames() has already turned most MINUS words into raw EXCEPT nodes by the time blocks are
// sought. isWord() does not match raw text, hence the separate test for that form.
bool endsBlock(const Node& n) {
  return isWord(n, "GROUP") || isWord(n, "ORDER") || isWord(n, "HAVING") || isWord(n, "UNION") ||
         isWord(n, "INTERSECT") || isWord(n, "MINUS") || isWord(n, "EXCEPT") ||
         isWord(n, "CONNECT") || isWord(n, "START") || isOp(n, ";") ||
         (n.raw && n.tok.text == QLatin1String("EXCEPT"));
}

// Finds the blocks of this list only, such as the two sides of a UNION. A subquery in parentheses
// is a list of its own, which the callers reach by recursion before they call this.
std::vector<Block> findBlocks(const List& l) {
  std::vector<Block> out;
  for (size_t i = 0; i < l.size(); ++i) {
    if (!isWord(l[i], "SELECT")) continue;
    Block b;
    b.select = i;
    size_t j = i + 1;
    for (; j < l.size() && !endsBlock(l[j]) && !isWord(l[j], "SELECT"); ++j) {
      if (isWord(l[j], "FROM") && !b.hasFrom) {
        b.hasFrom = true;
        b.from = j;
      } else if (isWord(l[j], "WHERE") && b.hasFrom && !b.hasWhere) {
        b.hasWhere = true;
        b.where = j;
      }
    }
    b.end = j;
    // Without a WHERE both where and end point behind the block, so the tokens from the one after
    // FROM up to where are the FROM list in either case.
    if (!b.hasWhere) b.where = j;
    out.push_back(b);
    // Steps back by one because the loop advances: the token that ended this block can itself be
    // the SELECT of the next one.
    i = j - 1;
  }
  return out;
}

List joinAnd(const std::vector<List>& conds) {
  List out;
  for (size_t i = 0; i < conds.size(); ++i) {
    // The AND is an ordinary keyword and not raw text, because rewriteRownum() splits the
    // condition again after rewriteOuterJoins() has put it together.
    if (i) out.push_back(keywordNode("AND"));
    out.insert(out.end(), conds[i].begin(), conds[i].end());
  }
  return out;
}

// FROM a x, b y WHERE x.k = y.k(+) AND ...  ->  FROM a x LEFT JOIN b y ON x.k = y.k WHERE ...
void rewriteOuterJoins(List& list) {
  for (Node& n : list)
    if (n.group) rewriteOuterJoins(n.kids);
  std::vector<Block> blocks = findBlocks(list);
  // Blocks are rebuilt from the last to the first. Rebuilding one changes the positions behind it,
  // while the positions stored for the earlier blocks remain valid.
  for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) {
    if (!b->hasWhere) continue;
    List where(list.begin() + b->where + 1, list.begin() + b->end);
    if (!containsOuterMark(where)) continue;
    // FROM items split at top-level commas.
    std::vector<FromItem> items(1);
    for (size_t i = b->from + 1; i < b->where; ++i) {
      const Node& n = list[i];
      if (isOp(n, ",")) {
        items.emplace_back();
        continue;
      }
      if (isWord(n, "JOIN"))
        throw Refused(QStringLiteral("ORA-25156: old style outer join (+) cannot be used with ANSI joins"));
      items.back().tokens.push_back(n);
    }
    for (FromItem& it : items) {
      if (it.tokens.empty()) throw Refused(QStringLiteral("ORA-00903: invalid table name"));
      const Node& lastTok = it.tokens.back();
      it.alias = (!lastTok.group && (lastTok.tok.kind == Tok::Word || lastTok.tok.kind == Tok::Quoted))
                     ? lastTok.tok.text.toUpper()
                     : QString();
      if (it.alias.startsWith(QLatin1Char('"'))) it.alias = it.alias.mid(1, it.alias.size() - 2);
    }
    // Gives the index of the first FROM item with this alias, or -1. A name that is not found need
    // not be wrong: it can be the alias of an enclosing query.
    auto itemOf = [&](const QString& q) -> int {
      QString name = q;
      if (name.startsWith(QLatin1Char('"'))) name = name.mid(1, name.size() - 2);
      for (int k = 0; k < static_cast<int>(items.size()); ++k)
        if (items[k].alias == name) return k;
      return -1;
    };
    // A condition with an OR cannot be divided into one part for ON and one for WHERE, so a marker
    // beside an OR is refused. An OR in another part of the AND chain does no harm.
    if (hasWord(where, "OR") && containsOuterMark(where)) {
      for (const List& c : splitAnd(where))
        if (containsOuterMark(c) && hasWord(c, "OR"))
          throw Refused(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"));
    }
    std::vector<List> remaining;
    std::vector<std::vector<List>> on(items.size());
    std::vector<QSet<int>> deps(items.size());
    std::vector<bool> outer(items.size(), false);
    for (List c : splitAnd(where)) {
      if (!containsOuterMark(c)) {
        remaining.push_back(std::move(c));
        continue;
      }
      QStringList marked;
      takeOuterMarks(c, marked);
      marked.removeDuplicates();
      // The marked side names the table that may be missing, and a condition can go to the ON of
      // just one table. Several markers on the same table count once, because repeats were removed
      // above.
      if (marked.size() != 1)
        throw Refused(QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"));
      const int target = itemOf(marked.front());
      if (target < 0)
        throw Refused(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(marked.front()));
      outer[target] = true;
      QSet<QString> qs;
      collectQualifiers(c, qs);
      // Records which other FROM items the condition mentions, since these must stand earlier in
      // the join: x.k = y.k(+) makes y depend on x. Names from enclosing queries are not items
      // here and are skipped.
      for (const QString& q : qs) {
        const int k = itemOf(q);
        if (k >= 0 && k != target) deps[target].insert(k);
      }
      // The condition has to go to ON and not stay in WHERE. With y.kind(+) = 1 in WHERE, rows of
      // x without a partner in y would have NULL there and be dropped, which is what the marker is
      // meant to prevent.
      on[target].push_back(std::move(c));
    }
    // Inner items keep their order; each outer item follows the items it depends on.
    List from;
    std::vector<bool> placed(items.size(), false);
    bool first = true;
    for (size_t k = 0; k < items.size(); ++k) {
      if (outer[k]) continue;
      if (!first) from.push_back(rawNode(QStringLiteral(","), QString()));
      from.insert(from.end(), items[k].tokens.begin(), items[k].tokens.end());
      placed[k] = true;
      first = false;
    }
    // If every table carries a marker, there is none to start the join from.
    if (first) throw Refused(QStringLiteral("ORA-01417: a table may be outer joined to at most one other table"));
    // A round places the items whose dependencies are in place. With items x, y, z, where y
    // depends on z and z on x, the first round can place only z and the second places y. A
    // placement takes at least one item, so items.size() rounds are enough.
    for (size_t round = 0; round < items.size(); ++round) {
      bool progress = false;
      for (size_t k = 0; k < items.size(); ++k) {
        if (placed[k]) continue;
        bool ready = true;
        for (int d : deps[k]) ready = ready && placed[d];
        if (!ready) continue;
        from.push_back(rawNode(QStringLiteral("\nLEFT JOIN"), QString()));
        from.insert(from.end(), items[k].tokens.begin(), items[k].tokens.end());
        from.push_back(keywordNode("ON"));
        List cond = joinAnd(on[k]);
        from.push_back(groupNode(std::move(cond)));
        placed[k] = true;
        progress = true;
      }
      if (!progress) break;
    }
    // An item is still unplaced only if its dependencies form a circle, for instance x.a = y.a(+)
    // together with y.b = x.b(+) beside a third table.
    if (std::find(placed.begin(), placed.end(), false) != placed.end())
      throw Refused(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"));
    List rebuilt(list.begin(), list.begin() + b->from + 1);
    rebuilt.insert(rebuilt.end(), from.begin(), from.end());
    // When every condition has moved into ON, the WHERE goes as well, since the word may not stand
    // without a condition.
    if (!remaining.empty()) {
      rebuilt.push_back(list[b->where]);
      List rest = joinAnd(remaining);
      rebuilt.insert(rebuilt.end(), rest.begin(), rest.end());
    }
    rebuilt.insert(rebuilt.end(), list.begin() + b->end, list.end());
    list = std::move(rebuilt);
  }
}

// WHERE ... AND ROWNUM = 1 (or <= n, < n) in a block without ORDER BY/GROUP BY -> LIMIT n.
void rewriteRownum(List& list) {
  for (Node& n : list)
    if (n.group) rewriteRownum(n.kids);
  std::vector<Block> blocks = findBlocks(list);
  for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) {
    if (!b->hasWhere) continue;
    List where(list.begin() + b->where + 1, list.begin() + b->end);
    if (!hasWord(where, "ROWNUM")) continue;
    std::vector<List> keep;
    long limit = -1;
    for (List c : splitAnd(where)) {
      if (!hasWord(c, "ROWNUM")) {
        keep.push_back(std::move(c));
        continue;
      }
      // The trailing empty token would make the count below 4 instead of 3, so ROWNUM = 1 followed
      // by a comment at the end of the text would be refused.
      List t;
      for (const Node& n : c)
        if (!isEmptyTok(n)) t.push_back(n);
      bool ok = t.size() == 3 && isWord(t[0], "ROWNUM") && !t[2].group && t[2].tok.kind == Tok::Num;
      long v = ok ? t[2].tok.text.toLong(&ok) : 0;
      // Oracle numbers rows as they pass the condition, so ROWNUM = 2 is true for none; only = 1
      // makes sense as an equality. ROWNUM < 11 gives LIMIT 10. A number that is not whole fails
      // in toLong() and is refused.
      if (ok && isOp(t[1], "=") && v == 1) limit = 1;
      else if (ok && isOp(t[1], "<=")) limit = v;
      else if (ok && isOp(t[1], "<")) limit = v - 1;
      else ok = false;
      if (!ok) throw Refused(QStringLiteral("ORA-00904: ROWNUM is supported only as ROWNUM = 1, <= n or < n"));
    }
    // Oracle applies ROWNUM before it sorts or groups, while LIMIT cuts the finished result.
    // Moving the limit behind these clauses would return other rows, so the query is refused.
    const bool ordered = b->end < list.size() &&
                         (isWord(list[b->end], "ORDER") || isWord(list[b->end], "GROUP") ||
                          isWord(list[b->end], "UNION") || isWord(list[b->end], "HAVING"));
    if (ordered)
      throw Refused(QStringLiteral("ORA-00904: ROWNUM in a query with ORDER BY, GROUP BY or UNION is not supported"));
    List rebuilt(list.begin(), list.begin() + b->where);
    if (!keep.empty()) {
      rebuilt.push_back(list[b->where]);
      List rest = joinAnd(keep);
      rebuilt.insert(rebuilt.end(), rest.begin(), rest.end());
    }
    // ROWNUM < 0 gives -1, and SQLite reads a negative LIMIT as no limit at all. Raising it to 0
    // returns no rows, which is what the condition means.
    rebuilt.push_back(rawNode(QStringLiteral("LIMIT %1").arg(std::max(0L, limit))));
    rebuilt.insert(rebuilt.end(), list.begin() + b->end, list.end());
    list = std::move(rebuilt);
  }
  // Catches what no block has consumed: ROWNUM in a select list, inside a parenthesised condition,
  // or in an UPDATE or DELETE, where findBlocks() finds no SELECT. The recursion applies this
  // check at every depth.
  for (const Node& n : list)
    if (isWord(n, "ROWNUM"))
      throw Refused(QStringLiteral("ORA-00904: ROWNUM is supported only in a WHERE condition"));
}

// '||' with Oracle's rules: the same precedence as binary + and -, left to right, and NULL
// taken as an empty text. Each run of additive terms that holds a '||' becomes nested calls.
bool delimits(const Node& n) {
  // + - and || are missing from this list because they divide a segment into terms. * and / are
  // missing too, but they stay inside a term, which is how they keep binding more tightly.
  if (n.group) return false;
  if (n.tok.kind == Tok::Op)
    return n.tok.text == QLatin1String(",") || n.tok.text == QLatin1String("=") ||
           n.tok.text == QLatin1String("<") || n.tok.text == QLatin1String(">") ||
           n.tok.text == QLatin1String("<=") || n.tok.text == QLatin1String(">=") ||
           n.tok.text == QLatin1String("<>") || n.tok.text == QLatin1String("!=") ||
           n.tok.text == QLatin1String(";") || n.tok.text.isEmpty();
  return isKeyword(n) && !isWord(n, "NULL");
}

// SQLite gives || a higher rank than +, so 1 + 2 || 3 would be computed as 1 + 23 = 24. Oracle
// adds first and joins afterwards, giving 33; here the text becomes kv_concat((1 + 2), 3).
void rewriteConcat(List& list) {
  for (Node& n : list)
    if (n.group) rewriteConcat(n.kids);
  bool any = false;
  for (const Node& n : list) any = any || isOp(n, "||");
  if (!any) return;
  List out;
  size_t i = 0;
  while (i < list.size()) {
    if (delimits(list[i])) {
      out.push_back(std::move(list[i++]));
      continue;
    }
    // One segment: terms joined by binary + - ||, up to a delimiter or an alias.
    std::vector<List> terms(1);
    std::vector<QString> ops;
    size_t j = i;
    for (; j < list.size() && !delimits(list[j]); ++j) {
      Node& n = list[j];
      // Tells an operator from a sign: in a || -b the term after || is still empty when the minus
      // comes, so the minus becomes part of that term and does not open a new one.
      const bool binary = !terms.back().empty() && endsOperand(terms.back().back());
      if (!n.group && n.tok.kind == Tok::Op &&
          (n.tok.text == QLatin1String("||") ||
           ((n.tok.text == QLatin1String("+") || n.tok.text == QLatin1String("-")) && binary))) {
        if (terms.back().empty())
          throw Refused(QStringLiteral("ORA-00936: missing expression before '%1'").arg(n.tok.text));
        ops.push_back(n.tok.text);
        terms.emplace_back();
        continue;
      }
      // A name right after a complete operand is an alias: the segment ends before it.
      if (binary && !n.group && (n.tok.kind == Tok::Word || n.tok.kind == Tok::Quoted) &&
          !n.raw && terms.size() > 1)
        break;
      terms.back().push_back(std::move(n));
    }
    const bool concat = std::find(ops.begin(), ops.end(), QStringLiteral("||")) != ops.end();
    // A run of '||' becomes one call, whose arguments SQLite limits.
    if (concat && static_cast<int>(ops.size()) > kMaxNesting)
      throw Refused(QStringLiteral("PLS-00123: program too large: more than %1 operands joined by '||' are not supported").arg(kMaxNesting));
    if (!concat) {
      for (size_t t = 0; t < terms.size(); ++t) {
        if (t) out.push_back(rawNode(ops[t - 1]));
        out.insert(out.end(), terms[t].begin(), terms[t].end());
      }
    } else {
      for (const List& t : terms)
        if (t.empty()) throw Refused(QStringLiteral("ORA-00936: missing expression after '||'"));
      // The white space before the segment is taken off its first term, which is about to move
      // inside a call or a group, and is given to the finished expression below.
      const QString lead = terms[0].front().tok.space;
      terms[0].front().tok.space = QString();
      List acc = std::move(terms[0]);
      bool accConcat = false;  // acc is a kv_concat call that a further '||' joins into
      for (size_t t = 1; t < terms.size(); ++t) {
        List next;
        if (ops[t - 1] == QLatin1String("||") && accConcat) {
          // a || b || c is one call of three arguments: no nesting per operator
          List& args = acc.back().kids;
          args.push_back(rawNode(QStringLiteral(","), QString()));
          args.insert(args.end(), terms[t].begin(), terms[t].end());
          continue;
        }
        // A + or - closes the running call, and a later || opens a new one around it: a || b - c
        // || d becomes kv_concat((kv_concat(a, b) - c), d).
        accConcat = ops[t - 1] == QLatin1String("||");
        if (accConcat) {
          next.push_back(rawNode(QStringLiteral("kv_concat"), QString()));
          List args = std::move(acc);
          args.push_back(rawNode(QStringLiteral(","), QString()));
          args.insert(args.end(), terms[t].begin(), terms[t].end());
          next.push_back(groupNode(std::move(args), QString()));
        } else {
          List args = std::move(acc);
          args.push_back(rawNode(ops[t - 1]));
          args.insert(args.end(), terms[t].begin(), terms[t].end());
          next.push_back(groupNode(std::move(args), QString()));
        }
        acc = std::move(next);
      }
      // The source may have no blank here, as in SELECT'a'||'b'. A quote can follow a keyword
      // directly, but kv_concat would fuse with it into one word.
      acc.front().tok.space = lead.isEmpty() ? QStringLiteral(" ") : lead;
      out.insert(out.end(), acc.begin(), acc.end());
    }
    i = j;
  }
  list = std::move(out);
}

// ---- ordering and arithmetic --------------------------------------------------------------

// ORDER BY with Oracle's places for NULL: last when ascending, first when descending, unless
// the item says NULLS FIRST or NULLS LAST itself.
void rewriteOrderBy(List& list) {
  for (Node& n : list)
    if (n.group) rewriteOrderBy(n.kids);
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    // SQLite sorts NULL as the smallest value, so an ascending list would start with the NULLs and
    // a descending one would end with them, the reverse of Oracle. The places are therefore
    // spelled out per item.
    if (!isWord(list[i], "ORDER") || !isWord(list[i + 1], "BY")) continue;
    List out(std::make_move_iterator(list.begin()), std::make_move_iterator(list.begin() + i + 2));
    List item;
    auto flush = [&] {
      // The addition must stand before a trailing empty token, directly behind the expression or
      // its ASC or DESC, and last - 1 must be the token tested for DESC.
      size_t last = item.size();
      while (last > 0 && isEmptyTok(item[last - 1])) --last;
      if (last > 0 && !hasWord(item, "NULLS"))
        item.insert(item.begin() + last,
                    rawNode(isWord(item[last - 1], "DESC") ? QStringLiteral("NULLS FIRST") : QStringLiteral("NULLS LAST")));
      for (Node& n : item) out.push_back(std::move(n));
      item.clear();
    };
    size_t k = i + 2;
    for (; k < list.size(); ++k) {
      const Node& n = list[k];
      // Ends the list of sort items. LIMIT and EXCEPT are also looked for as raw text, because
      // earlier passes insert them in that form and isWord() does not match it.
      if (isOp(n, ";") || isWord(n, "FOR") || isWord(n, "UNION") || isWord(n, "MINUS") ||
          isWord(n, "INTERSECT") || isWord(n, "EXCEPT") || isWord(n, "OFFSET") || isWord(n, "FETCH") ||
          (n.raw && (n.tok.text.startsWith(QLatin1String("LIMIT")) || n.tok.text == QLatin1String("EXCEPT"))))
        break;
      if (isOp(n, ",")) {
        flush();
        out.push_back(list[k]);
        continue;
      }
      item.push_back(list[k]);
    }
    flush();
    const size_t resume = out.size();
    for (; k < list.size(); ++k) out.push_back(std::move(list[k]));
    list = std::move(out);
    // The search continues at the token that ended this list, so a further ORDER BY behind it is
    // handled and this one is not visited again.
    i = resume - 1;
  }
}

bool isArithmetic(const Node& n) {
  return isOp(n, "+") || isOp(n, "-") || isOp(n, "*") || isOp(n, "/");
}

bool namePart(const Node& n) { return !n.group && (n.tok.kind == Tok::Word || n.tok.kind == Tok::Quoted) && !isKeyword(n); }

// The operand that ends at position e (inclusive) when it may be text: a call with its name
// chain, a group, a text literal or a bind variable; its first position, or npos for a number
// literal or a plain column (a NUMBER column holds numbers: text written into one converts on
// the way in, so its values need no check on every row).
size_t operandStart(const List& l, size_t e) {
  const Node& n = l[e];
  if (n.group) {
    if (n.outerMark) return std::string::npos;
    // Walks back over the name in front of the arguments. For S . F (x) at positions 0 to 3, e is
    // 3 and b goes to 2 and then to 0. A keyword is no name part, so b stays on the group in IN
    // (...).
    size_t b = e;
    if (b > 0 && namePart(l[b - 1])) {
      --b;
      while (b >= 2 && isOp(l[b - 1], ".") && namePart(l[b - 2])) b -= 2;
    }
    return b;
  }
  if (n.tok.kind == Tok::Str || n.tok.kind == Tok::Param) return e;
  return std::string::npos;
}

// The operand that starts at position b, as above: its last position, or npos.
size_t operandEnd(const List& l, size_t b) {
  const Node& n = l[b];
  if (n.group) return n.outerMark ? std::string::npos : b;
  if (n.tok.kind == Tok::Str || n.tok.kind == Tok::Param) return b;
  if (!namePart(n)) return std::string::npos;
  size_t e = b;
  while (e + 2 < l.size() && isOp(l[e + 1], ".") && namePart(l[e + 2])) e += 2;
  // Only a name followed by arguments is a call. A name without them is a plain column, which is
  // left as it is.
  if (e + 1 < l.size() && l[e + 1].group && !l[e + 1].outerMark) return e + 1;
  return std::string::npos;
}

// Oracle converts text used in arithmetic to a number and refuses text that is none
// (ORA-01722); SQLite would take it as 0. Every operand of + - * / that may be text goes
// through kv_num().
void rewriteArithmetic(List& list) {
  for (Node& n : list)
    if (n.group) rewriteArithmetic(n.kids);
  bool any = false;
  for (const Node& n : list) any = any || isArithmetic(n);
  if (!any) return;
  std::vector<char> wrap(list.size(), 0);
  std::vector<size_t> endOf(list.size(), 0);
  // An operand between two operators is marked from both sides, like :p in 1 + :p * 2. Since the
  // mark belongs to its start position, it is still wrapped only once.
  auto mark = [&](size_t b, size_t e) {
    if (b == std::string::npos || e == std::string::npos) return;
    wrap[b] = 1;
    endOf[b] = std::max(endOf[b], e);
  };
  for (size_t i = 0; i < list.size(); ++i) {
    if (!isArithmetic(list[i])) continue;
    // Steps back over empty tokens, so that p - 1 is the real token before the operator, the one
    // that decides between a sign and a binary operator.
    size_t p = i;
    while (p > 0 && isEmptyTok(list[p - 1])) --p;
    const bool binary = p > 0 && endsOperand(list[p - 1]) && !isOp(list[p - 1], ".");
    // '*' that is not between two operands is "all columns" (SELECT *, T.*, COUNT(*)).
    if (isOp(list[i], "*") && !binary) continue;
    if (binary) mark(operandStart(list, p - 1), p - 1);
    if (i + 1 < list.size()) {
      const size_t b = i + 1;
      // If a sign follows the operator, as in a * -:p, operandEnd() finds no operand and nothing
      // is marked. The sign is visited next in this loop and marks :p itself, giving a * -
      // kv_num(?).
      mark(b, operandEnd(list, b));
    }
  }
  List out;
  out.reserve(list.size() + 4);
  for (size_t i = 0; i < list.size(); ++i) {
    if (!wrap[i]) {
      out.push_back(std::move(list[i]));
      continue;
    }
    // Operands do not overlap: a later mark inside this one is part of it.
    const size_t e = endOf[i];
    const QString space = list[i].tok.space;
    list[i].tok.space = QString();
    List kids;
    for (size_t k = i; k <= e; ++k) kids.push_back(std::move(list[k]));
    // The wrapper takes over the white space of the operand, with one blank as the minimum, so
    // that SELECT:p + 1 does not become SELECTkv_num(?) + 1.
    out.push_back(rawNode(QStringLiteral("kv_num"), space.isEmpty() ? QStringLiteral(" ") : space));
    out.push_back(groupNode(std::move(kids), QString()));
    i = e;
  }
  list = std::move(out);
}

// ---- statements ---------------------------------------------------------------------------

// The upper-case name chain (SCHEMA.TABLE) that starts at position k, empty when none does.
QString nameAt(const List& stmt, size_t k) {
  // A group or a quoted name gives an empty result. Such a target is not found among the session
  // tables, so the statement counts as writing.
  if (k >= stmt.size() || stmt[k].group || stmt[k].tok.kind != Tok::Word) return {};
  size_t e = k + 1;
  while (e + 1 < stmt.size() && isOp(stmt[e], ".") && !stmt[e + 1].group && stmt[e + 1].tok.kind == Tok::Word)
    e += 2;
  return upperChain(stmt, k, e);
}

// A translated text that advances a sequence or calls a routine that changes tables writes,
// whatever its first word.
bool callsWritingFunction(const QString& sqliteSql, const Catalog& cat) {
  // Works on the finished text and not on the tree, so the name is found however deep the call is
  // nested. A literal that happens to contain the name matches as well and makes the statement
  // count as writing.
  if (sqliteSql.contains(QLatin1String("kv_nextval("))) return true;
  for (const Catalog::Routine& r : cat.routines)
    if (r.writes && sqliteSql.contains(r.function)) return true;
  return false;
}

List trimmed(List l) {
  while (!l.empty() && isEmptyTok(l.back())) l.pop_back();
  return l;
}

// Handles one statement without its semicolon. Transaction words are settled first and give steps
// without translated SQL; the rest is classified by its first word and then goes through the
// passes. inBlock selects the rules of a block: procedure calls are allowed and a bare SELECT is
// not.
Step translateStatement(List stmt, const Catalog& cat, bool inBlock) {
  stmt = trimmed(std::move(stmt));
  Step step;
  if (stmt.empty()) {
    step.kind = Step::NoOp;
    return step;
  }
  const Node& head = stmt.front();
  auto word = [&](size_t k) { return k < stmt.size() && !stmt[k].group ? stmt[k].tok.text.toUpper() : QString(); };
  if (isWord(head, "SET") && word(1) == QLatin1String("ROLE")) {
    step.kind = Step::NoOp;  // roles do not exist here; nothing of the statement is kept
    return step;
  }
  if (isWord(head, "COMMIT") && (stmt.size() == 1 || (stmt.size() == 2 && word(1) == QLatin1String("WORK")))) {
    step.kind = Step::Commit;
    return step;
  }
  if (isWord(head, "SAVEPOINT") && stmt.size() == 2 && stmt[1].tok.kind == Tok::Word) {
    step.kind = Step::Savepoint;
    // For the savepoint kinds sql holds only the name. It is put in upper case here and in
    // ROLLBACK TO, so the two match however the source writes them.
    step.sql = stmt[1].tok.text.toUpper();
    return step;
  }
  // Accepts ROLLBACK, ROLLBACK WORK, and either of them followed by TO name or TO SAVEPOINT name.
  // Anything left over is refused, so a misspelt ending cannot turn into a full rollback.
  if (isWord(head, "ROLLBACK")) {
    size_t k = 1;
    if (word(k) == QLatin1String("WORK")) ++k;
    if (k == stmt.size()) {
      step.kind = Step::Rollback;
      return step;
    }
    if (word(k) == QLatin1String("TO")) {
      ++k;
      if (word(k) == QLatin1String("SAVEPOINT")) ++k;
      if (k + 1 == stmt.size() && stmt[k].tok.kind == Tok::Word) {
        step.kind = Step::RollbackToSavepoint;
        step.sql = stmt[k].tok.text.toUpper();
        return step;
      }
    }
    throw Refused(QStringLiteral("ORA-00933: SQL command not properly ended"));
  }
  for (const Node& n : stmt)
    if (isOp(n, ";"))
      throw Refused(inBlock ? QStringLiteral("PLS-00103: encountered the symbol \";\"")
                            : QStringLiteral("ORA-00911: invalid character ';': one statement per text"));
  // A copy, because head refers into stmt, and the DELETE and procedure branches below change stmt
  // and may move its nodes.
  const QString first = head.tok.text.toUpper();
  if (head.group || first == QLatin1String("SELECT") || first == QLatin1String("WITH")) {
    if (inBlock)
      throw Refused(QStringLiteral("PLS-00428: an INTO clause is expected in this SELECT statement"));
    step.query = true;
  } else if (first == QLatin1String("DELETE")) {
    // Oracle allows DELETE t without FROM and SQLite does not. Once the word is inserted, the
    // table name is at position 2 in both spellings, which the next step relies on.
    if (word(1) != QLatin1String("FROM")) {
      Node from = keywordNode("FROM");
      stmt.insert(stmt.begin() + 1, from);
    }
    step.writes = !cat.sessionTables.contains(nameAt(stmt, 2));
  } else if (first == QLatin1String("INSERT")) {
    step.writes = !cat.sessionTables.contains(nameAt(stmt, 2));
  } else if (first == QLatin1String("UPDATE")) {
    step.writes = !cat.sessionTables.contains(nameAt(stmt, 1));
  } else if (inBlock && head.tok.kind == Tok::Word) {
    // A procedure call: name or name(args), nothing else.
    size_t e = 1;
    while (e + 1 < stmt.size() && isOp(stmt[e], ".")) e += 2;
    const QString name = upperChain(stmt, 0, e);
    const bool call = e < stmt.size() && stmt[e].group;
    // The name and an optional group must make up the whole statement. Text after them is refused
    // here and does not slip into the SELECT built below.
    if (e + (call ? 1 : 0) != stmt.size())
      throw Refused(QStringLiteral("PLS-00103: encountered an unexpected symbol after '%1'").arg(name));
    if (name == QLatin1String("NULL")) {
      step.kind = Step::NoOp;
      return step;
    }
    const auto r = cat.routines.find(name);
    if (r == cat.routines.end() || r->table)
      throw Refused(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    List callList;
    // SQLite has no CALL, so the routine runs as a selected function. The word is raw, and
    // findBlocks() therefore does not take the call for a query block.
    callList.push_back(rawNode(QStringLiteral("SELECT"), QString()));
    for (size_t k = 0; k < stmt.size(); ++k) callList.push_back(stmt[k]);
    stmt = std::move(callList);
  } else {
    throw Refused(QStringLiteral("ORA-00900: invalid SQL statement: %1").arg(head.tok.text));
  }
  // The order matters. rewriteNames() puts "* 1.0" before a slash, so after it the left operand of
  // :p / 2 would no longer stand next to the operator and would miss its kv_num(). Outer joins
  // come before ROWNUM because the LIMIT inserted there does not end a block and would be read as
  // part of the WHERE.
  rewriteArithmetic(stmt);
  rewriteNames(stmt, cat);
  rewriteOuterJoins(stmt);
  rewriteRownum(stmt);
  rewriteConcat(stmt);
  rewriteOrderBy(stmt);
  serialize(stmt, step.sql, step.params);
  step.sql = step.sql.trimmed();
  // A SELECT can write too: one that reads S1.NEXTVAL is a query and still advances the sequence.
  // The check needs the final text, where the names are already replaced.
  if (!step.writes) step.writes = callsWritingFunction(step.sql, cat);
  return step;
}

Translation translateBlock(List all, const Catalog& cat) {
  Translation t;
  t.block = true;
  all = trimmed(std::move(all));
  // BEGIN <statements> END [;]
  size_t endAt = all.size();
  // Searches backwards for the last END at the top level, because a CASE expression in a statement
  // has an END of its own. Position 0 is the BEGIN and is left out.
  for (size_t i = all.size(); i-- > 1;) {
    if (isWord(all[i], "END")) {
      endAt = i;
      break;
    }
  }
  const bool closed = endAt < all.size() &&
                      ((endAt + 2 == all.size() && isOp(all[endAt + 1], ";")) || endAt + 1 == all.size());
  if (!closed || (endAt + 1 == all.size()))
    throw Refused(QStringLiteral("PLS-00103: encountered the end of the text: the block needs \"END;\""));
  List body(all.begin() + 1, all.begin() + endAt);
  // Every statement must end in a semicolon. The loop below translates only when it meets one, so
  // an unfinished last statement would otherwise be dropped silently.
  if (!body.empty() && !isOp(body.back(), ";"))
    throw Refused(QStringLiteral("PLS-00103: encountered the symbol \"END\" where \";\" was expected"));
  List current;
  for (Node& n : body) {
    if (isWord(n, "BEGIN") || isWord(n, "DECLARE") || isWord(n, "IF") || isWord(n, "LOOP") ||
        isWord(n, "EXCEPTION"))
      throw Refused(QStringLiteral("PLS-00103: \"%1\" inside a block is not supported here").arg(n.tok.text));
    if (isOp(n, ";")) {
      Step s = translateStatement(std::move(current), cat, true);
      t.writes = t.writes || s.writes;
      // Steps that do nothing, such as NULL; or an empty statement, are left out here, so a block
      // may end up with no steps at all. A single statement outside a block keeps its NoOp step.
      if (s.kind != Step::NoOp) t.steps.push_back(std::move(s));
      // The list was moved from, and clearing it gives it a known empty state before it collects
      // the next statement.
      current.clear();
      continue;
    }
    current.push_back(std::move(n));
  }
  return t;
}

}  // namespace

// Refused does not leave this function: the caller gets a Translation with error set and no steps,
// even if earlier statements of a block had already been translated.
Translation translate(const QString& oracleSql, const Catalog& catalog) {
  try {
    const std::vector<Tok> toks = tokenize(oracleSql);
    size_t pos = 0;
    List all = buildTree(toks, pos, false);
    // A trimmed copy, used only to test for an empty text and to read the first word. A text of
    // nothing but blanks and comments counts as empty.
    List meaningful = trimmed(all);
    if (meaningful.empty()) {
      Translation t;
      t.error = QStringLiteral("ORA-00900: invalid SQL statement: the text is empty");
      return t;
    }
    if (isWord(meaningful.front(), "DECLARE"))
      throw Refused(QStringLiteral("PLS-00103: DECLARE blocks are not supported here"));
    if (isWord(meaningful.front(), "BEGIN")) return translateBlock(std::move(all), catalog);
    Translation t;
    t.steps.push_back(translateStatement(std::move(all), catalog, false));
    t.writes = t.steps.back().writes;
    return t;
  } catch (const Refused& r) {
    Translation t;
    t.error = r.message;
    return t;
  }
}

}  // namespace kevra::erpdb
