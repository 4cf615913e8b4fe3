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
// body (the envelope, the form body of a POST, empty for a GET). `maxAnswerBytes` is the largest
// answer the proxy reads: a transport may stop receiving once an answer grows past it (the proxy
// refuses a longer one anyway, unread).
struct Call {
  std::string_view httpMethod, soapAction, contentType;
  std::string target, body;
  std::size_t maxAnswerBytes = 0;
};

// What came back: the HTTP status, the content type as sent (may be empty) and the body. The
// content type's charset, where it names one, is the body's encoding: it holds over the XML
// declaration's (a byte order mark holds over both). A body alone converts to a 200 answer, so a
// transport answering with a fixture stays a one-liner.
struct Response {
  int status = 200;
  std::string contentType;
  std::string body;
  Response() = default;
  Response(std::string b) : body(std::move(b)) {}
  Response(const char* b) : body(b) {}
  Response(int s, std::string type, std::string b)
      : status(s), contentType(std::move(type)), body(std::move(b)) {}
};

// Carries a call and returns what came back. The plug-in opens no connection itself: the caller
// decides how a call travels (and a test answers with a fixture).
using Transport = std::function<Response(const Call&)>;

// Root of every generated interface.
class IInvokable {
 public:
  virtual ~IInvokable();
};

// The runtime side of a generated proxy: writes the request of an operation from its arguments,
// hands it to the transport and reads the answer. A 2xx answer is read as the operation's answer
// (a SOAP fault in it throws Fault); a 500 that carries a SOAP fault throws that Fault; any other
// status, and a 500 without a fault, throws Error with the status and the start of the body. A
// malformed or unexpected answer, or one longer than the limits allow, throws Error.
class Proxy {
 public:
  Proxy(const InterfaceInfo& intf, Binding binding, Transport transport, std::string target,
        const ReadLimits& limits = {});
  // `args` holds one pointer per parameter of operation `op` (its index in method order): to
  // the value's storage, an object parameter as its Remotable. `result` is the result's storage
  // (null for a procedure). Var and out parameters are read back into their storage: an out
  // parameter is emptied before the answer is read (0, false, "", null, no items), so that after
  // the call it holds what the answer gave it or, left out, that empty value, never what the
  // caller's variable held before; a var parameter the answer leaves out keeps what was sent.
  void invoke(std::size_t op, std::span<void* const> args, void* result) const;
  const std::string& target() const { return target_; }

 private:
  const InterfaceInfo& intf_;
  Binding binding_;
  Transport transport_;
  std::string target_;
  ReadLimits limits_;
};

// Argument pointers of the generated proxy code.
template <class T>
void* arg(const T& v) {
  return const_cast<T*>(&v);
}
inline void* obj(const Remotable& v) { return const_cast<Remotable*>(&v); }

}  // namespace kevra::soap
