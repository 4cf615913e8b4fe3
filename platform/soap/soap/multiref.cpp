// The recording of a message that holds multi-references, and its reading again through them.
#include "soap/multiref.h"

#include <algorithm>
#include <memory>
#include <cstring>
#include <random>
#include <unordered_set>

namespace kevra::soap::detail {

const HashKey& hashKey() {
  static const HashKey k = [] {
    HashKey v{0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(&v), 0xC2B2AE3D27D4EB4Full};
    try {
      std::random_device rd;
      v.k0 ^= (std::uint64_t(rd()) << 32) ^ rd();
      v.k1 ^= (std::uint64_t(rd()) << 32) ^ rd();
    } catch (...) {
    }
    return v;
  }();
  return k;
}

namespace {

// Records a message: names, attributes, declarations and texts kept where they stand in it or
// copied, their memory weighed against the read's budget before it is taken (a vector that grows
// holds its old and its new room at once).
class Recorder final : public XmlHandler {
 public:
  // `size`: the message's, which its texts and attribute values do not outgrow.
  Recorder(XmlParser& p, Recording& r, Budget& b, std::size_t size) : p_(p), r_(r), budget_(b), before_(b.spent()) {
    std::fill(std::begin(recent_), std::end(recent_), Recording::kNone);
    inputOk_ = size == r_.input.size() && size < Recording::kInInput;
  }

  // What the recording holds, with the declarations copied into it and the table of its names.
  std::size_t bytes() const {
    return r_.bytes() + owned_ + (table_ ? table_->bytes() : 0) + hashes_.capacity() * sizeof(std::uint64_t);
  }

  void startElement(const XmlName& name, std::span<const XmlAttribute> atts) override {
    const auto at = static_cast<std::uint32_t>(r_.nodes.size());
    if (at >= Recording::kNone - 2) throw Error("the message holds too many elements");
    need(r_.nodes.nextBlock() + (atts.empty() ? 0 : r_.attrs.nextBlock(atts.size())));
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
      // Many attributes at once (names that mostly stand nowhere else): the slot of each name in
      // the table is asked of the memory some names ahead of its look-up, the answers awaited
      // side by side rather than in turn.
      const bool many = atts.size() > kMany;
      if (many) {
        while (3 * (r_.names.size() + atts.size()) > 2 * tableSize_) grow();
        hashes_.resize(atts.size());
        for (std::size_t i = 0; i < atts.size(); ++i) {
          hashes_[i] = hashOf(atts[i].uri, atts[i].local, atts[i].prefix);
          if (i < kAhead) __builtin_prefetch(table() + (hashes_[i] & (tableSize_ - 1)));
        }
      }
      for (std::uint16_t i = 0; i < atts.size(); ++i) {
        if (many && i + kAhead < atts.size()) __builtin_prefetch(table() + (hashes_[i + kAhead] & (tableSize_ - 1)));
        const XmlAttribute& a = atts[i];
        // SOAP encoding's id and href are unqualified attributes
        if (a.uri.empty() && a.local == "id") {
          n.id = i;
          push(r_.withId, at);
        }
        if (a.uri.empty() && a.local == "href") {
          n.href = i;
          push(r_.withHref, at);
        }
        out[i] = {many ? internSlow(a.uri, a.local, a.prefix, hashes_[i]) : intern(a.uri, a.local, a.prefix),
                  value(a.value)};
      }
    }
    if (const auto here = p_.declaredHere(); !here.empty()) {
      n.decls = static_cast<std::uint32_t>(r_.declarations.size());
      need(growth(r_.declarations) + here.size() * (sizeof(std::pair<std::string, std::string>) + sizeof(std::uint32_t)));
      Recording::Declarations& d = r_.declarations.emplace_back();
      for (auto& b : here) {
        need(Budget::text(b.prefix.size()) + Budget::text(b.uri.size()));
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
  Recording::Range value(std::string_view v) {
    if (v.empty()) return {};
    return inInput(v) ? inputRange(v) : keep(v);
  }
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
  // Refused when `extra` bytes more than the recording holds would pass the read's budget.
  void need(std::size_t extra) const {
    if (extra > budget_.limit() || before_ + bytes() > budget_.limit() - extra) budget_.refuse();
  }
  // The room a vector takes as one more element makes it grow: the new room (the old one is held too).
  template <class V>
  static std::size_t growth(const V& v, std::size_t more = 1) {
    return v.size() + more <= v.capacity() ? 0 : std::max(2 * v.capacity(), v.size() + more) * sizeof(v[0]);
  }
  void push(std::vector<std::uint32_t>& v, std::uint32_t x) {
    need(growth(v));
    v.push_back(x);
  }
  Recording::Range keep(std::string_view s) {
    if (r_.text.size() + s.size() >= Recording::kNone) throw Error("the texts of the message are too long");
    need(growth(r_.text, s.size()));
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
      const Recording::NameView n = r_.name(k);
      if (n.local == local && n.uri == uri && n.prefix == prefix) return k;
    }
    const std::uint32_t k = internSlow(uri, local, prefix, hashOf(uri, local, prefix));
    recent_[slot] = k;
    return k;
  }
  std::uint64_t hashOf(std::string_view uri, std::string_view local, std::string_view prefix) {
    key_.assign(uri);
    key_ += '\0';
    key_ += local;
    key_ += '\0';
    key_ += prefix;
    return keyedHash(key_);
  }
  std::uint64_t* table() const { return table_->as<std::uint64_t>(); }
  // The table of all names: open-addressed slots of a name's place in `names` (from 1, 0 empty)
  // under the low half of the keyed hash of its texts, which also places it.
  // `h`: the name's hashOf.
  std::uint32_t internSlow(std::string_view uri, std::string_view local, std::string_view prefix, std::uint64_t h) {
    const auto tag = static_cast<std::uint32_t>(h);  // (and the slot: the table has fewer than 2^32)
    if (3 * (r_.names.size() + 1) > 2 * tableSize_) grow();
    std::uint64_t* const table = this->table();
    const std::size_t mask = tableSize_ - 1;
    std::size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
      const std::uint64_t e = table[i];
      if (e == 0) break;
      if (static_cast<std::uint32_t>(e >> 32) != tag) continue;
      const auto k = static_cast<std::uint32_t>(e) - 1;
      const Recording::NameView n = r_.name(k);
      if (n.local == local && n.uri == uri && n.prefix == prefix) return k;
    }
    need(growth(r_.names));
    const auto k = static_cast<std::uint32_t>(r_.names.size());
    r_.names.push_back({value(uri), value(local), value(prefix)});
    table[i] = (std::uint64_t(tag) << 32) | (k + 1);
    return k;
  }
  // Twice the table, its names placed again.
  void grow() {
    const std::size_t size = tableSize_ == 0 ? 64 : 2 * tableSize_;
    need(Block::footprint(size * sizeof(std::uint64_t)));
    auto bigger = std::make_unique<Block>(size * sizeof(std::uint64_t));
    auto* const to = bigger->as<std::uint64_t>();
    if (!bigger->mapped()) std::memset(to, 0, size * sizeof(std::uint64_t));  // (a mapping comes cleared)
    for (std::size_t k = 0; k < tableSize_; ++k) {
      const std::uint64_t e = table()[k];
      if (e == 0) continue;
      std::size_t i = (e >> 32) & (size - 1);
      while (to[i] != 0) i = (i + 1) & (size - 1);
      to[i] = e;
    }
    table_ = std::move(bigger);
    tableSize_ = size;
  }
  static constexpr std::size_t kRecent = 64;
  static constexpr std::size_t kMany = 16, kAhead = 12;
  std::uint32_t recent_[kRecent] = {};

  XmlParser& p_;
  Recording& r_;
  Budget& budget_;
  std::size_t before_;     // taken from the budget before the recording began
  std::size_t owned_ = 0;  // the names' and declarations' texts
  bool inputOk_ = false;  // the message is short enough for ranges of it
  std::vector<Open> open_;
  std::unique_ptr<Block> table_;  // the names by uri, local and prefix (see internSlow)
  std::size_t tableSize_ = 0;     // its slots
  std::vector<std::uint64_t> hashes_;  // of the names of an element of many attributes
  std::string key_;
};

}  // namespace

void record(XmlParser& parser, Recording& r, Budget& budget, std::size_t maxDepth, std::string_view charset) {
  Recorder recorder(parser, r, budget, r.input.size());
  parser.parse(r.input, recorder, maxDepth, charset);
  budget.charge(recorder.bytes());
}

bool mayReference(std::string_view xml, std::string_view charset) {
  if (xmlTextForm(xml, charset).utf16()) return true;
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


std::string Replay::prepare() {
  const auto& nodes = rec_.nodes;
  if (nodes.empty()) return {};
  line_ = nodes[0].line;
  try {  // (what the ids' table, the references' places and the names take, before they are made)
    budget_.charge(IdIndex::bytesFor(rec_.withId.size()) + nodes.size() * sizeof(std::uint32_t) +
                   rec_.names.size() * sizeof(Recording::NameView));
  } catch (const Error& e) {
    return e.what();
  }
  names_.reserve(rec_.names.size());
  for (std::uint32_t k = 0; k < rec_.names.size(); ++k) names_.push_back(rec_.name(k));
  ids_.reserve(rec_.withId.size());
  for (const std::uint32_t i : rec_.withId) {
    const Recording::Node& n = nodes[i];
    const Recording::Range where = rec_.atts(n)[n.id].value;
    if (const std::string_view id = rec_.at(where); !id.empty() && ids_.insert(rec_, where, id, i) != i) {
      line_ = n.line;
      return "two elements of the message have the id '" + std::string(id.substr(0, 60)) + "'";
    }
  }
  resolved_.assign(nodes.size(), kUnresolved);
  line_ = nodes[0].line;
  try {
    // references that multiply a small message into a huge one are refused before anything
    // of it is read
    if (!eachReadOnce() && expansion() > budget_.left()) budget_.refuse();
  } catch (const Error& e) {
    return e.what();
  }
  return {};
}

// True when no element is read more than once: each reference names an independent element
// of the Body (as servers that share no object write them) that no other reference names.
bool Replay::eachReadOnce() {
  const auto& nodes = rec_.nodes;
  budget_.charge(nodes.size() / 8 + sizeof(std::size_t));
  std::vector<bool> named(nodes.size());
  for (const std::uint32_t h : rec_.withHref) {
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
std::uint32_t Replay::content(std::uint32_t at) {
  const Recording& r = rec_;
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

// Why the reference of `at` cannot be read (once, as the read is refused).
std::string Replay::unreadReference(std::uint32_t at) const {
  const Recording& r = rec_;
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
std::size_t Replay::expansion() {
  static constexpr std::size_t kCap = std::size_t(1) << 60;
  const Recording& r = rec_;
  const auto& nodes = r.nodes;
  enum : std::uint8_t { kNew, kOpen, kDone };
  budget_.charge(nodes.size() * (sizeof(std::uint8_t) + sizeof(std::size_t)));
  std::vector<std::uint8_t> state(nodes.size(), kNew);
  std::vector<std::size_t> extent(nodes.size());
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


const Replay::TargetAtts& Replay::targetAtts(std::uint32_t at) {
  auto [it, added] = targetAtts_.try_emplace(at);
  if (!added) return it->second;
  TargetAtts& t = it->second;
  for (auto& a : rec_.atts(rec_.nodes[at]))
    if (const XmlAttribute x = attribute(a); !contentOnly(x)) t.list.push_back(x);
  if (t.list.size() > 8) {
    t.byName.reserve(t.list.size());
    for (auto& a : t.list) t.byName.emplace_back(a.uri, a.local);
    std::sort(t.byName.begin(), t.byName.end());
  }
  budget_.charge(kEntryBytes + t.list.capacity() * sizeof(XmlAttribute) + t.byName.capacity() * sizeof(t.byName[0]));
  return t;
}

// The attributes that an element referencing `to` is read with: its own (its href aside), then
// those of `to` that it lacks, but for the id of `to` and its SOAP-ENC:position (its place in an
// array of its own): the referencing element says what it is and where it stands, `to` gives its
// content. The element's own come first, to be known by fromAccessor. Those of an element of a
// few attributes are looked at in place, of more through targetAtts.
std::span<const XmlAttribute> Replay::referencedAtts(const Recording::Node& n, std::uint32_t to) {
  scratch_.clear();
  for (auto& o : rec_.atts(n))
    if (const XmlAttribute a = attribute(o); !(a.uri.empty() && a.local == "href")) scratch_.push_back(a);
  ownAtts_ = scratch_.size();
  ownNames_.clear();
  if (ownAtts_ > 8) {
    for (std::size_t i = 0; i < ownAtts_; ++i) ownNames_.emplace_back(scratch_[i].uri, scratch_[i].local);
    std::sort(ownNames_.begin(), ownNames_.end());
  }
  auto owned = [&](const XmlAttribute& a) {
    return ownNames_.empty() ? attr(std::span(scratch_).first(ownAtts_), a.uri, a.local) != nullptr
                             : std::binary_search(ownNames_.begin(), ownNames_.end(), std::pair(a.uri, a.local));
  };
  if (rec_.nodes[to].attCount <= 8) {
    for (auto& a : rec_.atts(rec_.nodes[to]))
      if (const XmlAttribute x = attribute(a); !contentOnly(x) && !owned(x)) scratch_.push_back(x);
    return scratch_;
  }
  const TargetAtts& t = targetAtts(to);
  if (ownAtts_ == 0) return t.list;  // only its href: as `to` has them
  for (auto& a : t.list)
    if (!owned(a)) scratch_.push_back(a);
  return scratch_;
}

bool Replay::fromAccessor(const XmlAttribute* a) const {
  return ownAtts_ != 0 && a >= scratch_.data() && a < scratch_.data() + ownAtts_;
}


std::span<const XmlBinding> Replay::declaredHere() const {
  if (scopeByRef_) {
    declarationsAbove(scopeAt_);
  } else {
    scope_.clear();
    for (auto& d : rec_.decls(rec_.nodes[scopeAt_])) scope_.push_back({d.first, d.second});
  }
  return scope_;
}
void Replay::declarationsAbove(std::uint32_t at) const {
  std::vector<std::uint32_t> chain;
  for (std::uint32_t k = at;; k = rec_.nodes[k].parent) {
    chain.push_back(k);
    if (k == 0) break;
  }
  scope_.clear();
  for (auto k = chain.rbegin(); k != chain.rend(); ++k)
    for (auto& d : rec_.decls(rec_.nodes[*k])) scope_.push_back({d.first, d.second});
}
bool Replay::lookup(std::string_view prefix, std::string_view& uri, bool accessor) const {
  for (std::uint32_t k = accessor ? accessorAt_ : scopeAt_;; k = rec_.nodes[k].parent) {
    if (const std::string* u = declared(rec_.nodes[k], prefix)) {
      uri = *u;
      return true;
    }
    if (k == 0) break;
  }
  uri = {};
  return prefix.empty();
}
// The namespace that `n` itself binds `prefix` to, if it declares it.
const std::string* Replay::declared(const Recording::Node& n, std::string_view prefix) const {
  if (n.decls == Recording::kNone) return nullptr;
  const Recording::Declarations& d = rec_.declarations[n.decls];
  if (d.byPrefix.empty()) {
    for (auto& b : d.list)
      if (b.first == prefix) return &b.second;
    return nullptr;
  }
  auto it = std::lower_bound(d.byPrefix.begin(), d.byPrefix.end(), prefix,
                             [&](std::uint32_t i, std::string_view p) { return d.list[i].first < p; });
  return it != d.byPrefix.end() && d.list[*it].first == prefix ? &d.list[*it].second : nullptr;
}
}  // namespace kevra::soap::detail
