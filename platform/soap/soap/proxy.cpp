#include "soap/proxy.h"

namespace kevra::soap {

IInvokable::~IInvokable() = default;

Proxy::Proxy(const InterfaceInfo& intf, Binding binding, Transport transport, std::string target)
    : intf_(intf), binding_(binding), transport_(std::move(transport)), target_(std::move(target)) {
  if (!transport_) throw Error(std::string("a proxy of ") + intf.name + " needs a transport");
}

void Proxy::invoke(std::size_t index, std::span<void* const> args, void* result) const {
  if (index >= intf_.opCount) throw Error(std::string("interface ") + intf_.name + " has no such operation");
  const OperationInfo& op = intf_.ops[index];
  std::span<const void* const> in(args.data(), args.size());
  if (binding_ == Binding::Soap) {
    Request req = writeRequest(intf_, op, in);
    const std::string answer =
        transport_(Call{"POST", req.action, req.contentType, target_, std::move(req.body)});
    readResponse(answer, intf_, op, result, args);
    return;
  }
  const bool get = binding_ == Binding::HttpGet;
  std::string form = writeForm(intf_, op, in);
  std::string target = target_ + "/" + op.name;
  if (get && !form.empty()) target += "?" + form;
  const std::string answer =
      transport_(Call{get ? "GET" : "POST", {}, get ? "" : "application/x-www-form-urlencoded",
                      std::move(target), get ? std::string() : std::move(form)});
  if (op.hasResult) readBareResponse(answer, intf_, op, result);
}

}  // namespace kevra::soap
