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
// ioDocument (rpc style) parameter elements are unqualified, simple values and objects carry
// xsi:type and arrays are SOAP-encoded (soapenc:arrayType, items named "item" with xsi:type).
//
// Envelopes start with an XML declaration of the interface's registered encoding ("utf-8" when
// none is registered); under ISO-8859-1 the text is Latin-1, with characters outside it written
// as character references. Decimals and date-times are checked against their XML Schema lexical
// forms both ways, and xsi:nil on a value that cannot be nil is refused.
#include <cstddef>
#include <cstdint>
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

// How an interface's calls travel: SOAP envelopes, or the HTTP GET / POST bindings of a web
// service (parameters as a query string or form body, the answer a bare XML document).
enum class Binding : std::uint8_t { Soap, HttpGet, HttpPost };

// The request envelope of `op`; `args` holds one pointer per parameter (out parameters ignored).
struct Request {
  std::string action;       // SOAP action (HTTP header SOAPAction), from the registered default action
  std::string body;         // the envelope, in the registered encoding
  std::string contentType;  // "text/xml; charset=<registered encoding>"
};
Request writeRequest(const InterfaceInfo& intf, const OperationInfo& op,
                     std::span<const void* const> args);
// The response envelope: <op>Response holding the result under its return name (the registered
// ReturnName, else <op>Result), then the var and out parameters when `args` is given (one pointer
// per parameter as for writeRequest; in and const parameters ignored).
std::string writeResponse(const InterfaceInfo& intf, const OperationInfo& op, const void* result,
                          std::span<const void* const> args = {});

// The parameters of `op` as an HTTP binding sends them: name=value pairs in parameter order,
// joined by '&', names and values percent-encoded (UTF-8); out parameters are not sent.
std::string writeForm(const InterfaceInfo& intf, const OperationInfo& op,
                      std::span<const void* const> args);

struct ReadLimits {
  std::size_t maxDepth = 128;
  // The longest message read, in bytes: a longer one is refused before it is parsed. The
  // default takes a load of 10,000 invoices (about 32 MB) twice over.
  std::size_t maxBytes = std::size_t(64) << 20;
};

// A big read keeps parts of its working memory in mappings of their own, outside the heap; when
// set, this is told of each (the bytes mapped, negative as they are given back), so that a count
// of the heap can count them too. Null by default.
extern void (*blockMapped)(std::ptrdiff_t bytes);

// Reads the members of `root` from the document element of `xml`. Members and array items are
// the elements of their names in their registered namespaces; other elements are skipped;
// a DTD, an entity reference, nesting deeper than the limit, malformed XML, an unknown
// enumeration value or an unreadable number throw Error (what has been read stays owned by
// `root`, which can be freed as usual).
void readObject(std::string_view xml, Remotable& root, const ReadLimits& limits = {});

// Reads the result of `op` from a response envelope into `result` (storage of the result kind).
// The wrapper must be <op>Response in the interface's namespace. The result is the element of
// the return name (in document style in the interface's namespace, unless registered
// unqualified); an element named "return" serves too, and in rpc style, where no element bears
// either name, the first element that names no var or out parameter. In rpc style an accessor
// whose xsi:type names an XML Schema simple type where an array or structure belongs, or an array
// or structure holding text, is refused. Arrays are read in literal form or SOAP-encoded (items of any
// name, SOAP-ENC:offset and SOAP-ENC:position honoured); rpc/encoded messages may hold their
// values as multi-references (href="#id" to an element with that id; a referenced element may
// itself reference another), read as if in place, in UTF-8, Latin-1, windows-1252 or UTF-16 with or
// without a byte order mark: the referencing element's own attributes (its xsi:type named in its own
// scope, its SOAP-ENC:position) say what and where it is, the referenced element gives its content
// and the attributes it adds; a reference to itself, empty or coming back
// to where it started is refused; so are two elements of one id. An encoded array's size is the
// product of the dimensions its arrayType gives ("[2,3]" is 6 items); one that cannot be read
// ("[-1]") is refused. An array whose arrayType declares more items than it carries is read at its
// declared size, the items missing at its end null (as servers that write no nil leave them out),
// as are those before its offset and between its positions, which may come in any order, each
// place taken once; one that carries more items than it declares is refused. A variant whose
// xsi:type is a simple XML Schema type (of XML Schema's namespace, or of one of its drafts' that
// older peers use) is checked as a member of that type ("abc" is no xsd:int) and keeps its type
// with its namespace; a variant is an array only where it says so (SOAP-ENC:Array, or a
// SOAP-ENC:arrayType, whose item type its untyped items take), and one holding an element
// otherwise is refused, as is a text value holding elements. Numbers take XML Schema's lexical
// forms, one sign at most. A member, out parameter, result or fault text given twice is read the
// first time. A header entry with SOAP-ENV:mustUnderstand="1" for this receiver (no actor, or the
// next one) throws Fault with the code SOAP-ENV:MustUnderstand: the layer processes none.
// A read takes at most 16 times the message's size and 64 MiB, in memory and work: the objects,
// array places and texts it makes, the message kept whole where it holds references, and each
// element and attribute read again through a reference, counted before they are taken. Past it
// the answer is refused with Error, as it is when the system has not the memory. A SOAP fault as
// the Body's one child throws Fault with its code, text and detail, whatever its faultstring
// holds; a fault beside another element of the Body, two faults, or a fault anywhere but as the
// Body's child (inside the wrapper, the Header, an array) throw Error. A fault's texts may be
// references in either style. xsi:type, xsi:nil and xsi:null are read in XML Schema's instance
// namespace and in its drafts' (1999, 2000/10). An item of a variant array that declares a type
// must declare the type the array's SOAP-ENC:arrayType gives its items, or one derived from it
// ("xsd:short" in "xsd:int[2]"; in "xsd:int[][2]" arrays of xsd:int); an untyped one is of that
// type, an array of arrays's items arrays of the items' type.
void readResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                  void* result, const ReadLimits& limits = {}, std::string_view charset = {});
// The same, also reading the var and out parameters into `args` (one storage pointer per
// parameter, object parameters as std::unique_ptr<T>*; in/const parameters and null pointers are
// not touched). An out parameter is emptied first (0, false, "", null, no items), so that one the
// answer leaves out reads empty whatever its storage held; a var parameter the answer leaves out
// keeps the value it was sent with. `charset` is the encoding the transport names for the
// answer (the charset of an HTTP Content-Type; empty for none): it holds over the XML
// declaration's, and a byte order mark over both.
void readResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                  void* result, std::span<void* const> args, const ReadLimits& limits = {},
                  std::string_view charset = {});

// Reads the bare XML answer of an HTTP binding: its document element is the result, and must be
// the element the result's type is registered as (an object or enumeration its XML name and
// namespace, an array its ArrayOf... name; a simple value its XML Schema type name in the
// interface's namespace, as .NET web services answer; a document any element). A SOAP Fault as
// the document element throws Fault; any other element throws Error naming it. For an operation
// without a result only a fault is looked for.
void readBareResponse(std::string_view xml, const InterfaceInfo& intf, const OperationInfo& op,
                      void* result, const ReadLimits& limits = {}, std::string_view charset = {});

// Throws the SOAP fault an answer carries, as Fault: the one child of a SOAP envelope's Body, or
// the document element (as an HTTP binding answers). Returns when the answer carries none (no
// XML, another document element, a Body holding something else); a fault beside other elements
// of the Body throws Error.
void readFault(std::string_view xml, const ReadLimits& limits = {}, std::string_view charset = {});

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
