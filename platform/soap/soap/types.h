#pragma once
// Data model of the SOAP runtime: the remotable root class, value holders and the descriptor
// tables that the contract generator (tools/soapgen) emits for every contract type.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kevra::soap {

// Namespaces every contract refers to, each in one place.
namespace ns {
inline constexpr std::string_view kTempuri = "http://tempuri.org/";
inline constexpr std::string_view kDataContractRoot = "http://schemas.datacontract.org/2004/07/";
inline constexpr std::string_view kArrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
inline constexpr std::string_view kMessage = "http://schemas.microsoft.com/Message";
inline constexpr std::string_view kSoapEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kSoapEncoding = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view kXsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kXsi = "http://www.w3.org/2001/XMLSchema-instance";
// XML Schema's namespace in its drafts, as peers of their time name its types
inline constexpr std::string_view kXsd1999 = "http://www.w3.org/1999/XMLSchema";
inline constexpr std::string_view kXsd2000 = "http://www.w3.org/2000/10/XMLSchema";
// ... and its instance namespace in those drafts (where xsi:null stood for xsi:nil)
inline constexpr std::string_view kXsi1999 = "http://www.w3.org/1999/XMLSchema-instance";
inline constexpr std::string_view kXsi2000 = "http://www.w3.org/2000/10/XMLSchema-instance";
inline constexpr std::string_view kSoapActorNext = "http://schemas.xmlsoap.org/soap/actor/next";
}  // namespace ns

// Errors of writing and reading messages (malformed or hostile input, unknown enumeration value).
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A SOAP fault answered by the peer: its faultcode ("s:Client", "SOAP-ENV:Server", ...), its
// faultstring (may be empty) and the inner XML of its detail element (empty when it has none).
class Fault : public Error {
 public:
  Fault(std::string code, std::string text, std::string detail);
  const std::string& code() const { return code_; }
  const std::string& text() const { return text_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string code_, text_, detail_;
};

// Member flags, as the registrations carry them.
enum MemberFlag : std::uint8_t {
  kOptional = 1,
  kUnbounded = 2,
  kNillable = 4,
  kUnqualified = 8,
  kElementRef = 128,
};

struct ClassInfo;

// Root of every data-contract class.
class Remotable {
 public:
  Remotable() = default;
  Remotable(const Remotable&) = delete;
  Remotable& operator=(const Remotable&) = delete;
  virtual ~Remotable();
  virtual const ClassInfo& soapClass() const = 0;
};

// The lexical text of a decimal or a date-time. Up to kInline bytes (any .NET decimal, a date-time
// with seven fraction digits and an offset) it stands in the value itself, so that reading one
// allocates nothing; a longer text goes to the heap.
class LexicalText {
 public:
  static constexpr std::size_t kInline = 39;
  LexicalText() noexcept = default;
  LexicalText(std::string_view s) { init(s); }
  LexicalText(const char* s) : LexicalText(std::string_view(s)) {}
  LexicalText(const std::string& s) : LexicalText(std::string_view(s)) {}
  LexicalText(const LexicalText& o) { init(o.view()); }
  LexicalText(LexicalText&& o) noexcept { take(o); }
  LexicalText& operator=(const LexicalText& o) {
    if (this != &o) *this = LexicalText(o);
    return *this;
  }
  LexicalText& operator=(LexicalText&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  LexicalText& operator=(std::string_view s) { return *this = LexicalText(s); }
  ~LexicalText() { release(); }

  std::string_view view() const noexcept {
    if (size_ != kHeap) return {buf_, size_};
    const Heap h = heap();
    return {h.data, h.size};
  }
  operator std::string_view() const noexcept { return view(); }
  const char* data() const noexcept { return view().data(); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size_ == 0; }
  std::string str() const { return std::string(view()); }

  friend bool operator==(const LexicalText& a, std::string_view b) noexcept { return a.view() == b; }
  template <class Stream>
  friend Stream& operator<<(Stream& os, const LexicalText& t) {
    return os << t.view();
  }

 private:
  static constexpr std::uint8_t kHeap = 0xFF;
  struct Heap {
    char* data;
    std::size_t size;
  };
  Heap heap() const noexcept {
    Heap h;
    std::memcpy(&h, buf_, sizeof h);
    return h;
  }
  void init(std::string_view s) {
    const std::size_t n = s.size();
    const char* p = s.data();
    if (n > kInline) {
      initHeap(s);
      return;
    }
    if (n >= 16) {
      std::memcpy(buf_, p, n);
    } else if (n >= 8) {  // two words, overlapping where the text is shorter than 16
      std::memcpy(buf_, p, 8);
      std::memcpy(buf_ + n - 8, p + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(buf_, p, 4);
      std::memcpy(buf_ + n - 4, p + n - 4, 4);
    } else {
      for (std::size_t i = 0; i < n; ++i) buf_[i] = p[i];
    }
    size_ = static_cast<std::uint8_t>(n);
  }
  void initHeap(std::string_view s);
  void take(LexicalText& o) noexcept {
    std::memcpy(buf_, o.buf_, sizeof buf_);
    size_ = o.size_;
    o.size_ = 0;
  }
  void release() noexcept {
    if (size_ == kHeap) delete[] heap().data;
    size_ = 0;
  }

  char buf_[kInline];
  std::uint8_t size_ = 0;  // kHeap: a Heap stands in buf_
};
static_assert(sizeof(LexicalText) == 40);

// xs:decimal and xs:dateTime keep their lexical text, so no digit or offset is lost. The text is
// checked against the XML Schema lexical form when a message is written or read. A member, item
// or parameter holds one as std::optional (empty: nil).
struct Decimal {
  LexicalText text;
  Decimal() = default;
  explicit Decimal(std::string_view t) : text(t) {}
  // `units` / 10^scale, e.g. fromUnits(123450, 2) is "1234.50".
  static Decimal fromUnits(std::int64_t units, int scale);
  // The shortest text that reads back as `v`; throws Error for NaN and infinities.
  static Decimal fromDouble(double v);
  double toDouble() const;  // throws Error when the text is no decimal
  // True for [+-]digits[.digits] (at least one digit), as XML Schema writes a decimal.
  static bool valid(std::string_view text) {
    const char* p = text.data();
    const char* const e = p + text.size();
    auto digits = [&p, e] {
      const char* const from = p;
      while (p < e && static_cast<unsigned char>(*p - '0') <= 9) ++p;
      return p > from;
    };
    if (p < e && (*p == '+' || *p == '-')) ++p;
    bool any = digits();
    if (p < e && *p == '.') {
      ++p;
      any = digits() || any;
    }
    return p == e && any;
  }
};
struct DateTime {
  LexicalText text;
  DateTime() = default;
  explicit DateTime(std::string_view t) : text(t) {}
  using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;
  // UTC text with a "Z" offset ("2026-12-15T11:00:00Z", fraction digits when not whole seconds).
  static DateTime fromTimePoint(TimePoint t);
  // The instant the text names; a text with no offset is taken as UTC. Throws Error when the
  // text is no date-time.
  TimePoint toTimePoint() const;
  // True for [-]YYYY-MM-DDThh:mm:ss[.fraction][Z|(+|-)hh:mm] with a real calendar date.
  static bool valid(std::string_view text);
};

// An xs:anyType (Variant) value: a simple XML value with its schema type (written as xsi:type),
// or an array of such values (written as a SOAP-encoded array).
struct AnyValue {
  std::string type;  // the type's local name ("int", "string", ...); empty = no value
  std::string text;  // lexical form
  std::vector<AnyValue> items;  // the items of an array
  bool array = false;
  // The namespace of `type`: XML Schema's for its own types (read as such also where a peer
  // names them in the namespace of one of its drafts, 1999 or 2000/10), or the one the message
  // gives it ("urn:outro" of an "int" there is no XML Schema int, and its text is not checked).
  std::string typeNs;
  AnyValue() = default;
  AnyValue(std::string t, std::string v, std::string_view tns = ns::kXsd)
      : type(std::move(t)), text(std::move(v)), typeNs(tns) {}
  static AnyValue ofString(std::string v) { return {"string", std::move(v)}; }
  static AnyValue ofInt(std::int64_t v) { return {"int", std::to_string(v)}; }
  static AnyValue ofArray(std::vector<AnyValue> items) {
    AnyValue a;
    a.items = std::move(items);
    a.array = true;
    return a;
  }
  bool empty() const { return type.empty() && !array; }
  bool operator==(const AnyValue&) const = default;
};

// An XML document member: one element with its content, parsed with no DTD and no entity
// expansion; `xml()` is its text, `rootName()`/`rootNamespace()` its root element.
class XmlDocument {
 public:
  // Parses `text`; throws Error on malformed input, a DTD or an entity reference.
  static std::unique_ptr<XmlDocument> parse(std::string_view text);
  const std::string& xml() const { return xml_; }
  const std::string& rootName() const { return rootName_; }
  const std::string& rootNamespace() const { return rootNs_; }

 private:
  friend class ReaderAccess;
  std::string xml_, rootName_, rootNs_;
};

using Bytes = std::vector<std::uint8_t>;

// ---- descriptor tables ----

enum class TypeKind : std::uint8_t { Class, Enum, Array, Bytes, Alias };

// How a value is held: what the field, array item or parameter is in C++.
enum class ValueKind : std::uint8_t {
  String,       // std::string (UTF-8)
  Integer,      // std::int32_t
  Int64,        // std::int64_t
  Boolean,      // bool
  Double,       // double
  Decimal,      // std::optional<Decimal> (the text in place, no allocation)
  DateTime,     // std::optional<DateTime>
  AnyType,      // AnyValue
  SmallInt,     // std::int16_t
  Byte,         // std::uint8_t
  Enum,         // enum class : std::uint8_t (type: EnumInfo)
  Array,        // std::vector<...> (type: ArrayInfo)
  Class,        // std::unique_ptr<T> (type: ClassInfo of T)
  Bytes,        // Bytes (type: TypeInfo of kind Bytes)
  WideString,   // std::string of an alias type (type: TypeInfo of kind Alias)
  XmlDocument,  // std::unique_ptr<XmlDocument>
};

struct TypeInfo {
  TypeKind kind;
  const char* name;     // registered name (the C++ type name)
  const char* xmlName;  // XML name
  const char* ns;       // namespace URI
  const char* module;   // contract module that declares it
};

struct EnumInfo : TypeInfo {
  const char* const* values;  // wire texts in ordinal order
  std::uint16_t count;
};

// Operations on a std::unique_ptr<T> field of a class type.
struct OwnedOps {
  Remotable* (*get)(const void* field);
  void (*reset)(void* field, Remotable* value);  // takes ownership; value must be a T
};

// Operations on a std::vector field of an array type.
struct ArrayOps {
  std::size_t (*size)(const void* vec);
  const void* (*at)(const void* vec, std::size_t i);  // item value, or Remotable* for objects
  void* (*append)(void* vec);                         // new default item; for objects the new object
  void (*clearLast)(void* vec) = nullptr;  // object arrays: frees the last item, leaving a null slot
  // Puts the last item at place `to` in place of the item there (which goes); its value, or
  // Remotable* for objects.
  void* (*placeLast)(void* vec, std::size_t to) = nullptr;
  void (*clear)(void* vec) = nullptr;  // empties the array (an object array's items freed)
};

struct ArrayInfo : TypeInfo {
  ValueKind itemKind;
  const TypeInfo* itemType;  // EnumInfo / ClassInfo for those item kinds, else null
  const ArrayOps* ops;
};

struct MemberInfo {
  const char* name;  // XML element name
  ValueKind kind;
  std::uint8_t flags;
  std::uint32_t offset;      // field offset inside the declaring class
  std::int32_t specOffset;   // presence flag offset, -1 when the member has none
  const TypeInfo* type;      // for Enum, Array, Class, Bytes, WideString
  const char* itemName;      // item element name of array members
};

struct ClassInfo : TypeInfo {
  const ClassInfo* base;  // parent contract class (element class: its type class), or null
  const MemberInfo* members;
  std::uint16_t memberCount;
  bool isElementClass;
  Remotable* (*create)();
  const OwnedOps* owned;  // for std::unique_ptr<ThisClass> fields
};

// Operation signatures of invokable interfaces.
enum class ParamMode : std::uint8_t { In, Const, Var, Out };

struct ParamInfo {
  const char* name;
  ValueKind kind;
  const TypeInfo* type;
  ParamMode mode;
};

struct OperationInfo {
  const char* name;
  const ParamInfo* params;
  std::uint16_t paramCount;
  bool hasResult;
  ValueKind resultKind;
  const TypeInfo* resultType;
};

struct InterfaceInfo {
  const char* name;
  const char* guid;
  const char* module;
  const OperationInfo* ops;
  std::uint16_t opCount;
  const OperationInfo* find(std::string_view op) const;
};

// ---- helpers the generated code instantiates ----

namespace detail {
template <class T>
Remotable* ownedGet(const void* f) {
  return static_cast<const std::unique_ptr<T>*>(f)->get();
}
template <class T>
void ownedReset(void* f, Remotable* v) {
  static_cast<std::unique_ptr<T>*>(f)->reset(static_cast<T*>(v));
}
template <class V>
std::size_t vecSize(const void* v) {
  return static_cast<const V*>(v)->size();
}
template <class V>
const void* vecAt(const void* v, std::size_t i) {
  return &(*static_cast<const V*>(v))[i];
}
template <class V>
void* vecAppend(void* v) {
  return &static_cast<V*>(v)->emplace_back();
}
template <class T>
const void* objVecAt(const void* v, std::size_t i) {
  return static_cast<const Remotable*>(
      (*static_cast<const std::vector<std::unique_ptr<T>>*>(v))[i].get());
}
template <class T>
void* objVecAppend(void* v) {
  auto& vec = *static_cast<std::vector<std::unique_ptr<T>>*>(v);
  return static_cast<Remotable*>(vec.emplace_back(std::make_unique<T>()).get());
}
template <class T>
void objVecClearLast(void* v) {
  static_cast<std::vector<std::unique_ptr<T>>*>(v)->back().reset();
}
template <class V>
void* vecPlaceLast(void* v, std::size_t to) {
  auto& vec = *static_cast<V*>(v);
  std::swap(vec[to], vec.back());
  vec.pop_back();
  return &vec[to];
}
template <class V>
void vecClear(void* v) {
  static_cast<V*>(v)->clear();
}
template <class T>
void objVecClear(void* v);
template <class T>
void* objVecPlaceLast(void* v, std::size_t to) {
  auto& vec = *static_cast<std::vector<std::unique_ptr<T>>*>(v);
  std::swap(vec[to], vec.back());
  vec.pop_back();
  return static_cast<Remotable*>(vec[to].get());
}
}  // namespace detail

template <class T>
inline constexpr OwnedOps kOwnedOps = {&detail::ownedGet<T>, &detail::ownedReset<T>};
template <class V>
inline constexpr ArrayOps kVectorOps = {&detail::vecSize<V>, &detail::vecAt<V>, &detail::vecAppend<V>, nullptr,
                                        &detail::vecPlaceLast<V>, &detail::vecClear<V>};
template <class T>
inline constexpr ArrayOps kObjectVectorOps = {&detail::vecSize<std::vector<std::unique_ptr<T>>>,
                                              &detail::objVecAt<T>, &detail::objVecAppend<T>,
                                              &detail::objVecClearLast<T>, &detail::objVecPlaceLast<T>,
                                              &detail::objVecClear<T>};

// Frees the items of an object array one by one (each slot cleared before its item is freed),
// then empties the array: the destructor order of the contracts.
template <class T>
void freeItems(std::vector<std::unique_ptr<T>>& v) {
  for (auto& p : v) {
    T* item = p.release();
    delete item;
  }
  v.clear();
}
template <class T>
void detail::objVecClear(void* v) {
  freeItems(*static_cast<std::vector<std::unique_ptr<T>>*>(v));
}

// The XML Schema type name of a simple value ("string", "int", ..., "base64Binary", "anyType");
// null for enumerations, arrays, objects and documents.
const char* xsdTypeName(ValueKind k);

// The element name of an array's items where none is registered: the XML name of the item type
// ("int", "string", "anyType", ... for simple items).
const char* defaultItemName(const ArrayInfo& a);

// True when `cls` is `base` or derives from it.
bool derivesFrom(const ClassInfo* cls, const ClassInfo* base);

}  // namespace kevra::soap
