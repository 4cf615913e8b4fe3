// The message writer: document/literal and rpc/encoded envelopes, requests and responses, and the
// form bodies of the HTTP bindings, escaped UTF-8 appended straight into a byte buffer, driven by
// the generated descriptor tables.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include <sys/mman.h>

#include "soap/call_args.h"
#include "soap/message.h"

namespace kevra::soap {

namespace {

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What the writer needs to know of a type, found once per type: the namespaces its messages can
// use (declared on the root element in the prefixed form) and whether an XML document can stand
// in them (whose unprefixed names must not fall under a default namespace of ours).
struct TypeFacts {
  std::vector<std::string> namespaces;
  bool document = false;
};

void collect(const TypeInfo* t, std::set<std::string_view>& out, bool& document,
             std::set<const TypeInfo*>& seen) {
  if (!t || !seen.insert(t).second) return;
  if (t->kind == TypeKind::Array) {
    auto* a = static_cast<const ArrayInfo*>(t);
    out.insert(a->ns);
    if (a->itemKind == ValueKind::AnyType) out.insert(ns::kXsd);
    if (a->itemKind == ValueKind::XmlDocument) document = true;
    collect(a->itemType, out, document, seen);
    return;
  }
  if (t->kind != TypeKind::Class) return;
  for (auto* c = static_cast<const ClassInfo*>(t); c; c = c->base) {
    out.insert(c->ns);
    for (std::uint16_t i = 0; i < c->memberCount; ++i) {
      const MemberInfo& m = c->members[i];
      if (m.kind == ValueKind::AnyType) out.insert(ns::kXsd);
      if (m.kind == ValueKind::XmlDocument) document = true;
      if (m.kind == ValueKind::Class || m.kind == ValueKind::Array) collect(m.type, out, document, seen);
    }
  }
}

const TypeFacts& factsOf(const TypeInfo* t) {
  static std::mutex mu;
  static std::map<const TypeInfo*, TypeFacts> cache;
  std::lock_guard lock(mu);
  auto it = cache.find(t);
  if (it != cache.end()) return it->second;
  std::set<std::string_view> found;
  std::set<const TypeInfo*> seen;
  TypeFacts f;
  collect(t, found, f.document, seen);
  for (auto n : found)
    if (!n.empty()) f.namespaces.emplace_back(n);
  return cache.emplace(t, std::move(f)).first->second;
}

// True when a value of kind `k` and type `t` can carry an XML document.
bool carriesDocument(ValueKind k, const TypeInfo* t) {
  return k == ValueKind::XmlDocument || (t && factsOf(t).document);
}

// Namespaces mostly come from one descriptor table, the same text at the same place: equal at
// a glance, compared byte by byte only when they are not.
bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || a.data() == b.data() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Output buffers from this size on are advised for transparent huge pages. A large buffer comes
// fresh from the kernel, and filling it 4 KiB page by page costs more than writing the message
// (a 32 MB one takes some 8,000 page faults); advised, the kernel fills it 2 MiB at a time.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kAdvisedFrom = 2 * kHugePage;

// Makes room in `out` for `capacity` bytes. A large buffer is advised for huge pages over its
// whole 2 MiB pages before anything is copied into it (nothing is kept: the buffer is the caller's).
void reserveOutput(std::string& out, std::size_t capacity) {
  if (capacity <= out.capacity()) return;
  if (capacity < kAdvisedFrom) {
    out.reserve(capacity);
    return;
  }
  std::string larger;
  larger.reserve(capacity);
  const auto from = (reinterpret_cast<std::uintptr_t>(larger.data()) + kHugePage - 1) & ~(kHugePage - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(larger.data() + larger.capacity()) & ~(kHugePage - 1);
  // Advice only: where the kernel refuses it, the buffer is filled page by page as before.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  larger.append(out);
  out.swap(larger);
}

// Sizes a message's output once, from the last message this thread wrote of the same kind (`table`:
// objects by class, requests and responses by operation): growing a large message step by step
// costs more than writing it. The size is taken when the message is done.
class SizedAhead {
 public:
  enum Table { Object, Request, Response };
  SizedAhead(std::string& out, Table table, const void* key, std::size_t least = 0)
      : out_(out), before_(out.size()), last_(slot(table, key)) {
    reserveOutput(out, before_ + std::max(least, last_ + last_ / 8));
  }
  ~SizedAhead() {
    if (out_.size() > before_) last_ = out_.size() - before_;
  }
  SizedAhead(const SizedAhead&) = delete;
  SizedAhead& operator=(const SizedAhead&) = delete;

 private:
  // A small table per thread (trivially destructible, as a thread's storage in a library that
  // unloads must be: a destructor would keep the library loaded).
  static std::size_t& slot(Table table, const void* key) {
    struct Last {
      const void* key = nullptr;
      std::size_t size = 0;
    };
    thread_local Last last[3][16];
    Last& l = last[table][(reinterpret_cast<std::uintptr_t>(key) >> 4) & 15];
    if (l.key != key) l = {key, 0};
    return l.size;
  }
  std::string& out_;
  std::size_t before_;
  std::size_t& last_;
};

// Writes elements either with a prefix per namespace (declared once, on the root or where first
// used) or, in default-namespace form, mostly unprefixed with xmlns="..." where the namespace
// changes (see start). Both are the same XML; the second is the smaller one. Envelope elements
// keep their prefix in either form.
class Writer {
 public:
  explicit Writer(std::string& out, bool defaultNs = false) : out_(out), defaultNs_(defaultNs) {}
  bool defaultNs() const { return defaultNs_; }

  // Declares namespaces (with generated prefixes) on the next element opened.
  void declare(std::string_view uri, std::string prefix = {}) {
    for (auto& d : decls_)
      if (d.uri == uri) return;
    for (auto& d : pending_)
      if (d.uri == uri) return;
    if (prefix.empty()) prefix = "a" + std::to_string(counter_++);
    pending_.push_back({std::string(uri), std::move(prefix), depth_ + 1});
  }

  // <local ... or <prefix:local ...  (attributes may follow; close with endStart). `uri`, `local`
  // and `content` must outlive the element (names of the descriptor tables and registrations do).
  // In the default-namespace form the element is unprefixed, declaring xmlns="uri" where that
  // is not the default in scope already, unless a prefix for `uri` is in scope. `content`, when
  // given, is the namespace the element's children are in (their class's, the items', "" when
  // unqualified): when it is not the element's own, the element takes a prefix and makes
  // `content` the default inside it.
  void start(std::string_view uri, std::string_view local, const std::string_view* content = nullptr) {
    room(kElementRoom);
    ++depth_;
    out_ += '<';
    // The open element's prefix goes into a slot kept from element to element (no allocation
    // once the slots have grown to the prefixes' sizes); its name is kept as it is given.
    if (open_.size() == openCount_) open_.emplace_back();
    const std::string_view inherited = openCount_ ? open_[openCount_ - 1].dflt : std::string_view();
    auto& slot = open_[openCount_++];
    slot.local = local;
    std::string_view inside = inherited;  // the default namespace inside the element
    const std::string* p = nullptr;
    bool prefixed = !defaultNs_ || uri == ns::kSoapEnvelope;
    if (!prefixed) {
      if (content && !same(*content, uri) && !uri.empty()) {
        prefixed = true;
        inside = *content;
      } else if (!same(uri, inherited) && !uri.empty() && (p = prefixOf(uri))) {
        prefixed = true;
      } else {
        inside = uri;
      }
    }
    if (prefixed) {
      if (!p && !uri.empty()) p = prefixOf(uri);
      if (!p && !uri.empty()) {
        pending_.push_back({std::string(uri), "l" + std::to_string(counter_++), depth_});
        p = &pending_.back().prefix;
      }
      if (p) {
        slot.prefix.assign(*p);
        out_ += slot.prefix;
        out_ += ':';
      } else {
        slot.prefix.clear();
        inside = {};  // an element in no namespace
      }
    } else {
      slot.prefix.clear();
    }
    out_ += local;
    if (!same(inside, inherited)) {
      out_ += " xmlns=\"";
      escape(inside, true);
      out_ += '"';
    }
    slot.dflt = inside;
    for (auto& d : pending_) {
      out_ += " xmlns:";
      out_ += d.prefix;
      out_ += "=\"";
      escape(d.uri, true);
      out_ += '"';
      d.depth = depth_;
      decls_.push_back(std::move(d));
    }
    pending_.clear();
  }
  void attr(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    escape(value, true);
    out_ += '"';
  }
  // The prefix of `uri` on the start tag still open, declared there when not yet in scope.
  std::string prefixHere(std::string_view uri) {
    if (const std::string* p = prefixOf(uri)) return *p;
    std::string pre = "l" + std::to_string(counter_++);
    out_ += " xmlns:" + pre + "=\"";
    escape(uri, true);
    out_ += '"';
    decls_.push_back({std::string(uri), pre, depth_});
    return pre;
  }
  void typeAttr(std::string_view uri, std::string_view local) {
    std::string pre = prefixHere(uri);
    out_ += ' ';
    out_ += xsiPrefix();
    out_ += ":type=\"";
    out_ += pre;
    out_ += ':';
    out_ += local;
    out_ += '"';
  }
  // xsi:type="soapenc:Array" soapenc:arrayType="<item type>[n]" of a SOAP-encoded array.
  void encodedArrayAttrs(std::string_view itemUri, std::string_view itemLocal, std::size_t n) {
    typeAttr(ns::kSoapEncoding, "Array");
    std::string enc = prefixHere(ns::kSoapEncoding);
    std::string item = prefixHere(itemUri);
    out_ += ' ';
    out_ += enc;
    out_ += ":arrayType=\"";
    out_ += item;
    out_ += ':';
    out_ += itemLocal;
    out_ += '[';
    out_ += std::to_string(n);
    out_ += "]\"";
  }
  void nilAttr() {
    out_ += ' ';
    out_ += xsiPrefix();
    out_ += ":nil=\"true\"";
  }
  void endStart() { out_ += '>'; }
  // Closes an element whose start tag is still open as an empty element.
  void endEmpty() {
    out_ += "/>";
    pop();
  }
  void end() {
    out_ += "</";
    auto& o = open_[openCount_ - 1];
    if (!o.prefix.empty()) {
      out_ += o.prefix;
      out_ += ':';
    }
    out_ += o.local;
    out_ += '>';
    pop();
  }
  void text(std::string_view s) {
    room(s.size() + kElementRoom);
    escape(s, false);
  }
  void raw(std::string_view s) {
    room(s.size() + kElementRoom);
    out_ += s;
  }
  std::string& out() { return out_; }

  std::string_view xsiPrefix() {
    const std::string* p = prefixOf(ns::kXsi);
    return p ? std::string_view(*p) : std::string_view("i");
  }

  void escape(std::string_view s, bool attr) {
    // Per byte: 0 copies it, 1 escapes it in text and attributes, 2 only in attributes, 3 is
    // a control character XML cannot carry, 4 starts a multi-byte UTF-8 sequence.
    static constexpr auto kClass = [] {
      std::array<unsigned char, 256> t{};
      for (int c = 0; c < 0x20; ++c) t[c] = 3;
      t['\n'] = 2;
      t['\t'] = 2;
      t['\r'] = 1;
      t['&'] = 1;
      t['<'] = 1;
      t['>'] = 1;
      t['"'] = 2;
      for (int c = 0x80; c < 0x100; ++c) t[c] = 4;
      return t;
    }();
    const char* p = s.data();
    const char* e = p + s.size();
    const char* run = p;
    while (p < e) {
      const unsigned char c = static_cast<unsigned char>(*p);
      const unsigned char k = kClass[c];
      if (k == 0 || (k == 2 && !attr)) {
        ++p;
        continue;
      }
      if (k == 4) {
        const int len = utf8Length(p, e);
        if (len == 0) throw Error("text is not valid UTF-8");
        p += len;
        continue;
      }
      if (k == 3) throw Error("text holds the control character U+00" + hex(c) + ", which XML cannot carry");
      const char* rep = c == '&'    ? "&amp;"
                        : c == '<'  ? "&lt;"
                        : c == '>'  ? "&gt;"
                        : c == '"'  ? "&quot;"
                        : c == '\r' ? "&#xD;"
                        : c == '\n' ? "&#xA;"
                                     : "&#x9;";
      out_.append(run, p);
      out_ += rep;
      run = ++p;
    }
    out_.append(run, e);
  }

 private:
  struct Decl {
    std::string uri, prefix;
    int depth;
  };
  // What an element's start or end tag takes at most, but for long names or attribute values.
  static constexpr std::size_t kElementRoom = 1024;
  // The output grows here, doubling as std::string would, so that each larger buffer is sized
  // by reserveOutput; what outgrows the room left is grown by std::string itself, as before.
  void room(std::size_t n) {
    if (out_.capacity() - out_.size() < n) reserveOutput(out_, std::max(out_.size() + n, 2 * out_.capacity()));
  }
  const std::string* prefixOf(std::string_view uri) {
    for (auto it = decls_.rbegin(); it != decls_.rend(); ++it)
      if (it->uri == uri) return &it->prefix;
    for (auto& d : pending_)
      if (d.uri == uri) return &d.prefix;
    return nullptr;
  }
  void pop() {
    while (!decls_.empty() && decls_.back().depth >= depth_) decls_.pop_back();
    --openCount_;
    --depth_;
  }
  static std::string hex(unsigned c) {
    const char* d = "0123456789ABCDEF";
    return {d[c >> 4], d[c & 15]};
  }
  static int utf8Length(const char* p, const char* e) {
    auto u = [&](int i) { return static_cast<unsigned char>(p[i]); };
    unsigned char c = u(0);
    int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (len == 0 || e - p < len) return 0;
    for (int i = 1; i < len; ++i)
      if ((u(i) & 0xC0) != 0x80) return 0;
    if (len == 3 && ((c == 0xE0 && u(1) < 0xA0) || (c == 0xED && u(1) >= 0xA0))) return 0;
    if (len == 4 && ((c == 0xF0 && u(1) < 0x90) || (c == 0xF4 && u(1) >= 0x90))) return 0;
    return len;
  }

  std::string& out_;
  std::vector<Decl> decls_, pending_;
  struct Open {
    std::string prefix;
    std::string_view local;
    std::string_view dflt;  // the default namespace in scope inside the element
  };
  std::vector<Open> open_;
  std::size_t openCount_ = 0;  // slots of open_ in use: the elements open now
  int depth_ = 0;
  int counter_ = 0;
  bool defaultNs_ = false;
};

template <class T>
void number(std::string& out, T v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void doubleText(std::string& out, double v) {
  if (std::isnan(v)) out += "NaN";
  else if (std::isinf(v)) out += v > 0 ? "INF" : "-INF";
  else number(out, v);
}

// The xsi:type of a simple value in rpc style: an enumeration travels as the text of its value.
const char* xsdTypeOf(ValueKind k) { return k == ValueKind::Enum ? "string" : xsdTypeName(k); }

struct Emitter {
  Writer& w;
  bool rpc = false;  // simple values carry xsi:type
  const ClassInfo* lastClass_ = nullptr;  // the class unqualifiedMembers last looked at
  bool lastUnqualified_ = false;

  // True when the value is "nil": a null object, decimal, date-time or document, an empty any.
  static bool isNil(ValueKind k, const TypeInfo* type, const void* p) {
    switch (k) {
      case ValueKind::Class: return !static_cast<const ClassInfo*>(type)->owned->get(p);
      case ValueKind::Decimal: return !static_cast<const std::optional<Decimal>*>(p)->has_value();
      case ValueKind::DateTime: return !static_cast<const std::optional<DateTime>*>(p)->has_value();
      case ValueKind::XmlDocument: return !static_cast<const std::unique_ptr<XmlDocument>*>(p)->get();
      case ValueKind::AnyType: return static_cast<const AnyValue*>(p)->empty();
      default: return false;
    }
  }

  // Writes the text content of a simple value.
  void simple(ValueKind k, const TypeInfo* type, const void* p) {
    std::string& o = w.out();
    switch (k) {
      case ValueKind::String:
      case ValueKind::WideString: w.text(*static_cast<const std::string*>(p)); break;
      case ValueKind::Integer: number(o, *static_cast<const std::int32_t*>(p)); break;
      case ValueKind::Int64: number(o, *static_cast<const std::int64_t*>(p)); break;
      case ValueKind::SmallInt: number(o, *static_cast<const std::int16_t*>(p)); break;
      case ValueKind::Byte: number(o, unsigned(*static_cast<const std::uint8_t*>(p))); break;
      case ValueKind::Boolean: o += *static_cast<const bool*>(p) ? "true" : "false"; break;
      case ValueKind::Double: doubleText(o, *static_cast<const double*>(p)); break;
      // checked before (checkText): their lexical forms hold nothing to escape
      case ValueKind::Decimal: o += (*static_cast<const std::optional<Decimal>*>(p))->text.view(); break;
      case ValueKind::DateTime: o += (*static_cast<const std::optional<DateTime>*>(p))->text.view(); break;
      case ValueKind::Enum: {
        auto* e = static_cast<const EnumInfo*>(type);
        std::uint8_t v = *static_cast<const std::uint8_t*>(p);
        if (v >= e->count)
          throw Error(std::string("value ") + std::to_string(v) + " is outside the enumeration " + e->name);
        o += e->values[v];
        break;
      }
      case ValueKind::Bytes: o += base64Encode(*static_cast<const Bytes*>(p)); break;
      default: break;
    }
  }

  // One element holding a value. `p` points to the storage of kind `k`; for objects `obj`
  // is the object itself (p unused).
  void element(std::string_view uri, std::string_view name, ValueKind k, const TypeInfo* type,
               const void* p, std::uint8_t flags, const char* itemName) {
    if (k == ValueKind::Class) {
      auto* cls = static_cast<const ClassInfo*>(type);
      object(uri, name, cls->owned->get(p), cls, flags);
      return;
    }
    if (isNil(k, type, p)) {
      if (!(flags & kNillable) && (flags & kOptional)) return;  // not nillable: left out
      w.start(uri, name);
      w.nilAttr();
      w.endEmpty();
      return;
    }
    if (k == ValueKind::XmlDocument) {
      auto& doc = *static_cast<const std::unique_ptr<XmlDocument>*>(p);
      if (flags & kElementRef) {
        w.raw(doc->xml());
        return;
      }
      w.start(uri, name);
      w.endStart();
      w.raw(doc->xml());
      w.end();
      return;
    }
    if (k == ValueKind::Array) {
      auto* a = static_cast<const ArrayInfo*>(type);
      std::size_t n = a->ops->size(p);
      if (rpc && !(flags & kUnbounded)) {
        encodedArray(uri, name, a, p, n, itemName);
        return;
      }
      std::string_view item = itemName && *itemName ? itemName : defaultItemName(*a);
      if (flags & kUnbounded) {
        for (std::size_t i = 0; i < n; ++i) arrayItem(uri, item, a, a->ops->at(p, i));
        return;
      }
      // Items go in the array's namespace, or in none under an unqualified array element.
      std::string_view itemUri = (flags & kUnqualified) ? std::string_view() : std::string_view(a->ns);
      w.start(uri, name, n > 1 ? &itemUri : nullptr);  // one item declares its own
      if (n == 0) {
        w.endEmpty();
        return;
      }
      w.endStart();
      for (std::size_t i = 0; i < n; ++i) arrayItem(itemUri, item, a, a->ops->at(p, i));
      w.end();
      return;
    }
    if (k == ValueKind::Decimal) checkText(name, (*static_cast<const std::optional<Decimal>*>(p))->text, false);
    if (k == ValueKind::DateTime) checkText(name, (*static_cast<const std::optional<DateTime>*>(p))->text, true);
    w.start(uri, name);
    if (k == ValueKind::AnyType) {
      auto& v = *static_cast<const AnyValue*>(p);
      if (v.array) {
        w.encodedArrayAttrs(ns::kXsd, "anyType", v.items.size());
        if (v.items.empty()) {
          w.endEmpty();
          return;
        }
        w.endStart();
        for (auto& item : v.items) element({}, "item", ValueKind::AnyType, nullptr, &item, kNillable, nullptr);
        w.end();
        return;
      }
      w.typeAttr(ns::kXsd, v.type);
      w.endStart();
      w.text(v.text);
      w.end();
      return;
    }
    if (rpc)
      if (const char* t = xsdTypeOf(k)) w.typeAttr(ns::kXsd, t);
    if ((k == ValueKind::String || k == ValueKind::WideString) &&
        static_cast<const std::string*>(p)->empty()) {
      w.endEmpty();
      return;
    }
    w.endStart();
    simple(k, type, p);
    w.end();
  }

  static void checkText(std::string_view name, std::string_view text, bool dateTime) {
    if (dateTime ? DateTime::valid(text) : Decimal::valid(text)) return;
    throw Error(std::string(name) + ": '" + std::string(text.substr(0, 60)) + "' is not a valid " +
                (dateTime ? "date-time (YYYY-MM-DDThh:mm:ss[.fraction][offset])" : "decimal (digits with a '.' point)"));
  }

  // A SOAP-encoded array: items named by the registered item name, else "item", unqualified,
  // each with its xsi:type.
  void encodedArray(std::string_view uri, std::string_view name, const ArrayInfo* a, const void* p,
                    std::size_t n, const char* itemName) {
    w.start(uri, name);
    if (a->itemType && (a->itemKind == ValueKind::Class || a->itemKind == ValueKind::Enum))
      w.encodedArrayAttrs(a->itemType->ns, a->itemType->xmlName, n);
    else {
      const char* t = xsdTypeOf(a->itemKind);
      w.encodedArrayAttrs(ns::kXsd, t ? t : "anyType", n);
    }
    if (n == 0) {
      w.endEmpty();
      return;
    }
    w.endStart();
    std::string_view item = itemName && *itemName ? itemName : "item";
    for (std::size_t i = 0; i < n; ++i) arrayItem({}, item, a, a->ops->at(p, i));
    w.end();
  }

  void arrayItem(std::string_view uri, std::string_view item, const ArrayInfo* a, const void* v) {
    if (a->itemKind == ValueKind::Class) {
      object(uri, item, static_cast<const Remotable*>(v), static_cast<const ClassInfo*>(a->itemType),
             kNillable);
      return;
    }
    element(uri, item, a->itemKind, a->itemType, v, kNillable, nullptr);
  }

  void object(std::string_view uri, std::string_view name, const Remotable* obj,
              const ClassInfo* declared, std::uint8_t flags) {
    if (!obj) {
      if (!(flags & kNillable) && (flags & kOptional)) return;
      w.start(uri, name);
      w.nilAttr();
      w.endEmpty();
      return;
    }
    const ClassInfo* actual = &obj->soapClass();
    const ClassInfo* typeClass = actual->isElementClass && actual->base ? actual->base : actual;
    // the namespace of the members, which only the default-namespace form looks at
    std::string_view content;
    if (w.defaultNs() && !unqualifiedMembers(typeClass)) content = typeClass->ns;
    w.start(uri, name, w.defaultNs() ? &content : nullptr);
    // rpc/encoded messages type every structure; literal ones only a derived class in the place
    // of its base.
    if (rpc || (declared && typeClass != declared && derivesFrom(typeClass, declared)))
      w.typeAttr(actual->ns, actual->xmlName);
    bool any = false;
    members(obj, typeClass, any);
    if (!any) w.endEmpty();
    else w.end();
  }

  // True when the members of `c` (or of its bases) are written unqualified.
  bool unqualifiedMembers(const ClassInfo* c) {
    if (c == lastClass_) return lastUnqualified_;
    lastClass_ = c;
    lastUnqualified_ = false;
    for (auto* x = c; x && !lastUnqualified_; x = x->base)
      for (std::uint16_t i = 0; i < x->memberCount && !lastUnqualified_; ++i)
        lastUnqualified_ = (x->members[i].flags & kUnqualified) != 0;
    return lastUnqualified_;
  }

  void members(const void* obj, const ClassInfo* c, bool& any) {
    if (c->base) members(obj, c->base, any);
    const char* base = static_cast<const char*>(obj);
    // rpc/encoded structures name their members unqualified, as SOAP encoding does
    const std::string_view qualified = rpc ? std::string_view() : std::string_view(c->ns);
    for (std::uint16_t i = 0; i < c->memberCount; ++i) {
      const MemberInfo& m = c->members[i];
      if (m.specOffset >= 0 && !*reinterpret_cast<const bool*>(base + m.specOffset)) continue;
      const void* field = base + m.offset;
      if (!(m.flags & kNillable) && isNil(m.kind, m.type, field))
        continue;  // a nil object in a member that cannot be nil is left out
      if (!any) {
        w.endStart();
        any = true;
      }
      std::string_view uri = (m.flags & kUnqualified) ? std::string_view() : qualified;
      element(uri, m.name, m.kind, m.type, field, m.flags, m.itemName);
    }
  }
};

// In the prefixed form, declares on the root the namespaces a value of `t` can use.
void declareFor(Writer& w, const TypeInfo* t) {
  if (t && !w.defaultNs())
    for (auto& n : factsOf(t).namespaces) w.declare(n);
}

}  // namespace

void writeObject(std::string& out, const Remotable& obj, std::string_view name,
                 std::string_view elementNs) {
  SizedAhead sized(out, SizedAhead::Object, &obj.soapClass());
  Writer w(out, !carriesDocument(ValueKind::Class, &obj.soapClass()));
  w.declare(ns::kXsi, "i");
  w.declare(ns::kXsd, "xs");
  declareFor(w, &obj.soapClass());
  Emitter e{w};
  e.object(elementNs, name, &obj, nullptr, 0);
}

std::string writeObject(const Remotable& obj, std::string_view name, std::string_view elementNs) {
  std::string out;
  writeObject(out, obj, name, elementNs);
  return out;
}

namespace {

void envelopeStart(Writer& w, const InterfaceRegistration& reg, bool rpc) {
  if (!reg.ns.empty() && !w.defaultNs()) w.declare(reg.ns, "t");
  w.start(ns::kSoapEnvelope, "Envelope");
  if (rpc) w.attr("s:encodingStyle", ns::kSoapEncoding);
  w.endStart();
  w.start(ns::kSoapEnvelope, "Body");
  w.endStart();
}

void declareEnvelope(Writer& w, bool rpc) {
  w.declare(ns::kSoapEnvelope, "s");
  w.declare(ns::kXsi, "i");
  w.declare(ns::kXsd, "xs");
  if (rpc) w.declare(ns::kSoapEncoding, "soapenc");
}

bool latin1(std::string_view enc) {
  auto lower = [](std::string_view s) {
    std::string o(s);
    for (char& c : o) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return o;
  };
  const std::string e = lower(enc);
  if (e == "iso-8859-1" || e == "latin1" || e == "iso_8859-1") return true;
  if (e.empty() || e == "utf-8" || e == "utf8") return false;
  throw Error("the encoding " + std::string(enc) + " is not supported (UTF-8 or ISO-8859-1)");
}

// The encoding an interface's messages go out in: the registered one, UTF-8 when none is.
std::string_view encodingOf(const InterfaceRegistration& reg) {
  return reg.encoding.empty() ? std::string_view("utf-8") : std::string_view(reg.encoding);
}

// The XML declaration of a message in `enc`.
void xmlDeclaration(std::string& out, std::string_view enc) {
  out += "<?xml version=\"1.0\" encoding=\"";
  out += enc;
  out += "\"?>";
}

// Turns the UTF-8 text from `from` on into ISO-8859-1; characters outside it become character
// references (the text is markup and character data only, so a reference is valid anywhere).
void toLatin1(std::string& s, std::size_t from) {
  std::string out;
  reserveOutput(out, s.size());
  out.append(s, 0, from);
  for (std::size_t i = from; i < s.size();) {
    // references can make the text longer than it was: it grows here, as the writer's does
    if (out.capacity() - out.size() < 16) reserveOutput(out, 2 * out.capacity());
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    std::uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len && i + std::size_t(k) < s.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
    i += std::size_t(len);
    if (cp <= 0xFF) out += char(cp);
    else out += "&#" + std::to_string(cp) + ";";
  }
  s.swap(out);
}

void envelopeEnd(Writer& w) {
  w.end();  // Body
  w.end();  // Envelope
}

// A parameter or return element; `flags` are its registered flags, of which only unqualified
// (8) changes what is written.
void param(Emitter& e, std::string_view uri, std::string_view name, ValueKind k,
           const TypeInfo* type, const void* v, const std::string& info, std::uint32_t flags) {
  const auto f = static_cast<std::uint8_t>(kNillable | (flags & kUnqualified));
  if (k == ValueKind::Class) {
    e.object(uri, name, static_cast<const Remotable*>(v), static_cast<const ClassInfo*>(type), f);
    return;
  }
  std::string item = optionValue(info, "ArrayItemName");
  e.element(uri, name, k, type, v, f, item.empty() ? nullptr : item.c_str());
}

const ParamRegistration* paramReg(const InterfaceRegistration& reg, std::string_view op,
                                  std::string_view p) {
  if (auto* m = reg.method(op))
    for (auto& x : m->params)
      if (x.name == p) return &x;
  return nullptr;
}

InterfaceRegistration registration(const InterfaceInfo& intf) {
  InterfaceRegistration reg;
  if (!invokableRegistry().find(intf, reg))
    throw Error(std::string("interface ") + intf.name + " is not registered");
  return reg;
}

}  // namespace

std::string returnName(const InterfaceInfo& intf, const OperationInfo& op) {
  InterfaceRegistration reg;
  if (invokableRegistry().find(intf, reg))
    if (auto* m = reg.method(op.name)) {
      std::string r = optionValue(m->info, "ReturnName");
      if (!r.empty()) return r;
    }
  return std::string(op.name) + "Result";
}

namespace {

using detail::checkArgs;

// Parameter and return elements are qualified in the interface's namespace in document style,
// unless registered unqualified; in rpc style they never are.
std::string_view paramNs(const InterfaceRegistration& reg, bool rpc, std::uint32_t flags) {
  return rpc || (flags & kUnqualified) ? std::string_view() : std::string_view(reg.ns);
}

// Document/literal messages are written in the default-namespace form, unless an XML document
// can stand in them; rpc/encoded ones keep prefixes (their parts are unqualified).
bool defaultForm(bool rpc, const OperationInfo& op, bool result, bool (*wanted)(ParamMode)) {
  if (rpc) return false;
  if (result && op.hasResult && carriesDocument(op.resultKind, op.resultType)) return false;
  for (std::uint16_t i = 0; i < op.paramCount; ++i)
    if (wanted && wanted(op.params[i].mode) && carriesDocument(op.params[i].kind, op.params[i].type))
      return false;
  return true;
}

bool inRequest(ParamMode mode) { return mode != ParamMode::Out; }
bool inResponse(ParamMode mode) { return mode == ParamMode::Var || mode == ParamMode::Out; }

// Writes the parameters of `op` whose mode `wanted` accepts, each under its registered name.
void params(Emitter& e, const InterfaceRegistration& reg, bool rpc, const OperationInfo& op,
            std::span<const void* const> args, bool (*wanted)(ParamMode)) {
  for (std::uint16_t i = 0; i < op.paramCount; ++i) {
    const ParamInfo& p = op.params[i];
    if (!wanted(p.mode)) continue;
    const ParamRegistration* pr = paramReg(reg, op.name, p.name);
    std::string pname = pr && !pr->externalName.empty() ? pr->externalName : std::string(p.name);
    const std::uint32_t flags = pr ? pr->flags : 0;
    param(e, paramNs(reg, rpc, flags), pname, p.kind, p.type, args[i],
          pr ? pr->info : std::string(), rpc ? 0 : flags);
  }
}

}  // namespace

Request writeRequest(const InterfaceInfo& intf, const OperationInfo& op,
                     std::span<const void* const> args) {
  checkArgs(op, args.size());
  InterfaceRegistration reg = registration(intf);
  bool rpc = !reg.documentStyle();
  Request r;
  r.action = invokableRegistry().soapAction(intf, op.name);
  const std::string_view enc = encodingOf(reg);
  const bool toL1 = latin1(enc);
  r.contentType = "text/xml; charset=" + std::string(enc);
  SizedAhead sized(r.body, SizedAhead::Request, &op, 1024);
  xmlDeclaration(r.body, enc);
  const std::size_t markup = r.body.size();
  Writer w(r.body, defaultForm(rpc, op, false, inRequest));
  declareEnvelope(w, rpc);
  for (std::uint16_t i = 0; i < op.paramCount; ++i) declareFor(w, op.params[i].type);
  envelopeStart(w, reg, rpc);
  const MethodRegistration* m = reg.method(op.name);
  std::string opName = m && !m->externalName.empty() ? m->externalName : std::string(op.name);
  w.start(reg.ns, opName);
  w.endStart();
  Emitter e{w, rpc};
  params(e, reg, rpc, op, args, inRequest);
  w.end();
  envelopeEnd(w);
  if (toL1) toLatin1(r.body, markup);
  return r;
}

std::string writeResponse(const InterfaceInfo& intf, const OperationInfo& op, const void* result,
                          std::span<const void* const> args) {
  if (!args.empty()) checkArgs(op, args.size());
  InterfaceRegistration reg = registration(intf);
  bool rpc = !reg.documentStyle();
  std::string out;
  SizedAhead sized(out, SizedAhead::Response, &op);
  const std::string_view enc = encodingOf(reg);
  const bool toL1 = latin1(enc);
  xmlDeclaration(out, enc);
  const std::size_t markup = out.size();
  Writer w(out, defaultForm(rpc, op, true, args.empty() ? nullptr : inResponse));
  declareEnvelope(w, rpc);
  declareFor(w, op.resultType);
  if (!args.empty())
    for (std::uint16_t i = 0; i < op.paramCount; ++i) declareFor(w, op.params[i].type);
  envelopeStart(w, reg, rpc);
  const std::string wrapper = std::string(op.name) + "Response";
  w.start(reg.ns, wrapper);
  w.endStart();
  Emitter e{w, rpc};
  if (op.hasResult) {
    std::string rn = returnName(intf, op);
    const ParamRegistration* pr = paramReg(reg, op.name, rn);
    const void* v = result;
    if (op.resultKind == ValueKind::Class)
      v = static_cast<const ClassInfo*>(op.resultType)->owned->get(result);
    const MethodRegistration* m = reg.method(op.name);
    const std::uint32_t flags = (pr ? pr->flags : 0) | (m ? m->flags : 0);
    param(e, paramNs(reg, rpc, flags), rn, op.resultKind, op.resultType, v,
          pr ? pr->info : std::string(), rpc ? 0 : flags);
  }
  if (!args.empty())
    params(e, reg, rpc, op, args, inResponse);
  w.end();
  envelopeEnd(w);
  if (toL1) toLatin1(out, markup);
  return out;
}

std::string writeForm(const InterfaceInfo& intf, const OperationInfo& op,
                      std::span<const void* const> args) {
  checkArgs(op, args.size());
  InterfaceRegistration reg = registration(intf);
  auto pct = [](std::string& out, std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    for (char ch : s) {
      unsigned char c = static_cast<unsigned char>(ch);
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.' || c == '~') {
        out += ch;
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
  };
  std::string out, value;
  for (std::uint16_t i = 0; i < op.paramCount; ++i) {
    const ParamInfo& p = op.params[i];
    if (p.mode == ParamMode::Out) continue;
    const ParamRegistration* pr = paramReg(reg, op.name, p.name);
    if (!out.empty()) out += '&';
    pct(out, pr && !pr->externalName.empty() ? std::string_view(pr->externalName) : std::string_view(p.name));
    out += '=';
    value.clear();
    switch (p.kind) {
      case ValueKind::String:
      case ValueKind::WideString: value = *static_cast<const std::string*>(args[i]); break;
      case ValueKind::Class: case ValueKind::Array: case ValueKind::AnyType: case ValueKind::XmlDocument:
        throw Error(std::string("parameter ") + p.name + " of " + op.name + " cannot be sent as a form field");
      default: {
        if (Emitter::isNil(p.kind, p.type, args[i])) break;
        if (p.kind == ValueKind::Decimal) Emitter::checkText(p.name, (*static_cast<const std::optional<Decimal>*>(args[i]))->text, false);
        if (p.kind == ValueKind::DateTime) Emitter::checkText(p.name, (*static_cast<const std::optional<DateTime>*>(args[i]))->text, true);
        Writer w(value);
        Emitter{w}.simple(p.kind, p.type, args[i]);
      }
    }
    pct(out, value);
  }
  return out;
}

std::string base64Encode(const Bytes& b) {
  std::string out;
  out.reserve((b.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < b.size(); i += 3) {
    unsigned v = b[i] << 16 | b[i + 1] << 8 | b[i + 2];
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  if (i < b.size()) {
    unsigned v = b[i] << 16 | (i + 1 < b.size() ? b[i + 1] << 8 : 0);
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < b.size() ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Bytes base64Decode(std::string_view s) {
  Bytes out;
  unsigned acc = 0;
  int bits = 0, pad = 0;
  for (char c : s) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++pad;
      continue;
    }
    const char* p = std::strchr(kB64, c);
    if (!p || !c || pad) throw Error("invalid base64 text");
    acc = acc << 6 | unsigned(p - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(std::uint8_t(acc >> bits));
    }
  }
  if (pad > 2) throw Error("invalid base64 padding");
  return out;
}

}  // namespace kevra::soap
