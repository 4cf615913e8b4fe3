#pragma once
// Multi-references of SOAP encoding (href="#id" naming an element with id="id", before or after
// it): a message that holds them is recorded whole, then read again element by element, each
// reference read as the element it names.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "soap/read_budget.h"
#include "soap/texts.h"
#include "soap/xml_parser.h"

namespace kevra::soap::detail {

// A message kept whole, for the messages whose values stand apart from where they are used:
// SOAP-encoded multi-references (href="#id" pointing at an element with id="id", before or after
// it). Kept small, as a message of many small elements makes as many nodes: each name stored
// once, texts and attribute values in one buffer, children linked.
struct Recording {
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  struct Range {  // a part of `text`, or of the message (kInInput)
    std::uint32_t at = 0, size = 0;
  };
  struct Name {  // where it stands: mostly in the message
    Range uri, local, prefix;
  };
  struct NameView {
    std::string_view uri, local, prefix;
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
    // The memory the next emplace_back takes (a new block), or 0.
    std::size_t nextBlock() const {
      const std::size_t j = size_ + kFirst;
      return j >= kLarge ? ((j & (kLarge - 1)) == 0 ? Block::footprint(kLarge * sizeof(Node)) : 0)
                         : std::has_single_bit(j) ? Block::footprint(j * sizeof(Node)) : 0;
    }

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
    // The memory that add(n) takes (a new block), or 0.
    std::size_t nextBlock(std::size_t n) const {
      if (!blocks_.empty() && used_ + n <= size_) return 0;
      return Block::footprint(std::max(n, blocks_.empty() ? kFirst : std::min(2 * size_, kLargest)) * sizeof(Attr));
    }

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
  NameView name(std::uint32_t k) const {
    const Name& n = names[k];
    return {at(n.uri), at(n.local), at(n.prefix)};
  }
  NameView name(const Node& n) const { return name(n.name); }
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

// SipHash-1-3 under a key drawn once per process: a keyed hash, whose collisions a message
// cannot be written to find (the ids and the names of a recording are looked up by it).
struct HashKey {
  std::uint64_t k0, k1;
};
const HashKey& hashKey();
inline std::uint64_t keyedHash(std::string_view k) {
  const HashKey& key = hashKey();
  std::uint64_t v0 = 0x736f6d6570736575ull ^ key.k0, v1 = 0x646f72616e646f6dull ^ key.k1;
  std::uint64_t v2 = 0x6c7967656e657261ull ^ key.k0, v3 = 0x7465646279746573ull ^ key.k1;
  auto round = [&] {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  };
  const char* p = k.data();
  std::size_t n = k.size();
  for (; n >= 8; p += 8, n -= 8) {
    const std::uint64_t m = load<std::uint64_t>(p);
    v3 ^= m;
    round();
    v0 ^= m;
  }
  std::uint64_t last = std::uint64_t(k.size()) << 56;
  for (std::size_t i = 0; i < n; ++i) last |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
  v3 ^= last;
  round();
  v0 ^= last;
  v2 ^= 0xff;
  round();
  round();
  round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// The elements of a recording by their id: one open-addressed table of the ids' places in the
// recording, probed by a hash tag so that a look-up reads the id itself only on a likely match.
// The hash is keyed once per process, so that no message can be written to make its ids collide.
class IdIndex {
 public:
  static constexpr std::uint32_t kNone = Recording::kNone;
  // Room for `n` ids, and the memory it takes.
  void reserve(std::size_t n) {
    slots_.assign(capacity(n), Slot{});
    mask_ = slots_.size() - 1;
  }
  static std::size_t bytesFor(std::size_t n) { return capacity(n) * sizeof(Slot); }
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
  // The slot of `key`, or the empty one where it would go; `tag` its hash tag.
  std::size_t slotOf(const Recording& r, std::string_view key, std::uint32_t& tag) const {
    const std::uint64_t h = keyedHash(key);
    tag = static_cast<std::uint32_t>(h >> 32) | 1;
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.tag == 0 || (s.tag == tag && sameText(r.at(s.key), key))) return i;
    }
  }

  static std::size_t capacity(std::size_t n) {
    std::size_t cap = 16;
    while (cap < n + n / 2) cap <<= 1;  // at most two thirds full
    return cap;
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// Only an encoded message with an href attribute in a start tag (or whose text is UTF-16, with a
// byte order mark or without, as the parser takes it under the transport's `charset`: this scan
// does not read it) is recorded; the others are read as they are parsed. The text "href" in a
// value or an attribute value does not count (in a comment or a CDATA section that holds a '<'
// it may: the message is then recorded for nothing). Each candidate " href=" is placed by the
// tag around it, read from its '<' on, each byte once in all.
bool mayReference(std::string_view xml, std::string_view charset = {});

// Records `r.input` whole into `r` (its encoding named by `charset`, as the parser takes it), its
// memory taken from `budget` as it comes.
void record(XmlParser& parser, Recording& r, Budget& budget, std::size_t maxDepth, std::string_view charset = {});

// Reads a recorded message again, element by element, into a handler, with each href="#id"
// element read as the element of that id (its attributes and content). The handler `H` is an
// XmlHandler that also tells whether it has failed (failed()), whether the element just started
// is passed over (skipping()), and takes the refusals found here (fail(text)).
class Replay {
 public:
  Replay(const Recording& r, Budget& budget, std::size_t maxDepth) : rec_(r), budget_(budget), maxDepth_(maxDepth) {}

  // Indexes the ids and weighs what the references multiply into; the refusal, or empty.
  std::string prepare();

  template <class H>
  void walk(H& h, std::uint32_t at, std::size_t depth);

  // True when `f` holds for the name of an element beside the one being read (or for its own).
  template <class F>
  bool anySibling(F&& f) const {
    const Recording::Node& n = rec_.nodes[accessorAt_];
    if (accessorAt_ == 0) return false;
    for (std::uint32_t c = rec_.firstChild(n.parent); c != Recording::kNone; c = rec_.nodes[c].next) {
      const Recording::NameView& name = names_[rec_.nodes[c].name];
      if (f(XmlName{name.uri, name.local, name.prefix})) return true;
    }
    return false;
  }

  // The line of the element being read.
  std::size_t line() const { return line_; }

  // The namespace scope of the element being read: the declarations on the recorded element read
  // and on the elements around it, found by going up from it (so that a reference costs nothing
  // however many namespaces are declared above what it names), and put together only for a
  // captured document.
  std::span<const XmlBinding> bindings() const {
    declarationsAbove(scopeAt_);
    return scope_;
  }
  // A referenced element declares what is in scope where it stands.
  std::span<const XmlBinding> declaredHere() const;
  // `accessor`: in the scope of the element that references what is read, where its own
  // attributes' names stand (see fromAccessor), rather than in that of the element read.
  bool lookup(std::string_view prefix, std::string_view& uri, bool accessor = false) const;
  // True when `a`, among the attributes of the element just started, is the referencing
  // element's own rather than its target's.
  bool fromAccessor(const XmlAttribute* a) const;

 private:
  static constexpr std::size_t kEntryBytes = 48;  // an entry of `targetAtts_`
  static constexpr std::uint32_t kUnresolved = Recording::kNone, kResolving = Recording::kNone - 1,
                                 kBadReference = Recording::kNone - 2;

  bool eachReadOnce();
  std::uint32_t content(std::uint32_t at);
  [[gnu::cold]] std::string unreadReference(std::uint32_t at) const;
  std::size_t expansion();
  bool isBody(const Recording::Node& n) const {
    const Recording::NameView& name = names_[n.name];
    return name.local == "Body" && name.uri == ns::kSoapEnvelope;
  }
  XmlAttribute attribute(const Recording::Attr& a) const {
    const Recording::NameView& name = names_[a.name];
    return {name.uri, name.local, name.prefix, rec_.at(a.value)};
  }
  // An attribute of a referenced element that stays with it: its id, and its place in an array
  // of its own.
  static bool contentOnly(const XmlAttribute& a) {
    return (a.uri.empty() && a.local == "id") || (a.local == "position" && a.uri == ns::kSoapEncoding);
  }
  static const XmlAttribute* attr(std::span<const XmlAttribute> atts, std::string_view uri, std::string_view local) {
    for (auto& a : atts)
      if (a.local == local && a.uri == uri) return &a;
    return nullptr;
  }

  // The attributes of a referenced element (its id aside), made once for the read however often
  // it is referenced, with an index by name where it has more than a few.
  struct TargetAtts {
    std::vector<XmlAttribute> list;
    std::vector<std::pair<std::string_view, std::string_view>> byName;  // (uri, local), sorted
  };
  const TargetAtts& targetAtts(std::uint32_t at);
  std::span<const XmlAttribute> referencedAtts(const Recording::Node& n, std::uint32_t to);
  void declarationsAbove(std::uint32_t at) const;
  const std::string* declared(const Recording::Node& n, std::string_view prefix) const;

  const Recording& rec_;
  Budget& budget_;
  std::size_t maxDepth_;
  IdIndex ids_;
  std::uint32_t scopeAt_ = 0;  // the recorded element whose namespace scope is in force
  bool scopeByRef_ = false;     // ... read through a reference
  mutable std::vector<XmlBinding> scope_;
  std::vector<std::uint32_t> active_;    // the elements with an id being read, to refuse a cycle
  std::vector<std::uint32_t> resolved_;  // per element with an href: what it stands for (see content)
  std::vector<std::uint32_t> chain_;
  std::unordered_map<std::uint32_t, TargetAtts> targetAtts_;
  std::vector<XmlAttribute> scratch_;  // the attributes of the element being replayed
  std::size_t ownAtts_ = 0;  // ... of which the first are the referencing element's own
  std::vector<std::pair<std::string_view, std::string_view>> ownNames_;  // their (uri, local), sorted, when many
  std::uint32_t accessorAt_ = 0;  // the recorded element being read (the referencing one)
  std::vector<Recording::NameView> names_;  // the recording's names, found where they stand once
  std::size_t line_ = 0;
};

template <class H>
void Replay::walk(H& h, std::uint32_t at, std::size_t depth) {
  const Recording& r = rec_;
  const Recording::Node& n = r.nodes[at];
  line_ = n.line;
  if (depth > maxDepth_)
    return h.fail("XML nested deeper than " + std::to_string(maxDepth_) + " levels (multi-references)");
  std::uint32_t contentAt = at;
  std::span<const XmlAttribute> atts;
  if (n.hasHref()) {
    contentAt = content(at);
    if (contentAt == Recording::kNone) return h.fail(unreadReference(at));
    if (std::find(active_.begin(), active_.end(), contentAt) != active_.end())
      return h.fail("the multi-reference '" + std::string(r.href(n).substr(0, 60)) + "' holds itself");
    try {
      atts = referencedAtts(n, contentAt);
    } catch (const Error& e) {
      return h.fail(e.what());
    }
  } else {
    scratch_.clear();
    ownAtts_ = 0;
    for (auto& a : r.atts(n)) scratch_.push_back(attribute(a));
    atts = scratch_;
  }
  accessorAt_ = at;
  if (!budget_.take(Budget::kElementWork + Budget::kAttributeWork * atts.size())) return h.fail(budget_.refusal());
  const Recording::Node* content = &r.nodes[contentAt];
  // the referenced element is read in its own scope: the declarations on it and above it
  scopeAt_ = contentAt;
  scopeByRef_ = content != &n;
  const bool shared = !r.id(*content).empty();
  if (shared) active_.push_back(contentAt);
  const Recording::NameView& own = names_[n.name];
  const XmlName name{own.uri, own.local, own.prefix};
  h.startElement(name, atts);
  if (h.failed()) return;
  if (h.skipping()) {  // what is not read is not followed either
    h.endElement(name);
    if (shared) active_.pop_back();
    return;
  }
  const bool body = isBody(*content);
  for (std::uint32_t c = r.firstChild(contentAt); c != Recording::kNone; c = r.nodes[c].next) {
    if (h.failed()) return;
    const Recording::Node& child = r.nodes[c];
    if (child.before.size) h.characters(r.at(child.before), true);
    // the Body's elements that carry an id are read where they are referenced
    if (body && !r.id(child).empty()) continue;
    walk(h, c, depth + 1);
  }
  if (h.failed()) return;
  if (content->tail.size) h.characters(r.at(content->tail), true);
  line_ = n.line;
  h.endElement(name);
  if (shared) active_.pop_back();
}

}  // namespace kevra::soap::detail
