// Fuzz target of the typed proxies' read path: every input is the answer a server sends, read
// through the generated proxies of two rpc/encoded partner services (addresses as an array of
// structures, a variant, recipient-manifest documents with var and out parameters beside the
// result), with no content type and, by its length, under the charset an HTTP header names
// (none, ISO-8859-1, windows-1252 or UTF-16, its length modulo 4). Every read must end in a
// result, a Fault or an Error: anything else (a crash, another exception, a leak, a read that
// does not end) is a fault libFuzzer keeps the input of.
#include <cstdint>
#include <string>

#include "contracts/WS_CEP.h"
#include "contracts/WS_MDE.h"
#include "soap/proxy.h"

namespace {

namespace soap = kevra::soap;
namespace cep = kevra::contracts::WS_CEP;
namespace mde = kevra::contracts::WS_MDE;

template <class Call>
void read(Call call) {
  try {
    call();
  } catch (const soap::Fault&) {
  } catch (const soap::Error&) {
  }
}

void readAll(const std::string& answer, const std::string& type) {
  soap::Transport transport = [&](const soap::Call&) { return soap::Response(200, type, answer); };
  // the answers of the fixtures are small: a limit of their size keeps the reads as quick
  const soap::ReadLimits limits{64, std::size_t(1) << 20};
  cep::ISDMCepProxy addresses(transport, "http://cep.example/soap", limits);
  read([&] { addresses.ConsultaCep("hash", "01310-100", ""); });
  read([&] { addresses.AS_GetProviderNames(); });
  mde::ISDMProxy documents(transport, "http://mde.example/soap", limits);
  read([&] { documents.ConsultaNotasDestinadas("g", "12345678000199", "", "", 10, ""); });
  read([&] {
    soap::AnyValue params, owner;
    std::int32_t recs = 0;
    documents.AS_GetRecords("p", -1, 0, "select", params, owner, recs);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cep::initialize();
  mde::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  readAll(answer, "");
  static const char* const kCharsets[] = {nullptr, "text/xml; charset=ISO-8859-1", "text/xml; charset=windows-1252",
                                          "text/xml; charset=utf-16"};
  if (const char* type = kCharsets[size % 4]) readAll(answer, type);
  return 0;
}
