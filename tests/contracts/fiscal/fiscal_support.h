#pragma once
// Helpers of the fiscal-document contract tests: the registration calls of one module in a short
// form, the sizes of its registration procedures, and reading a parameter element of a request.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "soap/registry.h"
#include "soap/types.h"

namespace kevra::fiscal_test {

// One type registration as the tests table it: 'C' RegisterXSClass (subject = class name,
// detail = namespace, xml = XML name), 'I' RegisterXSInfo (same), 'P' RegisterExternalPropName
// (subject = type class, detail = member, xml = item element name). Namespaces are written as the
// CLR namespace after the data-contract root, or "@arrays" / "@message".
struct TypeCall {
  char op;
  std::string subject, detail, xml;
  bool operator==(const TypeCall&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TypeCall& c);

// The calls of `module` in the call log.
std::vector<soap::LoggedCall> moduleCalls(const std::string& module);
// Its type registrations in the short form above. A registration whose name is not its subject,
// or that is scalar or has another multi-reference option, is reported as op '?'.
std::vector<TypeCall> typeCalls(const std::string& module);
// Number of registrations in each registration procedure of the module's table.
std::vector<int> procedureSizes(const soap::ModuleInfo& module);

// The full namespace URI of a short namespace as above.
std::string ns(const std::string& shortNs);

// The element `name` (any prefix) of `xml`, with the namespace declarations of the document's
// root element copied onto it, so that it can be read on its own; empty when absent.
std::string standaloneElement(const std::string& xml, const std::string& name);

// Lookups by namespace (short form) and XML name, each expected to answer with `expected`.
struct Lookup {
  const char* ns;
  const char* xml;
  const soap::TypeInfo* expected;
};
void expectLookups(std::span<const Lookup> cases);

// A type's own registration: made by `module` in namespace `ns` (short form) under `name`, with
// `xml` as its XML name (an external name only where it differs from the name).
struct OwnRegistration {
  const soap::TypeInfo* type;
  const char* ns;
  const char* name;
  const char* xml;
};
void expectOwnRegistrations(const std::string& module, std::span<const OwnRegistration> cases);

// Contract objects that note their destruction in freedLog(); a holder's own note comes before
// the notes of what it owns.
std::vector<std::string>& freedLog();
template <class Base>
struct Logged : Base {
  explicit Logged(std::string n) : name(std::move(n)) {}
  ~Logged() override { freedLog().push_back(name); }
  std::string name;
};
template <class T>
std::unique_ptr<T> logged(const std::string& name) {
  return std::make_unique<Logged<T>>(name);
}

}  // namespace kevra::fiscal_test
