// The plug-in as the host sees it: loaded with dlopen, driven only through its five exports.
// One load per process (the library is never unloaded), so the test follows one life: load,
// DBSync on the host's session, LibExit, and calls after LibExit.
#include "support/scripted_dialect.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

template <class F>
F exportOf(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  EXPECT_NE(symbol, nullptr) << name;
  return reinterpret_cast<F>(symbol);
}

template <class Call>
std::string errorOf(Call call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

TEST(PluginLibrary, LifeThroughTheExports) {
  ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
  void* library = dlopen(KEVRA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto dbSync = exportOf<void (*)(std::int32_t, void*, std::int32_t)>(library, "DBSync");
  auto libExit = exportOf<std::int32_t (*)()>(library, "LibExit");
  auto tabelaPreco = exportOf<void (*)(std::int32_t, std::uint8_t)>(library, "Ex_F_RTabelaPrecoEmail");
  auto varnisco = exportOf<void (*)(void*)>(library, "ex_Impressao_Frete_CTRC_Varnisco");
  auto dornefa = exportOf<void (*)(void*)>(library, "ex_impressao_frete_ctrc_dornefa");

  // The host's session, on a dialect of the host's own: the plug-in runs its statements there.
  kevra::test::ScriptedDialect dialect;
  dialect.rules.push_back({"from kevra.kevra_session", {"NAME", "C_VALUE", "N_VALUE"},
                           {{"*BDE*LANGUAGE", "2", 1}, {"*BDE*DEFAULT COMPANY", "1", 2}}, {}});
  auto session = kevra::test::scriptedSession(dialect);
  dbSync(7, session->asHandle(), 9);
  EXPECT_THAT(dialect.statements(),
              ElementsAre("select * from kevra.kevra_session where name like '*BDE*%' order by n_value",
                          "delete kevra.kevra_session where name like '*BDE*%'"));

  // The price-table export opens its dialog from the library (not modal: the server clock is
  // read, the dialog shows at once).
  dialect.log.clear();
  dialect.rules = {{"SYSDATE", {"Data"}, {{QDateTime::currentDateTime()}}, {}}};
  tabelaPreco(0, 0);
  QWidget* dialogo = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("F_RTabelaPrecoEmail") && w->isVisible()) dialogo = w;
  ASSERT_NE(dialogo, nullptr);
  EXPECT_EQ(dialogo->windowTitle(), "Envio Tabela de Preço");
  EXPECT_FALSE(dialect.statements().filter("SYSDATE", Qt::CaseInsensitive).isEmpty());
  dialogo->close();

  // An error inside the plug-in reaches the host unchanged.
  dialect.rules = {{"kevra_session", {}, {}, "ORA-00942: table or view does not exist"}};
  EXPECT_THAT(errorOf([&] { dbSync(0, session->asHandle(), 0); }), HasSubstr("ORA-00942"));

  libExit();
  dialect.log.clear();
  for (const std::string& error :
       {errorOf([&] { dbSync(0, session->asHandle(), 0); }), errorOf([&] { tabelaPreco(0, 1); }),
        errorOf([&] { varnisco(nullptr); }), errorOf([&] { dornefa(nullptr); })})
    EXPECT_THAT(error, HasSubstr("LibExit"));
  EXPECT_TRUE(dialect.log.empty());
  libExit();  // a second LibExit is harmless
}

}  // namespace
