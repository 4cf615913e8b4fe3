#pragma once
// Writing and reading SOAP 1.1 messages of registered contracts.
//
// Values are passed type-erased, as a pointer to their C++ storage of the parameter's
// ValueKind (std::int32_t*, std::string*, std::vector<...>*, ...); an object parameter is passed
// as `const Remotable*` (may be null); what is read goes to storage, an object into a
// std::unique_ptr<T>. A nil item of an object array is written as nil and read back as null.
//
// Document style (ioDocument) writes the .NET data-contract form: the operation element and its
// parameter elements in the interface's target namespace (in none when the parameter or return
// is registered unqualified, and then its array items too), members qualified in the namespace of
// the contract that declares them, array items named by their registered item names, xsi:nil
// for nillable members set to nil, enumerations by value name, anyType with xsi:type. Without
// ioDocument (rpc style) parameter elements are unqualified and simple values carry xsi:type.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "soap/registry.h"
#include "soap/types.h"

namespace kevra::soap {

// Appends <name> of namespace `elementNs` holding `obj`'s members to `out`.
void writeObject(std::string& out, const Remotable& obj, std::string_view name,
                 std::string_view elementNs);
std::string writeObject(const Remotable& obj, std::string_view name, std::string_view elementNs);

// The request envelope of `op`; `args` holds one pointer per parameter (out parameters ignored).
struct Request {
  std::string action;  // SOAP action (HTTP header SOAPAction), from the registered default action
  std::string body;    // the envelope
};
Request writeRequest(const InterfaceInfo& intf, const OperationInfo& op,
                     std::span<const void* const> args);
// The response envelope: <op>Response holding the result under its return name (the registered
// ReturnName, else <op>Result), then the var and out parameters when `args` is given (one pointer
// per parameter as for writeRequest; in and const parameters ignored).
std::string writeResponse(const InterfaceInfo& intf, const OperationInfo& op, const void* result,
                          std::span<const void* const> args = {});

struct ReadLimits {
  std::size_t maxDepth = 128;
};

// Reads the members of `root` from the document element of `xml`. Unknown elements are skipped;
// a DTD, an entity reference, nesting deeper than the limit, malformed XML, an unknown
// enumeration value or an unreadable number throw Error (what has been read stays owned by
// `root`, which can be freed as usual).
void readObject(std::string_view xml, Remotable& root, const ReadLimits& limits = {});

// Reads the result of `op` from a response envelope into `result` (storage of the result kind).
// A SOAP fault throws Error with its faultstring.
void readResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                  void* result, const ReadLimits& limits = {});
// The same, also reading the var and out parameters into `args` (one storage pointer per
// parameter, object parameters as std::unique_ptr<T>*; in/const parameters and null pointers are
// not touched).
void readResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                  void* result, std::span<void* const> args, const ReadLimits& limits = {});

// The server side of writeRequest: reads the parameters of a call of `op` into `args` (one
// storage pointer per parameter, object parameters as std::unique_ptr<T>*; out parameters and null
// pointers are not touched, a parameter missing from the message keeps its value). A request
// that calls another operation, or is no SOAP envelope, throws Error.
void readRequest(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                 std::span<void* const> args, const ReadLimits& limits = {});

// The return element name of an operation: the registered ReturnName, else <op>Result.
std::string returnName(const InterfaceInfo& intf, const OperationInfo& op);

std::string base64Encode(const Bytes& b);
Bytes base64Decode(std::string_view s);  // throws Error on bad input

}  // namespace kevra::soap
