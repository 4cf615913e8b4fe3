/*
 * Walks contract objects through their descriptor tables, either to write sample values into one
 * or to compare two of them. Both walks have the same shape: an object function goes through the
 * class chain and hands member addresses to a value function, which switches on the kind and calls
 * back into the object function for nested objects and items. Storage travels as void*, so the
 * kind alone decides the C++ type an address is cast to, and the two switches have to agree on it.
 * No changing state outlives a call; seed, path and the list of differences are passed as
 * arguments.
 */
#include "contract_values.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace kevra::contract_values {

namespace soap = kevra::soap;

namespace {

// Each step up inserts at the front, so base classes come before derived ones. A null class gives
// an empty list.
std::vector<const soap::ClassInfo*> chain(const soap::ClassInfo* c) {
  std::vector<const soap::ClassInfo*> out;
  for (; c; c = c->base) out.insert(out.begin(), c);
  return out;
}

// Offsets are bytes counted from the address of the Remotable subobject, hence the cast to char*
// before adding.
char* at(soap::Remotable& obj, std::uint32_t offset) { return reinterpret_cast<char*>(&obj) + offset; }
const char* at(const soap::Remotable& obj, std::uint32_t offset) {
  return reinterpret_cast<const char*>(&obj) + offset;
}

// Texts that exercise escaping and non-ASCII on the wire.
std::string text(int seed) {
  static const char* const kTexts[] = {"Ação & <carga> \"1\"", "São Paulo", "x'y > z", "ÑandÚ ç"};
  // The unsigned cast keeps the index within 0 to 3 even for a negative seed. Seed 5 picks the
  // second text and ends in #5, so seeds that share a text still give different strings.
  return std::string(kTexts[unsigned(seed) % 4]) + " #" + std::to_string(seed);
}

// The seed of a nested value: distinct per position, and kept small and positive.
int next(int seed, int factor, int index) { return int((unsigned(seed) * unsigned(factor) + unsigned(index)) % 1000003u); }

}  // namespace

// The caller must pass storage of exactly the C++ type its kind is cast to here. The type
// descriptor is read only for Enum, Array and Class.
void fillValue(soap::ValueKind kind, const soap::TypeInfo* type, void* p, int depth, int seed) {
  using K = soap::ValueKind;
  switch (kind) {
    case K::String:
    case K::WideString: *static_cast<std::string*>(p) = text(seed); break;
    // Multiples of three turn negative: 3 gives -3007, 4 gives 4007. Seeds from next() stay below
    // 1000003, so the product fits 32 bits.
    case K::Integer: *static_cast<std::int32_t*>(p) = seed % 3 == 0 ? -seed * 1000 - 7 : seed * 1000 + 7; break;
    case K::Int64: *static_cast<std::int64_t*>(p) = 3000000000LL + seed; break;
    case K::Boolean: *static_cast<bool*>(p) = seed % 2 == 1; break;
    case K::Double: *static_cast<double*>(p) = seed + 0.25; break;
    // Keeps the low 16 bits: seed 70000 is stored as 4464.
    case K::SmallInt: *static_cast<std::int16_t*>(p) = std::int16_t(seed); break;
    case K::Byte: *static_cast<std::uint8_t*>(p) = std::uint8_t(seed); break;
    case K::Decimal:
      *static_cast<std::optional<soap::Decimal>*>(p) =
          soap::Decimal(std::to_string(seed) + "12345678901.0625");
      break;
    // For seeds of zero and up the day runs from 10 to 27, so it has two digits and exists in the
    // month.
    case K::DateTime:
      *static_cast<std::optional<soap::DateTime>*>(p) = soap::DateTime(
          "2026-12-" + std::to_string(10 + seed % 18) + "T11:47:57.123-03:00");
      break;
    case K::AnyType:
      *static_cast<soap::AnyValue*>(p) =
          seed % 2 ? soap::AnyValue::ofInt(seed) : soap::AnyValue::ofString(text(seed));
      break;
    case K::Enum: {
      // The ordinal wraps at the enumerator count: with a count of 3, seed 1 stores 2 and seed 2
      // stores 0.
      auto* e = static_cast<const soap::EnumInfo*>(type);
      *static_cast<std::uint8_t*>(p) = std::uint8_t((seed + 1) % e->count);
      break;
    }
    case K::Array: {
      auto* a = static_cast<const soap::ArrayInfo*>(type);
      if (a->itemKind == K::Class) {
        // Checked before anything is appended, so the array stays empty instead of holding
        // unfilled items.
        if (depth <= 0) break;
        for (int i = 0; i < 2; ++i)
          fill(*static_cast<soap::Remotable*>(a->ops->append(p)), depth - 1, next(seed, 7, i));
      } else {
        // Items get seeds of their own: seed 5 gives 35, 36 and 37. Depth is passed on unchanged,
        // as only objects use up a level.
        for (int i = 0; i < 3; ++i) fillValue(a->itemKind, a->itemType, a->ops->append(p), depth, next(seed, 7, i));
      }
      break;
    }
    case K::Class: {
      if (depth <= 0) break;
      auto* c = static_cast<const soap::ClassInfo*>(type);
      soap::Remotable* obj = c->create();
      // The storage receives the new object first; obj stays a plain pointer to it for the fill
      // that follows.
      c->owned->reset(p, obj);
      fill(*obj, depth - 1, next(seed, 13, 0));
      break;
    }
    case K::Bytes: *static_cast<soap::Bytes*>(p) = {0, std::uint8_t(seed), 255}; break;
    // Left as it was; valueDiff passes over this kind too.
    case K::XmlDocument: break;
  }
}

void fill(soap::Remotable& obj, int depth, int seed) {
  int index = 0;
  for (const soap::ClassInfo* c : chain(&obj.soapClass()))
    for (std::uint16_t i = 0; i < c->memberCount; ++i) {
      const soap::MemberInfo& m = c->members[i];
      // Counted over the whole chain and before the skip below, so an object left out at depth 0
      // does not shift the seeds of later members. With seed 1 the second member gets 31 + 2 = 33.
      ++index;
      bool object = m.kind == soap::ValueKind::Class;
      // Skipping here leaves the member's presence flag unset as well.
      if (object && depth <= 0) continue;
      fillValue(m.kind, m.type, at(obj, m.offset), depth, next(seed, 31, index));
      // A negative specOffset marks a member without a presence flag.
      if (m.specOffset >= 0) *reinterpret_cast<bool*>(at(obj, std::uint32_t(m.specOffset))) = true;
    }
}

namespace {

template <class T>
void compareAs(const void* a, const void* b, const std::string& path, std::vector<std::string>& out,
               std::string (*show)(const T&)) {
  const T& x = *static_cast<const T*>(a);
  const T& y = *static_cast<const T*>(b);
  // Relies on == alone, so a NaN is reported as different even from another NaN.
  if (!(x == y)) out.push_back(path + ": " + show(x) + " != " + show(y));
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }
template <class N>
std::string number(const N& n) { return std::to_string(n); }

// Declared ahead because this function and valueDiff call each other.
void objectDifferences(const soap::Remotable* a, const soap::Remotable* b, const std::string& path,
                       std::vector<std::string>& out);

void valueDiff(soap::ValueKind kind, const soap::TypeInfo* type, const void* a, const void* b,
               const std::string& path, std::vector<std::string>& out) {
  using K = soap::ValueKind;
  switch (kind) {
    case K::String:
    case K::WideString: compareAs<std::string>(a, b, path, out, &quoted); break;
    case K::Integer: compareAs<std::int32_t>(a, b, path, out, &number<std::int32_t>); break;
    case K::Int64: compareAs<std::int64_t>(a, b, path, out, &number<std::int64_t>); break;
    case K::Boolean: compareAs<bool>(a, b, path, out, &number<bool>); break;
    case K::Double: compareAs<double>(a, b, path, out, &number<double>); break;
    case K::SmallInt: compareAs<std::int16_t>(a, b, path, out, &number<std::int16_t>); break;
    case K::Byte:
    // An enumeration is read as the single byte that fillValue stores.
    case K::Enum: compareAs<std::uint8_t>(a, b, path, out, &number<std::uint8_t>); break;
    case K::Decimal:
    case K::DateTime: {
      // Decimal and DateTime both hold just their lexical text.
      auto text = [&](const void* p) -> const soap::LexicalText* {
        if (kind == K::Decimal) {
          auto& d = *static_cast<const std::optional<soap::Decimal>*>(p);
          return d ? &d->text : nullptr;
        }
        auto& d = *static_cast<const std::optional<soap::DateTime>*>(p);
        return d ? &d->text : nullptr;
      };
      const soap::LexicalText *x = text(a), *y = text(b);
      // The first test is true when just one side is nil; two nil values count as equal.
      if (!x != !y || (x && !(*x == *y)))
        out.push_back(path + ": " + (x ? quoted(x->str()) : "nil") + " != " + (y ? quoted(y->str()) : "nil"));
      break;
    }
    case K::AnyType: {
      auto& x = *static_cast<const soap::AnyValue*>(a);
      auto& y = *static_cast<const soap::AnyValue*>(b);
      if (!(x == y)) out.push_back(path + ": " + x.type + ":" + quoted(x.text) + " != " + y.type + ":" + quoted(y.text));
      break;
    }
    case K::Array: {
      auto* ai = static_cast<const soap::ArrayInfo*>(type);
      std::size_t n = ai->ops->size(a), m = ai->ops->size(b);
      // Different lengths give one line and end the comparison, so the loop below can index both
      // arrays with i.
      if (n != m) {
        out.push_back(path + ": " + std::to_string(n) + " items != " + std::to_string(m));
        break;
      }
      for (std::size_t i = 0; i < n; ++i) {
        std::string p = path + "[" + std::to_string(i) + "]";
        if (ai->itemKind == K::Class)
          objectDifferences(static_cast<const soap::Remotable*>(ai->ops->at(a, i)),
                            static_cast<const soap::Remotable*>(ai->ops->at(b, i)), p, out);
        else
          valueDiff(ai->itemKind, ai->itemType, ai->ops->at(a, i), ai->ops->at(b, i), p, out);
      }
      break;
    }
    case K::Class: {
      auto* c = static_cast<const soap::ClassInfo*>(type);
      objectDifferences(c->owned->get(a), c->owned->get(b), path, out);
      break;
    }
    case K::Bytes: compareAs<soap::Bytes>(a, b, path, out, +[](const soap::Bytes& v) { return std::to_string(v.size()) + " bytes"; }); break;
    case K::XmlDocument: break;
  }
}

void objectDifferences(const soap::Remotable* a, const soap::Remotable* b, const std::string& path,
                       std::vector<std::string>& out) {
  if (!a || !b) {
    // Two null objects are equal; one null against an object is a single difference.
    if (a != b) out.push_back(path + ": " + (a ? "object" : "nil") + " != " + (b ? "object" : "nil"));
    return;
  }
  // Descriptors are compared by address. Past this check one member table and its offsets serve
  // both objects.
  if (&a->soapClass() != &b->soapClass()) {
    out.push_back(path + ": class " + a->soapClass().name + " != " + b->soapClass().name);
    return;
  }
  for (const soap::ClassInfo* c : chain(&a->soapClass()))
    for (std::uint16_t i = 0; i < c->memberCount; ++i) {
      const soap::MemberInfo& m = c->members[i];
      std::string p = path + "." + m.name;
      if (m.specOffset >= 0) {
        bool sa = *reinterpret_cast<const bool*>(at(*a, std::uint32_t(m.specOffset)));
        bool sb = *reinterpret_cast<const bool*>(at(*b, std::uint32_t(m.specOffset)));
        // A presence mismatch is the only line for this member and its value is passed over. Equal
        // flags, even both unset, still lead to the value comparison.
        if (sa != sb) {
          out.push_back(p + ": presence " + std::to_string(sa) + " != " + std::to_string(sb));
          continue;
        }
      }
      valueDiff(m.kind, m.type, at(*a, m.offset), at(*b, m.offset), p, out);
    }
}

}  // namespace

std::vector<std::string> valueDifferences(soap::ValueKind kind, const soap::TypeInfo* type, const void* a,
                                          const void* b, const std::string& path) {
  std::vector<std::string> out;
  valueDiff(kind, type, a, b, path, out);
  return out;
}

std::vector<std::string> differences(const soap::Remotable& a, const soap::Remotable& b) {
  std::vector<std::string> out;
  objectDifferences(&a, &b, a.soapClass().name, out);
  return out;
}

}  // namespace kevra::contract_values
