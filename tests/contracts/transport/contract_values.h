#pragma once
// Test helpers over the generated descriptor tables: fill a contract object (or a parameter) with
// values that differ from member to member, and compare two objects member by member.
#include <string>
#include <vector>

#include "soap/types.h"

namespace kevra::contract_values {

// Sets every member of `obj`, presence flags included, to a value that depends on `seed` and on
// the member's position, so that two members swapped on the wire cannot read back equal. Nested
// objects and arrays of objects are filled `depth` levels down; below that, object members stay
// unset and arrays of objects empty (arrays of scalars always get items).
void fill(soap::Remotable& obj, int depth, int seed = 1);

// Sets the storage of one value of `kind` (a parameter or a result) the same way. A class value
// lives in a std::unique_ptr of its type class.
void fillValue(soap::ValueKind kind, const soap::TypeInfo* type, void* storage, int depth, int seed);

// One line per difference ("CargaIntegracao2.Veiculo.Placa: 'a' != 'b'"); empty when equal.
std::vector<std::string> differences(const soap::Remotable& a, const soap::Remotable& b);
std::vector<std::string> valueDifferences(soap::ValueKind kind, const soap::TypeInfo* type,
                                          const void* a, const void* b, const std::string& path);

}  // namespace kevra::contract_values
