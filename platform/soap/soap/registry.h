#pragma once
// The two registries of the SOAP runtime: invokable interfaces and remotable types.
// Both lock themselves; lookups by namespace and XML name answer with the first registration.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "soap/types.h"

namespace kevra::soap {

enum class InvokeOption : std::uint8_t {
  ioDocument,
  ioLiteral,
  ioHasDefaultSOAPAction,
  ioHasReturnParamNames,
  ioHasNamespace,
  ioSOAP12,
};
const char* invokeOptionName(InvokeOption o);

enum class MultiRefOption : std::uint8_t { ocDefault, ocMultiRef, ocNoMultiRef };

// One registry call, as made (tests and the host's listing read them).
struct LoggedCall {
  std::string module;  // module that was registering, empty outside a module's registration
  std::string op;      // "RegisterXSClass", ...
  std::vector<std::string> args;
  std::string str() const;  // op(arg1, arg2, ...)
};

// Every registry call of this process, in order.
std::vector<LoggedCall> callLog();
std::size_t callLogSize();

struct ParamRegistration {
  std::string name, externalName, info;
  std::uint32_t flags = 0;
};
struct MethodRegistration {
  std::string name, externalName, info;
  std::uint32_t flags = 0;
  bool hasMethodInfo = false;
  std::vector<ParamRegistration> params;
};
struct InterfaceRegistration {
  const InterfaceInfo* intf = nullptr;
  std::string module, ns, encoding, documentation, externalName, soapAction;
  bool hasSoapAction = false;
  std::vector<InvokeOption> options;  // as registered, accumulating
  std::vector<MethodRegistration> methods;
  bool has(InvokeOption o) const;
  bool documentStyle() const { return has(InvokeOption::ioDocument); }
  const MethodRegistration* method(std::string_view name) const;
};

class InvokableRegistry {
 public:
  void registerInterface(const InterfaceInfo& intf, std::string_view ns, std::string_view encoding,
                         std::string_view documentation, std::string_view externalName);
  void registerDefaultSOAPAction(const InterfaceInfo& intf, std::string_view action);
  void registerInvokeOptions(const InterfaceInfo& intf, InvokeOption option);
  void registerMethodInfo(const InterfaceInfo& intf, std::string_view name,
                          std::string_view externalName, std::string_view info,
                          std::uint32_t flags);
  void registerParamInfo(const InterfaceInfo& intf, std::string_view method,
                         std::string_view param, std::string_view externalName,
                         std::string_view info, std::uint32_t flags);

  // Copies of the entries (the registry may grow meanwhile).
  bool find(const InterfaceInfo& intf, InterfaceRegistration& out) const;
  bool findByGuid(std::string_view guid, InterfaceRegistration& out) const;  // first entry
  std::vector<InterfaceRegistration> entries() const;
  // The SOAP action of an operation: the default action with %operationName% replaced.
  std::string soapAction(const InterfaceInfo& intf, std::string_view op) const;
};

struct TypeRegistration {
  const TypeInfo* type = nullptr;
  std::string module, ns, name, externalName;
  bool isClass = false;
  bool scalar = false;
  MultiRefOption multiRef = MultiRefOption::ocDefault;
  std::string_view xmlName() const { return externalName.empty() ? name : externalName; }
};

class RemotableTypeRegistry {
 public:
  void registerXSClass(const ClassInfo& cls, std::string_view ns, std::string_view name,
                       std::string_view externalName, bool scalar = false,
                       MultiRefOption multiRef = MultiRefOption::ocDefault);
  void registerXSInfo(const TypeInfo& type, std::string_view ns, std::string_view name,
                      std::string_view externalName);
  void registerExternalPropName(const ClassInfo& cls, std::string_view member,
                                std::string_view externalName);

  // The first registration in `ns` whose XML name is `xmlName`; null when none.
  const TypeInfo* find(std::string_view ns, std::string_view xmlName) const;
  // A class's or type's own registration.
  bool findByType(const TypeInfo& type, TypeRegistration& out) const;
  // The external name registered for a member ("[ArrayItemName=\"X\"]"), empty when none.
  std::string externalPropName(const ClassInfo& cls, std::string_view member) const;
  std::vector<TypeRegistration> entries() const;
  std::size_t size() const;
};

InvokableRegistry& invokableRegistry();
RemotableTypeRegistry& remotableTypes();

// Reads the value of `key` from a bracket option text ("[ArrayItemName=\"Pedido\"]").
std::string optionValue(std::string_view text, std::string_view key);

// ---- module registration tables (generated) ----

enum class RegOp : std::uint8_t {
  Interface,         // a=ns b=encoding c=documentation d=external name
  DefaultSOAPAction, // a=action
  InvokeOption,      // flags=option
  MethodInfo,        // a=name b=external c=info flags
  ParamInfo,         // a=method b=param c=external d=info flags
  XSClass,           // a=ns b=name c=external
  XSInfo,            // a=ns b=name c=external
  ExternalPropName,  // a=member b=external
  Procedure,         // start of the next registration procedure (no effect)
};

struct RegStep {
  RegOp op;
  const void* subject;  // InterfaceInfo / ClassInfo / TypeInfo
  const char* a;
  const char* b;
  const char* c;
  const char* d;
  std::uint32_t flags;
  // The name hash the registries index this step by (soap/name_hash.h), when the table was built
  // with it: XSClass/XSInfo namehash::xmlKey(ns, XML name), ExternalPropName text(member),
  // MethodInfo/ParamInfo text(method name). Zero: computed when the step is applied.
  std::uint32_t hash = 0;
};

struct ModuleInfo {
  const char* name;
  const RegStep* steps;
  std::size_t stepCount;
};

// Makes every registration of a module, in table order.
void runRegistration(const ModuleInfo& module);
// Sizes the registries for the registrations of these modules before they run (optional: a
// module's run sizes them for itself otherwise).
void reserveRegistrations(std::span<const ModuleInfo* const> modules);

// One line per registration of both registries, tab-separated:
// module, kind, class, namespace, XML name, external name, options.
std::vector<std::string> registryListing();

}  // namespace kevra::soap
