/*
 * Records which interfaces, operations, parameters, types and property names have been registered
 * for SOAP, and answers lookups on them. Registrations arrive as RegStep records: whole tables
 * through runRegistration, or single calls through the register methods, which copy their texts
 * first. Each step is logged and numbered, then State::apply enters it in vectors and hash indexes
 * that refer back to steps by number. An interface must be registered before its methods,
 * parameters, options and default action, or those are dropped. All shared data sits in one State
 * behind one mutex, which public functions take and State's own methods expect to be held.
 */
#include "soap/registry.h"

#include "soap/name_hash.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>

namespace kevra::soap {

Remotable::~Remotable() = default;

// Walks the base chain starting at cls itself, so a class counts as derived from itself. A null
// cls or a null base gives false.
bool derivesFrom(const ClassInfo* cls, const ClassInfo* base) {
  for (; cls; cls = cls->base)
    if (cls == base) return true;
  return false;
}

// Gives the local name of the XML Schema built-in type for a kind, without prefix. Kinds with no
// such type give null, so a caller has to test the result, as defaultItemName does.
const char* xsdTypeName(ValueKind k) {
  switch (k) {
    case ValueKind::String: case ValueKind::WideString: return "string";
    case ValueKind::Integer: return "int";
    case ValueKind::Int64: return "long";
    case ValueKind::Boolean: return "boolean";
    case ValueKind::Double: return "double";
    case ValueKind::Decimal: return "decimal";
    case ValueKind::DateTime: return "dateTime";
    case ValueKind::SmallInt: return "short";
    case ValueKind::Byte: return "unsignedByte";
    case ValueKind::Bytes: return "base64Binary";
    case ValueKind::AnyType: return "anyType";
    default: return nullptr;
  }
}

// The item type's own XML name wins over the kind. Without an item type, an Integer array gives
// "int", and a kind xsdTypeName does not know gives "anyType".
const char* defaultItemName(const ArrayInfo& a) {
  if (a.itemType) return a.itemType->xmlName;
  const char* simple = xsdTypeName(a.itemKind);
  return simple ? simple : "anyType";
}

// Linear, case-sensitive search; the first match wins. The result points into the interface's own
// ops array, and null means there is no such operation.
const OperationInfo* InterfaceInfo::find(std::string_view op) const {
  for (std::uint16_t i = 0; i < opCount; ++i)
    if (op == ops[i].name) return &ops[i];
  return nullptr;
}

// The switch has no default on purpose of the final return: a value cast from a step's flags that
// matches no enumerator still yields printable text.
const char* invokeOptionName(InvokeOption o) {
  switch (o) {
    case InvokeOption::ioDocument: return "ioDocument";
    case InvokeOption::ioLiteral: return "ioLiteral";
    case InvokeOption::ioHasDefaultSOAPAction: return "ioHasDefaultSOAPAction";
    case InvokeOption::ioHasReturnParamNames: return "ioHasReturnParamNames";
    case InvokeOption::ioHasNamespace: return "ioHasNamespace";
    case InvokeOption::ioSOAP12: return "ioSOAP12";
  }
  return "?";
}

namespace {

const char* multiRefName(MultiRefOption o) {
  switch (o) {
    case MultiRefOption::ocDefault: return "ocDefault";
    case MultiRefOption::ocMultiRef: return "ocMultiRef";
    case MultiRefOption::ocNoMultiRef: return "ocNoMultiRef";
  }
  return "?";
}

// Serves both as "not found" and as the end of an index chain, so it can never be the number of a
// real entry.
constexpr std::uint32_t kNone = 0xffffffffu;

// Hashes the address, not the content: interfaces and types are identified by their descriptor
// object, so two descriptors with equal names are two different entries.
std::uint32_t hashOf(const void* p) { return std::uint32_t(namehash::mix(reinterpret_cast<std::uintptr_t>(p))); }
std::uint32_t textHash(std::string_view v) { return namehash::text(v); }
std::uint32_t combine(std::uint32_t a, std::uint32_t b) { return namehash::combine(a, b); }

// The external name, when not empty, replaces the registered name in XML. The first character of c
// is read directly, so c must point to text, even if empty, and may not be null.
std::string_view xmlNameOf(const RegStep& st) { return *st.c ? st.c : st.b; }
// The type a type step registers: a class for XSClass.
const TypeInfo* subjectType(const RegStep& st) {
  // The untyped subject is read as a ClassInfo first and then converted to its TypeInfo base, so
  // the result can be compared with the address of any TypeInfo.
  if (st.op == RegOp::XSClass) return static_cast<const ClassInfo*>(st.subject);
  return static_cast<const TypeInfo*>(st.subject);
}

// The hash a step is indexed by (see RegStep::hash): the table's when it has one.
std::uint32_t stepHash(const RegStep& st) {
  // Zero means "not computed yet". A text that really hashes to zero still works; its hash is just
  // worked out again on each call.
  if (st.hash) return st.hash;
  switch (st.op) {
    case RegOp::XSClass:
    case RegOp::XSInfo: return namehash::xmlKey(st.a, xmlNameOf(st));
    case RegOp::ExternalPropName:
    case RegOp::MethodInfo:
    case RegOp::ParamInfo: return textHash(st.a);
    // The other operations are not indexed by a text of their own, so they have no hash to give.
    default: return 0;
  }
}

// Open-addressing index of entry numbers. The keys stay with the entries: `eq` compares one, and
// growing asks `rehash` for an entry's hash. Slots are two bytes while every entry number fits
// (four after) and the table is sized to twice its entries, no more: the registrations at load
// touch few fresh pages. Never shrinks, never removes.
class FlatIndex {
 public:
  // Returns the entry number, or kNone. The hash only chooses where probing starts: eq is asked
  // about every occupied slot on the way, including entries with other hashes, so it must compare
  // the whole key.
  template <class Eq>
  std::uint32_t find(std::uint32_t hash, Eq&& eq) const {
    if (cap_ == 0) return kNone;
    // Probes linearly and wraps at the end. It ends because reserve keeps at least half of the
    // slots free, so a free slot is always reached.
    for (std::size_t i = home(hash);; i = i + 1 == cap_ ? 0 : i + 1) {
      const std::uint32_t s = slot(i);
      if (s == 0) return kNone;
      if (eq(s - 1)) return s - 1;
    }
  }
  // Adds without looking for an equal key; callers run find first. The rehash callback may be
  // asked about any entry already in the index, but not about the new one, so the new entry's data
  // may be stored before or after this call.
  template <class Rehash>
  void insert(std::uint32_t hash, std::uint32_t entry, Rehash&& rehash) {
    reserve(count_ + 1, rehash);
    // Slots hold entry + 1. Entry 65533 is stored as 65534 and still goes into two bytes; entry
    // 65534 would be 65535 and switches the table to four. What counts is the entry number, not
    // how many entries there are, and the type and property indexes hold step numbers, which grow
    // faster.
    if (entry + 1 >= 0xffffu && !wide_) widen();
    place(entry, hash);
    ++count_;
  }
  // Room for `n` entries without growing (load kept at or under one half).
  template <class Rehash>
  void reserve(std::size_t n, Rehash&& rehash) {
    // With 16 slots, 8 entries fit (8 * 2 <= 16). A ninth gives 18 > 16, and the new size is
    // max(16, 18, 32) = 32.
    if (n * 2 <= cap_) return;
    const std::size_t old = cap_;
    // Moving the arrays out leaves both members null, so slot and place work on the new array
    // below while the old one is read from these locals and freed on return.
    const std::unique_ptr<std::uint16_t[]> narrow = std::move(narrow_);
    const std::unique_ptr<std::uint32_t[]> wide = std::move(wide_);
    cap_ = std::max({std::size_t(16), n * 2, old * 2});
    // Tests the moved-out pointer, since wide_ itself is null by now: a table that has gone wide
    // stays wide.
    if (wide) wide_.reset(new std::uint32_t[cap_]());  // zeroed in one go: every slot free
    else narrow_.reset(new std::uint16_t[cap_]());
    // Slot positions depend on cap_, so each entry has to be placed again from its hash. Hashes
    // are not stored, which is why the caller supplies rehash.
    for (std::size_t i = 0; i < old; ++i)
      if (const std::uint32_t s = wide ? wide[i] : narrow[i]) place(s - 1, rehash(s - 1));
  }

 private:
  // Scales the 32-bit hash to the range 0 to cap_ - 1 without a division, so cap_ need not be a
  // power of two. For hash 0x80000000 and 16 slots the result is 8. The high bits of the hash
  // decide the slot.
  std::size_t home(std::uint32_t hash) const { return std::size_t((std::uint64_t(hash) * cap_) >> 32); }
  std::uint32_t slot(std::size_t i) const { return wide_ ? wide_[i] : narrow_[i]; }
  void widen() {
    wide_.reset(new std::uint32_t[cap_]);  // same size: every entry keeps its slot
    std::copy(narrow_.get(), narrow_.get() + cap_, wide_.get());
    narrow_.reset();
  }
  void place(std::uint32_t entry, std::uint32_t hash) {
    // Expects a free slot to exist, which reserve has ensured, and takes the first one at or after
    // home, the same path find follows.
    std::size_t i = home(hash);
    while (slot(i)) i = i + 1 == cap_ ? 0 : i + 1;
    if (wide_) wide_[i] = entry + 1;  // zero marks a free slot
    else narrow_[i] = std::uint16_t(entry + 1);
  }
  std::unique_ptr<std::uint16_t[]> narrow_;  // while every entry number + 1 fits
  std::unique_ptr<std::uint32_t[]> wide_;
  std::size_t cap_ = 0;
  std::size_t count_ = 0;
};

// Registry calls as made: a run of steps of a module table (or one step of State::ownedSteps for a
// call made outside the tables) and the module that was registering. Procedure steps in a run
// are no calls. The printed form is built only when someone asks. The steps of all runs are
// numbered in order from zero (`base` is the number of a run's first step); the registries name
// the steps that made their entries by these numbers.
struct Run {
  // Points into a module's table or at an element of State::ownedSteps. The log keeps only this
  // pointer, so the steps must stay in place for as long as the registry is used.
  const RegStep* first;
  std::uint32_t count;
  std::uint32_t base;
  const char* module;  // null outside a module's registration
};

// Parameters of one method form a list linked by positions in State::params. Positions stay valid
// when the vector grows, where pointers would not.
struct Param {
  std::uint32_t step;  // b=name c=external d=info flags
  std::uint32_t next = kNone;
};
// One method of one interface, linked to the interface's next method by its position in
// State::methods. It may come from a ParamInfo step alone, in which case info stays kNone.
struct Method {
  const char* name;
  const InterfaceInfo* owner;
  std::uint32_t info = kNone;  // the MethodInfo step, if any (b=external c=info flags)
  std::uint32_t firstParam = kNone, lastParam = kNone;
  std::uint32_t next = kNone;
};
struct Interface {
  const InterfaceInfo* intf;
  const char* module;
  const char *ns, *encoding, *documentation, *externalName;
  const char* soapAction = "";
  bool hasSoapAction = false;
  std::uint8_t optionCount = 0;
  InvokeOption options[8] = {};  // as registered, each once (there are six)
  std::uint32_t firstMethod = kNone, lastMethod = kNone;
  // Scans the few options in use; a set of at most eight needs no index.
  bool has(InvokeOption o) const {
    for (std::uint8_t i = 0; i < optionCount; ++i)
      if (options[i] == o) return true;
    return false;
  }
  void add(InvokeOption o) {
    // Repeats are ignored and the bound protects the fixed array, so the options keep the order of
    // their first registration.
    if (!has(o) && optionCount < sizeof options / sizeof options[0]) options[optionCount++] = o;
  }
};
// A type's entry as read: the step that registered it (a=ns b=name c=external name, flags) and
// the module that was registering.
struct Type {
  // Only a pointer to the step is kept, and the accessors decode it on demand. That makes a Type
  // cheap to build for each visit and valid as long as the step is.
  const RegStep* step;
  const char* module;
  const TypeInfo* type() const { return subjectType(*step); }
  const char* ns() const { return step->a; }
  const char* name() const { return step->b; }
  const char* externalName() const { return step->c; }
  bool isClass() const { return step->op == RegOp::XSClass; }
  // For a class, bit 0 of flags is the scalar mark and the bits above it are the MultiRefOption.
  // An XSInfo step has neither, so its flags are not read.
  bool scalar() const { return isClass() && (step->flags & 1); }
  MultiRefOption multiRef() const { return isClass() ? MultiRefOption(step->flags >> 1) : MultiRefOption::ocDefault; }
  std::string_view xmlName() const { return xmlNameOf(*step); }
};

// The registrations of some module tables, by kind.
struct StepCounts {
  // One counter for each RegOp, indexed by its value. The size relies on Procedure having the
  // highest value; an operation placed after it would count past the end.
  std::size_t n[std::size_t(RegOp::Procedure) + 1] = {};
  void add(const ModuleInfo& m) {
    for (std::size_t i = 0; i < m.stepCount; ++i) ++n[std::size_t(m.steps[i].op)];
  }
};

// One value for each thread, set by runRegistration for its duration. It is null when a register
// method is called outside a module, and logRun stores it with the run.
thread_local const char* currentModule = nullptr;

bool inModule() { return currentModule && *currentModule; }

// Reserving exactly what each module needs would reallocate for nearly every module. Growing to at
// least double avoids that: a full vector of 100 asked for 3 more gets room for 200.
template <class T>
void growFor(std::vector<T>& v, std::size_t more) {
  const std::size_t need = v.size() + more;
  if (need > v.capacity()) v.reserve(std::max(need, v.capacity() * 2));
}

// Equal pointers settle the common case of one text being used by several steps. Neither pointer
// may be null if they differ.
bool sameText(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }

struct State {
  // Guards everything below. It is not recursive, so code running under it must use State's
  // methods and not call the public functions, which would lock again.
  std::mutex mu;
  // Bases never decrease from run to run, which the binary search in runOf depends on. Runs are
  // only appended, so step numbers stay valid.
  std::vector<Run> log;
  std::uint32_t steps = 0;  // steps of all runs
  std::size_t calls = 0;    // of them, registry calls
  // Deques, because appending to one leaves its existing elements where they are. The steps point
  // at the characters of these strings, and the log points at the steps.
  std::deque<std::string> owned;     // texts of calls made outside the module tables
  std::deque<RegStep> ownedSteps;   // and those calls
  // invokable interfaces
  std::vector<Interface> interfaces;
  std::vector<Method> methods;
  std::vector<Param> params;
  FlatIndex interfaceIndex, methodIndex;
  // remotable types: the type steps that made an entry are marked in `entered`, and the
  // indexes hold step numbers
  std::vector<std::uint64_t> entered;
  std::size_t typeCount = 0;
  FlatIndex typeIndex, byXmlName;
  // Kept besides propIndex because the index has no order; the listing goes through this vector.
  std::vector<std::uint32_t> props;  // ExternalPropName steps that made an entry, in order
  FlatIndex propIndex;

  // The log must not be empty, and n must be the number of a logged step.
  const Run& runOf(std::uint32_t n) const {
    if (n >= log.back().base) return log.back();  // the run being made, mostly
    // Finds the first run that starts after n and steps back one. With bases 0, 5 and 9, step 6
    // belongs to the run at 5 and is its second step. A run without steps shares its base with the
    // next one, and stepping back from the upper bound then lands on the later run, the one that
    // has the step.
    auto it = std::upper_bound(log.begin(), log.end(), n, [](std::uint32_t v, const Run& r) { return v < r.base; });
    return *(it - 1);
  }
  const RegStep& stepAt(std::uint32_t n) const {
    const Run& r = runOf(n);
    return r.first[n - r.base];
  }
  // The module an entry made by step `n` belongs to: the one registering, else the subject's.
  const char* moduleOf(std::uint32_t n, const TypeInfo& subject) const {
    const char* m = runOf(n).module;
    return m && *m ? m : subject.module;
  }
  // Step 70 is bit 6 of word 1. A number past the end of the vector counts as not entered.
  bool isEntered(std::uint32_t n) const { return n / 64 < entered.size() && (entered[n / 64] >> (n % 64) & 1); }
  void enter(std::uint32_t n) {
    // Doubles when it has to grow, so entering steps one by one does not resize each time.
    if (n / 64 >= entered.size()) entered.resize(std::max<std::size_t>(n / 64 + 1, entered.size() * 2));
    entered[n / 64] |= std::uint64_t(1) << (n % 64);
  }
  // Every type entry, in registration order.
  template <class F>
  void forEachType(F&& f) const {
    // Goes through the whole log, since step order is registration order. It costs time in
    // proportion to all the steps, not only the type entries.
    for (const Run& r : log)
      for (std::uint32_t i = 0; i < r.count; ++i) {
        const RegOp op = r.first[i].op;
        if ((op == RegOp::XSClass || op == RegOp::XSInfo) && isEntered(r.base + i)) f(typeAt(r.base + i));
      }
  }
  Type typeAt(std::uint32_t n) const {
    const RegStep& st = stepAt(n);
    return {&st, moduleOf(n, *subjectType(st))};
  }

  // Keeps a copy of a caller's text for as long as the registry lives.
  const char* own(std::string_view v) { return owned.emplace_back(v).c_str(); }
  // Logs a run of steps (its calls made next).
  std::uint32_t logRun(const RegStep* first, std::size_t count, std::size_t callCount) {
    // Numbers are given out before the steps are applied: applying a step can call stepAt on it or
    // on an earlier step of the same run, so the run must already be in the log.
    const std::uint32_t base = steps;
    log.push_back({first, std::uint32_t(count), base, currentModule});
    steps += std::uint32_t(count);
    calls += callCount;
    return base;
  }
  // Makes the registration of step number `n`.
  void apply(const RegStep& st, std::uint32_t n);
  // The same for a call made outside the module tables (its texts already owned).
  void applyOwned(RegOp op, const void* subject, const char* a, const char* b = "", const char* c = "",
                  const char* d = "", std::uint32_t flags = 0) {
    // The reference stays good after later calls because the deque does not move its elements. The
    // hash is stored now, so later index growth and comparisons need not work it out from the
    // texts again.
    RegStep& st = ownedSteps.emplace_back(RegStep{op, subject, a, b, c, d, flags});
    st.hash = stepHash(st);
    apply(st, logRun(&st, 1, 1));
  }
  // The pointer leads into the interfaces vector and is good only until the next interface is
  // added.
  Interface* intf(const InterfaceInfo& i) {
    const std::uint32_t n =
        interfaceIndex.find(hashOf(&i), [&](std::uint32_t e) { return interfaces[e].intf == &i; });
    return n == kNone ? nullptr : &interfaces[n];
  }
  // The step number of a type's entry, kNone when it has none.
  std::uint32_t type(const TypeInfo& t) const {
    return typeIndex.find(hashOf(&t), [&](std::uint32_t n) { return subjectType(stepAt(n)) == &t; });
  }
  std::uint32_t prop(const ClassInfo& cls, std::string_view member) const {
    return prop(cls, member, textHash(member));
  }
  std::uint32_t prop(const ClassInfo& cls, std::string_view member, std::uint32_t memberHash) const {
    // The class address and the member name together form the key, so the same member name in two
    // classes gives two entries.
    return propIndex.find(combine(hashOf(&cls), memberHash), [&](std::uint32_t n) {
      const RegStep& st = stepAt(n);
      return static_cast<const ClassInfo*>(st.subject) == &cls && member == st.a;
    });
  }
  // Sizes every container for that many more registrations of the kinds they hold.
  void reserveFor(const StepCounts& counts);

  void addInterface(const InterfaceInfo& intf, const char* ns, const char* encoding, const char* doc,
                    const char* ext);
  void addDefaultSOAPAction(const InterfaceInfo& intf, const char* action);
  void addInvokeOption(const InterfaceInfo& intf, InvokeOption option);
  void addMethodInfo(const InterfaceInfo& intf, const RegStep& st, std::uint32_t n);
  void addParamInfo(const InterfaceInfo& intf, const RegStep& st, std::uint32_t n);
  void addType(const RegStep& st, std::uint32_t n);
  void addExternalPropName(const ClassInfo& cls, const RegStep& st, std::uint32_t n);

  // Hashes of entries, for growing the indexes.
  auto interfaceHash() {
    return [this](std::uint32_t e) { return hashOf(interfaces[e].intf); };
  }
  auto methodHash() {
    return [this](std::uint32_t e) { return combine(hashOf(methods[e].owner), textHash(methods[e].name)); };
  }
  auto typeHash() {
    return [this](std::uint32_t n) { return hashOf(subjectType(stepAt(n))); };
  }
  auto xmlHash() {
    return [this](std::uint32_t n) { return stepHash(stepAt(n)); };
  }
  auto propHash() {
    return [this](std::uint32_t n) {
      const RegStep& st = stepAt(n);
      return combine(hashOf(st.subject), stepHash(st));
    };
  }

 private:
  std::uint32_t method(Interface& r, const char* name, std::uint32_t nameHash);
};

// Built on first use, so registrations that run during static initialization in other translation
// units find it ready whatever their order.
State& state() {
  static State s;
  return s;
}

void State::apply(const RegStep& st, std::uint32_t n) {
  // Has to leave before the references below are formed, as such a step has no descriptor to refer
  // to.
  if (st.op == RegOp::Procedure) return;  // marks where a registration procedure starts (no subject)
  // Both references are made from the same pointer, but each case uses just the one that fits its
  // operation.
  const auto& intf = *static_cast<const InterfaceInfo*>(st.subject);
  const auto& cls = *static_cast<const ClassInfo*>(st.subject);
  switch (st.op) {
    case RegOp::Interface: addInterface(intf, st.a, st.b, st.c, st.d); break;
    case RegOp::DefaultSOAPAction: addDefaultSOAPAction(intf, st.a); break;
    case RegOp::InvokeOption: addInvokeOption(intf, InvokeOption(st.flags)); break;
    case RegOp::MethodInfo: addMethodInfo(intf, st, n); break;
    case RegOp::ParamInfo: addParamInfo(intf, st, n); break;
    case RegOp::XSClass:
    case RegOp::XSInfo: addType(st, n); break;
    case RegOp::ExternalPropName: addExternalPropName(cls, st, n); break;
    case RegOp::Procedure: break;
  }
}

// Makes room once for everything a table may add, so applying its steps seldom reallocates. The
// counts are upper bounds for types and properties, since repeats add nothing. Methods known only
// from their parameters are not counted; the vector and index grow for those as they come.
void State::reserveFor(const StepCounts& c) {
  auto n = [&](RegOp op) { return c.n[std::size_t(op)]; };
  std::size_t all = 0;
  for (std::size_t k : c.n) all += k;
  growFor(interfaces, n(RegOp::Interface));
  growFor(methods, n(RegOp::MethodInfo));
  growFor(params, n(RegOp::ParamInfo));
  const std::size_t typeSteps = n(RegOp::XSClass) + n(RegOp::XSInfo);
  growFor(props, n(RegOp::ExternalPropName));
  // Rounds up to whole 64-bit words: 100 steps so far and 30 to come need (130 + 63) / 64 = 3
  // words.
  const std::size_t words = (steps + all + 63) / 64;
  if (words > entered.size()) entered.reserve(words), entered.resize(words);
  interfaceIndex.reserve(interfaces.size() + n(RegOp::Interface), interfaceHash());
  methodIndex.reserve(methods.size() + n(RegOp::MethodInfo), methodHash());
  typeIndex.reserve(typeCount + typeSteps, typeHash());
  byXmlName.reserve(typeCount + typeSteps, xmlHash());
  propIndex.reserve(props.size() + n(RegOp::ExternalPropName), propHash());
}

void State::addInterface(const InterfaceInfo& i, const char* ns, const char* encoding, const char* doc,
                         const char* ext) {
  if (intf(i)) return;  // one entry per interface type; a repeat changes nothing
  Interface r{};
  r.intf = &i;
  // The module being registered wins; a call made outside one falls back on the module named in
  // the descriptor.
  r.module = inModule() ? currentModule : i.module;
  r.ns = ns, r.encoding = encoding, r.documentation = doc, r.externalName = ext;
  r.soapAction = "";
  r.firstMethod = r.lastMethod = kNone;
  // The entry's number is the size before push_back, so the two statements belong together:
  // anything added between them would make the index point at the wrong entry.
  interfaceIndex.insert(hashOf(&i), std::uint32_t(interfaces.size()), interfaceHash());
  interfaces.push_back(r);
}

void State::addDefaultSOAPAction(const InterfaceInfo& i, const char* action) {
  // Unlike the other registrations, a later action replaces an earlier one. Without an entry for
  // the interface the call stays in the log but changes nothing.
  if (auto* r = intf(i)) {
    r->soapAction = action;
    r->hasSoapAction = true;
    // A default action is itself an invoke option of the interface, as if registered with it;
    // an empty action (the HTTP bindings register one) is none.
    if (*action) r->add(InvokeOption::ioHasDefaultSOAPAction);
  }
}

void State::addInvokeOption(const InterfaceInfo& i, InvokeOption option) {
  if (auto* r = intf(i)) r->add(option);
}

// The interface's method of that name, added (with no method info) when it has none.
std::uint32_t State::method(Interface& r, const char* name, std::uint32_t nameHash) {
  // The parameters of a method come right after it.
  if (r.lastMethod != kNone && sameText(name, methods[r.lastMethod].name)) return r.lastMethod;
  // The hash combines the interface address and the method name exactly as methodHash does. If the
  // two differed, entries would be lost to lookups once the index grows.
  const std::uint32_t h = combine(hashOf(r.intf), nameHash);
  const std::uint32_t found = methodIndex.find(h, [&](std::uint32_t e) {
    return methods[e].owner == r.intf && sameText(name, methods[e].name);
  });
  if (found != kNone) return found;
  const auto n = std::uint32_t(methods.size());
  // The new method is stored first and then linked to the end of the interface's chain, so walking
  // from firstMethod gives methods in the order they were first named.
  methods.push_back({name, r.intf});
  methodIndex.insert(h, n, methodHash());
  if (r.lastMethod == kNone) r.firstMethod = n;
  else methods[r.lastMethod].next = n;
  r.lastMethod = n;
  return n;
}

void State::addMethodInfo(const InterfaceInfo& i, const RegStep& st, std::uint32_t n) {
  auto* r = intf(i);
  if (!r) return;
  // The method is looked up or added first, and the reference taken from the vector afterwards, as
  // adding may move its elements. The first method info is kept and later ones are ignored.
  Method& m = methods[method(*r, st.a, stepHash(st))];
  if (m.info == kNone) m.info = n;
}

void State::addParamInfo(const InterfaceInfo& i, const RegStep& st, std::uint32_t n) {
  auto* r = intf(i);
  if (!r) return;
  // Creates the method if no MethodInfo step came before. The position is kept rather than a
  // reference, and the method's entry is fetched through it each time.
  const std::uint32_t m = method(*r, st.a, stepHash(st));
  // A parameter already registered under that name for this method is left as it is. The chain is
  // scanned directly, and its length is the method's parameter count.
  for (std::uint32_t p = methods[m].firstParam; p != kNone; p = params[p].next)
    if (sameText(st.b, stepAt(params[p].step).b)) return;
  const auto k = std::uint32_t(params.size());
  params.push_back({n});
  if (methods[m].lastParam == kNone) methods[m].firstParam = k;
  else params[methods[m].lastParam].next = k;
  methods[m].lastParam = k;
}

// Adds a type's entry unless the type has one: a repeated registration changes nothing.
void State::addType(const RegStep& st, std::uint32_t n) {
  const TypeInfo& t = *subjectType(st);
  if (type(t) != kNone) return;
  // Marks the step before it goes into the indexes. This bit is what forEachType looks at, so a
  // type without it could be looked up but would be absent from entries and the listing.
  enter(n);
  ++typeCount;
  typeIndex.insert(hashOf(&t), n, typeHash());
  const std::uint32_t h = stepHash(st);
  // Two types may share a namespace and XML name. Both get a type entry and show up in entries,
  // but only the first goes into byXmlName. Comparing hashes first spares most of the text
  // comparisons.
  const bool known = byXmlName.find(h, [&](std::uint32_t e) {
    const RegStep& o = stepAt(e);
    return stepHash(o) == h && sameText(st.a, o.a) && xmlNameOf(o) == xmlNameOf(st);
  }) != kNone;
  if (!known) byXmlName.insert(h, n, xmlHash());  // the first registration answers lookups
}

void State::addExternalPropName(const ClassInfo& cls, const RegStep& st, std::uint32_t n) {
  const std::uint32_t memberHash = stepHash(st);
  if (prop(cls, st.a, memberHash) != kNone) return;
  // The index holds the step number, not the position in props, so props can be extended
  // afterwards.
  propIndex.insert(combine(hashOf(&cls), memberHash), n, propHash());
  props.push_back(n);
}

// Turns a step back into the call it stands for, with the name of its subject as first argument
// and numbers and flags as text. The op is empty for a Procedure step, which callLog leaves out.
LoggedCall toLogged(const RegStep& c, const char* module) {
  LoggedCall out;
  out.module = module ? module : "";
  const char* subject = "";
  switch (c.op) {
    case RegOp::XSClass:
    case RegOp::XSInfo:
    case RegOp::ExternalPropName: subject = static_cast<const TypeInfo*>(c.subject)->name; break;
    // Kept apart from the default case, which would read a name through the missing subject.
    case RegOp::Procedure: break;
    default: subject = static_cast<const InterfaceInfo*>(c.subject)->name; break;
  }
  auto args = [&](std::initializer_list<std::string> rest) {
    out.args.reserve(rest.size() + 1);
    out.args.emplace_back(subject);
    for (auto& a : rest) out.args.push_back(a);
  };
  const std::string flags = std::to_string(c.flags);
  switch (c.op) {
    case RegOp::Interface: out.op = "RegisterInterface"; args({c.a, c.b, c.c, c.d}); break;
    case RegOp::DefaultSOAPAction: out.op = "RegisterDefaultSOAPAction"; args({c.a}); break;
    case RegOp::InvokeOption:
      out.op = "RegisterInvokeOptions";
      args({invokeOptionName(InvokeOption(c.flags))});
      break;
    case RegOp::MethodInfo: out.op = "RegisterMethodInfo"; args({c.a, c.b, c.c, flags}); break;
    case RegOp::ParamInfo: out.op = "RegisterParamInfo"; args({c.a, c.b, c.c, c.d, flags}); break;
    case RegOp::XSClass:
      out.op = "RegisterXSClass";
      // Takes the packed flags apart again: 5 is binary 101, so scalar is true and the
      // MultiRefOption has value 2.
      args({c.a, c.b, c.c, (c.flags & 1) ? "true" : "false", multiRefName(MultiRefOption(c.flags >> 1))});
      break;
    case RegOp::XSInfo: out.op = "RegisterXSInfo"; args({c.a, c.b, c.c}); break;
    case RegOp::ExternalPropName: out.op = "RegisterExternalPropName"; args({c.a, c.b}); break;
    case RegOp::Procedure: break;
  }
  return out;
}

// Copies one entry into the public form while the caller holds the lock, following the index
// chains so that methods and parameters keep their order of first registration. A method without a
// MethodInfo step leaves hasMethodInfo, the external name, info and flags at their defaults.
InterfaceRegistration toRegistration(const State& st, const Interface& r) {
  InterfaceRegistration out;
  out.intf = r.intf;
  out.module = r.module;
  out.ns = r.ns, out.encoding = r.encoding, out.documentation = r.documentation;
  out.externalName = r.externalName, out.soapAction = r.soapAction;
  out.hasSoapAction = r.hasSoapAction;
  out.options.assign(r.options, r.options + r.optionCount);
  for (std::uint32_t m = r.firstMethod; m != kNone; m = st.methods[m].next) {
    const Method& x = st.methods[m];
    MethodRegistration& mr = out.methods.emplace_back();
    mr.name = x.name;
    if (x.info != kNone) {
      const RegStep& info = st.stepAt(x.info);
      mr.externalName = info.b, mr.info = info.c, mr.flags = info.flags, mr.hasMethodInfo = true;
    }
    for (std::uint32_t p = x.firstParam; p != kNone; p = st.params[p].next) {
      const RegStep& param = st.stepAt(st.params[p].step);
      mr.params.push_back({param.b, param.c, param.d, param.flags});
    }
  }
  return out;
}

TypeRegistration toRegistration(const Type& t) {
  TypeRegistration out;
  out.type = t.type();
  out.module = t.module;
  out.ns = t.ns(), out.name = t.name(), out.externalName = t.externalName();
  out.isClass = t.isClass(), out.scalar = t.scalar(), out.multiRef = t.multiRef();
  return out;
}

}  // namespace

std::string LoggedCall::str() const {
  std::string out = op + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += args[i];
  }
  return out + ")";
}

// Builds the calls in the order they were made, each with the module of its run. Calls that
// changed nothing, such as repeats, are included, because logging happens before a step is
// applied.
std::vector<LoggedCall> callLog() {
  State& st = state();
  std::lock_guard lock(st.mu);
  std::vector<LoggedCall> out;
  // The counter leaves out Procedure steps just as the loop does, so the reservation matches the
  // result exactly.
  out.reserve(st.calls);
  for (const Run& r : st.log)
    for (const RegStep* p = r.first; p != r.first + r.count; ++p)
      if (p->op != RegOp::Procedure) out.push_back(toLogged(*p, r.module));
  return out;
}
std::size_t callLogSize() {
  std::lock_guard lock(state().mu);
  return state().calls;
}

bool InterfaceRegistration::has(InvokeOption o) const {
  for (auto x : options)
    if (x == o) return true;
  return false;
}
// The result points into this registration's methods vector and is good only while that vector
// stays unchanged. Null means no method has that name.
const MethodRegistration* InterfaceRegistration::method(std::string_view name) const {
  for (auto& m : methods)
    if (m.name == name) return &m;
  return nullptr;
}

// ---- invokable registry ----

void InvokableRegistry::registerInterface(const InterfaceInfo& intf, std::string_view ns,
                                          std::string_view encoding, std::string_view doc,
                                          std::string_view ext) {
  // All the register methods follow this pattern: lock, copy the texts with own, then log and
  // apply a single step. The copies are needed because a string_view may end before the registry
  // does and need not be null-terminated, while steps hold plain C strings.
  State& st = state();
  std::lock_guard lock(st.mu);
  st.applyOwned(RegOp::Interface, &intf, st.own(ns), st.own(encoding), st.own(doc), st.own(ext));
}

void InvokableRegistry::registerDefaultSOAPAction(const InterfaceInfo& intf, std::string_view action) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.applyOwned(RegOp::DefaultSOAPAction, &intf, st.own(action));
}

void InvokableRegistry::registerInvokeOptions(const InterfaceInfo& intf, InvokeOption option) {
  State& st = state();
  std::lock_guard lock(st.mu);
  // The option has no text, so its value travels in flags, from which apply and toLogged cast it
  // back.
  st.applyOwned(RegOp::InvokeOption, &intf, "", "", "", "", std::uint32_t(option));
}

void InvokableRegistry::registerMethodInfo(const InterfaceInfo& intf, std::string_view name,
                                           std::string_view ext, std::string_view info,
                                           std::uint32_t flags) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.applyOwned(RegOp::MethodInfo, &intf, st.own(name), st.own(ext), st.own(info), "", flags);
}

void InvokableRegistry::registerParamInfo(const InterfaceInfo& intf, std::string_view method,
                                          std::string_view param, std::string_view ext,
                                          std::string_view info, std::uint32_t flags) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.applyOwned(RegOp::ParamInfo, &intf, st.own(method), st.own(param), st.own(ext), st.own(info), flags);
}

// Fills out only when the interface has an entry; otherwise out keeps what it held.
bool InvokableRegistry::find(const InterfaceInfo& intf, InterfaceRegistration& out) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  if (auto* r = st.intf(intf)) {
    out = toRegistration(st, *r);
    return true;
  }
  return false;
}

bool InvokableRegistry::findByGuid(std::string_view guid, InterfaceRegistration& out) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  // There is no index by GUID, so this compares each interface's text exactly, letter case
  // included, and takes the first match in registration order.
  for (auto& r : st.interfaces)
    if (guid == r.intf->guid) {
      out = toRegistration(st, r);
      return true;
    }
  return false;
}

std::vector<InterfaceRegistration> InvokableRegistry::entries() const {
  State& st = state();
  std::lock_guard lock(st.mu);
  std::vector<InterfaceRegistration> out;
  out.reserve(st.interfaces.size());
  for (auto& r : st.interfaces) out.push_back(toRegistration(st, r));
  return out;
}

std::string InvokableRegistry::soapAction(const InterfaceInfo& intf, std::string_view op) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  auto* r = st.intf(intf);
  // No entry, no action registered and an action registered as empty all give the caller an empty
  // string.
  if (!r || !r->hasSoapAction) return {};
  std::string a = r->soapAction;
  static constexpr std::string_view kPlaceholder = "%operationName%";
  // Fills in the operation name wherever the placeholder stands: "urn:x#%operationName%" with
  // "Echo" gives "urn:x#Echo". Searching resumes after the inserted text, so an operation name
  // that itself contained the placeholder could not make the loop run forever.
  for (auto pos = a.find(kPlaceholder); pos != std::string::npos;
       pos = a.find(kPlaceholder, pos + op.size()))
    a.replace(pos, kPlaceholder.size(), op);
  return a;
}

// ---- remotable types ----

void RemotableTypeRegistry::registerXSClass(const ClassInfo& cls, std::string_view ns,
                                            std::string_view name, std::string_view ext,
                                            bool scalar, MultiRefOption multiRef) {
  State& st = state();
  std::lock_guard lock(st.mu);
  // Packs both settings into one number, the shift binding tighter than the or: scalar with an
  // option of value 2 gives 1 | 4 = 5. Type::scalar, Type::multiRef and toLogged decode the same
  // layout.
  st.applyOwned(RegOp::XSClass, &cls, st.own(ns), st.own(name), st.own(ext), "",
                std::uint32_t(scalar) | std::uint32_t(multiRef) << 1);
}

void RemotableTypeRegistry::registerXSInfo(const TypeInfo& type, std::string_view ns,
                                           std::string_view name, std::string_view ext) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.applyOwned(RegOp::XSInfo, &type, st.own(ns), st.own(name), st.own(ext));
}

void RemotableTypeRegistry::registerExternalPropName(const ClassInfo& cls, std::string_view member,
                                                     std::string_view ext) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.applyOwned(RegOp::ExternalPropName, &cls, st.own(member), st.own(ext));
}

const TypeInfo* RemotableTypeRegistry::find(std::string_view ns, std::string_view xmlName) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  // Must be the same key function stepHash uses for type steps, with namespace first and XML name
  // second, or the probe would start in the wrong place. The name to pass is the external one if
  // the type has one.
  const std::uint32_t h = namehash::xmlKey(ns, xmlName);
  const std::uint32_t n = st.byXmlName.find(h, [&](std::uint32_t e) {
    const RegStep& o = st.stepAt(e);
    return stepHash(o) == h && xmlName == xmlNameOf(o) && ns == o.a;
  });
  return n == kNone ? nullptr : subjectType(st.stepAt(n));
}

bool RemotableTypeRegistry::findByType(const TypeInfo& type, TypeRegistration& out) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  // Finds by the descriptor's address, so this also reaches a type whose XML name is answered by
  // an earlier registration.
  const std::uint32_t n = st.type(type);
  if (n == kNone) return false;
  out = toRegistration(st.typeAt(n));
  return true;
}

// Looks only at the class given, not at its bases. An empty result means either no entry or an
// external name registered as empty.
std::string RemotableTypeRegistry::externalPropName(const ClassInfo& cls, std::string_view member) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  const std::uint32_t n = st.prop(cls, member);
  return n == kNone ? std::string() : std::string(st.stepAt(n).b);
}

std::vector<TypeRegistration> RemotableTypeRegistry::entries() const {
  State& st = state();
  std::lock_guard lock(st.mu);
  std::vector<TypeRegistration> out;
  out.reserve(st.typeCount);
  st.forEachType([&](const Type& t) { out.push_back(toRegistration(t)); });
  return out;
}

std::size_t RemotableTypeRegistry::size() const {
  std::lock_guard lock(state().mu);
  return state().typeCount;
}

// The registry objects act as handles: the methods above keep their data in state(), so it does
// not matter which instance a call goes through.
InvokableRegistry& invokableRegistry() {
  static InvokableRegistry r;
  return r;
}
RemotableTypeRegistry& remotableTypes() {
  static RemotableTypeRegistry r;
  return r;
}

// Reads the value of a key="value" pair out of an option text. For ExtName="Foo" and key ExtName
// the pattern is 9 characters long, the closing quote is at 12, and the result is the 3 characters
// between. A missing key or closing quote gives an empty string, as does an empty value.
std::string optionValue(std::string_view text, std::string_view key) {
  std::string pat = std::string(key) + "=\"";
  auto pos = text.find(pat);
  if (pos == std::string_view::npos) return {};
  pos += pat.size();
  auto end = text.find('"', pos);
  if (end == std::string_view::npos) return {};
  return std::string(text.substr(pos, end - pos));
}

// Optional step before a series of runRegistration calls: it sizes the containers once for all the
// modules together, after which the reservation made by each call finds the room already there. It
// registers nothing itself.
void reserveRegistrations(std::span<const ModuleInfo* const> modules) {
  State& s = state();
  std::lock_guard lock(s.mu);
  StepCounts n;
  for (const ModuleInfo* m : modules) n.add(*m);
  s.reserveFor(n);
  growFor(s.log, modules.size());
}

// Registers one module's table: reserve room, log the whole table as one run, then apply its steps
// in table order. That order matters, since an interface's step must come before the steps that
// add to it. The table and its texts must outlive the registry's use.
void runRegistration(const ModuleInfo& module) {
  // Restores the previous module name on every way out, including an exception, so later calls on
  // this thread are not credited to this module.
  struct ModuleScope {
    const char* saved;
    explicit ModuleScope(const char* name) : saved(currentModule) { currentModule = name; }
    ~ModuleScope() { currentModule = saved; }
  } scope(module.name);
  // The module's texts are static: the registries keep pointers to them, copying nothing.
  State& s = state();
  // Held until the last step is applied, so other threads never see half a module, and the run
  // being applied stays the last in the log, which is the quick case in runOf.
  std::lock_guard lock(s.mu);
  StepCounts counts;
  counts.add(module);
  s.reserveFor(counts);
  // Every step takes a number, but Procedure steps are no calls: a table of 10 steps with 2 of
  // them raises steps by 10 and calls by 8.
  const std::uint32_t base =
      s.logRun(module.steps, module.stepCount, module.stepCount - counts.n[std::size_t(RegOp::Procedure)]);
  for (std::size_t i = 0; i < module.stepCount; ++i) s.apply(module.steps[i], base + std::uint32_t(i));
}

// Writes one tab-separated row of seven columns per item: module, kind, own name, namespace, XML
// name, external name, options. Interfaces come first, each followed by its operations and their
// parameters; then the types in registration order, each class followed by its properties.
std::vector<std::string> registryListing() {
  State& st = state();
  std::lock_guard lock(st.mu);
  std::vector<std::string> out;
  // The columns are views, some of them onto temporary strings built in the call. That holds
  // because the row is put together before the calling expression ends, so the views must not be
  // kept.
  auto line = [&](std::initializer_list<std::string_view> cols) {
    std::string l;
    bool first = true;
    for (auto c : cols) {
      if (!first) l += '\t';
      first = false;
      // Tabs and newlines inside a value become spaces, as they would otherwise break the row into
      // extra columns or lines.
      for (char ch : c) l += (ch == '\t' || ch == '\n') ? ' ' : ch;
    }
    out.push_back(std::move(l));
  };
  for (auto& i : st.interfaces) {
    const InterfaceRegistration r = toRegistration(st, i);
    std::string opts = "encoding=" + r.encoding;
    if (r.hasSoapAction) opts += " action=" + r.soapAction;
    for (auto o : r.options) opts += std::string(" ") + invokeOptionName(o);
    if (!r.documentation.empty()) opts += " doc=" + r.documentation;
    opts += std::string(" guid=") + r.intf->guid;
    line({r.module, "interface", r.intf->name, r.ns, r.intf->name, r.externalName, opts});
    for (auto& m : r.methods) {
      // A method known only from its parameters gets no operation row, though its parameters are
      // still listed.
      if (m.hasMethodInfo)
        line({r.module, "operation", r.intf->name, r.ns, m.name, m.externalName,
              m.info + " flags=" + std::to_string(m.flags)});
      for (auto& p : m.params)
        line({r.module, "parameter", r.intf->name, r.ns, m.name + "." + p.name, p.externalName,
              p.info + " flags=" + std::to_string(p.flags)});
    }
  }
  st.forEachType([&](const Type& t) {
    const char* kind = "class";
    const TypeInfo* type = t.type();
    switch (type->kind) {
      case TypeKind::Class:
        kind = static_cast<const ClassInfo*>(type)->isElementClass ? "element" : "class";
        break;
      case TypeKind::Enum: kind = "enum"; break;
      case TypeKind::Array: kind = "array"; break;
      case TypeKind::Bytes: kind = "bytes"; break;
      case TypeKind::Alias: kind = "alias"; break;
    }
    std::string opts;
    if (t.isClass()) opts = std::string(t.scalar() ? "scalar " : "") + multiRefName(t.multiRef());
    line({t.module, kind, type->name, t.ns(), t.xmlName(), t.externalName(), opts});
    // Depends on how the type was registered, not on its kind: a class entered by an XSInfo step
    // gets no property rows.
    if (t.isClass())
      for (const std::uint32_t p : st.props) {
        const RegStep& prop = st.stepAt(p);
        if (static_cast<const ClassInfo*>(prop.subject) == type)
          line({st.moduleOf(p, *type), "prop", std::string(type->name) + "." + prop.a, t.ns(), prop.a,
                prop.b, ""});
      }
  });
  return out;
}

}  // namespace kevra::soap
