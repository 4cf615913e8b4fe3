// The writer's output buffer: large messages come out byte for byte as they always have, whatever
// the buffer they are written into, and a large buffer is backed by huge pages where the kernel
// offers them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "contracts/SoapFixture.h"
#include "soap/message.h"

namespace soap = kevra::soap;
namespace fx = kevra::contracts::SoapFixture;

namespace {

const std::string kWeb = std::string(soap::ns::kDataContractRoot) + "Fixture.WebService";

class Writer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fx::initialize(); }
};

// FNV-1a, 64 bits: a fingerprint of a message's bytes.
std::uint64_t fingerprint(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// `n` items, each with every member of its own (texts to escape and non-ASCII among them).
fx::ArrayOfItem items(int n) {
  fx::ArrayOfItem v;
  v.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    auto it = std::make_unique<fx::Item2>();
    it->setCodigo(i);
    it->setNome("Carga número " + std::to_string(i) + " & <destino>");
    it->setValor(soap::Decimal(std::to_string(i) + ".25"));
    it->setData(soap::DateTime("2026-12-15T10:00:00-03:00"));
    it->setCor(i % 2 ? fx::Cor::Azul : fx::Cor::LancamentoDeLinhas);
    it->setAtivo(i % 3 == 0);
    it->setPeso(0.5 * i);
    if (i % 5 == 0) it->setExtra(soap::AnyValue::ofInt(i));
    v.push_back(i % 7 == 6 ? nullptr : std::move(it));
  }
  return v;
}

std::unique_ptr<fx::RetornoOfPaginacaoOfint2> envelope(int n) {
  auto env = std::make_unique<fx::RetornoOfPaginacaoOfint2>();
  env->setCodigoMensagem(n);
  env->setMensagem("Consulta de cargas");
  env->setItens(items(n));
  env->setStatus(true);
  return env;
}

// An rpc/encoded request in ISO-8859-1 of `n` variants: every text turned to Latin-1 after it is
// written, characters outside it as references.
std::string latin1Request(int n) {
  std::vector<soap::AnyValue> v;
  for (int i = 0; i < n; ++i)
    v.push_back(i % 4 ? soap::AnyValue::ofString("ação & <" + std::to_string(i) + "> €") : soap::AnyValue::ofInt(i));
  soap::AnyValue owner = soap::AnyValue::ofArray(std::move(v));
  const void* args[] = {&owner};
  return soap::writeRequest(fx::interfaces::IRpc, *fx::interfaces::IRpc.find("Limpar"), args).body;
}

// The bytes of one message of each form, small and large (a large one runs to megabytes: its
// buffer grows past the size from which the writer asks for huge pages), with the size and
// fingerprint the writer has always given them.
struct Case {
  const char* name;
  std::function<std::string()> write;
  std::size_t size;
  std::uint64_t print;
};

std::vector<Case> cases() {
  const soap::InterfaceInfo& itf = fx::interfaces::IFixture;
  const soap::OperationInfo& buscar = *itf.find("Buscar");
  const soap::OperationInfo& enviar = *itf.find("Enviar");
  auto object = [](int n) { return [n] { return soap::writeObject(*envelope(n), "RetornoOfPaginacaoOfint", kWeb); }; };
  auto request = [&itf, &enviar](int n) {
    return [&itf, &enviar, n] {
      fx::ArrayOfItem v = items(n);
      const void* args[] = {&v};
      return soap::writeRequest(itf, enviar, args).body;
    };
  };
  auto response = [&itf, &buscar](int n) {
    return [&itf, &buscar, n] {
      std::unique_ptr<fx::RetornoOfPaginacaoOfint2> result = envelope(n);
      return soap::writeResponse(itf, buscar, &result);
    };
  };
  auto rpcLatin1 = [](int n) { return [n] { return latin1Request(n); }; };
  return {
      {"small object", object(3), 1085, 0xab833948aecc75f5ull},
      {"large object", object(50000), 9452550, 0xd05608fc4e6d27fcull},
      {"small request", request(3), 1011, 0xd30f1c99ce4164c3ull},
      {"large request", request(50000), 9452472, 0xd36c1859b9a2a5eeull},
      {"small response", response(3), 1293, 0x4d65d6c9ca3acc0aull},
      {"large response", response(50000), 9452758, 0x66aa5130d6a92749ull},
      {"small rpc Latin-1 request", rpcLatin1(3), 629, 0x4c1db956d9831a0dull},
      {"large rpc Latin-1 request", rpcLatin1(200000), 11389374, 0x3ad0c53b37dd5dceull},
  };
}

TEST_F(Writer, LargeAndSmallMessagesKeepTheirBytes) {
  for (const Case& c : cases()) {
    const std::string first = c.write();
    EXPECT_EQ(first.size(), c.size) << c.name;
    EXPECT_EQ(fingerprint(first), c.print) << c.name;
    // written again, into a buffer sized from the first
    EXPECT_TRUE(c.write() == first) << c.name;
  }
}

// An object appended to a buffer that already holds text, or written into one kept from a message
// of another size, comes out as it does into a fresh one.
TEST_F(Writer, AnObjectAppendsTheSameBytesToAnyBuffer) {
  const std::string kept = "<previous>ação</previous>";
  for (int n : {3, 50000}) {
    auto env = envelope(n);
    const std::string fresh = soap::writeObject(*env, "RetornoOfPaginacaoOfint", kWeb);
    std::string after = kept;
    soap::writeObject(after, *env, "RetornoOfPaginacaoOfint", kWeb);
    EXPECT_EQ(after.size(), kept.size() + fresh.size()) << n;
    EXPECT_TRUE(after.compare(0, kept.size(), kept) == 0 && after.compare(kept.size(), std::string::npos, fresh) == 0) << n;
    for (int other : {1, 100000}) {
      std::string reused = soap::writeObject(*envelope(other), "RetornoOfPaginacaoOfint", kWeb);
      reused.clear();
      soap::writeObject(reused, *env, "RetornoOfPaginacaoOfint", kWeb);
      EXPECT_TRUE(reused == fresh) << n << " items into the buffer of " << other;
    }
  }
}

// The VmFlags of the mapping that holds `p`, from /proc/self/smaps ("" when none does).
std::string vmFlagsAt(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long long lo = 0, hi = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> lo >> dash >> hi && dash == '-' && line.find(':') > line.find(' ')) {
      inside = at >= lo && at < hi;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return {};
}

// A large message's buffer is advised for transparent huge pages, so that the kernel fills it
// 2 MiB at a time rather than page by page: sized ahead, grown while written, grown for one long
// text, and turned to Latin-1.
TEST_F(Writer, ALargeBufferIsAdvisedForHugePages) {
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  const soap::InterfaceInfo& itf = fx::interfaces::IFixture;
  const soap::OperationInfo& enviar = *itf.find("Enviar");
  fx::ArrayOfItem one = items(1), many = items(50000);
  const void* small[] = {&one};
  const void* large[] = {&many};
  soap::writeRequest(itf, enviar, small);  // the next request is sized from this one: it grows
  const std::string grown = soap::writeRequest(itf, enviar, large).body;
  auto env = envelope(50000);
  soap::writeObject(*env, "RetornoOfPaginacaoOfint", kWeb);  // the next is sized from this one
  const std::string sized = soap::writeObject(*env, "RetornoOfPaginacaoOfint", kWeb);
  fx::Item2 item;
  item.setCodigo(1);
  soap::writeObject(item, "Item", kWeb);  // the next is sized from this one
  item.setNome(std::string(std::size_t(12) << 20, 'n'));
  const std::string longText = soap::writeObject(item, "Item", kWeb);
  const std::string latin1 = latin1Request(200000);
  const std::pair<const char*, const std::string*> buffers[] = {
      {"grown", &grown}, {"sized", &sized}, {"long text", &longText}, {"Latin-1", &latin1}};
  for (auto [name, s] : buffers) {
    // the last byte before the last 2 MiB boundary inside the buffer
    const auto end = reinterpret_cast<std::uintptr_t>(s->data() + s->capacity());
    const auto probe = reinterpret_cast<const void*>((end & ~((std::uintptr_t(2) << 20) - 1)) - 1);
    EXPECT_NE((vmFlagsAt(probe) + " ").find(" hg "), std::string::npos) << name << ": " << vmFlagsAt(probe);
  }
}

}  // namespace
