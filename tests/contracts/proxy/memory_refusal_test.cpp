// Reads on a system short of memory: a mapping the system refuses is taken from the heap, and
// memory that cannot be had at all is the SOAP layer's refusal of the answer, never an exception
// of another kind (which a caller catching the layer's errors would not catch).
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "answer_cases.h"
#include "contracts/unit_order.h"
#include "soap/read_budget.h"

namespace soap = kevra::soap;
namespace cep = kevra::contracts::WS_CEP;
namespace mde = kevra::contracts::WS_MDE;
namespace answers = kevra::answer_cases;

namespace {

// While set, the program's anonymous mappings of 4 MB and more are refused, as a system out of
// address space or of mappings refuses them; the heap's own mappings are not (it maps through the
// C library's inner entry).
std::atomic<bool> refuseMappings{false};
std::atomic<int> refusedMappings{0};

}  // namespace

extern "C" void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
  using Mmap = void* (*)(void*, size_t, int, int, int, off_t);
  static const Mmap next = reinterpret_cast<Mmap>(dlsym(RTLD_NEXT, "mmap"));
  if (refuseMappings.load() && fd == -1 && length >= (std::size_t(4) << 20)) {
    refusedMappings.fetch_add(1);
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return next(addr, length, prot, flags, fd, offset);
}

namespace {

class MemoryRefusal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kevra::contracts::initializeUnits(); }
  void TearDown() override { refuseMappings = false; }
};

// A million postal codes, each an element of its own referenced from its item (40 MB).
std::string millionIds() {
  std::string items, after;
  items.reserve(24 << 20);
  after.reserve(40 << 20);
  for (int i = 0; i < 1000000; ++i) {
    const std::string id = "i" + std::to_string(i);
    items += "<item href=\"#" + id + "\"/>";
    after += "<m id=\"" + id + "\"/>";
  }
  return answers::gsoapEnvelope("urn:U_SDM-ISDMCep", "<ns1:ConsultaCepResponse><return xsi:type=\"SOAP-ENC:Array\" "
                                                     "SOAP-ENC:arrayType=\"ns3:CepStruct[1000000]\">" + items +
                                                         "</return></ns1:ConsultaCepResponse>" + after);
}

TEST_F(MemoryRefusal, AMappingRefusedIsTakenFromTheHeap) {
  if (!soap::detail::hugePagesOffered()) GTEST_SKIP() << "the system offers no huge pages: no read maps its memory";
  const answers::BudgetCase c{"100,000 documents each referenced", "ConsultaNotasDestinadas",
                              answers::sharedNotas(100000, answers::Sharing::Distinct), "read", 100000};
  std::string first, last;
  auto documents = [&](const mde::NFeStructArray& d) {
    ASSERT_EQ(d.size(), 100000u);
    first = d.front()->chave();
    last = d.back()->chave();
  };
  const answers::CaseRead mapped = answers::readCase(c, documents);
  const std::string mappedFirst = first, mappedLast = last;
  refuseMappings = true;
  refusedMappings = 0;
  const answers::CaseRead fromHeap = answers::readCase(c, documents);
  refuseMappings = false;
  EXPECT_GT(refusedMappings.load(), 0) << "the read asked for no mapping";
  EXPECT_EQ(mapped.said, "read");
  EXPECT_EQ(fromHeap.said, "read");
  EXPECT_EQ(fromHeap.items, 100000u);
  EXPECT_EQ(first, mappedFirst);
  EXPECT_EQ(last, mappedLast);
}

// In a child process limited in address space (as `ulimit -v` limits it), the million-id answer
// is read or refused for its memory at every limit, with mappings allowed and refused. The child
// says how the read ended by its own codes, none of which the test framework ends a process with
// (it catches what a test body lets out and ends 1): kRead, kRefusedForMemory when the layer
// refused it for its memory, kRefusedOtherwise, and kEscaped when another exception (a
// std::bad_alloc, say) left the read.
enum ChildEnd { kRead = 40, kRefusedForMemory, kRefusedOtherwise, kEscaped };

TEST_F(MemoryRefusal, AnswersThatFindNoMemoryAreRefused) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than any limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "a sanitizer reserves more address space than any limit leaves";
#endif
#endif
  const std::string xml = millionIds();
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  const soap::OperationInfo& op = *itf.find("ConsultaCep");
  for (const bool mappings : {true, false})
    for (const std::size_t spare : {std::size_t(16) << 20, std::size_t(96) << 20, std::size_t(300) << 20}) {
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + spare;
        const rlimit r{limit, limit};
        if (setrlimit(RLIMIT_AS, &r) != 0) _exit(3);
        refuseMappings = !mappings;
        int status = kRefusedOtherwise;
        try {
          cep::CepStructArray found;
          soap::readResponse(xml, itf, op, &found);
          status = found.size() == 1000000 ? kRead : kRefusedOtherwise;
        } catch (const soap::Error& e) {
          status = std::string(e.what()).find("memory") != std::string::npos ? kRefusedForMemory : kRefusedOtherwise;
          if (status == kRefusedOtherwise) std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
          _exit(kEscaped);
        }
        _exit(status);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << " with "
                                     << (spare >> 20) << " MiB to spare, mappings " << (mappings ? "allowed" : "refused");
      const int code = WEXITSTATUS(status);
      EXPECT_TRUE(code == kRead || code == kRefusedForMemory)
          << (spare >> 20) << " MiB to spare, mappings " << (mappings ? "allowed" : "refused") << ": "
          << (code == kEscaped ? "an exception left the read" : code == kRefusedOtherwise ? "refused otherwise" : "exit code")
          << " (" << code << ")";
      std::printf("%3zu MiB to spare, mappings %-7s: %s\n", spare >> 20, mappings ? "allowed" : "refused",
                  code == kRead ? "read" : code == kRefusedForMemory ? "refused for its memory"
                                         : code == kEscaped ? "an exception left the read" : "refused otherwise");
    }
}

}  // namespace
