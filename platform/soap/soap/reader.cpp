// Streaming reader over the SOAP layer's XML parser, driven by the descriptor tables.
// No DTD is accepted and no entity is expanded; nesting is capped.
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "soap/message.h"
#include "soap/xml_parser.h"

namespace kevra::soap {

void (*blockMapped)(std::ptrdiff_t bytes) = nullptr;

class ReaderAccess {
 public:
  static void set(XmlDocument& d, std::string xml, std::string name, std::string ns) {
    d.xml_ = std::move(xml);
    d.rootName_ = std::move(name);
    d.rootNs_ = std::move(ns);
  }
};

namespace {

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

// Equal texts, compared eight bytes at a time in place (names are mostly 5 to 30 bytes long).
template <class Word>
inline Word load(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
inline bool sameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {  // whole words, the last one overlapping the one before
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (load<std::uint64_t>(p + i) != load<std::uint64_t>(q + i)) return false;
    return load<std::uint64_t>(p + n - 8) == load<std::uint64_t>(q + n - 8);
  }
  if (n >= 4) return load<std::uint32_t>(p) == load<std::uint32_t>(q) && load<std::uint32_t>(p + n - 4) == load<std::uint32_t>(q + n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

inline bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::string_view trim(std::string_view s) {
  if (!s.empty() && !space(s.front()) && !space(s.back())) return s;  // as values mostly come
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

template <class T>
T integer(std::string_view text, const char* what) {
  std::string_view t = trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  T v{};
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
    throw Error("'" + std::string(text.substr(0, 40)) + "' is not a valid " + what);
  return v;
}

double toDouble(std::string_view text) {
  std::string_view t = trim(text);
  if (t == "INF") return std::numeric_limits<double>::infinity();
  if (t == "-INF") return -std::numeric_limits<double>::infinity();
  if (t == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
    throw Error("'" + std::string(text.substr(0, 40)) + "' is not a valid double");
  return v;
}

bool toBool(std::string_view text) {
  std::string_view t = trim(text);
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  throw Error("'" + std::string(text.substr(0, 40)) + "' is not a valid boolean");
}

// Stores `text` as a value of kind `k` into `target`.
void store(ValueKind k, const TypeInfo* type, void* target, std::string_view text,
           std::string_view anyType) {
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
      *static_cast<AnyValue*>(target) = AnyValue(anyType.empty() ? "string" : std::string(anyType), std::string(text));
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

enum class FrameKind : std::uint8_t {
  Document,  // before the document element
  Object,
  Array,
  Value,
  Skip,
  Capture,   // an XML document member being captured (or the detail of a fault)
  Envelope,  // inside soap:Envelope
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
  bool anyItem = false;   // SOAP-encoded: items of any name
  bool anyArray = false;  // Value of a variant that holds an array
  bool detail = false;    // Capture of a fault's detail
  const char* what = nullptr;  // element name, for errors
  // Value
  ValueKind vkind = ValueKind::String;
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

// What one read may take, in memory and work, counted as the read goes: the objects, array places
// and texts it makes, the recording of a message with multi-references, and each element and
// attribute read again through a reference (at a small cost of its own, for the time it takes).
// Together at most kPerByte times the message and kAllowance; past it the message is refused,
// whatever it is made of, and what was read so far is freed with the caller's storage.
class Budget {
 public:
  static constexpr std::size_t kPerByte = 16;
  static constexpr std::size_t kAllowance = std::size_t(64) << 20;
  static constexpr std::size_t kElementWork = 8, kAttributeWork = 8;  // read through a reference
  static constexpr std::size_t kHeapBlock = 16;  // what the allocator adds to each block

  void start(std::size_t messageBytes, const char* message) {
    bytes_ = messageBytes;
    message_ = message;
    limit_ = kPerByte * messageBytes + kAllowance;
    spent_ = 0;
  }
  std::size_t limit() const { return limit_; }
  std::size_t spent() const { return spent_; }
  std::size_t left() const { return limit_ - spent_; }
  // False, with nothing taken, when `bytes` do not fit in what is left.
  bool take(std::size_t bytes) {
    if (bytes > limit_ - spent_) return false;
    spent_ += bytes;
    return true;
  }
  // Throws the refusal when `bytes` do not fit.
  void charge(std::size_t bytes) {
    if (!take(bytes)) [[unlikely]]
      refuse();
  }
  // The memory of a text of `n` bytes kept in a std::string (none up to its inline capacity).
  static std::size_t text(std::size_t n) { return n < 16 ? 0 : n + 1 + kHeapBlock; }
  [[noreturn, gnu::cold, gnu::noinline]] void refuse() const { throw Error(refusal()); }
  std::string refusal() const {
    return "reading " + std::string(message_) + " takes more memory than one of its " + std::to_string(bytes_) +
           " bytes may take (" + std::to_string(kPerByte) + " times its size and " +
           std::to_string(kAllowance >> 20) + " MiB: " + std::to_string(limit_) + " bytes); it was not read";
  }

 private:
  std::size_t bytes_ = 0, limit_ = 0, spent_ = 0;
  const char* message_ = "the message";
};

// Whether the system gives huge pages to the memory that asks for them (read once).
bool hugePagesOffered() {
  static const bool offered = [] {
    std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!f) return false;
    char text[128] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    const std::string_view s(text, n);
    return s.find("[always]") != std::string_view::npos || s.find("[madvise]") != std::string_view::npos;
  }();
  return offered;
}

// A block of a recording's memory. Where the system offers huge pages, a large one is a mapping
// of its own, placed on huge-page boundaries and asking for them: a big message's recording is
// some hundred megabytes written once, whose first touch page by page can take longer than the
// read itself. The mapping goes back to the system as it is freed, leaving the host's heap as it
// was. Elsewhere a block comes from the heap, which can hand back memory a read before freed.
class Block {
 public:
  static constexpr std::size_t kHugePage = std::size_t(2) << 20;
  explicit Block(std::size_t bytes) : bytes_(bytes) {
    if (bytes < 2 * kHugePage || !hugePagesOffered()) {
      p_ = ::operator new(bytes);
      return;
    }
    bytes_ = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* m = mmap(nullptr, bytes_ + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    auto* raw = static_cast<char*>(m);
    auto* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
    if (aligned != raw) munmap(raw, std::size_t(aligned - raw));
    if (const std::size_t after = kHugePage - std::size_t(aligned - raw)) munmap(aligned + bytes_, after);
#ifdef MADV_HUGEPAGE
    madvise(aligned, bytes_, MADV_HUGEPAGE);  // a hint: refused, the block is as any other
#endif
    p_ = aligned;
    mapped_ = true;
    if (blockMapped) blockMapped(static_cast<std::ptrdiff_t>(bytes_));
  }
  Block(Block&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), bytes_(o.bytes_), mapped_(o.mapped_) {}
  Block& operator=(Block&&) = delete;
  ~Block() {
    if (!p_) {
    } else if (!mapped_) {
      ::operator delete(p_);
    } else {
      munmap(p_, bytes_);
      if (blockMapped) blockMapped(-static_cast<std::ptrdiff_t>(bytes_));
    }
  }
  template <class T>
  T* as() const {
    return static_cast<T*>(p_);
  }
  std::size_t bytes() const { return bytes_; }

 private:
  void* p_ = nullptr;
  std::size_t bytes_;
  bool mapped_ = false;
};

// A message kept whole, for the messages whose values stand apart from where they are used:
// SOAP-encoded multi-references (href="#id" pointing at an element with id="id", before or after
// it). Kept small, as a message of many small elements makes as many nodes: each name stored
// once, texts and attribute values in one buffer, children linked.
struct Recording {
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  struct Name {
    std::string uri, local, prefix;
  };
  struct Range {  // a part of `text`
    std::uint32_t at = 0, size = 0;
  };
  struct Attr {
    std::uint32_t name;
    Range value;
  };
  struct Declarations {
    std::vector<std::pair<std::string, std::string>> list;  // in their order
    std::vector<std::uint32_t> byPrefix;  // of an element declaring many: `list` by prefix
  };
  static constexpr std::uint16_t kNoAttribute = std::numeric_limits<std::uint16_t>::max();
  static_assert(XmlParser::kMaxAttributes < kNoAttribute);
  struct Node {
    std::uint32_t name = 0, parent = 0, line = 0;
    std::uint32_t atts = 0;       // in `attrs`
    std::uint32_t decls = kNone;  // in `declarations`
    std::uint32_t next = kNone;   // its next sibling (its first child, if any, follows it)
    Range before;  // the text of its parent just before it
    Range tail;    // its text after its last child (all of it when it has none)
    std::uint16_t attCount = 0;
    std::uint16_t id = kNoAttribute, href = kNoAttribute;  // which of its attributes are id and href
    bool hasHref() const { return href != kNoAttribute; }
  };
  // The elements in document order, in blocks that never move: the first ones each twice the one
  // before, then all of one size (a few whole huge pages), each found by shifts.
  class Nodes {
   public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Node& operator[](std::size_t i) { return const_cast<Node&>(std::as_const(*this)[i]); }
    const Node& operator[](std::size_t i) const {
      const std::size_t j = i + kFirst;
      if (j >= kLarge) return blocks_[kGrowing + (j >> kLargeBit) - 1].as<Node>()[j & (kLarge - 1)];
      const int b = std::bit_width(j) - 1;
      return blocks_[b - kFirstBit].as<Node>()[j - (std::size_t(1) << b)];
    }
    // A block's memory is first written as its elements come (not cleared beforehand: for a big
    // message that first touch is much of the recording's time).
    Node& emplace_back() {
      const std::size_t j = size_ + kFirst;
      if (j >= kLarge ? (j & (kLarge - 1)) == 0 : std::has_single_bit(j)) {
        blocks_.emplace_back(std::min(j, kLarge) * sizeof(Node));
        bytes_ += blocks_.back().bytes();
      }
      return *new (&(*this)[size_++]) Node;
    }
    std::size_t bytes() const { return bytes_ + blocks_.capacity() * sizeof(Block); }

   private:
    static constexpr int kFirstBit = 8, kLargeBit = 17;
    static constexpr std::size_t kFirst = std::size_t(1) << kFirstBit, kLarge = std::size_t(1) << kLargeBit;
    static constexpr std::size_t kGrowing = kLargeBit - kFirstBit;  // the blocks before the large ones
    static_assert(std::is_trivially_destructible_v<Node>);
    static_assert(kLarge * sizeof(Node) % Block::kHugePage == 0);
    std::vector<Block> blocks_;
    std::size_t size_ = 0, bytes_ = 0;
  };
  // The attributes, each element's side by side in one block; a block never moves, and each is
  // twice the one before up to a size.
  class Attrs {
   public:
    // Room for the `n` attributes of an element, and where they stand (see at).
    std::uint32_t add(std::size_t n, Attr*& out) {
      if (blocks_.empty() || used_ + n > size_) {
        if (blocks_.size() == kMaxBlocks) throw Error("the message holds too many attributes");
        size_ = std::max(n, blocks_.empty() ? kFirst : std::min(2 * size_, kLargest));
        blocks_.emplace_back(size_ * sizeof(Attr));
        bytes_ += blocks_.back().bytes();
        used_ = 0;
      }
      out = blocks_.back().as<Attr>() + used_;
      const auto where = static_cast<std::uint32_t>(((blocks_.size() - 1) << kOffsetBits) | used_);
      used_ += n;
      return where;
    }
    const Attr* at(std::uint32_t where) const {
      return blocks_[where >> kOffsetBits].as<Attr>() + (where & ((std::uint32_t(1) << kOffsetBits) - 1));
    }
    std::size_t bytes() const { return bytes_ + blocks_.capacity() * sizeof(Block); }

   private:
    static constexpr int kOffsetBits = 20;
    static constexpr std::size_t kFirst = 256, kLargest = std::size_t(1) << kOffsetBits;
    static constexpr std::size_t kMaxBlocks = std::size_t(1) << (32 - kOffsetBits);
    static_assert(XmlParser::kMaxAttributes <= kLargest);
    static_assert(std::is_trivially_destructible_v<Attr>);
    std::vector<Block> blocks_;
    std::size_t size_ = 0, used_ = 0, bytes_ = 0;
  };
  Nodes nodes;
  std::vector<Name> names;
  Attrs attrs;
  std::vector<Declarations> declarations;
  std::vector<std::uint32_t> withId, withHref;  // the elements that carry an id, an href
  std::string text;  // the texts, and the attribute values that the message does not hold as they are
  std::string_view input;  // the message, where the other attribute values stand
  static constexpr std::uint32_t kInInput = std::uint32_t(1) << 31;  // on a Range's size

  std::string_view at(Range r) const {
    if (r.size & kInInput) return input.substr(r.at, r.size & ~kInInput);
    return std::string_view(text).substr(r.at, r.size);
  }
  // The memory it holds, less its names and declarations (see Recorder::bytes).
  std::size_t bytes() const {
    return nodes.bytes() + attrs.bytes() + text.capacity() +
           declarations.capacity() * sizeof(Declarations) + names.capacity() * sizeof(Name) +
           (withId.capacity() + withHref.capacity()) * sizeof(std::uint32_t);
  }
  const Name& name(const Node& n) const { return names[n.name]; }
  // The first child of the element at `at`: the element after it, when that one is inside it.
  std::uint32_t firstChild(std::uint32_t at) const {
    return at + 1 < nodes.size() && nodes[at + 1].parent == at ? at + 1 : kNone;
  }
  std::span<const Attr> atts(const Node& n) const {
    return n.attCount ? std::span(attrs.at(n.atts), n.attCount) : std::span<const Attr>();
  }
  std::string_view id(const Node& n) const { return n.id == kNoAttribute ? std::string_view() : at(attrs.at(n.atts)[n.id].value); }
  std::string_view href(const Node& n) const { return n.hasHref() ? at(attrs.at(n.atts)[n.href].value) : std::string_view(); }
  std::span<const std::pair<std::string, std::string>> decls(const Node& n) const {
    if (n.decls == kNone) return {};
    return declarations[n.decls].list;
  }
};

// The elements of a recording by their id: one open-addressed table of the ids' places in the
// recording, probed by a hash tag so that a look-up reads the id itself only on a likely match.
// The hash is seeded once per process, so that no message can be written to make its ids collide.
class IdIndex {
 public:
  static constexpr std::uint32_t kNone = Recording::kNone;
  // Room for `n` ids; the memory it takes.
  std::size_t reserve(std::size_t n) {
    std::size_t cap = 16;
    while (cap < n + n / 2) cap <<= 1;  // at most two thirds full
    slots_.assign(cap, Slot{});
    mask_ = cap - 1;
    return cap * sizeof(Slot);
  }
  // The element of id `key` (at `where` in `r`), or the one already there of the same id.
  std::uint32_t insert(const Recording& r, Recording::Range where, std::string_view key, std::uint32_t node) {
    std::uint32_t tag = 0;
    Slot& s = slots_[slotOf(r, key, tag)];
    if (s.tag == 0) s = {tag, node, where};
    return s.node;
  }
  std::uint32_t find(const Recording& r, std::string_view key) const {
    if (slots_.empty()) return kNone;
    std::uint32_t tag = 0;
    const Slot& s = slots_[slotOf(r, key, tag)];
    return s.tag == 0 ? kNone : s.node;
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;  // 0: empty
    std::uint32_t node = kNone;
    Recording::Range key;
  };
  static std::uint64_t seed() {
    static const std::uint64_t s = [] {
      std::uint64_t v = 0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(&v);
      try {
        std::random_device rd;
        v ^= (std::uint64_t(rd()) << 32) ^ rd();
      } catch (...) {
      }
      return v;
    }();
    return s;
  }
  static std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
  }
  static std::uint64_t hash(std::string_view k) {
    std::uint64_t h = seed() ^ (k.size() * 0x94D049BB133111EBull);
    const char* p = k.data();
    std::size_t n = k.size();
    for (; n >= 8; p += 8, n -= 8) h = mix(h, load<std::uint64_t>(p));
    if (n) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, n);
      h = mix(h, w);
    }
    h = (h ^ (h >> 29)) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
  }
  // The slot of `key`, or the empty one where it would go; `tag` its hash tag.
  std::size_t slotOf(const Recording& r, std::string_view key, std::uint32_t& tag) const {
    const std::uint64_t h = hash(key);
    tag = static_cast<std::uint32_t>(h >> 32) | 1;
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.tag == 0 || (s.tag == tag && sameText(r.at(s.key), key))) return i;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// Records a message: names, attributes, declarations and text copied, their memory taken from the
// read's budget as they come.
class Recorder final : public XmlHandler {
 public:
  // `size`: the message's, which its texts and attribute values do not outgrow.
  Recorder(XmlParser& p, Recording& r, Budget& b, std::size_t size) : p_(p), r_(r), budget_(b), before_(b.spent()) {
    std::fill(std::begin(recent_), std::end(recent_), Recording::kNone);
    inputOk_ = size == r_.input.size() && size < Recording::kInInput;
  }

  // What the recording holds, with the names and declarations copied into it.
  std::size_t bytes() const { return r_.bytes() + owned_; }

  void startElement(const XmlName& name, std::span<const XmlAttribute> atts) override {
    const auto at = static_cast<std::uint32_t>(r_.nodes.size());
    if (at >= Recording::kNone - 2) throw Error("the message holds too many elements");
    if (before_ + bytes() + known_.size() * kKnownBytes > budget_.limit()) budget_.refuse();
    Recording::Node& n = r_.nodes.emplace_back();
    n.name = intern(name.uri, name.local, name.prefix);
    n.line = static_cast<std::uint32_t>(std::min<std::size_t>(p_.line(), Recording::kNone));
    if (!open_.empty()) {
      Open& parent = open_.back();
      n.parent = parent.node;
      n.before = std::exchange(parent.text, Recording::Range{});
      if (parent.last != Recording::kNone) r_.nodes[parent.last].next = at;
      parent.last = at;
    }
    n.attCount = static_cast<std::uint16_t>(atts.size());
    if (!atts.empty()) {
      Recording::Attr* out = nullptr;
      n.atts = r_.attrs.add(atts.size(), out);
      for (std::uint16_t i = 0; i < atts.size(); ++i) {
        const XmlAttribute& a = atts[i];
        // SOAP encoding's id and href are unqualified attributes
        if (a.uri.empty() && a.local == "id") {
          n.id = i;
          r_.withId.push_back(at);
        }
        if (a.uri.empty() && a.local == "href") {
          n.href = i;
          r_.withHref.push_back(at);
        }
        out[i] = {intern(a.uri, a.local, a.prefix), value(a.value)};
      }
    }
    if (const auto here = p_.declaredHere(); !here.empty()) {
      n.decls = static_cast<std::uint32_t>(r_.declarations.size());
      Recording::Declarations& d = r_.declarations.emplace_back();
      for (auto& b : here) {
        d.list.emplace_back(std::string(b.prefix), std::string(b.uri));
        owned_ += sizeof(d.list.front()) + Budget::text(b.prefix.size()) + Budget::text(b.uri.size());
      }
      if (d.list.size() > 8) {
        d.byPrefix.resize(d.list.size());
        for (std::uint32_t i = 0; i < d.byPrefix.size(); ++i) d.byPrefix[i] = i;
        std::sort(d.byPrefix.begin(), d.byPrefix.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return d.list[x].first < d.list[y].first; });
      }
    }
    open_.push_back({at, Recording::kNone, {}});
  }
  void endElement(const XmlName&) override {
    r_.nodes[open_.back().node].tail = open_.back().text;
    open_.pop_back();
  }
  void characters(std::string_view s, bool) override {
    if (!open_.empty() && !s.empty()) append(open_.back().text, s);
  }

 private:
  struct Open {
    std::uint32_t node, last;  // the element and its last child so far
    Recording::Range text;     // its text since that child (or its start)
  };
  // True when `v` lies in the message as it stands there.
  bool inInput(std::string_view v) const {
    const std::string_view in = r_.input;
    return inputOk_ && v.data() >= in.data() && v.data() + v.size() <= in.data() + in.size();
  }
  Recording::Range inputRange(std::string_view v) const {
    return {static_cast<std::uint32_t>(v.data() - r_.input.data()), static_cast<std::uint32_t>(v.size()) | Recording::kInInput};
  }
  // An attribute value: where it stands in the message when the parser hands it as it stands
  // there (no reference, no white space to normalise), else a copy.
  Recording::Range value(std::string_view v) { return inInput(v) ? inputRange(v) : keep(v); }
  // Adds the piece `s` to the text `seg`: left where it stands in the message while the pieces
  // follow one another there (as the text between elements and most values come), else copied.
  void append(Recording::Range& seg, std::string_view s) {
    const bool in = inInput(s);
    if (seg.size == 0) {
      seg = in ? inputRange(s) : keep(s);
      return;
    }
    if (seg.size & Recording::kInInput) {
      const std::uint32_t had = seg.size & ~Recording::kInInput;
      if (in && r_.input.data() + seg.at + had == s.data()) {
        seg.size += static_cast<std::uint32_t>(s.size());
        return;
      }
      seg = keep(r_.input.substr(seg.at, had));
    }
    keep(s);  // right after what `seg` holds, the last text copied
    seg.size += static_cast<std::uint32_t>(s.size());
  }
  Recording::Range keep(std::string_view s) {
    if (r_.text.size() + s.size() >= Recording::kNone) throw Error("the texts of the message are too long");
    Recording::Range r{static_cast<std::uint32_t>(r_.text.size()), static_cast<std::uint32_t>(s.size())};
    r_.text.append(s);
    return r;
  }
  // Names come back element after element: the last ones found are looked at first, by a slot of
  // their local name and namespace, before the table of them all.
  std::uint32_t intern(std::string_view uri, std::string_view local, std::string_view prefix) {
    const std::size_t slot =
        (local.size() * 31 + (local.empty() ? 0 : static_cast<unsigned char>(local.back())) +
         (reinterpret_cast<std::uintptr_t>(uri.data()) >> 3)) & (kRecent - 1);
    if (const std::uint32_t k = recent_[slot]; k != Recording::kNone) {
      const Recording::Name& n = r_.names[k];
      if (n.local == local && n.uri == uri && n.prefix == prefix) return k;
    }
    const std::uint32_t k = internSlow(uri, local, prefix);
    recent_[slot] = k;
    return k;
  }
  std::uint32_t internSlow(std::string_view uri, std::string_view local, std::string_view prefix) {
    key_.assign(uri);
    key_ += '\0';
    key_ += local;
    key_ += '\0';
    key_ += prefix;
    auto [it, added] = known_.try_emplace(key_, static_cast<std::uint32_t>(r_.names.size()));
    if (added) {
      r_.names.push_back({std::string(uri), std::string(local), std::string(prefix)});
      owned_ += Budget::text(uri.size()) + Budget::text(local.size()) + Budget::text(prefix.size());
    }
    return it->second;
  }
  // A name's entry in `known_`, while the message is recorded
  static constexpr std::size_t kKnownBytes = 96;
  static constexpr std::size_t kRecent = 64;
  std::uint32_t recent_[kRecent] = {};

  XmlParser& p_;
  Recording& r_;
  Budget& budget_;
  std::size_t before_;     // taken from the budget before the recording began
  std::size_t owned_ = 0;  // the names' and declarations' texts
  bool inputOk_ = false;  // the message is short enough for ranges of it
  std::vector<Open> open_;
  std::unordered_map<std::string, std::uint32_t> known_;  // names by uri, local and prefix
  std::string key_;
};

// "[3]" of SOAP-ENC:offset and SOAP-ENC:position, or the size at the end of SOAP-ENC:arrayType
// ("ns:CepStruct[3]"); false when the text ends in no index of one dimension.
bool encodedIndex(std::string_view v, std::size_t& out) {
  v = trim(v);
  const auto open = v.rfind('[');
  if (open == std::string_view::npos || v.back() != ']') return false;
  std::string_view digits = v.substr(open + 1, v.size() - open - 2);
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return !digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

class Reader final : XmlHandler {
 public:
  Reader(const ReadLimits& limits) : limits_(limits) {}

  // Fault: only a fault is looked for (readFault).
  enum class Mode { Object, Response, Request, Document, Bare, Fault };

  void run(std::string_view xml) {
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
    // no array has more places than the budget has bytes
    maxItems_ = std::min<std::size_t>(budget_.limit(), std::numeric_limits<std::uint32_t>::max() - 1);
    if (rpc_ && mayReference(xml)) {
      Recording recording;
      recording.input = xml;
      {
        Recorder recorder(*parser_, recording, budget_, xml.size());
        parser_->parse(xml, recorder, limits_.maxDepth);
        budget_.charge(recorder.bytes());
      }
      replay(recording);
    } else {
      parser_->parse(xml, *this, limits_.maxDepth);
    }
    if (!error_.empty()) throw Error(error_ + " (line " + std::to_string(errorLine_) + ")");
    if (!sawRoot_) throw Error("the XML holds no element");
    if (sawFault_) throw Fault(faultCode_, fault_, detail_);
  }

  // What the text read is called in errors.
  const char* noun() const {
    return mode_ == Mode::Request ? "the request" : mode_ == Mode::Object || mode_ == Mode::Document ? "the message" : "the answer";
  }

  Mode mode_ = Mode::Object;
  // Object mode
  Remotable* root_ = nullptr;
  // Response and Request modes: the wrapper's elements; in a request the wrapper's name
  std::vector<Part> parts_;
  std::string wrapperName_, wrapperAlias_;  // a response's wrapper may carry either name
  std::string wrapperNs_;                   // the interface's namespace, the wrapper's
  bool sawWrapper_ = false;
  bool rpc_ = false;
  bool resultFirst_ = false;  // parts_[0] is the result
  bool sawFault_ = false;
  std::string fault_, faultCode_, detail_;
  // Bare mode: the document element the result must be (any element when `bareName_` is empty)
  std::string bareName_, bareNs_;
  // Document mode
  std::string capture_, captureRootName_, captureRootNs_;

 private:
  void fail(std::string msg) {
    if (error_.empty()) {
      error_ = std::move(msg);
      errorLine_ = rec_ ? replayLine_ : parser_->line();
    }
    if (!rec_) parser_->stop();
  }

  // ---- multi-references: the message is recorded whole, then read element by element with
  // each href="#id" element read as the element of that id (its attributes and content) ----

  // Only an encoded message with an href attribute in a start tag (or whose text is UTF-16, which
  // this scan does not read) is recorded; the others are read as they are parsed. The text
  // "href" in a value or an attribute value does not count (in a comment or a CDATA section that
  // holds a '<' it may: the message is then recorded for nothing). Each candidate " href=" is
  // placed by the tag around it, read from its '<' on, each byte once in all.
  static bool mayReference(std::string_view xml) {
    if (xml.size() >= 2 && (static_cast<unsigned char>(xml[0]) == 0xFE || static_cast<unsigned char>(xml[0]) == 0xFF))
      return true;
    const char* const b = xml.data();
    const char* const e = b + xml.size();
    const char* read = nullptr;  // how far the tag of the last candidate has been read
    char quote = 0;              // ... inside which quotes
    bool inTag = false;
    for (std::size_t i = xml.find("href"); i != std::string_view::npos; i = xml.find("href", i + 4)) {
      const char* h = b + i;
      if (h == b || !space(h[-1])) continue;
      const char* q = h + 4;
      while (q < e && space(*q)) ++q;
      if (q == e || *q != '=') continue;
      const char* from = read ? read : b;
      if (const void* lt = memrchr(from, '<', std::size_t(h - from))) {  // a tag after the last one
        read = static_cast<const char*>(lt) + 1;
        quote = 0;
        inTag = read < e && *read != '!' && *read != '?' && *read != '/';
      } else if (!read) {
        continue;
      }
      for (; inTag && read < h; ++read) {
        if (quote) {
          if (*read == quote) quote = 0;
        } else if (*read == '"' || *read == '\'') {
          quote = *read;
        } else if (*read == '>') {
          inTag = false;
        }
      }
      if (inTag && !quote) return true;
      read = h;
    }
    return false;
  }

  void replay(const Recording& recording) {
    rec_ = &recording;
    const auto& nodes = recording.nodes;
    if (nodes.empty()) return;
    const std::size_t idBytes = ids_.reserve(recording.withId.size());
    for (const std::uint32_t i : recording.withId) {
      const Recording::Node& n = nodes[i];
      const Recording::Range where = recording.atts(n)[n.id].value;
      if (const std::string_view id = recording.at(where); !id.empty() && ids_.insert(recording, where, id, i) != i) {
        replayLine_ = n.line;
        return fail("two elements of the message have the id '" + std::string(id.substr(0, 60)) + "'");
      }
    }
    resolved_.assign(nodes.size(), kUnresolved);
    replayLine_ = nodes[0].line;
    try {
      budget_.charge(idBytes + resolved_.capacity() * sizeof(std::uint32_t));
      // references that multiply a small message into a huge one are refused before anything
      // of it is read
      if (!eachReadOnce() && expansion() > budget_.left()) budget_.refuse();
    } catch (const Error& e) {
      return fail(e.what());
    }
    walk(0, 1);
  }
  static constexpr std::size_t kEntryBytes = 48;  // an entry of `targetAtts_`

  // True when no element is read more than once: each reference names an independent element
  // of the Body (as servers that share no object write them) that no other reference names.
  bool eachReadOnce() {
    const auto& nodes = rec_->nodes;
    std::vector<bool> named(nodes.size());
    budget_.charge(named.capacity() / 8);
    for (const std::uint32_t h : rec_->withHref) {
      const std::uint32_t c = content(h);
      if (c == Recording::kNone || c == 0 || !isBody(nodes[nodes[c].parent]) || named[c]) return false;
      named[c] = true;
    }
    return true;
  }

  // What an element stands for: the element its href names, followed from reference to
  // reference (an element may carry both an id and an href), or itself when it carries no href.
  // Each href is looked up once in the read. kNone for a reference to no element, outside the
  // message, to itself, or to references that come back to it (see unreadReference).
  std::uint32_t content(std::uint32_t at) {
    const Recording& r = *rec_;
    if (!r.nodes[at].hasHref()) return at;
    if (resolved_[at] != kUnresolved) return resolved_[at] == kBadReference ? Recording::kNone : resolved_[at];
    chain_.clear();
    std::uint32_t k = at, found = kBadReference;
    for (;;) {
      if (!r.nodes[k].hasHref()) {
        found = k;
        break;
      }
      if (resolved_[k] == kResolving) break;  // round to where it started
      if (resolved_[k] != kUnresolved) {
        found = resolved_[k];
        break;
      }
      const std::string_view href = r.href(r.nodes[k]);
      if (href.empty() || href.front() != '#') break;
      const std::uint32_t to = ids_.find(r, href.substr(1));
      if (to == IdIndex::kNone) break;
      resolved_[k] = kResolving;
      chain_.push_back(k);
      k = to;
    }
    for (const std::uint32_t j : chain_) resolved_[j] = found;
    resolved_[at] = found;
    return found == kBadReference ? Recording::kNone : found;
  }
  static constexpr std::uint32_t kUnresolved = Recording::kNone, kResolving = Recording::kNone - 1,
                                 kBadReference = Recording::kNone - 2;

  // Why the reference of `at` cannot be read (once, as the read is refused).
  [[gnu::cold]] std::string unreadReference(std::uint32_t at) const {
    const Recording& r = *rec_;
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t k = at;;) {
      const std::string_view href = r.href(r.nodes[k]);
      if (!seen.insert(k).second || href.empty())  // (an empty href names the whole message)
        return "the multi-reference '" + std::string(r.href(r.nodes[at]).substr(0, 60)) + "' holds itself";
      if (href.front() != '#')
        return "href '" + std::string(href.substr(0, 60)) + "': only references inside the message are read";
      const std::uint32_t to = ids_.find(r, href.substr(1));
      if (to == IdIndex::kNone) return "href '" + std::string(href.substr(0, 60)) + "' names no element of the message";
      k = to;
      if (!r.nodes[k].hasHref()) return "the multi-reference cannot be read";
    }
  }

  // The work that reading the recorded message through its references takes, in the budget's
  // units: each element and attribute it stands for once every reference is read in place, as
  // walk reads it (an element whose reference cannot be read counted once: walk refuses it).
  // Each element's share is counted once and added wherever it is referenced, so one pass tells
  // what references to references multiply into, up to a cap past any budget.
  std::size_t expansion() {
    static constexpr std::size_t kCap = std::size_t(1) << 60;
    const Recording& r = *rec_;
    const auto& nodes = r.nodes;
    enum : std::uint8_t { kNew, kOpen, kDone };
    std::vector<std::uint8_t> state(nodes.size(), kNew);
    std::vector<std::size_t> extent(nodes.size());
    budget_.charge(nodes.size() * (sizeof(std::uint8_t) + sizeof(std::size_t)));
    auto own = [&](std::uint32_t i) {
      return Budget::kElementWork + Budget::kAttributeWork * std::size_t(nodes[i].attCount);
    };
    struct Step {
      std::uint32_t node, child;
    };
    std::vector<Step> open;
    auto enter = [&](std::uint32_t i) {
      state[i] = kOpen;
      extent[i] = own(i);
      open.push_back({i, r.firstChild(i)});
    };
    const std::uint32_t root = content(0);
    if (root == Recording::kNone) return own(0);
    enter(root);
    while (!open.empty()) {
      const std::uint32_t at = open.back().node;
      const std::uint32_t child = open.back().child;
      if (child == Recording::kNone) {
        state[at] = kDone;
        open.pop_back();
        if (!open.empty()) extent[open.back().node] = std::min(extent[open.back().node] + extent[at], kCap);
        continue;
      }
      open.back().child = nodes[child].next;
      if (isBody(nodes[at]) && !r.id(nodes[child]).empty()) continue;
      const std::uint32_t c = content(child);
      const std::size_t referencing = c == child ? 0 : own(child);
      if (c == Recording::kNone) {
        extent[at] = std::min(extent[at] + own(child), kCap);
      } else if (state[c] == kDone) {
        extent[at] = std::min(extent[at] + extent[c] + referencing, kCap);
      } else if (state[c] == kNew) {
        extent[at] = std::min(extent[at] + referencing, kCap);
        enter(c);
      }
    }
    return extent[root];
  }

  bool isBody(const Recording::Node& n) const {
    const Recording::Name& name = rec_->name(n);
    return name.local == "Body" && name.uri == ns::kSoapEnvelope;
  }
  XmlAttribute attribute(const Recording::Attr& a) const {
    const Recording::Name& name = rec_->names[a.name];
    return {name.uri, name.local, name.prefix, rec_->at(a.value)};
  }

  // The attributes of a referenced element (its id aside), made once for the read however often
  // it is referenced, with an index by name where it has more than a few.
  struct TargetAtts {
    std::vector<XmlAttribute> list;
    std::vector<std::pair<std::string_view, std::string_view>> byName;  // (uri, local), sorted
  };
  const TargetAtts& targetAtts(std::uint32_t at) {
    auto [it, added] = targetAtts_.try_emplace(at);
    if (!added) return it->second;
    TargetAtts& t = it->second;
    for (auto& a : rec_->atts(rec_->nodes[at]))
      if (const XmlAttribute x = attribute(a); !(x.uri.empty() && x.local == "id")) t.list.push_back(x);
    if (t.list.size() > 8) {
      t.byName.reserve(t.list.size());
      for (auto& a : t.list) t.byName.emplace_back(a.uri, a.local);
      std::sort(t.byName.begin(), t.byName.end());
    }
    budget_.charge(kEntryBytes + t.list.capacity() * sizeof(XmlAttribute) + t.byName.capacity() * sizeof(t.byName[0]));
    return t;
  }

  // The attributes that an element referencing `to` is read with: those of `to`, and those of
  // the referencing element `n` that `to` lacks (its xsi:type, say), its href aside. Those of an
  // element of a few attributes are looked at in place, of more through targetAtts.
  std::span<const XmlAttribute> referencedAtts(const Recording::Node& n, std::uint32_t to) {
    const auto own = rec_->atts(n);
    if (rec_->nodes[to].attCount <= 8) {
      scratch_.clear();
      for (auto& a : rec_->atts(rec_->nodes[to]))
        if (const XmlAttribute x = attribute(a); !(x.uri.empty() && x.local == "id")) scratch_.push_back(x);
      const std::size_t had = scratch_.size();
      for (auto& o : own)
        if (const XmlAttribute a = attribute(o);
            !(a.uri.empty() && a.local == "href") && !attr(std::span(scratch_).first(had), a.uri, a.local))
          scratch_.push_back(a);
      return scratch_;
    }
    const TargetAtts& t = targetAtts(to);
    if (own.size() == 1) return t.list;  // only its href: as `to` has them
    scratch_.assign(t.list.begin(), t.list.end());
    for (auto& o : own) {
      const XmlAttribute a = attribute(o);
      if (a.uri.empty() && a.local == "href") continue;
      const bool has = t.byName.empty()
                           ? attr(t.list, a.uri, a.local) != nullptr
                           : std::binary_search(t.byName.begin(), t.byName.end(), std::pair(a.uri, a.local));
      if (!has) scratch_.push_back(a);
    }
    return scratch_;
  }

  void walk(std::uint32_t at, std::size_t depth) {
    const Recording& r = *rec_;
    const Recording::Node& n = r.nodes[at];
    replayLine_ = n.line;
    if (depth > limits_.maxDepth)
      return fail("XML nested deeper than " + std::to_string(limits_.maxDepth) + " levels (multi-references)");
    std::uint32_t contentAt = at;
    std::span<const XmlAttribute> atts;
    if (n.hasHref()) {
      contentAt = content(at);
      if (contentAt == Recording::kNone) return fail(unreadReference(at));
      if (std::find(active_.begin(), active_.end(), contentAt) != active_.end())
        return fail("the multi-reference '" + std::string(r.href(n).substr(0, 60)) + "' holds itself");
      try {
        atts = referencedAtts(n, contentAt);
      } catch (const Error& e) {
        return fail(e.what());
      }
    } else {
      scratch_.clear();
      for (auto& a : r.atts(n)) scratch_.push_back(attribute(a));
      atts = scratch_;
    }
    if (!budget_.take(Budget::kElementWork + Budget::kAttributeWork * atts.size())) return fail(budget_.refusal());
    const Recording::Node* content = &r.nodes[contentAt];
    // the referenced element is read in its own scope: the declarations on it and above it
    scopeAt_ = contentAt;
    scopeByRef_ = content != &n;
    const bool shared = !r.id(*content).empty();
    if (shared) active_.push_back(contentAt);
    const Recording::Name& own = r.name(n);
    const XmlName name{own.uri, own.local, own.prefix};
    startElement(name, atts);
    if (!error_.empty()) return;
    if (!frames_.empty() && frames_.back().kind == FrameKind::Skip) {  // what is not read is not followed either
      endElement(name);
      if (shared) active_.pop_back();
      return;
    }
    const bool body = isBody(*content);
    for (std::uint32_t c = r.firstChild(contentAt); c != Recording::kNone; c = r.nodes[c].next) {
      if (!error_.empty()) return;
      const Recording::Node& child = r.nodes[c];
      if (child.before.size) characters(r.at(child.before), true);
      // the Body's elements that carry an id are read where they are referenced
      if (body && !r.id(child).empty()) continue;
      walk(c, depth + 1);
    }
    if (!error_.empty()) return;
    if (content->tail.size) characters(r.at(content->tail), true);
    replayLine_ = n.line;
    endElement(name);
    if (shared) active_.pop_back();
  }

  // The namespace scope of the element being read, from the parser or from the recording: there
  // the declarations on the recorded element read and on the elements around it, found by going
  // up from it (so that a reference costs nothing however many namespaces are declared above what
  // it names), and put together only for a captured document.
  std::span<const XmlBinding> bindings() const {
    if (!rec_) return parser_->bindings();
    declarationsAbove(scopeAt_);
    return scope_;
  }
  // A referenced element declares what is in scope where it stands.
  std::span<const XmlBinding> declaredHere() const {
    if (!rec_) return parser_->declaredHere();
    if (scopeByRef_) {
      declarationsAbove(scopeAt_);
    } else {
      scope_.clear();
      for (auto& d : rec_->decls(rec_->nodes[scopeAt_])) scope_.push_back({d.first, d.second});
    }
    return scope_;
  }
  void declarationsAbove(std::uint32_t at) const {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t k = at;; k = rec_->nodes[k].parent) {
      chain.push_back(k);
      if (k == 0) break;
    }
    scope_.clear();
    for (auto k = chain.rbegin(); k != chain.rend(); ++k)
      for (auto& d : rec_->decls(rec_->nodes[*k])) scope_.push_back({d.first, d.second});
  }
  bool lookup(std::string_view prefix, std::string_view& uri) const {
    if (!rec_ || prefix == "xml") return parser_->lookup(prefix, uri);
    for (std::uint32_t k = scopeAt_;; k = rec_->nodes[k].parent) {
      if (const std::string* u = declared(rec_->nodes[k], prefix)) {
        uri = *u;
        return true;
      }
      if (k == 0) break;
    }
    uri = {};
    return prefix.empty();
  }
  // The namespace that `n` itself binds `prefix` to, if it declares it.
  const std::string* declared(const Recording::Node& n, std::string_view prefix) const {
    if (n.decls == Recording::kNone) return nullptr;
    const Recording::Declarations& d = rec_->declarations[n.decls];
    if (d.byPrefix.empty()) {
      for (auto& b : d.list)
        if (b.first == prefix) return &b.second;
      return nullptr;
    }
    auto it = std::lower_bound(d.byPrefix.begin(), d.byPrefix.end(), prefix,
                               [&](std::uint32_t i, std::string_view p) { return d.list[i].first < p; });
    return it != d.byPrefix.end() && d.list[*it].first == prefix ? &d.list[*it].second : nullptr;
  }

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

  static bool isNil(Atts atts) {
    if (atts.empty()) return false;  // most elements carry no attribute
    const XmlAttribute* a = attr(atts, ns::kXsi, "nil");
    return a && (a->value == "true" || a->value == "1");
  }

  // Resolves the QName of an xsi:type attribute against the prefixes in scope.
  void xsiType(Atts atts, std::string& uri, std::string& local) {
    const XmlAttribute* a = attr(atts, ns::kXsi, "type");
    if (!a) return;
    std::string_view q = a->value;
    auto colon = q.find(':');
    std::string_view prefix = colon == std::string_view::npos ? std::string_view() : q.substr(0, colon);
    local = std::string(colon == std::string_view::npos ? q : q.substr(colon + 1));
    std::string_view u;
    if (lookup(prefix, u)) uri = std::string(u);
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
        if (f.anyItem) encodedLayout(f, atts);
        break;
      case ValueKind::XmlDocument:
        f.kind = FrameKind::Capture;
        f.target = t.storage;
        f.captureDepth = 0;
        capture_.clear();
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
          std::string uri;
          std::string& type = anyTypes_.emplace_back();
          xsiType(atts, uri, type);
          if ((uri == ns::kSoapEncoding && type == "Array") || attr(atts, ns::kSoapEncoding, "arrayType")) {
            *static_cast<AnyValue*>(t.storage) = AnyValue::ofArray({});
            f.anyArray = true;
            encodedLayout(f, atts);
          }
        }
        clearText();
        break;
    }
    frames_.push_back(f);
  }

  // SOAP-ENC:offset of an encoded array, and the size its SOAP-ENC:arrayType declares.
  void encodedLayout(Frame& f, Atts atts) {
    if (atts.empty()) return;
    std::size_t n = 0;
    if (const XmlAttribute* t = attr(atts, ns::kSoapEncoding, "arrayType"); t && encodedIndex(t->value, n)) {
      f.declared = static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
      f.sized = true;
    }
    if (const XmlAttribute* o = attr(atts, ns::kSoapEncoding, "offset")) {
      // (an offset at the declared size leaves nothing to transmit: no item may follow it)
      f.next = static_cast<std::uint32_t>(encodedAt(f, *o, "offset", f.declared + std::size_t(1)));
      f.placed = true;
    }
  }

  // An index of an encoded array, refused past what the message could hold and, where
  // SOAP-ENC:arrayType gives the array's size, at `end` or past it.
  std::size_t encodedAt(const Frame& f, const XmlAttribute& a, const char* what, std::size_t end) const {
    std::size_t i = 0;
    if (!encodedIndex(a.value, i))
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
  // SOAP-ENC:position (increasing from item to item). `have` is the array's size. The items of
  // an array placed by offset or positions lie inside its declared size; the items past the
  // declared size of an array carried whole are counted, not read (kPastDeclared), and the array
  // refused at its end (see endArray).
  static constexpr std::size_t kPastDeclared = std::numeric_limits<std::size_t>::max();
  std::size_t itemIndex(Frame& f, Atts atts, std::size_t have) {
    std::size_t at = f.placed ? f.next : have;
    if (!atts.empty())
      if (const XmlAttribute* p = attr(atts, ns::kSoapEncoding, "position")) {
        at = encodedAt(f, *p, "position", f.declared);
        f.placed = true;
        if (at < have)
          throw Error("SOAP-ENC:position '" + std::string(p->value.substr(0, 40)) +
                      "' comes after an item at or past it");
      }
    if (f.sized && at >= f.declared) {
      if (f.placed)
        throw Error("the encoded array holds more items from its SOAP-ENC:offset on than the " +
                    std::to_string(f.declared) + " that SOAP-ENC:arrayType declares");
      if (f.carried < std::numeric_limits<std::uint32_t>::max()) ++f.carried;
      return kPastDeclared;
    }
    if (at >= maxItems_) throw Error("an encoded array runs past any array the message can hold");
    f.next = static_cast<std::uint32_t>(at + 1);
    ++f.carried;
    return at;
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

  void appendItem(const ArrayInfo* a, void* vec, Atts atts, const char* what) {
    const bool object = a->itemKind == ValueKind::Class;
    const bool nil = object && isNil(atts);
    budget_.charge(kPlaceGrowth * placeBytes(a->itemKind) +
                   (object && !nil ? objectBytes(static_cast<const ClassInfo*>(a->itemType)) : 0));
    void* item = a->ops->append(vec);
    if (object) {
      if (nil) {  // a nil item keeps its place as a null slot
        if (a->ops->clearLast) a->ops->clearLast(vec);
        frames_.emplace_back(FrameKind::Skip);
        return;
      }
      open({ValueKind::Class, a->itemType, item, nullptr, 0, what}, atts, true);
      return;
    }
    open({a->itemKind, a->itemType, item, nullptr, 0, what}, atts);
  }

  void objectFrame(Frame& f, Remotable* obj) {
    f.kind = FrameKind::Object;
    f.cls = &obj->soapClass();
    f.obj = reinterpret_cast<char*>(obj);
    const auto& flat = flatten(f.cls);
    f.flat = flat.data();
    f.flatCount = static_cast<std::uint32_t>(flat.size());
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

  // Copies an element of a captured document with its own prefixes. The captured root declares
  // the namespaces in scope there that the document uses, in its names or in its content (such
  // as type="xs:int"; see finishRoot); inner elements declare what they declared in the source.
  void captureStart(const XmlName& n, Atts atts) {
    Frame& f = frames_.back();
    const bool root = f.captureDepth == 0;
    if (root) {
      captureRootName_ = std::string(n.local);
      captureRootNs_ = std::string(n.uri);
    }
    ++f.captureDepth;
    capture_ += '<';
    appendName(capture_, n.prefix, n.local);
    if (root) {
      rootDeclAt_ = capture_.size();
      rootDecls_.clear();
      usesDefault_ = false;
      // the declarations in force (the innermost of each prefix, in their order), xmlns="" aside
      const auto in = bindings();
      std::unordered_set<std::string_view> seen;
      for (std::size_t i = in.size(); i-- > 0;)
        if (seen.insert(in[i].prefix).second && !(in[i].prefix.empty() && in[i].uri.empty()))
          rootDecls_.push_back(in[i]);
      std::reverse(rootDecls_.begin(), rootDecls_.end());
    } else {
      for (auto& d : declaredHere()) declareInto(capture_, d.prefix, d.uri);
    }
    if (n.prefix.empty() && !n.uri.empty()) usesDefault_ = true;
    for (auto& a : atts) {
      capture_ += ' ';
      appendName(capture_, a.prefix, a.local);
      capture_ += "=\"";
      escapeInto(capture_, a.value, true);
      capture_ += '"';
    }
    capture_ += '>';
  }

  static void appendName(std::string& out, std::string_view prefix, std::string_view local) {
    if (!prefix.empty()) {
      out += prefix;
      out += ':';
    }
    out += local;
  }

  static void declareInto(std::string& out, std::string_view p, std::string_view u) {
    if (p.empty()) {
      out += " xmlns=\"";
    } else {
      out += " xmlns:";
      out += p;
      out += "=\"";
    }
    escapeInto(out, u, true);
    out += '"';
  }

  // True when "prefix:" stands in the captured text from `from` on as a name or QName value.
  // The prefixes that stand in the captured text from `from` on as "prefix:" in a name or QName
  // value: after one of < / space " > LF TAB ( , (one pass, however many namespaces are in scope).
  static std::unordered_set<std::string_view> usedPrefixes(const std::string& text, std::size_t from) {
    auto nameByte = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
             c == '.' || static_cast<unsigned char>(c) >= 0x80;
    };
    std::unordered_set<std::string_view> used;
    for (std::size_t at = text.find(':', from); at != std::string::npos; at = text.find(':', at + 1)) {
      std::size_t k = at;
      while (k > from && nameByte(text[k - 1])) --k;
      const char before = k > 0 ? text[k - 1] : ' ';
      if (k < at && (before == '<' || before == '/' || before == ' ' || before == '"' || before == '>' ||
                     before == '\n' || before == '\t' || before == '(' || before == ','))
        used.insert(std::string_view(text).substr(k, at - k));
    }
    return used;
  }

  // The captured root element is complete: declares on it the namespaces it needs.
  [[gnu::cold]] void finishRoot() {
    std::string decls;
    std::unordered_set<std::string_view> used;
    if (std::any_of(rootDecls_.begin(), rootDecls_.end(), [](const XmlBinding& d) { return !d.prefix.empty(); }))
      used = usedPrefixes(capture_, rootDeclAt_);
    for (auto& d : rootDecls_)
      if (d.prefix.empty() ? usesDefault_ : used.count(d.prefix) > 0) declareInto(decls, d.prefix, d.uri);
    capture_.insert(rootDeclAt_, decls);
  }

  static void escapeInto(std::string& out, std::string_view s, bool attr) {
    for (char c : s) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attr ? "&quot;" : "\""; break;
        case '\r': out += "&#xD;"; break;
        case '\n': out += attr ? "&#xA;" : "\n"; break;
        case '\t': out += attr ? "&#x9;" : "\t"; break;
        default: out += c;
      }
    }
  }

  [[gnu::always_inline]] inline void start(const XmlName& name, Atts atts) {
    currentName_ = &name;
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
    switch (f.kind) {
      case FrameKind::Value:
        if (f.vkind == ValueKind::AnyType) {  // a variant holding an array: each child an item
          auto& v = *static_cast<AnyValue*>(f.target);
          if (!f.anyArray) v = AnyValue::ofArray({});
          f.anyArray = true;
          const std::size_t at = itemIndex(f, atts, v.items.size());
          if (at == kPastDeclared) {
            frames_.emplace_back(FrameKind::Skip);
            break;
          }
          pad(f, v.items, at);
          budget_.charge(kPlaceGrowth * sizeof(AnyValue));
          v.items.emplace_back();
          open({ValueKind::AnyType, nullptr, &v.items.back(), nullptr, kNillable, "item"}, atts);
          break;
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
          appendItem(f.arr, f.vec, atts, f.itemName);
        } else if (local == f.itemName && uri == f.itemNs) {
          appendItem(f.arr, f.vec, atts, f.itemName);
        } else {
          frames_.emplace_back(FrameKind::Skip);
        }
        break;
      case FrameKind::Envelope:
        frames_.emplace_back(uri == ns::kSoapEnvelope && local == "Body" ? FrameKind::Body : FrameKind::Skip);
        break;
      case FrameKind::Body: {
        // SOAP 1.1 puts a fault alone in the Body: a fault beside the answer, or a second one,
        // is refused rather than taken or passed over.
        const bool fault = mode_ != Mode::Request && uri == ns::kSoapEnvelope && local == "Fault";
        if (sawFault_ && fault) return fail("the SOAP Body holds two Faults");
        if (sawFault_ || (fault && sawWrapper_))
          return fail("the SOAP Body holds a Fault beside " + (fault ? wrapperName_ : std::string(local.substr(0, 100))) +
                      ": a fault must be the Body's one child");
        if (fault) {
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
        if (local == "faultstring" || local == "faultcode") {
          Frame v(FrameKind::Value);
          v.vkind = ValueKind::String;
          v.target = local == "faultcode" ? &faultCode_ : &fault_;
          clearText();
          frames_.push_back(v);
        } else if (local == "detail") {
          Frame d(FrameKind::Capture);
          d.detail = true;
          capture_.clear();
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
        // unqualified or in the result's namespace), or in rpc style whatever element is no var
        // or out parameter.
        if (!hit && mode_ == Mode::Response && resultFirst_ && !parts_.front().got &&
            (rpc_ ? rpcPart : local == "return" && (uri.empty() || uri == parts_.front().ns)))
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
          store(leaf_.kind, leaf_.type, leaf_.target, text, {});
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
        capture_ += "</";
        appendName(capture_, name.prefix, name.local);
        capture_ += '>';
        if (--f.captureDepth == 0) finishRoot();
        if (f.captureDepth > 0 || !f.ref) return;
      }
      budget_.charge(Budget::text(capture_.size()) + sizeof(XmlDocument) + Budget::kHeapBlock);
      if (f.detail) {
        detail_ = std::move(capture_);
        capture_.clear();
        frames_.pop_back();
        return;
      }
      if (f.target && !capture_.empty()) {
        auto doc = std::make_unique<XmlDocument>();
        ReaderAccess::set(*doc, std::move(capture_), captureRootName_, captureRootNs_);
        *static_cast<std::unique_ptr<XmlDocument>*>(f.target) = std::move(doc);
      }
      if (mode_ == Mode::Document) {
        f.captureDepth = 0;
        f.target = nullptr;
        done_ = true;
        return;
      }
      capture_.clear();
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
        budget_.charge(Budget::text(text_.size() + textView_.size()) + (any ? Budget::text(anyTypes_.back().size()) : 0));
        try {
          store(f.vkind, f.vtype, f.target, textView_.empty() ? std::string_view(text_) : textView_,
                any ? std::string_view(anyTypes_.back()) : std::string_view());
        } catch (const Error& e) {
          fail(f.what ? std::string(f.what) + ": " + e.what() : std::string(e.what()));
          return;
        }
        clearText();
      }
      if (any) anyTypes_.pop_back();
    }
    frames_.pop_back();
  }

  void startElement(const XmlName& name, Atts atts) override {
    try {
      start(name, atts);
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  void endElement(const XmlName& name) override {
    try {
      end(name);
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
      if (!textView_.empty()) {
        text_.assign(textView_);
        textView_ = {};
      }
      text_.append(s);
    } else if (const Frame& f = frames_.back(); f.kind == FrameKind::Capture && (f.captureDepth > 0 || f.detail)) {
      escapeInto(capture_, s, false);
    }
  }
  void clearText() {
    if (!text_.empty()) text_.clear();
    textView_ = {};
  }

  ReadLimits limits_;
  XmlParser* parser_ = nullptr;
  std::vector<Frame> frames_;
  std::vector<std::string> anyTypes_;  // xsi:type of the AnyType values open, innermost last
  std::vector<XmlBinding> rootDecls_;  // in scope at the captured root
  std::size_t rootDeclAt_ = 0;
  bool usesDefault_ = false;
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
  const Recording* rec_ = nullptr;
  IdIndex ids_;
  std::uint32_t scopeAt_ = 0;  // the recorded element whose namespace scope is in force
  bool scopeByRef_ = false;     // ... read through a reference
  mutable std::vector<XmlBinding> scope_;
  std::vector<std::uint32_t> active_;  // the elements with an id being read, to refuse a cycle
  std::vector<std::uint32_t> resolved_;  // per element with an href: what it stands for (see content)
  std::vector<std::uint32_t> chain_;
  std::unordered_map<std::uint32_t, TargetAtts> targetAtts_;
  std::vector<XmlAttribute> scratch_;  // the attributes of the element being replayed
  std::size_t replayLine_ = 0;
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

void checkArgs(const OperationInfo& op, std::size_t given) {
  if (given != op.paramCount)
    throw Error(std::string("operation ") + op.name + " takes " + std::to_string(op.paramCount) +
                " arguments, " + std::to_string(given) + " given");
}

bool sentInRequest(ParamMode m) { return m != ParamMode::Out; }
bool sentInResponse(ParamMode m) { return m == ParamMode::Var || m == ParamMode::Out; }

}  // namespace

void readResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                  void* result, std::span<void* const> args, const ReadLimits& limits) {
  if (!args.empty()) checkArgs(op, args.size());
  Reader r(limits);
  r.mode_ = Reader::Mode::Response;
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
    if (args[i] && sentInResponse(op.params[i].mode))
      r.parts_.push_back(wire.part(op.params[i].name, op.params[i].kind, op.params[i].type, args[i]));
  r.run(xml);
  if (!r.sawWrapper_) throw Error("the response holds no " + r.wrapperName_ + " element");
  if (op.hasResult && !r.parts_.front().got)
    throw Error("the response holds no " + resultName + " element");
}

void readResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                  void* result, const ReadLimits& limits) {
  readResponse(xml, intf, op, result, {}, limits);
}

void readBareResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                      void* result, const ReadLimits& limits) {
  Reader r(limits);
  r.mode_ = Reader::Mode::Bare;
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

void readFault(std::string_view xml, const ReadLimits& limits) {
  Reader r(limits);
  r.mode_ = Reader::Mode::Fault;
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
  ReaderAccess::set(*doc, std::move(r.capture_), std::move(r.captureRootName_),
                    std::move(r.captureRootNs_));
  return doc;
}

}  // namespace kevra::soap
