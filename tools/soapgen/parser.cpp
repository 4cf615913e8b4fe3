// Reads and checks contract description files (FORMAT.md).
#include "model.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace soapgen {

namespace {

// These names need no declaration, and check() refuses a module type that takes one of them. The
// comparison is case-sensitive, so "string" is a scalar and "String" is not.
const std::set<std::string> kScalars = {"string", "Integer", "Int64",   "Boolean", "Double",
                                        "decimal", "dateTime", "anyType", "SmallInt", "Byte",
                                        "XMLDocument", "Variant"};

// Membership has two effects. Member, parameter and enum value names found here get a trailing '_'
// through cppId(), so "new" becomes "new_"; type and element class names found here are refused in
// check().
const std::set<std::string> kKeywords = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
    "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
    "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
    "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    // names the generated code uses itself
    "soapClass", "Remotable", "std", "kevra", "soap", "assert", "errno", "NULL", "EOF", "TRUE",
    "FALSE", "DOMAIN", "unix", "linux", "major", "minor"};

// Must keep its final slash, because resolveNs() appends the CLR namespace directly to it.
const char* kRoot = "http://schemas.datacontract.org/2004/07/";

// For a bare word key stays empty and isOption is false. isOption is what tells the two forms
// apart, since the quoted word "a=b" also has an '=' in its value.
struct Token {
  std::string key;    // for key=value
  std::string value;  // value (or the bare word)
  bool isOption = false;
};

// Has at least one token: parseFile() drops blank and comment lines, which is why the code below
// reads toks[0] without a check.
struct Line {
  Loc loc;
  std::vector<Token> toks;
};

// Splits one line into tokens: words, "quoted text", <literal uri>, key=value.
std::vector<Token> tokenize(const std::string& s, const Loc& loc) {
  // The inner loop builds one token from adjoining pieces, so info="a b" is a single option with
  // key info and value "a b". Blanks, '#' and '=' lose their meaning inside quotes and inside
  // <...>. An unquoted '#' ends the line even in the middle of a word.
  std::vector<Token> out;
  size_t i = 0, n = s.size();
  auto fail = [&](const std::string& m) { throw Error(loc.str() + ": " + m); };
  while (i < n) {
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    if (i >= n || s[i] == '#') break;
    Token t;
    std::string cur;
    bool sawEq = false;
    while (i < n && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') {
      char c = s[i];
      if (c == '#' ) break;
      if (c == '"') {
        ++i;
        while (i < n && s[i] != '"') {
          if (s[i] == '\\' && i + 1 < n) ++i;
          cur += s[i++];
        }
        if (i >= n) fail("unterminated quoted text");
        ++i;
        continue;
      }
      // '<' opens a URI just at the start of a word or value, where cur is empty. It is copied
      // with its brackets, which resolveNs() and the namespace statement later use to recognise
      // it, and a '#' in the URI does not start a comment.
      if (c == '<' && (cur.empty())) {
        size_t e = s.find('>', i);
        if (e == std::string::npos) fail("unterminated <uri>");
        cur += s.substr(i, e - i + 1);
        i = e + 1;
        continue;
      }
      // The first unquoted '=' splits key from value and later ones belong to the value: a=b=c
      // gives key "a" and value "b=c". Clearing cur also lets a <uri> follow directly after the
      // '='.
      if (c == '=' && !sawEq) {
        sawEq = true;
        t.key = cur;
        t.isOption = true;
        cur.clear();
        ++i;
        continue;
      }
      cur += c;
      ++i;
    }
    t.value = cur;
    out.push_back(std::move(t));
    if (i < n && s[i] == '#') break;
  }
  return out;
}

// Accepts "-", a decimal number or a comma list of words. "opt,nil" gives 1 | 4 = 5, the same as
// writing 5. A number is taken as it is; for members check() later refuses bits that have no word
// here. Empty text gives 0.
unsigned parseFlags(const std::string& v, const Loc& loc) {
  if (v == "-") return 0;
  if (!v.empty() && std::all_of(v.begin(), v.end(), ::isdigit)) return unsigned(std::stoul(v));
  unsigned f = 0;
  std::stringstream ss(v);
  std::string part;
  while (std::getline(ss, part, ',')) {
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    if (part == "opt") f |= 1;
    else if (part == "unb") f |= 2;
    else if (part == "nil") f |= 4;
    else if (part == "unq") f |= 8;
    else if (part == "ref") f |= 128;
    else throw Error(loc.str() + ": unknown flag '" + part + "' (opt unb nil unq ref or -)");
  }
  return f;
}

// Works in passes driven by load(): parseFile() per file, then resolveOwnNamespaces(),
// resolveUses() and check() per module. Problems are gathered in errors instead of stopping the
// work, so one run reports as many as possible. proj is a reference, and the caller's Project is
// filled in place.
struct Parser {
  Project& proj;
  std::vector<std::string> errors;

  void err(const Loc& l, const std::string& m) { errors.push_back(l.str() + ": " + m); }

  using Opts = std::map<std::string, std::string>;

  // Splits tokens into positional words and options; checks option names.
  bool split(const Line& ln, size_t from, std::vector<std::string>& words, Opts& opts,
             const std::set<std::string>& allowed) {
    // Faulty options are reported and left out, but the remaining words and options are still
    // delivered. For an option given twice the first value stays.
    bool ok = true;
    for (size_t i = from; i < ln.toks.size(); ++i) {
      const Token& t = ln.toks[i];
      if (t.isOption) {
        if (!allowed.count(t.key)) {
          err(ln.loc, "unknown option '" + t.key + "='");
          ok = false;
        } else if (opts.count(t.key)) {
          err(ln.loc, "option '" + t.key + "=' given twice");
          ok = false;
        } else {
          opts[t.key] = t.value;
        }
      } else {
        words.push_back(t.value);
      }
    }
    return ok;
  }

  void addType(Module& m, Type t) {
    // A second declaration is reported and dropped, so the first one keeps the name. byName stores
    // indexes rather than pointers because types may reallocate as it grows; entries must
    // therefore not be removed or reordered without rebuilding byName.
    if (m.byName.count(t.name)) {
      err(t.loc, "'" + t.name + "' declared twice in module " + m.name + " (first at " +
                     m.types[m.byName[t.name]].loc.str() + ")");
      return;
    }
    m.byName[t.name] = m.types.size();
    m.types.push_back(std::move(t));
  }

  // Reads the whole file into tokenised lines first, then walks them with the index i. Each branch
  // of the main loop has to move i past what it consumed, including on errors, or the loop would
  // not end.
  void parseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      errors.push_back(path + ": cannot be read");
      return;
    }
    std::vector<Line> lines;
    std::string s;
    int no = 0;
    while (std::getline(in, s)) {
      ++no;
      Loc loc{path, no};
      try {
        auto toks = tokenize(s, loc);
        if (!toks.empty()) lines.push_back({loc, std::move(toks)});
      } catch (const Error& e) {
        // A line that cannot be tokenised is reported and left out, and parsing goes on with the
        // lines around it.
        errors.push_back(e.what());
      }
    }
    if (lines.empty()) {
      errors.push_back(path + ": empty file (the first statement must be 'module NAME')");
      return;
    }
    const Line& first = lines[0];
    if (first.toks[0].value != "module" || first.toks.size() != 2) {
      err(first.loc, "the first statement must be 'module NAME'");
      return;
    }
    const std::string modName = first.toks[1].value;
    // Files naming the same module add to one Module, so a contract set may be spread over several
    // files and duplicates are found across them. The reference m stays valid while other modules
    // are added, because std::map does not move its elements.
    if (!proj.modules.count(modName)) proj.moduleOrder.push_back(modName);
    Module& m = proj.modules[modName];
    m.name = modName;
    m.files.push_back(path);

    size_t i = 1;
    // True at the closing 'end' and also at the end of the file, where it reports the unclosed
    // block at its opening line. Loops using it thus stop in both cases, and the ++i after them
    // steps over the 'end'. A line such as "end x" does not close a block.
    auto blockEnd = [&](const Loc& open) -> bool {
      if (i >= lines.size()) {
        err(open, "block is not closed with 'end'");
        return true;
      }
      return lines[i].toks.size() == 1 && !lines[i].toks[0].isOption &&
             lines[i].toks[0].value == "end";
    };
    while (i < lines.size()) {
      const Line& ln = lines[i];
      // A line that starts with key=value has no keyword and falls through to the unknown
      // statement error.
      const std::string kw = ln.toks[0].isOption ? "" : ln.toks[0].value;
      std::vector<std::string> w;
      Opts o;
      if (kw == "module") {
        err(ln.loc, "'module' may stand only on the first line");
        ++i;
      } else if (kw == "namespace") {
        split(ln, 1, w, o, {});
        // The size test comes first so that the brackets can be cut off with size() - 2. Repeating
        // a namespace with the same URI is allowed, which lets several files of a module declare
        // it.
        if (w.size() != 2 || w[1].size() < 2 || w[1].front() != '<' || w[1].back() != '>')
          err(ln.loc, "expected 'namespace NAME <uri>'");
        else if (m.namespaces.count(w[0]) && m.namespaces[w[0]] != w[1].substr(1, w[1].size() - 2))
          err(ln.loc, "namespace @" + w[0] + " declared twice with different URIs");
        else
          m.namespaces[w[0]] = w[1].substr(1, w[1].size() - 2);
        ++i;
      } else if (kw == "enum") {
        Type t;
        t.kind = Kind::Enum;
        t.loc = ln.loc;
        split(ln, 1, w, o, {"ns", "xml", "regname"});
        if (w.size() != 1) err(ln.loc, "expected 'enum NAME ns=... [xml=...]'");
        t.regName = o["regname"];
        // A placeholder name lets parsing go on after a malformed header, so that the block's
        // lines are consumed as its content and not read as statements.
        t.name = w.empty() ? "?" : w[0];
        t.xml = o.count("xml") ? o["xml"] : t.name;
        if (!o.count("ns")) err(ln.loc, "enum " + t.name + " needs ns=");
        t.nsRef = o["ns"];
        ++i;
        while (!blockEnd(ln.loc)) {
          const Line& v = lines[i];
          std::vector<std::string> vw;
          Opts vo;
          split(v, 0, vw, vo, {"id"});
          if (vw.size() != 1) {
            err(v.loc, "expected one enumeration value per line: 'Value [id=CppName]'");
          } else {
            // The wire text stays as written while the identifier is adapted: the value "new" gets
            // id "new_". A value such as "2D" is not an identifier and needs an explicit id=.
            EnumValue ev{vw[0], vo.count("id") ? vo["id"] : cppId(vw[0])};
            if (!isCppIdentifier(ev.id))
              err(v.loc, "value '" + ev.wire + "' is not a C++ identifier: give id=");
            for (auto& e : t.values)
              if (e.wire == ev.wire) err(v.loc, "value '" + ev.wire + "' listed twice");
              else if (e.id == ev.id) err(v.loc, "C++ identifier '" + ev.id + "' used twice");
            t.values.push_back(ev);
          }
          ++i;
        }
        ++i;
        if (t.values.empty()) err(t.loc, "enum " + t.name + " has no values");
        if (t.values.size() > 256) err(t.loc, "enum " + t.name + " has more than 256 values");
        // The type is added even if errors were found in it, so that references to it do not cause
        // further messages.
        addType(m, std::move(t));
      } else if (kw == "array" || kw == "bytes" || kw == "alias") {
        Type t;
        t.kind = kw == "array" ? Kind::Array : kw == "bytes" ? Kind::Bytes : Kind::Alias;
        t.loc = ln.loc;
        // The allowed options depend on the kind, so item= on a bytes line or of= on an array line
        // is reported as unknown.
        std::set<std::string> allowed = {"ns", "xml", "regname"};
        if (t.kind == Kind::Array) allowed.insert("item");
        if (t.kind == Kind::Alias) allowed.insert("of");
        split(ln, 1, w, o, allowed);
        if (w.size() != 1) err(ln.loc, "expected '" + kw + " NAME ns=...'");
        t.name = w.empty() ? "?" : w[0];
        t.xml = o.count("xml") ? o["xml"] : t.name;
        t.regName = o["regname"];
        if (!o.count("ns")) err(ln.loc, kw + " " + t.name + " needs ns=");
        t.nsRef = o["ns"];
        if (t.kind == Kind::Array) {
          if (!o.count("item")) err(ln.loc, "array " + t.name + " needs item=TYPE");
          t.item = o["item"];
        }
        if (t.kind == Kind::Alias) {
          t.aliasOf = o.count("of") ? o["of"] : "string";
          if (t.aliasOf != "string") err(ln.loc, "alias of=string is the only alias supported");
        }
        ++i;
        addType(m, std::move(t));
      } else if (kw == "class") {
        Type t;
        t.kind = Kind::Class;
        t.loc = ln.loc;
        split(ln, 1, w, o, {"ns", "xml", "element", "elementext", "base", "regname"});
        t.regName = o["regname"];
        if (w.size() != 1) err(ln.loc, "expected 'class NAME ns=... [xml=] [element=] [base=]'");
        t.name = w.empty() ? "?" : w[0];
        t.xml = o.count("xml") ? o["xml"] : t.name;
        if (!o.count("ns")) err(ln.loc, "class " + t.name + " needs ns=");
        t.nsRef = o["ns"];
        // Must be asked before o["element"] below, since operator[] inserts a missing key and
        // count() would then be 1. The flag separates "element=" with no name, an error in
        // check(), from no element= at all.
        t.elementGiven = o.count("element") > 0;
        t.element = o["element"];
        t.elementExt = o["elementext"];
        t.base = o["base"];
        ++i;
        while (!blockEnd(ln.loc)) {
          const Line& v = lines[i];
          std::vector<std::string> mw;
          Opts mo;
          split(v, 0, mw, mo, {"item", "id"});
          // The flags word is mandatory; a member without flags is written with "-", as in "Name
          // string -".
          if (mw.size() != 3) {
            err(v.loc, "expected 'NAME TYPE FLAGS [item=ITEM] [id=CppName]'");
          } else {
            Member mem;
            mem.name = mw[0];
            mem.type = mw[1];
            mem.loc = v.loc;
            mem.item = mo["item"];
            // "-" is turned into an empty item plus noItemName. check() can then tell a deliberate
            // absence of the item name from a forgotten item=, which it reports for array members.
            if (mem.item == "-") mem.item.clear(), mem.noItemName = true;
            mem.id = mo.count("id") ? mo["id"] : cppId(mw[0]);
            // Caught here so that a bad flag costs just its own message: the member is kept with
            // flags 0 and the block goes on.
            try {
              mem.flags = parseFlags(mw[2], v.loc);
            } catch (const Error& e) {
              errors.push_back(e.what());
            }
            if (!isCppIdentifier(mem.id))
              err(v.loc, "member '" + mem.name + "' is not a C++ identifier: give id=");
            for (auto& e : t.members)
              if (e.name == mem.name) err(v.loc, "member '" + mem.name + "' listed twice");
            t.members.push_back(mem);
          }
          ++i;
        }
        ++i;
        addType(m, std::move(t));
      } else if (kw == "use") {
        split(ln, 1, w, o, {"element", "elementext"});
        // Just a stub: kind stays Class and the contents stay empty until resolveUses() copies the
        // source type over it. It is registered under its local name now, so own types can refer
        // to it and name clashes show up at once.
        Type t;
        t.loc = ln.loc;
        std::string src = w.empty() ? "" : w[0];
        auto colon = src.find(':');
        if (colon == std::string::npos || !(w.size() == 1 || (w.size() == 3 && w[1] == "as"))) {
          err(ln.loc, "expected 'use MODULE:NAME [as LOCAL] [element=E]'");
          ++i;
          continue;
        }
        t.useModule = src.substr(0, colon);
        t.useName = src.substr(colon + 1);
        // "use Shop:Order as ShopOrder" gives useModule "Shop", useName "Order" and name
        // "ShopOrder"; without "as" the local name is "Order".
        t.name = w.size() == 3 ? w[2] : t.useName;
        t.elementGiven = o.count("element") > 0;
        t.element = o["element"];
        t.elementExt = o["elementext"];
        ++i;
        addType(m, std::move(t));
      } else if (kw == "interface") {
        parseInterface(m, lines, i);
      } else if (kw == "order") {
        // A second block is reported, but its entries are still read and appended to the same
        // list.
        if (m.hasOrder) err(ln.loc, "second 'order' block of module " + m.name + " (first at " + m.orderLoc.str() + ")");
        m.hasOrder = true;
        m.orderLoc = ln.loc;
        ++i;
        while (!blockEnd(ln.loc)) {
          const Line& v = lines[i];
          OrderEntry e;
          e.loc = v.loc;
          std::vector<std::string> ow;
          Opts oo;
          split(v, 0, ow, oo, {});
          // Tested before the general one-word case, so the bare word procedure is not looked up
          // as a type name.
          if (ow.size() == 1 && ow[0] == "procedure") {
            e.what = OrderEntry::Procedure;
          } else if (ow.size() == 1) {
            e.name = ow[0];
          } else if (ow.size() == 2 && ow[1] == "type") {
            e.name = ow[0], e.what = OrderEntry::TypeOnly;
          } else if (ow.size() == 2 && ow[1] == "element") {
            e.name = ow[0], e.what = OrderEntry::ElementOnly;
          } else if (ow.size() == 2 && ow[0] == "interface") {
            e.name = ow[1], e.what = OrderEntry::Iface;
          } else {
            err(v.loc, "expected 'NAME', 'NAME type', 'NAME element', 'interface NAME' or 'procedure'");
            ++i;
            continue;
          }
          m.order.push_back(e);
          ++i;
        }
        ++i;
      } else if (kw == "end") {
        err(ln.loc, "'end' without an open block");
        ++i;
      } else {
        err(ln.loc, "unknown statement '" + kw + "'");
        ++i;
      }
    }
  }

  // Expects i at the interface line and leaves it behind the closing 'end', as parseFile() needs.
  // Ops are nested blocks with their own 'end', which the inner loop consumes, so the outer loop
  // sees the interface's own.
  void parseInterface(Module& m, const std::vector<Line>& lines, size_t& i) {
    const Line& ln = lines[i];
    std::vector<std::string> w;
    Opts o;
    split(ln, 1, w, o, {"guid", "ns", "encoding", "doc", "ext", "action", "options", "binding"});
    Interface itf;
    itf.loc = ln.loc;
    if (w.size() != 1) err(ln.loc, "expected 'interface NAME guid={...} ns=...'");
    itf.name = w.empty() ? "?" : w[0];
    itf.guid = o["guid"];
    // 38 is the 36 characters of a GUID plus two braces. Length and braces are checked here, not
    // the digits between them.
    if (itf.guid.size() != 38 || itf.guid.front() != '{' || itf.guid.back() != '}')
      err(ln.loc, "interface " + itf.name + " needs guid={XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
    // Unlike types, an interface may leave out ns= and then gets @tns.
    itf.nsRef = o.count("ns") ? o["ns"] : "@tns";
    itf.encoding = o["encoding"];
    itf.doc = o["doc"];
    itf.ext = o["ext"];
    itf.hasAction = o.count("action") > 0;
    itf.action = o["action"];
    itf.binding = o.count("binding") ? o["binding"] : "soap";
    if (itf.binding != "soap" && itf.binding != "httpget" && itf.binding != "httppost")
      err(ln.loc, "binding of " + itf.name + " is soap, httpget or httppost, not '" + itf.binding + "'");
    if (o.count("options")) {
      std::stringstream ss(o["options"]);
      std::string p;
      static const std::set<std::string> known = {"ioDocument",          "ioLiteral",
                                                  "ioHasDefaultSOAPAction", "ioHasReturnParamNames",
                                                  "ioHasNamespace",      "ioSOAP12"};
      while (std::getline(ss, p, ','))
        if (!known.count(p)) err(ln.loc, "unknown invoke option '" + p + "'");
        else itf.options.push_back(p);
    }
    ++i;
    auto isEnd = [&]() {
      return i < lines.size() && lines[i].toks.size() == 1 && lines[i].toks[0].value == "end";
    };
    while (i < lines.size() && !isEnd()) {
      const Line& ol = lines[i];
      std::vector<std::string> ow;
      Opts oo;
      // A stray line is skipped on its own, so the ops after it are still read.
      if (ol.toks[0].value != "op") {
        err(ol.loc, "expected 'op NAME [returns=TYPE]' or 'end'");
        ++i;
        continue;
      }
      split(ol, 1, ow, oo, {"returns"});
      Operation op;
      op.loc = ol.loc;
      if (ow.size() != 1) err(ol.loc, "expected 'op NAME [returns=TYPE]'");
      op.name = ow.empty() ? "?" : ow[0];
      // Stays empty when returns= is missing; check() takes that as an operation without a result.
      op.returns = oo["returns"];
      ++i;
      while (i < lines.size() && !isEnd()) {
        const Line& pl = lines[i];
        const std::string k = pl.toks[0].value;
        std::vector<std::string> pw;
        Opts po;
        if (k == "param") {
          split(pl, 1, pw, po, {"id"});
          if (pw.size() < 2 || pw.size() > 3) {
            err(pl.loc, "expected 'param NAME TYPE [in|const|var|out]'");
          } else {
            Param p;
            p.name = pw[0];
            p.type = pw[1];
            p.id = po.count("id") ? po["id"] : cppId(p.name);
            if (pw.size() == 3) p.mode = pw[2];
            if (p.mode != "in" && p.mode != "const" && p.mode != "var" && p.mode != "out")
              err(pl.loc, "parameter kind must be in, const, var or out");
            op.params.push_back(p);
          }
        } else if (k == "method") {
          split(pl, 1, pw, po, {"ext", "info", "flags"});
          if (op.hasMethod) err(pl.loc, "second 'method' line of " + op.name);
          op.hasMethod = true;
          op.methodExt = po["ext"];
          op.methodInfo = po["info"];
          try {
            op.methodFlags = po.count("flags") ? parseFlags(po["flags"], pl.loc) : 0;
          } catch (const Error& e) {
            errors.push_back(e.what());
          }
        } else if (k == "reg") {
          split(pl, 1, pw, po, {"ext", "info", "flags"});
          if (pw.size() != 1) err(pl.loc, "expected 'reg NAME [ext=] [info=] [flags=]'");
          ParamReg r;
          r.name = pw.empty() ? "?" : pw[0];
          r.ext = po["ext"];
          r.info = po["info"];
          // As with members, a bad flag is reported and the entry is kept with flags 0.
          try {
            r.flags = po.count("flags") ? parseFlags(po["flags"], pl.loc) : 0;
          } catch (const Error& e) {
            errors.push_back(e.what());
          }
          op.regs.push_back(r);
        } else {
          err(pl.loc, "expected 'param', 'method', 'reg' or 'end'");
        }
        ++i;
      }
      // Reaching the end of the file inside an op gives two messages, this one and the one for the
      // interface, because both blocks are then open.
      if (i >= lines.size()) err(ol.loc, "op block is not closed with 'end'");
      ++i;
      itf.ops.push_back(std::move(op));
    }
    if (i >= lines.size()) err(ln.loc, "interface block is not closed with 'end'");
    ++i;
    m.interfaces.push_back(std::move(itf));
  }

  // ---- resolution and checks ----

  std::string resolveNs(const Module& m, const std::string& ref, const Loc& loc) {
    // Empty means that ns= was missing or had no value, which is an error. "-" is the explicit way
    // to ask for no namespace and gives an empty URI without a message.
    if (ref.empty()) {
      err(loc, "missing namespace");
      return {};
    }
    if (ref == "-") return {};
    // The fixed @names are tried before the module's own, so a module cannot redefine them with a
    // namespace statement.
    if (ref == "@arrays") return "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
    if (ref == "@tns") return "http://tempuri.org/";
    if (ref == "@message") return "http://schemas.microsoft.com/Message";
    if (ref == "@root") return kRoot;
    if (ref.front() == '@') {
      auto it = m.namespaces.find(ref.substr(1));
      if (it == m.namespaces.end()) {
        err(loc, "namespace " + ref + " is not declared in module " + m.name);
        return {};
      }
      return it->second;
    }
    if (ref.front() == '<' && ref.back() == '>') return ref.substr(1, ref.size() - 2);
    // What remains must be a CLR namespace: letters, digits, '.' and '_'. "Shop.Orders" becomes
    // kRoot followed by "Shop.Orders".
    for (char c : ref)
      if (!(isalnum((unsigned char)c) || c == '.' || c == '_')) {
        err(loc, "'" + ref + "' is not a CLR namespace, @name or <uri>");
        return {};
      }
    return kRoot + ref;
  }

  // Replaces {ref} by the URI that resolveNs() gives for ref; "{Shop}/Get" becomes kRoot +
  // "Shop/Get". "{{" stands for a literal '{', so "{{a}" becomes "{a}", and a '}' with no open
  // reference is copied. An unclosed '{' is reported and the text built so far is returned.
  std::string expand(const Module& m, const std::string& text, const Loc& loc) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '{') {
        out += '{';
        ++i;
      } else if (text[i] == '{') {
        size_t e = text.find('}', i);
        if (e == std::string::npos) {
          err(loc, "unclosed '{' in text");
          return out;
        }
        out += resolveNs(m, text.substr(i + 1, e - i - 1), loc);
        // Puts i on the '}', which the loop's ++i then passes.
        i = e;
      } else {
        out += text[i];
      }
    }
    return out;
  }

  bool typeExists(const Module& m, const std::string& t) { return isScalar(t) || m.find(t); }

  // Has to run for all modules before resolveUses(), which copies the resolved ns of its source
  // types. Used types are skipped because they have no nsRef of their own yet.
  void resolveOwnNamespaces(Module& m) {
    for (auto& t : m.types)
      if (t.useModule.empty()) t.ns = resolveNs(m, t.nsRef, t.loc);
  }

  // Two steps: each stub is replaced by a copy of its source type, then the type names inside the
  // copies, which are names of the source module, are translated to this module's names.
  void resolveUses(Module& m) {
    // Map from (source module, source name) to local name, to map member types.
    for (auto& t : m.types) {
      if (t.useModule.empty()) continue;
      auto sm = proj.modules.find(t.useModule);
      if (sm == proj.modules.end()) {
        err(t.loc, "module " + t.useModule + " is not among the description files given");
        continue;
      }
      const Type* src = sm->second.find(t.useName);
      if (!src) {
        err(t.loc, "module " + t.useModule + " has no type " + t.useName);
        continue;
      }
      // Refusing a use of a use means that a source is an own declaration whose namespace is
      // already resolved. The result therefore does not depend on the order in which modules are
      // processed.
      if (!src->useModule.empty()) {
        err(t.loc, t.useModule + ":" + t.useName + " is itself a 'use'; name the defining module");
        continue;
      }
      // Everything that belongs to the use line is saved first, because the assignment from *src
      // overwrites the whole Type.
      std::string name = t.name, element = t.element, elementExt = t.elementExt;
      bool elementGiven = t.elementGiven;
      Loc loc = t.loc;
      std::string um = t.useModule, un = t.useName;
      t = *src;
      t.name = name;
      // Messages about the type point to the use line, while the copied members keep the locations
      // of the source file.
      t.loc = loc;
      t.useModule = um;
      t.useName = un;
      // The source may have written an @name that means nothing, or something else, in this
      // module. The <uri> form resolves to the same URI everywhere.
      t.nsRef = "<" + src->ns + ">";
      t.regName.clear();  // the module registers the contract under its own names
      if (t.kind == Kind::Class) {
        // The element class is not taken over from the source: a used class has one just if its
        // use line gives element=.
        t.element = element;
        t.elementExt = elementExt;
        t.elementGiven = elementGiven;
      } else if (elementGiven) {
        err(loc, "element= is only for classes");
      }
    }
    // Map types of used contracts through this module's names.
    std::map<std::pair<std::string, std::string>, std::string> local;
    // Keyed by source module and source name. If a module uses the same contract twice under
    // different names, the later declaration wins in the translation.
    for (auto& t : m.types)
      if (!t.useModule.empty()) local[{t.useModule, t.useName}] = t.name;
    // Rewrites ty in place. If Shop:Order has a member of type Item and this module says "use
    // Shop:Item as ShopItem", the member's type becomes ShopItem. Without such a line the error
    // names the use statement to add; scalars and empty names pass unchanged.
    auto mapType = [&](Type& t, std::string& ty, const Loc& loc) {
      if (ty.empty() || isScalar(ty)) return;
      auto it = local.find({t.useModule, ty});
      if (it == local.end()) {
        err(loc, "type " + ty + " of " + t.useModule + ":" + t.useName +
                     " is not used by module " + m.name + " (add 'use " + t.useModule + ":" + ty +
                     " [as NAME]')");
        return;
      }
      ty = it->second;
    };
    for (auto& t : m.types) {
      if (t.useModule.empty()) continue;
      for (auto& mem : t.members) mapType(t, mem.type, t.loc);
      if (t.kind == Kind::Array) mapType(t, t.item, t.loc);
      if (!t.base.empty()) mapType(t, t.base, t.loc);
    }
  }

  // Expects namespaces and uses to be resolved. Besides checking, it completes the interfaces: it
  // sets itf.ns and expands action and info texts in place. It must run once per module, since a
  // second expansion would take a '{' produced from "{{" as the start of a reference.
  void check(Module& m) {
    for (auto& t : m.types) {
      if (!isCppIdentifier(t.name) || isCppKeyword(t.name))
        err(t.loc, "type name '" + t.name + "' is not usable as a C++ identifier");
      if (isScalar(t.name)) err(t.loc, "type name '" + t.name + "' is a scalar type name");
      if (t.kind == Kind::Array) {
        if (!typeExists(m, t.item)) err(t.loc, "item type '" + t.item + "' of " + t.name + " is not declared");
        else if (const Type* it = m.find(t.item)) {
          if (it->kind == Kind::Array || it->kind == Kind::Bytes)
            err(t.loc, "arrays of arrays are not supported (" + t.name + ")");
        } else if (t.item == "XMLDocument") {
          err(t.loc, "arrays of XMLDocument are not supported");
        }
      }
      if (t.kind != Kind::Class) continue;
      if (!t.element.empty()) {
        if (!isCppIdentifier(t.element) || isCppKeyword(t.element))
          err(t.loc, "element class name '" + t.element + "' is not a C++ identifier");
        // Type classes and element classes are both named in C++, so an element class may not take
        // the name of a type in the module.
        if (m.byName.count(t.element)) err(t.loc, "element class " + t.element + " clashes with a type of the same name");
      } else if (t.elementGiven) {
        err(t.loc, "element= needs a class name");
      }
      if (!t.base.empty()) {
        const Type* b = m.find(t.base);
        if (!b || b->kind != Kind::Class) err(t.loc, "base '" + t.base + "' is not a class of module " + m.name);
      }
      for (auto& mem : t.members) {
        if (!typeExists(m, mem.type)) {
          err(mem.loc, "type '" + mem.type + "' of member " + t.name + "." + mem.name + " is not declared");
          // The item and flag checks below depend on whether the type is an array, which is
          // unknown for an undeclared type.
          continue;
        }
        const Type* mt = m.find(mem.type);
        bool isArray = mt && mt->kind == Kind::Array;
        // An array member has to state its choice, either item=NAME or item=-, so a forgotten item
        // name does not pass silently.
        if (isArray && mem.item.empty() && !mem.noItemName)
          err(mem.loc, "array member " + t.name + "." + mem.name +
                           " needs item=ITEMNAME (or item=- where no item name is registered)");
        if (!isArray && (!mem.item.empty() || mem.noItemName))
          err(mem.loc, "item= is only for array members (" + t.name + "." + mem.name + ")");
        if ((mem.flags & 2) && !isArray)
          err(mem.loc, "flag unb is only for array members (" + t.name + "." + mem.name + ")");
        // The mask is 143, the sum of the flags that have words. Just a numeric flags field can
        // fail here, for example 16.
        if (mem.flags & ~(1u | 2u | 4u | 8u | 128u))
          err(mem.loc, "unknown flag bits in " + std::to_string(mem.flags));
      }
    }
    // element class names unique
    std::map<std::string, Loc> elems;
    for (auto& t : m.types)
      if (t.kind == Kind::Class && !t.element.empty()) {
        if (elems.count(t.element)) err(t.loc, "element class " + t.element + " declared twice (also " + elems[t.element].str() + ")");
        elems[t.element] = t.loc;
      }
    // base cycles
    for (auto& t : m.types) {
      // Follows the base chain from each type until it ends or a name comes back. With A based on
      // B and B on A, the walk from A inserts A and B, then fails on A. A type that merely derives
      // from a cycle is reported too. Without the set the walk would not end.
      std::set<std::string> seen;
      const Type* c = &t;
      while (c && c->kind == Kind::Class && !c->base.empty()) {
        if (!seen.insert(c->name).second) {
          err(t.loc, "inheritance cycle through " + t.name);
          break;
        }
        c = m.find(c->base);
      }
    }
    std::set<std::string> ifaceNames;
    for (auto& itf : m.interfaces) {
      itf.ns = resolveNs(m, itf.nsRef, itf.loc);
      itf.action = expand(m, itf.action, itf.loc);
      if (!isCppIdentifier(itf.name)) err(itf.loc, "interface name is not a C++ identifier");
      if (!ifaceNames.insert(itf.name).second) err(itf.loc, "interface " + itf.name + " declared twice in module " + m.name);
      std::set<std::string> opNames;
      for (auto& op : itf.ops) {
        if (!opNames.insert(op.name).second) err(op.loc, "operation " + op.name + " declared twice");
        // A result may also name an element class, which find() does not know; parameters are
        // limited to scalars and types.
        if (!op.returns.empty() && !typeExists(m, op.returns) && !m.findElementOf(op.returns))
          err(op.loc, "result type '" + op.returns + "' of " + op.name + " is not declared");
        for (auto& p : op.params)
          if (!typeExists(m, p.type)) err(op.loc, "type '" + p.type + "' of parameter " + op.name + "." + p.name + " is not declared");
        op.methodInfo = expand(m, op.methodInfo, op.loc);
        for (auto& r : op.regs) r.info = expand(m, r.info, op.loc);
      }
    }
    if (m.hasOrder) {
      // Rule for the order block: a type is listed once as a whole, or once as 'type' and once as
      // 'element'. The three maps count these forms separately. Interfaces must exist and not
      // repeat, but leaving one out is not reported, and procedure entries are not checked.
      std::map<std::string, int> all, typeOnly, elemOnly;
      std::set<std::string> ifs;
      for (auto& e : m.order) {
        if (e.what == OrderEntry::Procedure) continue;
        if (e.what == OrderEntry::Iface) {
          bool found = false;
          for (auto& itf : m.interfaces) found |= itf.name == e.name;
          if (!found) err(e.loc, "no interface " + e.name);
          if (!ifs.insert(e.name).second) err(e.loc, "interface " + e.name + " listed twice");
          continue;
        }
        const Type* t = m.find(e.name);
        if (!t) {
          err(e.loc, "no type " + e.name + " in module " + m.name +
                         (elems.count(e.name) ? " (name the type class of element " + e.name + ")" : ""));
          continue;
        }
        if (e.what != OrderEntry::All && (t->kind != Kind::Class || t->element.empty())) {
          err(e.loc, e.name + " has no element class to register apart");
          continue;
        }
        auto& cnt = e.what == OrderEntry::All ? all : e.what == OrderEntry::TypeOnly ? typeOnly : elemOnly;
        if (++cnt[e.name] > 1) err(e.loc, e.name + " listed twice in the order");
      }
      for (auto& t : m.types) {
        // A class Order with an element class passes with "Order" alone, or with "Order type" and
        // "Order element". "Order type" alone gives the second message, no entry the third, and
        // "Order" next to "Order type" the first.
        bool split = typeOnly.count(t.name) || elemOnly.count(t.name);
        if (split && all.count(t.name))
          err(m.orderLoc, t.name + " listed both whole and split");
        else if (split && (!typeOnly.count(t.name) || !elemOnly.count(t.name)))
          err(m.orderLoc, t.name + " needs both 'type' and 'element' entries");
        else if (!split && !all.count(t.name))
          err(m.orderLoc, "the order of module " + m.name + " misses " + t.name);
      }
      // element after its type class
      std::set<std::string> typeDone;
      // Goes through the entries in list order, since the maps above hold counts and not
      // positions. Other entries may stand between the two halves of a split type.
      for (auto& e : m.order) {
        if (e.what == OrderEntry::TypeOnly) typeDone.insert(e.name);
        if (e.what == OrderEntry::ElementOnly && !typeDone.count(e.name))
          err(e.loc, "element class of " + e.name + " listed before its type class");
      }
    }
  }
};

}  // namespace

bool isScalar(const std::string& t) { return kScalars.count(t) > 0; }
bool isCppKeyword(const std::string& s) { return kKeywords.count(s) > 0; }
// ASCII letters, digits and '_' with no leading digit. The unsigned char type keeps the ctype
// calls defined for bytes above 127, and the 0x80 test refuses them even if the locale counts them
// as letters. Keywords pass, so callers that mind them ask isCppKeyword() as well.
bool isCppIdentifier(const std::string& s) {
  if (s.empty() || !(isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
  for (unsigned char c : s)
    if (!(isalnum(c) || c == '_') || c >= 0x80) return false;
  return true;
}
std::string cppId(const std::string& s) { return isCppKeyword(s) ? s + "_" : s; }

// Each pass finishes for all modules before the next begins, so a module may use one whose file
// comes later. Because errors are thrown after the last pass, an early mistake can bring follow-up
// messages with it. A returned Project has passed every check; an empty file list gives an empty
// one.
Project load(const std::vector<std::string>& files) {
  Project proj;
  Parser p{proj, {}};
  for (auto& f : files) p.parseFile(f);
  for (auto& name : proj.moduleOrder) p.resolveOwnNamespaces(proj.modules[name]);
  for (auto& name : proj.moduleOrder) p.resolveUses(proj.modules[name]);
  for (auto& name : proj.moduleOrder) p.check(proj.modules[name]);
  if (!p.errors.empty()) {
    std::string all;
    for (auto& e : p.errors) all += e + "\n";
    throw Error(all);
  }
  return proj;
}

}  // namespace soapgen
