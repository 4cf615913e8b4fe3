#pragma once
// What the generated typed proxies stand on: the call a proxy hands to whoever carries the bytes,
// and the one code path that writes a request, hands it over and reads the answer.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "soap/message.h"

namespace kevra::soap {

// One call going out: the HTTP method ("POST", "GET"), the SOAP action (empty for the HTTP
// bindings), the content type with its charset (empty for a GET), the target (the endpoint the
// proxy was given; the HTTP bindings append "/<operation>" and, for a GET, "?<query>") and the
// body (the envelope, the form body of a POST, empty for a GET).
struct Call {
  std::string_view httpMethod, soapAction, contentType;
  std::string target, body;
};

// Carries a call and returns the response body. The plug-in opens no connection itself: the
// caller decides how a call travels (and a test answers with a fixture).
using Transport = std::function<std::string(const Call&)>;

// Root of every generated interface.
class IInvokable {
 public:
  virtual ~IInvokable();
};

// The runtime side of a generated proxy: writes the request of an operation from its arguments,
// hands it to the transport and reads the answer. A SOAP fault in the answer throws Fault; a
// malformed or unexpected answer throws Error.
class Proxy {
 public:
  Proxy(const InterfaceInfo& intf, Binding binding, Transport transport, std::string target);
  // `args` holds one pointer per parameter of operation `op` (its index in method order): to
  // the value's storage, an object parameter as its Remotable. `result` is the result's storage
  // (null for a procedure). Var and out parameters are read back into their storage.
  void invoke(std::size_t op, std::span<void* const> args, void* result) const;
  const std::string& target() const { return target_; }

 private:
  const InterfaceInfo& intf_;
  Binding binding_;
  Transport transport_;
  std::string target_;
};

// Argument pointers of the generated proxy code.
template <class T>
void* arg(const T& v) {
  return const_cast<T*>(&v);
}
inline void* obj(const Remotable& v) { return const_cast<Remotable*>(&v); }

}  // namespace kevra::soap
