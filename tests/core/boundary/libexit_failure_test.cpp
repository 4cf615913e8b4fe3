// LibExit when one of its release steps fails: the step is made to fail in this test program
// alone (the linker hands the call from the release list to the step to the stand-in below), so
// that what the library itself builds and runs stays as it is. LibExit lets nothing out into its
// host, a host in C or built without unwind tables among them (an exception leaving it would end
// this program), says 3 and why, and a later LibExit, once the step works, releases.
#include "core/boundary/HostHooks.h"
#include "core/boundary/Lifecycle.h"
#include "core/boundary/SharedInstances.h"
#include "core/datamodule/U_Datamodule_Library.h"
#include "core/lookup/TF_PesquisaGlobal5.h"
#include "platform/ui/application.h"

#include <QString>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// What the release step does in place of its work; empty: its work.
std::function<void()> fault;
}  // namespace

// The release list's step that takes out the source of the protected files (the first it takes
// out at LibExit), as this program links it.
extern "C" void __real__ZN5kevra2ui25clearProtectedFilesSourceEv();
extern "C" void __wrap__ZN5kevra2ui25clearProtectedFilesSourceEv() {
  if (fault) fault();
  __real__ZN5kevra2ui25clearProtectedFilesSourceEv();
}

namespace {

using ::testing::HasSubstr;

std::vector<std::string>& warnings() {
  static std::vector<std::string> texts;
  return texts;
}

TEST(LibExitFailure, AStepThatFailsGivesThreeAndTheReasonAndNothingLeavesLibExit) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    const char* said;
  };
  const Case cases[] = {
      {"a std::exception", [] { throw std::runtime_error("the step failed"); }, "LibExit: the step failed"},
      {"something else", [] { throw 42; }, "LibExit: erro desconhecido"},
  };
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (m.startsWith(QLatin1String("kevra:"))) warnings().push_back(m.toStdString());
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kevra::core::InicializaBiblioteca();
    ASSERT_NE(F_PesquisaGlobal5, nullptr);
    warnings().clear();
    fault = c.fault;
    EXPECT_EQ(kevra::core::LibExit(), kevra::core::LibExitFalhou);
    ASSERT_FALSE(warnings().empty());
    EXPECT_THAT(warnings().back(), HasSubstr(c.said));
    // The step failed before anything was freed: the library is still in service.
    EXPECT_NE(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(kevra::core::estadoBiblioteca(), kevra::core::EstadoBiblioteca::Carregada);
    // Once the step works, LibExit releases.
    fault = nullptr;
    EXPECT_EQ(kevra::core::LibExit(), kevra::core::LibExitLiberada);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
  }
  qInstallMessageHandler(previous);
}

}  // namespace
