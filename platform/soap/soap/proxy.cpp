#include "soap/proxy.h"

#include <algorithm>

namespace kevra::soap {

namespace {

// The start of an answer's body for an error: its first 200 bytes (not cutting a UTF-8
// character), line ends and other control characters as spaces.
std::string bodyStart(std::string_view body) {
  std::size_t n = body.size() > 200 ? 200 : body.size();
  if (n < body.size())
    while (n > 0 && (static_cast<unsigned char>(body[n]) & 0xC0) == 0x80) --n;
  std::string s(body.substr(0, n));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  if (n < body.size()) s += "...";
  return s;
}

bool blank(std::string_view s) {
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The charset parameter of a media type ("text/xml; charset=ISO-8859-1", its name in any case,
// its value a token or a quoted string); empty when it has none.
std::string charsetOf(std::string_view type) {
  auto space = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t i = type.find(';');
  while (i != std::string_view::npos && i < type.size()) {
    ++i;
    while (i < type.size() && space(type[i])) ++i;
    const std::size_t eq = type.find_first_of("=;", i);
    if (eq == std::string_view::npos || type[eq] == ';') {
      i = eq;
      continue;
    }
    std::string_view name = type.substr(i, eq - i);
    while (!name.empty() && space(name.back())) name.remove_suffix(1);
    std::string value;
    i = eq + 1;
    while (i < type.size() && space(type[i])) ++i;
    if (i < type.size() && type[i] == '"') {
      for (++i; i < type.size() && type[i] != '"'; ++i) {
        if (type[i] == '\\' && i + 1 < type.size()) ++i;
        value += type[i];
      }
      i = type.find(';', i);
    } else {
      const std::size_t end = std::min(type.find(';', i), type.size());
      value = type.substr(i, end - i);
      while (!value.empty() && space(value.back())) value.pop_back();
      i = end;
    }
    if (name.size() == 7 && std::equal(name.begin(), name.end(), "charset", [](char a, char b) {
          return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == b;
        }))
      return value;
  }
  return {};
}

}  // namespace

IInvokable::~IInvokable() = default;

Proxy::Proxy(const InterfaceInfo& intf, Binding binding, Transport transport, std::string target,
             const ReadLimits& limits)
    : intf_(intf),
      binding_(binding),
      transport_(std::move(transport)),
      target_(std::move(target)),
      limits_(limits) {
  if (!transport_) throw Error(std::string("a proxy of ") + intf.name + " needs a transport");
}

void Proxy::invoke(std::size_t index, std::span<void* const> args, void* result) const {
  if (index >= intf_.opCount) throw Error(std::string("interface ") + intf_.name + " has no such operation");
  const OperationInfo& op = intf_.ops[index];
  std::span<const void* const> in(args.data(), args.size());
  Response answer;
  if (binding_ == Binding::Soap) {
    Request req = writeRequest(intf_, op, in);
    answer = transport_(
        Call{"POST", req.action, req.contentType, target_, std::move(req.body), limits_.maxBytes});
  } else {
    const bool get = binding_ == Binding::HttpGet;
    std::string form = writeForm(intf_, op, in);
    std::string target = target_ + "/" + op.name;
    if (get && !form.empty()) target += "?" + form;
    answer = transport_(Call{get ? "GET" : "POST", {}, get ? "" : "application/x-www-form-urlencoded",
                             std::move(target), get ? std::string() : std::move(form), limits_.maxBytes});
  }
  // (the charset the answer's content type names holds over its XML declaration's)
  const std::string charset = charsetOf(answer.contentType);
  if (answer.status >= 200 && answer.status < 300) {
    if (binding_ == Binding::Soap) readResponse(answer.body, intf_, op, result, args, limits_, charset);
    else if (op.hasResult || !blank(answer.body)) readBareResponse(answer.body, intf_, op, result, limits_, charset);
    return;
  }
  // SOAP 1.1 sends a fault with status 500; any other status, or a 500 without a fault (a
  // server's error page), is no answer of the service.
  if (answer.status == 500) readFault(answer.body, limits_, charset);
  std::string what = "HTTP status " + std::to_string(answer.status) + " answering " + op.name;
  if (!answer.contentType.empty()) what += " (" + bodyStart(answer.contentType.substr(0, 100)) + ")";
  throw Error(what + (blank(answer.body) ? std::string(", no body") : ": " + bodyStart(answer.body)));
}

}  // namespace kevra::soap
