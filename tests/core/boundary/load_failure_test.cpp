// A load whose step fails: the step is made to fail in this test program alone (the linker hands
// the load's call of the list of what the library installs to the stand-in below), so that what
// the library itself builds and runs stays as it is. Neither load (the core's, the host's) lets
// anything out into the loader (an exception leaving one would end this program), and every
// export then says that the library was not loaded, and why.
#include "core/boundary/HostHooks.h"
#include "core/boundary/Lifecycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {
// What the install does in place of its work; empty: its work.
std::function<void()> fault;
}  // namespace

// kevra::core::installHostHooks(HostHookStart), as this program links it.
extern "C" void __real__ZN5kevra4core16installHostHooksENS0_13HostHookStartE(kevra::core::HostHookStart start);
extern "C" void __wrap__ZN5kevra4core16installHostHooksENS0_13HostHookStartE(kevra::core::HostHookStart start) {
  if (fault) fault();
  __real__ZN5kevra4core16installHostHooksENS0_13HostHookStartE(start);
}

namespace {

using ::testing::HasSubstr;

std::string whatTheExportSays(const char* exportName) {
  try {
    kevra::core::exigeBibliotecaAtiva(exportName);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing: the export would run)";
}

TEST(LoadFailure, AFailedStepOfEitherLoadIsKeptAndSaidByEveryExport) {
  struct Case {
    const char* what;
    void (*load)() noexcept;
    std::function<void()> fault;
    const char* said;
  };
  // In this order: each load's failure replaces the one before.
  const Case cases[] = {
      {"the core's load, a std::exception", &kevra::core::carregaNucleo,
       [] { throw std::runtime_error("the step failed"); },
       "A biblioteca P52816_TK40377 não foi carregada: the step failed"},
      {"the host's load (the main block), something else", &kevra::core::carregaBiblioteca, [] { throw 42; },
       "A biblioteca P52816_TK40377 não foi carregada: erro desconhecido"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fault = c.fault;
    c.load();
    fault = nullptr;
    EXPECT_THAT(whatTheExportSays("Ex_F_RTabelaPrecoEmail"), HasSubstr(c.said));
    EXPECT_THAT(whatTheExportSays("DBSync"), HasSubstr(c.said));
  }
}

}  // namespace
