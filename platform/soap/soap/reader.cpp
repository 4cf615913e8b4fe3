// Streaming reader over the SOAP layer's XML parser, driven by the descriptor tables.
// No DTD is accepted and no entity is expanded; nesting is capped.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "soap/capture.h"
#include "soap/call_args.h"
#include "soap/message.h"
#include "soap/multiref.h"
#include "soap/read_budget.h"
#include "soap/texts.h"
#include "soap/xml_parser.h"

namespace kevra::soap {

class ReaderAccess {
 public:
  static void set(XmlDocument& d, std::string xml, std::string name, std::string ns) {
    d.xml_ = std::move(xml);
    d.rootName_ = std::move(name);
    d.rootNs_ = std::move(ns);
  }
};

namespace {

using detail::Budget;
using detail::CaptureWriter;
using detail::load;
using detail::Recording;
using detail::Replay;
using detail::sameText;
using detail::space;
using detail::trim;

struct FlatMember {
  const MemberInfo* m;
  std::string_view name;  // the element's name (the item name of an unbounded member)
  std::string_view ns;    // namespace of the element ("" when unqualified)
  bool anyNs;             // an element reference: the referenced element, of its own namespace
};

const std::vector<FlatMember>& flattenShared(const ClassInfo* c);

// Looked up once per element: the thread's own small table in front of the shared cache (whose
// entries never move nor go), so the common case takes no lock.
const std::vector<FlatMember>& flatten(const ClassInfo* c) {
  struct Slot {
    const ClassInfo* c = nullptr;
    const std::vector<FlatMember>* v = nullptr;
  };
  thread_local Slot slots[16];
  Slot& s = slots[(reinterpret_cast<std::uintptr_t>(c) >> 4) & 15];
  if (s.c != c) s = {c, &flattenShared(c)};
  return *s.v;
}

const std::vector<FlatMember>& flattenShared(const ClassInfo* c) {
  static std::mutex mu;
  static std::map<const ClassInfo*, std::vector<FlatMember>> cache;
  std::lock_guard lock(mu);
  auto it = cache.find(c);
  if (it != cache.end()) return it->second;
  std::vector<const ClassInfo*> chain;
  for (auto* x = c; x; x = x->base) chain.insert(chain.begin(), x);
  std::vector<FlatMember> v;
  for (auto* x : chain)
    for (std::uint16_t i = 0; i < x->memberCount; ++i) {
      const MemberInfo& m = x->members[i];
      v.push_back({&m, (m.flags & kUnbounded) && m.itemName ? m.itemName : m.name,
                   (m.flags & kUnqualified) ? "" : x->ns, (m.flags & kElementRef) != 0});
    }
  return cache.emplace(c, std::move(v)).first->second;
}


// XML Schema's lexical forms of numbers, white space around them collapsed: one sign at most
// ("+-5" is none), digits (a decimal point and an exponent in a double, whose special values are
// "INF", "-INF" and "NaN" as written). std::from_chars takes a '-' but no '+', and "inf", "nan" in
// any case, so the form is checked before it converts.
template <class T>
T integer(std::string_view text, const char* what) {
  std::string_view t = trim(text);
  const bool plus = !t.empty() && t.front() == '+';
  if (plus) t.remove_prefix(1);
  T v{};
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || (plus && t.front() == '-') || r.ec != std::errc() || r.ptr != t.data() + t.size())
    throw Error("'" + std::string(text.substr(0, 40)) + "' is not a valid " + what);
  return v;
}

bool doubleForm(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == t.size();
}

double toDouble(std::string_view text) {
  std::string_view t = trim(text);
  if (t == "INF") return std::numeric_limits<double>::infinity();
  if (t == "-INF") return -std::numeric_limits<double>::infinity();
  if (t == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (!doubleForm(t)) throw Error("'" + std::string(text.substr(0, 40)) + "' is not a valid double");
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size())
    throw Error("'" + std::string(text.substr(0, 40)) + "' is not a valid double");
  return v;
}

bool toBool(std::string_view text) {
  std::string_view t = trim(text);
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  throw Error("'" + std::string(text.substr(0, 40)) + "' is not a valid boolean");
}

// A type an xsi:type names: its namespace and local name. As the type a SOAP-ENC:arrayType gives
// its items, `arrays` counts the levels of arrays around it ("xsd:int[][2]" gives arrays of
// xsd:int, one level); an empty local name is any type.
struct TypeName {
  std::string ns, local;
  std::uint32_t arrays = 0;
};

bool schemaNs(std::string_view uri) { return uri == ns::kXsd || uri == ns::kXsd1999 || uri == ns::kXsd2000; }

// True when the built-in simple type `type` of XML Schema (or SOAP encoding, whose types extend
// XML Schema's of their names) is `base` or derived from it.
bool derivesFrom(std::string_view type, std::string_view base) {
  static constexpr std::pair<std::string_view, std::string_view> kParent[] = {
      {"normalizedString", "string"},   {"token", "normalizedString"},    {"language", "token"},
      {"NMTOKEN", "token"},             {"Name", "token"},                {"NCName", "Name"},
      {"ID", "NCName"},                 {"IDREF", "NCName"},              {"ENTITY", "NCName"},
      {"integer", "decimal"},           {"nonPositiveInteger", "integer"}, {"negativeInteger", "nonPositiveInteger"},
      {"long", "integer"},              {"int", "long"},                  {"short", "int"},
      {"byte", "short"},                {"nonNegativeInteger", "integer"}, {"positiveInteger", "nonNegativeInteger"},
      {"unsignedLong", "nonNegativeInteger"}, {"unsignedInt", "unsignedLong"}, {"unsignedShort", "unsignedInt"},
      {"unsignedByte", "unsignedShort"}, {"base64", "base64Binary"},
  };
  if (base == "anySimpleType") return true;
  for (std::string_view t = type; !t.empty();) {
    if (t == base) return true;
    std::string_view parent;
    for (auto& [child, p] : kParent)
      if (child == t) parent = p;
    t = parent;
  }
  return false;
}

// Stores `text` as a value of kind `k` into `target` (`anyType`: the xsi:type of a variant).
void store(ValueKind k, const TypeInfo* type, void* target, std::string_view text,
           const TypeName* anyType = nullptr) {
  switch (k) {
    case ValueKind::String:
    case ValueKind::WideString: static_cast<std::string*>(target)->assign(text); break;
    case ValueKind::Integer: *static_cast<std::int32_t*>(target) = integer<std::int32_t>(text, "int"); break;
    case ValueKind::Int64: *static_cast<std::int64_t*>(target) = integer<std::int64_t>(text, "long"); break;
    case ValueKind::SmallInt: *static_cast<std::int16_t*>(target) = integer<std::int16_t>(text, "short"); break;
    case ValueKind::Byte: *static_cast<std::uint8_t*>(target) = integer<std::uint8_t>(text, "unsignedByte"); break;
    case ValueKind::Boolean: *static_cast<bool*>(target) = toBool(text); break;
    case ValueKind::Double: *static_cast<double*>(target) = toDouble(text); break;
    case ValueKind::Decimal: {
      std::string_view t = trim(text);
      if (!Decimal::valid(t))
        throw Error("'" + std::string(t.substr(0, 60)) + "' is not a valid decimal (digits with a '.' point)");
      static_cast<std::optional<Decimal>*>(target)->emplace(t);
      break;
    }
    case ValueKind::DateTime: {
      std::string_view t = trim(text);
      if (!DateTime::valid(t))
        throw Error("'" + std::string(t.substr(0, 60)) +
                    "' is not a valid date-time (YYYY-MM-DDThh:mm:ss[.fraction][offset])");
      static_cast<std::optional<DateTime>*>(target)->emplace(t);
      break;
    }
    case ValueKind::AnyType:
      if (!anyType || anyType->local.empty()) *static_cast<AnyValue*>(target) = AnyValue("string", std::string(text));
      else *static_cast<AnyValue*>(target) = AnyValue(anyType->local, std::string(text), schemaNs(anyType->ns) ? ns::kXsd : anyType->ns);
      break;
    case ValueKind::Bytes: *static_cast<Bytes*>(target) = base64Decode(text); break;
    case ValueKind::Enum: {
      auto* e = static_cast<const EnumInfo*>(type);
      std::string_view t = trim(text);
      for (std::uint16_t i = 0; i < e->count; ++i)
        if (t == e->values[i]) {
          *static_cast<std::uint8_t*>(target) = std::uint8_t(i);
          return;
        }
      throw Error("'" + std::string(t.substr(0, 60)) + "' is not a value of the enumeration " + e->name);
    }
    default: break;
  }
}

// The kind of member whose values a variant's xsi:type of XML Schema (or SOAP encoding) names, for
// the types whose texts are checked: String for the others.
ValueKind schemaKind(std::string_view uri, std::string_view local) {
  if (!schemaNs(uri) && uri != ns::kSoapEncoding) return ValueKind::String;
  static constexpr std::pair<std::string_view, ValueKind> kKinds[] = {
      {"int", ValueKind::Integer},      {"long", ValueKind::Int64},        {"short", ValueKind::SmallInt},
      {"unsignedByte", ValueKind::Byte}, {"boolean", ValueKind::Boolean},  {"double", ValueKind::Double},
      {"float", ValueKind::Double},     {"decimal", ValueKind::Decimal},   {"dateTime", ValueKind::DateTime},
      {"base64Binary", ValueKind::Bytes},
  };
  for (auto& [name, kind] : kKinds)
    if (local == name) return kind;
  return ValueKind::String;
}

// Throws the refusal of `text` as a value of kind `k`, as a member of that kind refuses it.
void checkValue(ValueKind k, std::string_view text) {
  union {
    std::int64_t i;
    double d;
    bool b;
  } number;
  switch (k) {
    case ValueKind::Decimal: {
      std::optional<Decimal> v;
      store(k, nullptr, &v, text);
      break;
    }
    case ValueKind::DateTime: {
      std::optional<DateTime> v;
      store(k, nullptr, &v, text);
      break;
    }
    case ValueKind::Bytes: {
      Bytes v;
      store(k, nullptr, &v, text);
      break;
    }
    default: store(k, nullptr, &number, text); break;
  }
}

enum class FrameKind : std::uint8_t {
  Document,  // before the document element
  Object,
  Array,
  Value,
  Skip,
  Capture,   // an XML document member being captured (or the detail of a fault)
  Envelope,  // inside soap:Envelope
  Header,    // inside soap:Header
  Body,      // inside soap:Body
  Wrapper,   // inside <op>Response, or <op> of a request
  Fault,     // inside soap:Fault
};

// Trivially copied: pushing a frame is a plain copy.
struct Frame {
  Frame() = default;
  explicit Frame(FrameKind k) : kind(k) {}
  FrameKind kind = FrameKind::Skip;
  // Object: its members flattened (bases first), and where the next one is looked for first
  const ClassInfo* cls = nullptr;
  char* obj = nullptr;
  const FlatMember* flat = nullptr;
  std::uint32_t flatCount = 0;
  std::uint32_t hint = 0;
  std::uint32_t seenAt = 0;  // where the marks of its members read stand in the reader's seen_
  // Array (wrapped)
  const ArrayInfo* arr = nullptr;
  void* vec = nullptr;
  const char* itemName = nullptr;
  std::string_view itemNs;  // namespace of the items of a literal array
  // SOAP-encoded arrays (and variants holding one): the index of the next item, the size that
  // SOAP-ENC:arrayType declares, and whether items go to indexes of their own (SOAP-ENC:offset
  // on the array, SOAP-ENC:position on an item)
  std::uint32_t next = 0;
  std::uint32_t declared = 0;
  std::uint32_t carried = 0;  // the items the message holds
  bool sized = false;          // SOAP-ENC:arrayType gives a size
  bool placed = false;
  std::uint32_t places = 0;  // placed: the places its items took, in the reader's places_
  bool anyItem = false;   // SOAP-encoded: items of any name
  bool anyArray = false;  // Value of a variant that holds an array
  bool detail = false;    // Capture of a fault's detail
  const char* what = nullptr;  // element name, for errors
  // Value
  ValueKind vkind = ValueKind::String;
  ValueKind checkedAs = ValueKind::String;  // a variant of a simple XML Schema type: what its text must be
  const TypeInfo* vtype = nullptr;
  void* target = nullptr;  // (an AnyType value's xsi:type is on the reader's anyTypes_ stack)
  // Capture
  std::size_t captureDepth = 0;
  bool ref = false;  // the frame's own element is the document
};

static_assert(std::is_trivially_copyable_v<Frame>);

struct Target {
  ValueKind kind;
  const TypeInfo* type;
  void* storage;
  const char* itemName;
  std::uint8_t flags;
  const char* what;  // element name, for errors
  const TypeName* itemType = nullptr;  // an item of a variant array: the type its arrayType gives its items
};

// Values that have no nil: xsi:nil on them is refused unless the member is registered nillable.
bool cannotBeNil(ValueKind k) {
  switch (k) {
    case ValueKind::Integer: case ValueKind::Int64: case ValueKind::Boolean: case ValueKind::Double:
    case ValueKind::SmallInt: case ValueKind::Byte: case ValueKind::Enum: return true;
    default: return false;
  }
}

// An element of a message wrapper to read: the result or a parameter.
struct Part {
  std::string name, itemName;
  ValueKind kind;
  const TypeInfo* type;
  void* storage;
  std::string ns;         // namespace of the element in document style ("" when unqualified)
  std::uint8_t flags = 0;  // kUnqualified when registered so (its array items are unqualified too)
  bool got = false;
};

// The numbers in the last brackets of `v`: "[3]" of SOAP-ENC:offset and SOAP-ENC:position, or the
// size at the end of SOAP-ENC:arrayType ("ns:CepStruct[3]", "xsd:int[2,3]" of two dimensions,
// "xsd:string[][2]" of two arrays). White space around a number and a '+' before it are read as
// SOAP peers read them. `count` is the product of the numbers (a number past any size as the
// largest size), `dims` how many there are. None when the text ends in no brackets or in
// brackets that hold no number ("[]", "[,]": no size given), Bad when they hold something else.
enum class Brackets { None, Read, Bad };
Brackets encodedSize(std::string_view v, std::size_t& count, std::size_t& dims) {
  v = trim(v);
  const auto open = v.rfind('[');
  if (open == std::string_view::npos) return Brackets::None;
  if (v.back() != ']') return Brackets::Bad;
  std::string_view in = v.substr(open + 1, v.size() - open - 2);
  count = 1;
  dims = 0;
  bool numbers = false, empties = false;
  for (;;) {
    const std::size_t comma = in.find(',');
    std::string_view d = trim(in.substr(0, comma));
    ++dims;
    if (d.empty()) {
      empties = true;
    } else {
      if (d.front() == '+') d.remove_prefix(1);
      std::size_t n = 0;
      const auto r = std::from_chars(d.data(), d.data() + d.size(), n);
      if (d.empty() || r.ptr != d.data() + d.size() || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return Brackets::Bad;
      if (r.ec == std::errc::result_out_of_range) n = std::numeric_limits<std::size_t>::max();
      count = n != 0 && count > std::numeric_limits<std::size_t>::max() / n ? std::numeric_limits<std::size_t>::max()
                                                                            : count * n;
      numbers = true;
    }
    if (comma == std::string_view::npos) break;
    in.remove_prefix(comma + 1);
  }
  if (!numbers) return Brackets::None;
  return empties ? Brackets::Bad : Brackets::Read;
}

class Reader final : XmlHandler {
 public:
  Reader(const ReadLimits& limits) : limits_(limits) {}

  // Fault: only a fault is looked for (readFault).
  enum class Mode { Object, Response, Request, Document, Bare, Fault };

  // Reads `xml`. Memory the system cannot give is the read's refusal too, with what was read so
  // far freed with the caller's storage as after any other.
  void run(std::string_view xml) {
    try {
      read(xml);
    } catch (const Error&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw Error(outOfMemory());
    } catch (const std::length_error&) {
      throw Error(outOfMemory());
    }
  }

  // What the text read is called in errors.
  const char* noun() const {
    return mode_ == Mode::Request ? "the request" : mode_ == Mode::Object || mode_ == Mode::Document ? "the message" : "the answer";
  }

 private:
  void read(std::string_view xml) {
    if (xml.size() > limits_.maxBytes)
      throw Error(std::string(noun()) + " is " + std::to_string(xml.size()) + " bytes long, more than the " +
                  std::to_string(limits_.maxBytes) + " bytes a message may take; it was not read");
    // Parsers lent one per read, their buffers kept from document to document; a read inside
    // another read, or on another thread, borrows another. (Not one per thread: a thread's
    // storage with a destructor would keep the library loaded after its host unloads it.)
    constexpr std::size_t kKept = 16;
    struct Pool {
      Pool() { idle.reserve(kKept); }
      std::mutex mu;
      std::vector<std::unique_ptr<XmlParser>> idle;
    };
    static Pool pool;
    struct Lent {
      std::unique_ptr<XmlParser> parser;
      ~Lent() {
        std::lock_guard lock(pool.mu);
        if (parser && pool.idle.size() < kKept) pool.idle.push_back(std::move(parser));
      }
    } lent;
    {
      std::lock_guard lock(pool.mu);
      if (!pool.idle.empty()) {
        lent.parser = std::move(pool.idle.back());
        pool.idle.pop_back();
      }
    }
    if (!lent.parser) lent.parser = std::make_unique<XmlParser>();
    parser_ = lent.parser.get();
    budget_.start(xml.size(), noun());
    input_ = xml;
    // no array has more places than the budget has bytes
    maxItems_ = std::min<std::size_t>(budget_.limit(), std::numeric_limits<std::uint32_t>::max() - 1);
    // (a fault's texts may be references too, whatever the answer's style)
    if ((rpc_ || mode_ == Mode::Fault) && detail::mayReference(xml, charset_)) {
      Recording recording;
      recording.input = xml;
      detail::record(*parser_, recording, budget_, limits_.maxDepth, charset_);
      Replay replay(recording, budget_, limits_.maxDepth);
      replay_ = &replay;
      if (std::string refused = replay.prepare(); !refused.empty()) fail(std::move(refused));
      else if (!recording.nodes.empty()) replay.walk(*this, 0, 1);
      replay_ = nullptr;
    } else {
      parser_->parse(xml, *this, limits_.maxDepth, charset_);
    }
    // a document-style answer whose Fault may hold references: read as readFault reads one
    if (faultWithReferences_) {
      readFault(xml, limits_, charset_);
      throw Error(std::string(noun()) + " holds a SOAP Fault that could not be read");
    }
    if (mustUnderstand_) throw Fault("SOAP-ENV:MustUnderstand", error_, {});
    if (!error_.empty()) throw Error(error_ + " (line " + std::to_string(errorLine_) + ")");
    if (!sawRoot_) throw Error("the XML holds no element");
    if (sawFault_) throw Fault(faultCode_, fault_, detail_);
  }
  [[gnu::cold]] std::string outOfMemory() const {
    return "reading " + std::string(noun()) + " takes more memory than the system gives; it was not read";
  }

 public:
  Mode mode_ = Mode::Object;
  // Object mode
  Remotable* root_ = nullptr;
  // Response and Request modes: the wrapper's elements; in a request the wrapper's name
  std::vector<Part> parts_;
  std::string wrapperName_, wrapperAlias_;  // a response's wrapper may carry either name
  std::string wrapperNs_;                   // the interface's namespace, the wrapper's
  bool sawWrapper_ = false;
  bool rpc_ = false;
  std::string_view charset_;  // the encoding the transport names for the message
  bool resultFirst_ = false;  // parts_[0] is the result
  bool sawFault_ = false;
  bool sawFaultString_ = false, sawFaultCode_ = false, sawDetail_ = false;
  bool mustUnderstand_ = false;  // the read failed on a header entry that must be understood
  bool faultWithReferences_ = false;  // a document-style answer's Fault, left to readFault
  std::string fault_, faultCode_, detail_;
  // Bare mode: the document element the result must be (any element when `bareName_` is empty)
  std::string bareName_, bareNs_;
  // Document mode, and the document members and fault details being read
  CaptureWriter capture_;

 private:
  friend class detail::Replay;

  void fail(std::string msg) {
    if (error_.empty()) {
      error_ = std::move(msg);
      errorLine_ = replay_ ? replay_->line() : parser_->line();
    }
    if (!replay_) parser_->stop();
  }
  // For the replay of a recorded message: the read has failed; the element just started is not read.
  bool failed() const { return !error_.empty(); }
  bool skipping() const { return !frames_.empty() && frames_.back().kind == FrameKind::Skip; }

  // The namespace scope of the element being read, from the parser or from the replay.
  std::span<const XmlBinding> bindings() const { return replay_ ? replay_->bindings() : parser_->bindings(); }
  std::span<const XmlBinding> declaredHere() const {
    return replay_ ? replay_->declaredHere() : parser_->declaredHere();
  }
  // The namespace of `prefix` in a QName that the attribute `a` of the element being read holds:
  // one the element has through a reference is named in the scope of the element it came from.
  bool lookup(const XmlAttribute* a, std::string_view prefix, std::string_view& uri) const {
    if (!replay_ || prefix == "xml") return parser_->lookup(prefix, uri);
    return replay_->lookup(prefix, uri, replay_->fromAccessor(a));
  }

  bool namesParameter(std::string_view local) const {
    for (std::size_t i = resultFirst_ ? 1 : 0; i < parts_.size(); ++i)
      if (parts_[i].name == local) return true;
    return false;
  }
  bool resultName(std::string_view uri, std::string_view local) const {
    return (uri.empty() || uri == wrapperNs_) && (local == "return" || local == parts_.front().name);
  }
  // True when an element of the rpc wrapper being read bears the result's name (or "return"):
  // looked for once, in the recording or by parsing the message again, as only an answer
  // whose first accessor has another name asks.
  bool resultNamed() {
    if (resultNamed_ != Unknown) return resultNamed_ == Yes;
    bool found = false;
    if (replay_) {
      found = replay_->anySibling([&](const XmlName& n) { return resultName(n.uri, n.local); });
    } else {
      struct Finder final : XmlHandler {
        const Reader& r;
        XmlParser& p;
        std::size_t depth = 0;
        bool inBody = false, inWrapper = false, done = false, found = false;
        Finder(const Reader& reader, XmlParser& parser) : r(reader), p(parser) {}
        void startElement(const XmlName& n, std::span<const XmlAttribute>) override {
          ++depth;
          if (depth == 2) inBody = n.uri == ns::kSoapEnvelope && n.local == "Body";
          if (depth == 3 && inBody && !done && n.uri == r.wrapperNs_ && (n.local == r.wrapperName_ || n.local == r.wrapperAlias_))
            inWrapper = true;
          else if (depth == 4 && inWrapper && r.resultName(n.uri, n.local)) found = true, p.stop();
        }
        void endElement(const XmlName&) override {
          if (depth-- == 3 && inWrapper) inWrapper = false, done = true, p.stop();
        }
        void characters(std::string_view, bool) override {}
      };
      budget_.charge(input_.size() + Budget::kHeapBlock);  // (a UTF-16 message is turned into UTF-8 again)
      XmlParser parser;
      Finder finder(*this, parser);
      try {
        parser.parse(input_, finder, limits_.maxDepth, charset_);
      } catch (const Error&) {  // (the read refuses what is wrong where it comes to it)
      }
      found = finder.found;
    }
    resultNamed_ = found ? Yes : No;
    return found;
  }
  enum Tristate : std::uint8_t { Unknown, Yes, No };
  Tristate resultNamed_ = Unknown;

  // Fault mode: the answer carries no fault, nothing more to read.
  void noFault() {
    frames_.emplace_back(FrameKind::Skip);
    parser_->stop();
  }

  // An element's name and namespace, for errors.
  static std::string element(std::string_view uri, std::string_view local) {
    std::string s(local.substr(0, 100));
    if (uri.empty()) return s + " of no namespace";
    return s + " of namespace \"" + std::string(uri.substr(0, 200)) + "\"";
  }

  using Atts = std::span<const XmlAttribute>;

  static const XmlAttribute* attr(Atts atts, std::string_view uri, std::string_view local) {
    for (auto& a : atts)
      if (a.local == local && a.uri == uri) return &a;
    return nullptr;
  }

  // XML Schema's instance namespace, or one of its drafts' (whose xsi:type and xsi:null older
  // peers write).
  static bool instanceNs(std::string_view uri) {
    return uri == ns::kXsi || uri == ns::kXsi1999 || uri == ns::kXsi2000;
  }
  static const XmlAttribute* typeAttr(Atts atts) {
    for (auto& a : atts)
      if (a.local == "type" && instanceNs(a.uri)) return &a;
    return nullptr;
  }
  // xsi:nil, or xsi:null as the drafts named it (and as some peers still write it in the
  // instance namespace of today).
  static bool isNil(Atts atts) {
    for (auto& a : atts)  // (most elements carry no attribute)
      if ((a.local == "nil" || a.local == "null") && instanceNs(a.uri)) return a.value == "true" || a.value == "1";
    return false;
  }

  // Resolves the QName `q` that the attribute `a` holds against the prefixes in scope; a prefix
  // bound to nothing is refused, as the type it names cannot be known.
  void qname(const XmlAttribute* a, std::string_view q, std::string& uri, std::string& local) {
    q = trim(q);
    auto colon = q.find(':');
    std::string_view prefix = colon == std::string_view::npos ? std::string_view() : q.substr(0, colon);
    local = std::string(colon == std::string_view::npos ? q : q.substr(colon + 1));
    std::string_view u;
    if (lookup(a, prefix, u)) uri = std::string(u);
    else throw Error("the prefix '" + std::string(prefix.substr(0, 40)) + "' of the type '" + std::string(q.substr(0, 60)) + "' is bound to no namespace");
  }
  // Resolves the QName of an xsi:type attribute.
  void xsiType(Atts atts, std::string& uri, std::string& local) {
    if (const XmlAttribute* a = typeAttr(atts)) qname(a, a->value, uri, local);
  }
  // The XML Schema (or SOAP encoding) type that an rpc accessor's xsi:type names, whose values are
  // simple: none of them is an array or a structure. Null when it names none.
  const XmlAttribute* simpleType(Atts atts) {
    const XmlAttribute* a = typeAttr(atts);
    if (!a) return nullptr;
    std::string uri, local;
    qname(a, a->value, uri, local);
    if (uri == ns::kSoapEncoding) return local == "Array" || local == "Struct" ? nullptr : a;
    return schemaNs(uri) && local != "anyType" && local != "ur-type" ? a : nullptr;
  }
  static bool declaresArray(Atts atts, const std::string& uri, const std::string& local) {
    return (uri == ns::kSoapEncoding && local == "Array") || attr(atts, ns::kSoapEncoding, "arrayType");
  }

  // Starts reading an element into `t`; `atts` are the element's attributes. A simple value is
  // read as the current leaf, anything else by a frame of its own.
  void open(const Target& t, Atts atts, bool setItem = false) {
    if (atts.empty() && simple(t.kind)) {  // the common case: a value with no attribute
      leaf_ = {t.kind, t.type, t.storage, t.what};
      inLeaf_ = true;
      clearText();
      return;
    }
    openElement(t, atts, setItem);
  }

  static bool simple(ValueKind k) {
    return k != ValueKind::Class && k != ValueKind::Array && k != ValueKind::XmlDocument && k != ValueKind::AnyType;
  }

  void openElement(const Target& t, Atts atts, bool setItem) {
    Frame f(FrameKind::Skip);
    f.what = t.what;
    if (isNil(atts)) {
      if (cannotBeNil(t.kind) && !(t.flags & kNillable))
        throw Error(std::string(t.what ? t.what : "a value") + ": xsi:nil on a value that cannot be nil");
      switch (t.kind) {
        case ValueKind::Class: static_cast<const ClassInfo*>(t.type)->owned->reset(t.storage, nullptr); break;
        case ValueKind::Decimal: static_cast<std::optional<Decimal>*>(t.storage)->reset(); break;
        case ValueKind::DateTime: static_cast<std::optional<DateTime>*>(t.storage)->reset(); break;
        case ValueKind::XmlDocument: static_cast<std::unique_ptr<XmlDocument>*>(t.storage)->reset(); break;
        case ValueKind::AnyType: *static_cast<AnyValue*>(t.storage) = AnyValue(); break;
        default: break;
      }
      frames_.push_back(f);
      return;
    }
    switch (t.kind) {
      case ValueKind::Class: {
        auto* declared = static_cast<const ClassInfo*>(t.type);
        const ClassInfo* cls = declared;
        std::string uri, local;
        xsiType(atts, uri, local);
        if (rpc_ && (declaresArray(atts, uri, local) || simpleType(atts)))
          throw Error(std::string(t.what ? t.what : "a structure") + ": an element of type '" +
                      std::string(typeAttr(atts) ? typeAttr(atts)->value.substr(0, 60) : "SOAP-ENC:Array") +
                      "' where a structure belongs");
        if (!local.empty())
          if (const TypeInfo* ti = remotableTypes().find(uri, local))
            if (ti->kind == TypeKind::Class && derivesFrom(static_cast<const ClassInfo*>(ti), declared))
              cls = static_cast<const ClassInfo*>(ti);
        if (!setItem) budget_.charge(objectBytes(cls));
        Remotable* obj = setItem ? static_cast<Remotable*>(t.storage) : cls->create();
        if (!setItem) declared->owned->reset(t.storage, obj);
        objectFrame(f, obj);
        break;
      }
      case ValueKind::Array:
        f.kind = FrameKind::Array;
        f.arr = static_cast<const ArrayInfo*>(t.type);
        f.vec = t.storage;
        f.itemName = t.itemName && *t.itemName ? t.itemName : defaultItemName(*f.arr);
        // items in the array's namespace, or in none under an unqualified array element
        if (!(t.flags & kUnqualified)) f.itemNs = f.arr->ns;
        f.anyItem = rpc_ || attr(atts, ns::kSoapEncoding, "arrayType") != nullptr;
        if (rpc_ && !atts.empty())
          if (const XmlAttribute* type = simpleType(atts))
            throw Error(std::string(t.what ? t.what : "an array") + ": an element of type '" +
                        std::string(type->value.substr(0, 60)) + "' where an array belongs");
        if (f.anyItem) encodedLayout(f, atts);
        break;
      case ValueKind::XmlDocument:
        f.kind = FrameKind::Capture;
        f.target = t.storage;
        f.captureDepth = 0;
        capture_.text.clear();
        if (t.flags & kElementRef) {
          // the element itself is the document
          f.ref = true;
          frames_.push_back(f);
          captureStart(*currentName_, atts);
          return;
        }
        break;
      default:
        if (simple(t.kind)) {  // a simple value: read with no frame of its own
          if (rpc_) {
            std::string uri, local;
            xsiType(atts, uri, local);
            if (declaresArray(atts, uri, local))
              throw Error(std::string(t.what ? t.what : "a value") + ": an array where a simple value belongs");
          }
          leaf_ = {t.kind, t.type, t.storage, t.what};
          inLeaf_ = true;
          clearText();
          return;
        }
        f.kind = FrameKind::Value;
        f.vkind = t.kind;
        f.vtype = t.type;
        f.target = t.storage;
        {
          // A variant is what its xsi:type and SOAP-ENC:arrayType declare (an item of a variant
          // array that declares neither, what the array's arrayType gives its items): an array only
          // when it says so, a simple value of that type otherwise, its text checked as one where
          // XML Schema names the type. An item declaring a type of its own must be of the type the
          // array gives its items or derived from it (SOAP 1.1, 5.4.2).
          TypeName& type = anyTypes_.emplace_back();
          const XmlAttribute* typed = typeAttr(atts);
          const XmlAttribute* arrayType = atts.empty() ? nullptr : attr(atts, ns::kSoapEncoding, "arrayType");
          if (typed) qname(typed, typed->value, type.ns, type.local);
          if (arrayType) {
            type = arrayShape(arrayType);
          } else if (type.ns == ns::kSoapEncoding && type.local == "Array") {
            type = {{}, {}, 1};  // an array of items of any type
          }
          if (t.itemType && (t.itemType->arrays > 0 || !t.itemType->local.empty())) {
            if (!typed && !arrayType) type = *t.itemType;
            else itemOfType(type, *t.itemType, arrayType ? arrayType->value : typed->value, t.what);
          }
          f.checkedAs = type.arrays ? ValueKind::String : schemaKind(type.ns, type.local);
          if (type.arrays > 0) {
            *static_cast<AnyValue*>(t.storage) = AnyValue::ofArray({});
            f.anyArray = true;
            encodedLayout(f, atts);
            TypeName items = type;
            --items.arrays;
            itemTypes_.push_back(std::move(items));
          }
        }
        clearText();
        break;
    }
    frames_.push_back(f);
  }

  // What a variant's SOAP-ENC:arrayType declares it: an array, of arrays for each bracket pair
  // before its size ("xsd:int[2]": one level around xsd:int; "xsd:int[][2]", two), of items of
  // any type where it names xsd:anyType, xsd:ur-type or SOAP-ENC:Array ("SOAP-ENC:Array[2]": two
  // levels around any type).
  TypeName arrayShape(const XmlAttribute* a) {
    TypeName shape;
    std::string_view v = trim(a->value);
    const auto open = v.find('[');
    if (open == std::string_view::npos) return {{}, {}, 1};
    for (std::size_t i = open; i < v.size(); ++i) shape.arrays += v[i] == '[';
    qname(a, trim(v.substr(0, open)), shape.ns, shape.local);
    if (shape.ns == ns::kSoapEncoding && shape.local == "Array") ++shape.arrays, shape.local.clear();
    if (schemaNs(shape.ns) && (shape.local == "anyType" || shape.local == "ur-type")) shape.local.clear();
    if (shape.local.empty()) shape.ns.clear();
    return shape;
  }

  // Checks the type `type` that an item of a variant array declares (`written` as the message
  // writes it) against `expected`, the type the array's arrayType gives its items, and completes
  // what the item leaves open from it (the items of an item that is an array of any type). A
  // simple type of XML Schema's is known: an item's type is refused when it is not the expected
  // one nor derived from it, or where an array belongs or a simple value does; one of another
  // namespace is known only to its peer and is taken as it says.
  void itemOfType(TypeName& type, const TypeName& expected, std::string_view written, const char* what) {
    auto shown = [](const TypeName& n) {
      std::string s = n.local.empty() ? "any type" : "'" + n.local.substr(0, 60) + "'";
      for (std::uint32_t i = 0; i < n.arrays; ++i) s = "arrays of " + s;
      return s;
    };
    const bool anyItems = type.arrays > 0 && type.local.empty();
    bool fits = anyItems ? type.arrays <= expected.arrays : type.arrays == expected.arrays;
    if (fits && !type.local.empty() && !expected.local.empty()) {
      const bool known = schemaNs(type.ns) || type.ns == ns::kSoapEncoding;
      const bool knownBase = schemaNs(expected.ns) || expected.ns == ns::kSoapEncoding;
      if (known && knownBase) fits = derivesFrom(type.local, expected.local);
      else if (known) fits = false;  // (a type of XML Schema's derives from none of another namespace)
    }
    if (!fits)
      throw Error(std::string(what ? what : "an item") + ": an item of type '" + std::string(trim(written).substr(0, 60)) +
                  "' in an array whose SOAP-ENC:arrayType gives its items " + shown(expected) +
                  "; SOAP encoding allows an array's items that type or one derived from it");
    if (anyItems) type = expected;
  }

  // SOAP-ENC:offset of an encoded array, and the size its SOAP-ENC:arrayType declares.
  // A size that cannot be read is refused: taken as none, the array would take any number of items.
  void encodedLayout(Frame& f, Atts atts) {
    if (atts.empty()) return;
    std::size_t n = 0, dims = 0;
    if (const XmlAttribute* t = attr(atts, ns::kSoapEncoding, "arrayType")) {
      const Brackets size = encodedSize(t->value, n, dims);
      if (size == Brackets::Bad)
        throw Error("SOAP-ENC:arrayType '" + std::string(t->value.substr(0, 60)) + "' declares no size that can be read");
      if (size == Brackets::Read) {
        f.declared = static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
        f.sized = true;
      }
    }
    if (const XmlAttribute* o = attr(atts, ns::kSoapEncoding, "offset")) {
      // (an offset at the declared size leaves nothing to transmit: no item may follow it)
      f.next = static_cast<std::uint32_t>(encodedAt(f, *o, "offset", f.declared + std::size_t(1)));
      place(f, 0);
    }
  }

  // An index of an encoded array, refused past what the message could hold and, where
  // SOAP-ENC:arrayType gives the array's size, at `end` or past it.
  std::size_t encodedAt(const Frame& f, const XmlAttribute& a, const char* what, std::size_t end) const {
    std::size_t i = 0, dims = 0;
    if (encodedSize(a.value, i, dims) != Brackets::Read || dims != 1)
      throw Error(std::string("SOAP-ENC:") + what + " '" + std::string(a.value.substr(0, 40)) +
                  "' is no index of an array of one dimension");
    if (i >= maxItems_)
      throw Error(std::string("SOAP-ENC:") + what + " '" + std::string(a.value.substr(0, 40)) +
                  "' lies past any array the message can hold");
    if (f.sized && i >= end)
      throw Error(std::string("SOAP-ENC:") + what + " '" + std::string(a.value.substr(0, 40)) +
                  "' lies outside the " + std::to_string(f.declared) + " items that SOAP-ENC:arrayType declares");
    return i;
  }

  // Where the next item of an encoded array goes: after the last one, or at its
  // SOAP-ENC:position, in any order (SOAP asks for none). `have` is the array's size. The items of
  // an array placed by offset or positions lie inside its declared size, each place taken once;
  // the items past the declared size of an array carried whole are counted, not read
  // (kPastDeclared), and the array refused at its end (see endArray).
  static constexpr std::size_t kPastDeclared = std::numeric_limits<std::size_t>::max();
  std::size_t itemIndex(Frame& f, Atts atts, std::size_t have) {
    std::size_t at = f.placed ? f.next : have;
    const XmlAttribute* p = atts.empty() ? nullptr : attr(atts, ns::kSoapEncoding, "position");
    if (p) {
      at = encodedAt(f, *p, "position", f.declared);
      if (!f.placed) place(f, have);
    }
    if (f.sized && at >= f.declared) {
      if (f.placed)
        throw Error("the encoded array holds more items from its SOAP-ENC:offset on than the " +
                    std::to_string(f.declared) + " that SOAP-ENC:arrayType declares");
      if (f.carried < std::numeric_limits<std::uint32_t>::max()) ++f.carried;
      return kPastDeclared;
    }
    if (at >= maxItems_) throw Error("an encoded array runs past any array the message can hold");
    if (f.placed) {
      std::vector<bool>& taken = places_[f.places];
      if (at < taken.size() && taken[at])
        throw Error(p ? "SOAP-ENC:position '" + std::string(p->value.substr(0, 40)) + "' names a place an item before it took"
                      : "an item of the encoded array goes to a place an item before it took");
      if (at >= taken.size()) {
        budget_.charge(kPlaceGrowth * ((at + 1 - taken.size() + 7) / 8));
        taken.resize(at + 1);
      }
      taken[at] = true;
    }
    f.next = static_cast<std::uint32_t>(at + 1);
    ++f.carried;
    return at;
  }

  // The items of `f` go to places of their own from now on (its offset, or an item's position): the
  // places taken so far are the first `have`.
  void place(Frame& f, std::size_t have) {
    f.placed = true;
    f.places = static_cast<std::uint32_t>(places_.size());
    budget_.charge(sizeof(std::vector<bool>) + (have + 7) / 8);
    places_.emplace_back(have, true);
  }

  // An encoded array is complete: refused when it carried more items than it declares, else
  // filled up to its declared size. Items left out at the end are null (as a server that writes
  // no nil leaves them out), as are those before an offset or between positions.
  void endArray(const Frame& f, std::size_t have, std::vector<AnyValue>* items) {
    if (!f.sized) return;
    if (f.carried > f.declared)
      throw Error(std::string(f.what ? f.what : "an encoded array") + ": the encoded array carries " +
                  std::to_string(f.carried) + " items, more than the " + std::to_string(f.declared) +
                  " that SOAP-ENC:arrayType declares");
    if (f.declared <= have) return;
    if (f.declared > maxItems_) throw Error("SOAP-ENC:arrayType declares an array larger than the message can hold");
    if (items) pad(f, *items, f.declared);
    else pad(f, f.declared);
  }

  // The memory of one place of an array of `k` items, or of a member field of kind `k`: what an
  // empty one costs.
  static std::size_t placeBytes(ValueKind k) {
    switch (k) {
      case ValueKind::String: case ValueKind::WideString: return sizeof(std::string);
      case ValueKind::Integer: return sizeof(std::int32_t);
      case ValueKind::Int64: return sizeof(std::int64_t);
      case ValueKind::SmallInt: return sizeof(std::int16_t);
      case ValueKind::Double: return sizeof(double);
      case ValueKind::Decimal: return sizeof(std::optional<Decimal>);
      case ValueKind::DateTime: return sizeof(std::optional<DateTime>);
      case ValueKind::Bytes: return sizeof(Bytes);
      case ValueKind::AnyType: return sizeof(AnyValue);
      case ValueKind::Array: return sizeof(std::vector<char>);
      case ValueKind::Class: case ValueKind::XmlDocument: return sizeof(void*);
      default: return 1;
    }
  }
  // An array's places grow by doubling: while one grows, the old places and twice as many new
  // ones are held.
  static constexpr std::size_t kPlaceGrowth = 3;

  // The memory of an object of `c`, in a block of the allocator: up to its last member's field
  // (fields stand in their order, a derived class's after its base's) and presence flag.
  static std::size_t objectBytes(const ClassInfo* c) {
    const std::vector<FlatMember>& flat = flatten(c);
    std::size_t end = sizeof(Remotable);
    if (!flat.empty()) {
      const MemberInfo& m = *flat.back().m;
      end = std::max<std::size_t>({end, m.offset + ((m.flags & kUnbounded) ? placeBytes(ValueKind::Array) : placeBytes(m.kind)),
                                   m.specOffset >= 0 ? std::size_t(m.specOffset) + 1 : 0});
    }
    return ((end + 15) & ~std::size_t(15)) + Budget::kHeapBlock;
  }

  // Takes `places` empty places of `bytes` each from the read's budget: a small message that
  // declares millions of places is refused rather than made whole.
  void takeEmpty(const Frame& f, std::size_t places, std::size_t bytes, std::size_t size) {
    if (places <= budget_.left() / bytes) {
      budget_.charge(places * bytes);
      return;
    }
    throw Error(std::string(f.what ? f.what : "an encoded array") + ": the encoded array has " +
                std::to_string(f.sized ? std::size_t(f.declared) : size) + " places and the message carries " +
                std::to_string(f.carried) + " of its items; its empty places would take more memory than " +
                std::to_string(budget_.left()) + " bytes, what a message of its size may still take");
  }

  // Fills the places of an encoded array up to `n` with empty items (null slots for objects).
  void pad(const Frame& f, std::size_t n) {
    const std::size_t have = f.arr->ops->size(f.vec);
    if (n <= have) return;
    takeEmpty(f, n - have, kPlaceGrowth * placeBytes(f.arr->itemKind), n);
    while (f.arr->ops->size(f.vec) < n) {
      f.arr->ops->append(f.vec);
      if (f.arr->itemKind == ValueKind::Class && f.arr->ops->clearLast) f.arr->ops->clearLast(f.vec);
    }
  }
  void pad(const Frame& f, std::vector<AnyValue>& items, std::size_t n) {
    if (n <= items.size()) return;
    takeEmpty(f, n - items.size(), kPlaceGrowth * sizeof(AnyValue), n);
    items.resize(n);
  }

  // An item at the array's end, or at `at`, a place left empty before.
  void appendItem(const ArrayInfo* a, void* vec, Atts atts, const char* what, std::size_t at = kPastDeclared) {
    const bool object = a->itemKind == ValueKind::Class;
    const bool nil = object && isNil(atts);
    budget_.charge(kPlaceGrowth * placeBytes(a->itemKind) +
                   (object && !nil ? objectBytes(static_cast<const ClassInfo*>(a->itemType)) : 0));
    void* item = a->ops->append(vec);
    const bool last = at == kPastDeclared || at + 1 >= a->ops->size(vec);
    if (object) {
      if (nil) {  // a nil item keeps its place as a null slot
        if (a->ops->clearLast) a->ops->clearLast(vec);
        if (!last) a->ops->placeLast(vec, at);
        frames_.emplace_back(FrameKind::Skip);
        return;
      }
      if (!last) item = a->ops->placeLast(vec, at);
      open({ValueKind::Class, a->itemType, item, nullptr, 0, what}, atts, true);
      return;
    }
    if (!last) item = a->ops->placeLast(vec, at);
    open({a->itemKind, a->itemType, item, nullptr, 0, what}, atts);
  }

  void objectFrame(Frame& f, Remotable* obj) {
    f.kind = FrameKind::Object;
    f.cls = &obj->soapClass();
    f.obj = reinterpret_cast<char*>(obj);
    const auto& flat = flatten(f.cls);
    f.flat = flat.data();
    f.flatCount = static_cast<std::uint32_t>(flat.size());
    f.seenAt = static_cast<std::uint32_t>(seen_.size());
    seen_.resize(seen_.size() + flat.size());
  }

  // True when `uri`, a namespace of the message, is `registered`. The parser hands every element
  // under one declaration the same view, whose bytes stay as they are while the message is read:
  // the view last found equal is known equal.
  bool sameNs(std::string_view registered, std::string_view uri) {
    if (uri.data() == seenUri_.data() && uri.size() == seenUri_.size() && registered.data() == seenNs_.data())
      return true;
    if (!sameText(registered, uri)) return false;
    seenUri_ = uri;
    seenNs_ = registered;
    return true;
  }

  void memberStart(Frame& f, std::string_view uri, std::string_view local, Atts atts) {
    const FlatMember* flat = f.flat;
    const std::uint32_t n = f.flatCount;
    const FlatMember* hit = nullptr;
    std::uint32_t at = f.hint < n ? f.hint : 0;
    // By position first: from the member after the last one read, as members mostly come in
    // their order. A literal member is the element of its name in its namespace; SOAP encoding
    // names members unqualified (their contract's namespace is taken too).
    auto matches = [&](const FlatMember& c) {
      return sameText(c.name, local) && (c.anyNs || sameNs(c.ns, uri) || (rpc_ && uri.empty()));
    };
    if (n > 0 && matches(flat[at])) {
      hit = &flat[at];
    } else {
      for (std::uint32_t k = 1, i = at + 1; k < n; ++k, ++i) {
        if (i == n) i = 0;
        if (matches(flat[i])) {
          hit = &flat[i];
          at = i;
          break;
        }
      }
    }
    if (!hit) {
      frames_.emplace_back(FrameKind::Skip);
      return;
    }
    const MemberInfo& m = *hit->m;
    f.hint = (m.flags & kUnbounded) ? at : at + 1;
    // A member given twice is read the first time, as a peer that reads by name reads it (the
    // items of an unbounded member are the elements of its name, each one read)
    if (!(m.flags & kUnbounded)) {
      char& seen = seen_[f.seenAt + at];
      if (seen) {
        frames_.emplace_back(FrameKind::Skip);
        return;
      }
      seen = 1;
    }
    if (m.specOffset >= 0) *reinterpret_cast<bool*>(f.obj + m.specOffset) = true;
    void* field = f.obj + m.offset;
    if (m.flags & kUnbounded) {
      auto* a = static_cast<const ArrayInfo*>(m.type);
      appendItem(a, field, atts, m.itemName);
      return;
    }
    if (atts.empty() && simple(m.kind)) {  // as in open, without making a Target
      leaf_ = {m.kind, m.type, field, m.name};
      inLeaf_ = true;
      clearText();
      return;
    }
    open({m.kind, m.type, field, m.itemName, m.flags, m.name}, atts);
  }

  // Copies an element of a captured document (see CaptureWriter).
  void captureStart(const XmlName& n, Atts atts) {
    Frame& f = frames_.back();
    const bool root = f.captureDepth++ == 0;
    const std::span<const XmlBinding> decls = root ? bindings() : declaredHere();
    std::size_t bytes = n.prefix.size() + n.local.size() + 4;  // (the end tag's are the start tag's)
    for (auto& a : atts) bytes += a.prefix.size() + a.local.size() + kEscaped * a.value.size() + 5;
    for (auto& d : decls) bytes += d.prefix.size() + kEscaped * d.uri.size() + 10;
    room(capture_.text, 2 * bytes);
    if (root) capture_.startRoot(n, atts, decls);
    else capture_.start(n, atts, decls);
  }

  // The ids of an encoded message read as it is parsed (a recorded one has its own): each once, as
  // SOAP encoding asks and as peers that read references refuse a second.
  struct KeyedHash {
    std::size_t operator()(std::string_view v) const { return detail::keyedHash(v); }
  };
  void noteIds(Atts atts) {
    for (auto& a : atts) {
      if (a.local != "id" || !a.uri.empty() || a.value.empty()) continue;
      budget_.charge(kIdBytes + Budget::text(a.value.size()));
      std::string_view id = a.value;
      if (id.data() < input_.data() || id.data() + id.size() > input_.data() + input_.size())
        id = idCopies_.emplace_back(id);  // (a value the parser decoded stays in its buffer only for now)
      if (!ids_.insert(id).second)
        throw Error("two elements of the message have the id '" + std::string(id.substr(0, 60)) + "'");
    }
  }
  static constexpr std::size_t kIdBytes = 48;  // an entry of `ids_`

  [[gnu::always_inline]] inline void start(const XmlName& name, Atts atts) {
    currentName_ = &name;
    if (rpc_ && !replay_ && !atts.empty()) noteIds(atts);
    const std::string_view uri = name.uri, local = name.local;
    if (inLeaf_)
      return fail(std::string(leaf_.what ? leaf_.what : "a value") + ": a text value holds no element (<" +
                  std::string(local.substr(0, 60)) + "> found)");
    if (frames_.empty()) {
      sawRoot_ = true;
      if (mode_ == Mode::Object) {
        objectFrame(frames_.emplace_back(FrameKind::Object), root_);
      } else if (mode_ == Mode::Document) {
        Frame d(FrameKind::Capture);
        d.ref = true;
        frames_.push_back(d);
        captureStart(name, atts);
      } else if ((mode_ == Mode::Bare || mode_ == Mode::Fault) && uri == ns::kSoapEnvelope && local == "Fault") {
        sawFault_ = true;
        frames_.emplace_back(FrameKind::Fault);
      } else if (mode_ == Mode::Fault && (uri != ns::kSoapEnvelope || local != "Envelope")) {
        noFault();
      } else if (mode_ == Mode::Bare) {
        if (parts_.empty()) {
          frames_.emplace_back(FrameKind::Skip);
          return;
        }
        if (!bareName_.empty() && (local != bareName_ || uri != bareNs_))
          return fail("the answer is " + element(uri, local) + ", not " + element(bareNs_, bareName_));
        Part& p = parts_.front();
        p.got = true;
        open({p.kind, p.type, p.storage, p.itemName.empty() ? nullptr : p.itemName.c_str(), 0, p.name.c_str()}, atts);
      } else {
        if (uri != ns::kSoapEnvelope || local != "Envelope")
          return fail(std::string("the ") + (mode_ == Mode::Request ? "request" : "response") +
                      " is not a SOAP 1.1 envelope");
        frames_.emplace_back(FrameKind::Envelope);
      }
      return;
    }
    Frame& f = frames_.back();
    // A SOAP Fault is the Body's one child (see FrameKind::Body, Wrapper); one anywhere else (in
    // the Header, an item of an array, a member) is refused rather than passed over. A document
    // being captured may hold one as any other element.
    if (local.size() == 5 && uri.size() == ns::kSoapEnvelope.size() && f.kind != FrameKind::Body &&
        f.kind != FrameKind::Wrapper && f.kind != FrameKind::Capture && local == "Fault" && uri == ns::kSoapEnvelope)
      return fail("a SOAP Fault inside " + std::string(f.what ? f.what : f.kind == FrameKind::Header ? "the SOAP Header" : noun()) +
                  ": a fault must be the Body's one child");
    switch (f.kind) {
      case FrameKind::Value:
        if (f.vkind == ValueKind::AnyType && f.anyArray) {  // a variant array: each child an item
          auto& v = *static_cast<AnyValue*>(f.target);
          const std::size_t at = itemIndex(f, atts, v.items.size());
          if (at == kPastDeclared) {
            frames_.emplace_back(FrameKind::Skip);
            break;
          }
          AnyValue* item = at < v.items.size() ? &v.items[at] : nullptr;  // a place left empty before
          if (!item) {
            pad(f, v.items, at);
            budget_.charge(kPlaceGrowth * sizeof(AnyValue));
            item = &v.items.emplace_back();
          }
          open({ValueKind::AnyType, nullptr, item, nullptr, kNillable, "item", &itemTypes_.back()}, atts);
          break;
        }
        if (f.vkind == ValueKind::AnyType) {
          const TypeName& type = anyTypes_.back();
          return fail(std::string(f.what ? f.what : "a variant") + ": a variant holds a simple value or an array, and " +
                      (type.local.empty() ? std::string("one of no type") : "one of type '" + type.local.substr(0, 60) + "'") +
                      " holds no element (<" + std::string(local.substr(0, 60)) + "> found; an array says so by "
                      "SOAP-ENC:Array or SOAP-ENC:arrayType)");
        }
        // a fault's texts are read whatever they hold; a value's text holds no element
        if (f.target == &fault_ || f.target == &faultCode_) {
          frames_.emplace_back(FrameKind::Skip);
          break;
        }
        return fail(std::string(f.what ? f.what : "a value") + ": a text value holds no element (<" +
                    std::string(local.substr(0, 60)) + "> found)");
      case FrameKind::Skip:
      case FrameKind::Document:
        frames_.emplace_back(FrameKind::Skip);
        break;
      case FrameKind::Capture:
        if (done_) return fail("an XML document holds one root element");
        captureStart(name, atts);
        break;
      case FrameKind::Object: memberStart(f, uri, local, atts); break;
      case FrameKind::Array:
        if (f.anyItem) {
          const std::size_t at = itemIndex(f, atts, f.arr->ops->size(f.vec));
          if (at == kPastDeclared) {
            frames_.emplace_back(FrameKind::Skip);
            break;
          }
          pad(f, at);
          appendItem(f.arr, f.vec, atts, f.itemName, at);
        } else if (local == f.itemName && uri == f.itemNs) {
          appendItem(f.arr, f.vec, atts, f.itemName);
        } else {
          frames_.emplace_back(FrameKind::Skip);
        }
        break;
      case FrameKind::Envelope:
        frames_.emplace_back(uri != ns::kSoapEnvelope ? FrameKind::Skip
                             : local == "Body"        ? FrameKind::Body
                             : local == "Header"      ? FrameKind::Header
                                                      : FrameKind::Skip);
        break;
      case FrameKind::Header:
        // The layer processes no header entry: one that must be understood by whoever reads the
        // message (no actor, or the next one) fails the read with the fault SOAP gives for it.
        if (const XmlAttribute* mu = atts.empty() ? nullptr : attr(atts, ns::kSoapEnvelope, "mustUnderstand");
            mu && (trim(mu->value) == "1" || trim(mu->value) == "true")) {
          const XmlAttribute* actor = attr(atts, ns::kSoapEnvelope, "actor");
          if (!actor || trim(actor->value) == ns::kSoapActorNext) {
            if (error_.empty()) mustUnderstand_ = true;
            return fail("the header entry " + element(uri, local) + " must be understood, and it is not");
          }
        }
        frames_.emplace_back(FrameKind::Skip);
        break;
      case FrameKind::Body: {
        // SOAP 1.1 puts a fault alone in the Body: a fault beside the answer, or a second one,
        // is refused rather than taken or passed over.
        const bool fault = mode_ != Mode::Request && uri == ns::kSoapEnvelope && local == "Fault";
        if (sawFault_ && fault) return fail("the SOAP Body holds two Faults");
        if (sawFault_ || (fault && sawWrapper_))
          return fail("the SOAP Body holds a Fault beside " + (fault ? wrapperName_ : std::string(local.substr(0, 100))) +
                      ": a fault must be the Body's one child");
        if (fault && mode_ == Mode::Response && !rpc_ && !replay_ && detail::mayReference(input_, charset_)) {
          // (its texts may be references, as a Fault of any style may hold them: see read)
          faultWithReferences_ = true;
          frames_.emplace_back(FrameKind::Skip);
          parser_->stop();
        } else if (fault) {
          sawFault_ = true;
          frames_.emplace_back(FrameKind::Fault);
        } else if (mode_ == Mode::Fault) {
          noFault();
        } else if (sawWrapper_) {
          frames_.emplace_back(FrameKind::Skip);
        } else if (mode_ == Mode::Request && local != wrapperName_) {
          fail("the request calls " + std::string(local.substr(0, 100)) + ", not " + wrapperName_);
        } else if (mode_ == Mode::Response && local != wrapperName_ && local != wrapperAlias_) {
          fail("the response answers " + std::string(local.substr(0, 100)) + ", not " + wrapperName_);
        } else if (uri != wrapperNs_) {
          fail(std::string(mode_ == Mode::Request ? "the request's " : "the response's ") +
               std::string(local.substr(0, 100)) + " is in the namespace '" + std::string(uri.substr(0, 100)) +
               "', not in '" + wrapperNs_ + "'");
        } else {
          sawWrapper_ = true;
          frames_.emplace_back(FrameKind::Wrapper);
        }
        break;
      }
      case FrameKind::Fault:
        // (a value given twice is read the first time, as members are)
        if ((local == "faultstring" && !sawFaultString_) || (local == "faultcode" && !sawFaultCode_)) {
          Frame v(FrameKind::Value);
          v.vkind = ValueKind::String;
          v.target = local == "faultcode" ? &faultCode_ : &fault_;
          (local == "faultcode" ? sawFaultCode_ : sawFaultString_) = true;
          clearText();
          frames_.push_back(v);
        } else if (local == "detail" && !sawDetail_) {
          sawDetail_ = true;
          Frame d(FrameKind::Capture);
          d.detail = true;
          capture_.text.clear();
          frames_.push_back(d);
        } else {
          frames_.emplace_back(FrameKind::Skip);
        }
        break;
      case FrameKind::Wrapper: {
        if (mode_ == Mode::Response && uri == ns::kSoapEnvelope && local == "Fault")
          return fail("the " + wrapperName_ + " element holds a SOAP Fault: a fault must be the Body's one child");
        // Literal parts are the elements of their names in their namespaces; rpc parts are
        // unqualified (or in the operation's namespace).
        const bool rpcPart = rpc_ && (uri.empty() || uri == wrapperNs_);
        Part* hit = nullptr;
        for (auto& p : parts_)
          if (!p.got && p.name == local && (rpc_ ? rpcPart : uri == p.ns)) {
            hit = &p;
            break;
          }
        // The result under another name: "return" (rpc peers, Java document-style services,
        // unqualified or in the result's namespace); in rpc style, where no element of the
        // wrapper bears the result's name or "return", the first accessor that names no var or
        // out parameter (SOAP's first accessor, whatever its name).
        if (!hit && mode_ == Mode::Response && resultFirst_ && !parts_.front().got &&
            (rpc_ ? rpcPart && (local == "return" || (!namesParameter(local) && !resultNamed()))
                  : local == "return" && (uri.empty() || uri == parts_.front().ns)))
          hit = &parts_.front();
        if (!hit) {
          frames_.emplace_back(FrameKind::Skip);
          break;
        }
        hit->got = true;
        open({hit->kind, hit->type, hit->storage, hit->itemName.empty() ? nullptr : hit->itemName.c_str(),
              hit->flags, hit->name.c_str()},
             atts);
        break;
      }
    }
  }

  [[gnu::always_inline]] inline void end(const XmlName& name) {
    if (inLeaf_) {
      inLeaf_ = false;
      const std::string_view text = textView_.empty() ? std::string_view(text_) : textView_;
      if (text.size() >= 16) budget_.charge(Budget::text(text.size()));  // (a number's text is kept by none)
      std::string_view t;
      if (leaf_.kind == ValueKind::String) {  // most values are texts
        auto* target = static_cast<std::string*>(leaf_.target);
        target->clear();
        target->append(text);
      } else if (leaf_.kind == ValueKind::Decimal && Decimal::valid(t = trim(text))) {
        static_cast<std::optional<Decimal>*>(leaf_.target)->emplace(t);
      } else {  // (a decimal that is none is refused here, with its message)
        try {
          store(leaf_.kind, leaf_.type, leaf_.target, text);
        } catch (const Error& e) {
          return fail(leaf_.what ? std::string(leaf_.what) + ": " + e.what() : std::string(e.what()));
        }
      }
      clearText();
      return;
    }
    Frame& f = frames_.back();
    if (f.kind == FrameKind::Capture) {
      if (f.captureDepth > 0) {
        capture_.end(name, --f.captureDepth == 0);
        if (f.captureDepth > 0 || !f.ref) return;
      }
      budget_.charge(sizeof(XmlDocument) + Budget::kHeapBlock);  // (its text taken as it grew)
      if (f.detail) {
        detail_ = std::move(capture_.text);
        capture_.text.clear();
        frames_.pop_back();
        return;
      }
      if (f.target && !capture_.text.empty()) {
        auto doc = std::make_unique<XmlDocument>();
        ReaderAccess::set(*doc, std::move(capture_.text), capture_.rootName, capture_.rootNs);
        *static_cast<std::unique_ptr<XmlDocument>*>(f.target) = std::move(doc);
      }
      if (mode_ == Mode::Document) {
        f.captureDepth = 0;
        f.target = nullptr;
        done_ = true;
        return;
      }
      capture_.text.clear();
      frames_.pop_back();
      return;
    }
    if (f.kind == FrameKind::Array && f.anyItem) endArray(f, f.arr->ops->size(f.vec), nullptr);
    if (f.kind == FrameKind::Value) {
      const bool any = f.vkind == ValueKind::AnyType;
      if (f.anyArray) {
        auto& items = static_cast<AnyValue*>(f.target)->items;
        endArray(f, items.size(), &items);
      }
      if (!f.anyArray) {
        budget_.charge(Budget::text(text_.size() + textView_.size()) +
                       (any ? Budget::text(anyTypes_.back().local.size()) +
                                  Budget::text(std::max(anyTypes_.back().ns.size(), ns::kXsd.size()))
                            : 0));
        try {
          const std::string_view text = textView_.empty() ? std::string_view(text_) : textView_;
          if (f.checkedAs == ValueKind::Bytes) budget_.charge(Budget::text(text.size()));  // (decoded to be checked)
          if (f.checkedAs != ValueKind::String) checkValue(f.checkedAs, text);
          store(f.vkind, f.vtype, f.target, text, any ? &anyTypes_.back() : nullptr);
        } catch (const Error& e) {
          fail(f.what ? std::string(f.what) + ": " + e.what() : std::string(e.what()));
          return;
        }
        clearText();
      }
      if (any) anyTypes_.pop_back();
      if (f.anyArray) itemTypes_.pop_back();
    }
    if (f.placed) places_.pop_back();
    if (f.kind == FrameKind::Object) seen_.resize(f.seenAt);
    frames_.pop_back();
  }

  void startElement(const XmlName& name, Atts atts) override {
    try {
      start(name, atts);
    } catch (const std::bad_alloc&) {
      fail(outOfMemory());
    } catch (const std::length_error&) {
      fail(outOfMemory());
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  void endElement(const XmlName& name) override {
    try {
      end(name);
    } catch (const std::bad_alloc&) {
      fail(outOfMemory());
    } catch (const std::length_error&) {
      fail(outOfMemory());
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  void characters(std::string_view s, bool stable) override {
    if (inLeaf_ && stable && textView_.empty() && text_.empty()) {  // the text of a value, in one piece
      textView_ = s;
      return;
    }
    if (!inLeaf_ && frames_.empty()) return;
    if (inLeaf_ || frames_.back().kind == FrameKind::Value) {
      // A value's text usually comes in one piece, held as a view into the input.
      if (stable && textView_.empty() && text_.empty()) {
        textView_ = s;
        return;
      }
      room(text_, textView_.size() + s.size());
      if (!textView_.empty()) {
        text_.assign(textView_);
        textView_ = {};
      }
      text_.append(s);
    } else if (const Frame& f = frames_.back(); f.kind == FrameKind::Capture && (f.captureDepth > 0 || f.detail)) {
      room(capture_.text, kEscaped * s.size());
      capture_.characters(s);
    } else if (rpc_ && (f.kind == FrameKind::Array || f.kind == FrameKind::Object) && trim(s).size() != 0) {
      // an encoded array or structure holds elements: text there says it is something else
      fail(std::string(f.what ? f.what : f.kind == FrameKind::Array ? "an array" : "a structure") + ": " +
           (f.kind == FrameKind::Array ? "an array" : "a structure") + " holds no text ('" +
           std::string(trim(s).substr(0, 40)) + "' found)");
    }
  }
  // Room in `s` for `more` bytes, taken from the budget before it is made when they do not fit (the
  // old room is held as well while it grows).
  void room(std::string& s, std::size_t more) {
    if (more <= s.capacity() - s.size()) return;
    const std::size_t grown = std::max(2 * s.capacity(), s.size() + more);
    budget_.charge(grown + Budget::kHeapBlock);
    s.reserve(grown);
  }
  static constexpr std::size_t kEscaped = 6;  // the most bytes a captured byte is written as ("&quot;")
  void clearText() {
    if (!text_.empty()) text_.clear();
    textView_ = {};
  }

  ReadLimits limits_;
  XmlParser* parser_ = nullptr;
  std::vector<Frame> frames_;
  std::vector<std::vector<bool>> places_;  // of the placed encoded arrays open, innermost last
  std::vector<char> seen_;  // per member of the objects open (innermost last): read already
  std::vector<TypeName> anyTypes_;  // xsi:type of the AnyType values open, innermost last
  std::vector<TypeName> itemTypes_;  // the items' type of the variant arrays open, innermost last
  std::string text_, error_;
  std::string_view textView_;  // the text of a value, while it is one piece of the input
  std::size_t errorLine_ = 0;
  const XmlName* currentName_ = nullptr;
  std::size_t maxItems_ = 0;  // bound of an encoded array's index
  Budget budget_;
  // The simple value being read, which takes no frame (it holds no element)
  struct Leaf {
    ValueKind kind;
    const TypeInfo* type;
    void* target;
    const char* what;
  } leaf_{};
  bool inLeaf_ = false;
  std::string_view seenUri_, seenNs_;  // see sameNs
  // replay of a recorded message
  Replay* replay_ = nullptr;  // while a recorded message is read again
  std::string_view input_;    // the message
  std::unordered_set<std::string_view, KeyedHash> ids_;  // see noteIds
  std::deque<std::string> idCopies_;
  bool sawRoot_ = false;
  bool done_ = false;
};

}  // namespace

void readObject(std::string_view xml, Remotable& root, const ReadLimits& limits) {
  Reader r(limits);
  r.mode_ = Reader::Mode::Object;
  r.root_ = &root;
  r.run(xml);
}

namespace {

// The wrapper element of `op` in the message, its parameter elements and their item names, as
// registered (external names, ArrayItemName).
struct Wire {
  InterfaceRegistration reg;
  const MethodRegistration* method = nullptr;
  explicit Wire(const InterfaceInfo& intf) { invokableRegistry().find(intf, reg); }
  std::string opName(const OperationInfo& op) {
    method = reg.method(op.name);
    return method && !method->externalName.empty() ? method->externalName : std::string(op.name);
  }
  const ParamRegistration* param(std::string_view name) const {
    if (method)
      for (auto& p : method->params)
        if (p.name == name) return &p;
    return nullptr;
  }
  // `extraFlags`: the method's flags, for the result element.
  Part part(std::string_view name, ValueKind k, const TypeInfo* t, void* storage, std::uint32_t extraFlags = 0) const {
    const ParamRegistration* pr = param(name);
    Part p{pr && !pr->externalName.empty() ? pr->externalName : std::string(name),
           pr ? optionValue(pr->info, "ArrayItemName") : std::string(), k, t, storage, {}, 0};
    // as the writer puts them: in the interface's namespace in document style unless
    // registered unqualified
    const std::uint32_t flags = (pr ? pr->flags : 0) | extraFlags;
    if (!reg.documentStyle()) return p;
    if (flags & kUnqualified) p.flags = kUnqualified;
    else p.ns = reg.ns;
    return p;
  }
};

using detail::checkArgs;

bool sentInRequest(ParamMode m) { return m != ParamMode::Out; }
bool sentInResponse(ParamMode m) { return m == ParamMode::Var || m == ParamMode::Out; }

// Gives the storage of a value of kind `k` the value it has before anything is read into it:
// 0, false, empty, null, no items.
void resetValue(ValueKind k, const TypeInfo* type, void* v) {
  switch (k) {
    case ValueKind::String: case ValueKind::WideString: static_cast<std::string*>(v)->clear(); break;
    case ValueKind::Integer: *static_cast<std::int32_t*>(v) = 0; break;
    case ValueKind::Int64: *static_cast<std::int64_t*>(v) = 0; break;
    case ValueKind::SmallInt: *static_cast<std::int16_t*>(v) = 0; break;
    case ValueKind::Byte: case ValueKind::Enum: *static_cast<std::uint8_t*>(v) = 0; break;
    case ValueKind::Boolean: *static_cast<bool*>(v) = false; break;
    case ValueKind::Double: *static_cast<double*>(v) = 0; break;
    case ValueKind::Decimal: static_cast<std::optional<Decimal>*>(v)->reset(); break;
    case ValueKind::DateTime: static_cast<std::optional<DateTime>*>(v)->reset(); break;
    case ValueKind::AnyType: *static_cast<AnyValue*>(v) = AnyValue(); break;
    case ValueKind::Bytes: static_cast<Bytes*>(v)->clear(); break;
    case ValueKind::Array: static_cast<const ArrayInfo*>(type)->ops->clear(v); break;
    case ValueKind::Class: static_cast<const ClassInfo*>(type)->owned->reset(v, nullptr); break;
    case ValueKind::XmlDocument: static_cast<std::unique_ptr<XmlDocument>*>(v)->reset(); break;
  }
}

}  // namespace

void readResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                  void* result, std::span<void* const> args, const ReadLimits& limits, std::string_view charset) {
  if (!args.empty()) checkArgs(op, args.size());
  Reader r(limits);
  r.mode_ = Reader::Mode::Response;
  r.charset_ = charset;
  Wire wire(intf);
  r.wrapperName_ = wire.opName(op) + "Response";
  r.wrapperAlias_ = std::string(op.name) + "Response";
  r.wrapperNs_ = wire.reg.ns;
  r.rpc_ = !wire.reg.documentStyle();
  std::string resultName = returnName(intf, op);
  if (op.hasResult) {
    Part p = wire.part(resultName, op.resultKind, op.resultType, result, wire.method ? wire.method->flags : 0);
    p.name = resultName;
    r.parts_.push_back(std::move(p));
    r.resultFirst_ = true;
  }
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] && sentInResponse(op.params[i].mode)) {
      // an out parameter is what the answer gives it: one it leaves out is empty, whatever the
      // caller's variable held
      if (op.params[i].mode == ParamMode::Out) resetValue(op.params[i].kind, op.params[i].type, args[i]);
      r.parts_.push_back(wire.part(op.params[i].name, op.params[i].kind, op.params[i].type, args[i]));
    }
  r.run(xml);
  if (!r.sawWrapper_) throw Error("the response holds no " + r.wrapperName_ + " element");
  if (op.hasResult && !r.parts_.front().got)
    throw Error("the response holds no " + resultName + " element");
}

void readResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                  void* result, const ReadLimits& limits, std::string_view charset) {
  readResponse(xml, intf, op, result, {}, limits, charset);
}

void readBareResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                      void* result, const ReadLimits& limits, std::string_view charset) {
  Reader r(limits);
  r.mode_ = Reader::Mode::Bare;
  r.charset_ = charset;
  Wire wire(intf);
  wire.opName(op);
  if (op.hasResult) {
    std::string resultName = returnName(intf, op);
    Part p = wire.part(resultName, op.resultKind, op.resultType, result);
    p.name = resultName;
    r.parts_.push_back(std::move(p));
    // The document element the answer must be: the result type's registered element, a simple
    // value's XML Schema type in the interface's namespace (as .NET services answer); a document
    // result takes any element.
    TypeRegistration reg;
    if (op.resultType && (op.resultKind == ValueKind::Class || op.resultKind == ValueKind::Array ||
                          op.resultKind == ValueKind::Enum)) {
      const bool registered = remotableTypes().findByType(*op.resultType, reg);
      r.bareName_ = registered ? std::string(reg.xmlName()) : std::string(op.resultType->xmlName);
      r.bareNs_ = registered ? reg.ns : std::string(op.resultType->ns);
    } else if (const char* simple = xsdTypeName(op.resultKind)) {
      r.bareName_ = simple;
      r.bareNs_ = wire.reg.ns;
    }
  }
  r.run(xml);
}

void readFault(std::string_view xml, const ReadLimits& limits, std::string_view charset) {
  Reader r(limits);
  r.mode_ = Reader::Mode::Fault;
  r.charset_ = charset;
  try {
    r.run(xml);
  } catch (const Fault&) {
    throw;
  } catch (const Error&) {
    if (r.sawFault_) throw;  // a fault, misplaced or cut short
  }
}

void readRequest(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                 std::span<void* const> args, const ReadLimits& limits) {
  checkArgs(op, args.size());
  Reader r(limits);
  r.mode_ = Reader::Mode::Request;
  Wire wire(intf);
  if (!wire.reg.intf) throw Error(std::string("interface ") + intf.name + " is not registered");
  r.rpc_ = !wire.reg.documentStyle();
  r.wrapperName_ = wire.opName(op);
  r.wrapperNs_ = wire.reg.ns;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] && sentInRequest(op.params[i].mode))
      r.parts_.push_back(wire.part(op.params[i].name, op.params[i].kind, op.params[i].type, args[i]));
  r.run(xml);
  if (!r.sawWrapper_) throw Error("the request holds no " + r.wrapperName_ + " element");
}

std::unique_ptr<XmlDocument> XmlDocument::parse(std::string_view text) {
  Reader r(ReadLimits{});
  r.mode_ = Reader::Mode::Document;
  r.run(text);
  auto doc = std::make_unique<XmlDocument>();
  ReaderAccess::set(*doc, std::move(r.capture_.text), std::move(r.capture_.rootName),
                    std::move(r.capture_.rootNs));
  return doc;
}

}  // namespace kevra::soap
