// The CTRC exports of the shared library, called as the host calls them: the plug-in's own
// compiled copy of the form's class works on the host's form object through the address of the
// host's form variable, and prints what the host's copy prints.
#include "ctrc_database.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Dornefa.h"
#include "ctrc_printing/U_Impressao_Frete_CTRC_Varnisco.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

using kevra::textprint::dumpPages;

TEST(CtrcPluginExports, PrintTheHostsFormAsTheLinkedRoutinesDo) {
  void* library = dlopen(KEVRA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto dbSync = reinterpret_cast<void (*)(std::int32_t, void*, std::int32_t)>(
      dlsym(library, "DBSync"));
  auto varnisco = reinterpret_cast<void (*)(void*)>(dlsym(library, "ex_Impressao_Frete_CTRC_Varnisco"));
  auto dornefa = reinterpret_cast<void (*)(void*)>(dlsym(library, "ex_impressao_frete_ctrc_dornefa"));
  ASSERT_TRUE(dbSync && varnisco && dornefa);

  ctrc_fixture::CtrcDatabase database;
  dbSync(0, database.session().asHandle(), 0);  // the plug-in's "Data_Base" takes the session

  kevra::ui::ScriptedMessageBoxes boxes;
  TF_Fretes_CTRC form;
  ctrc_fixture::prepareForm(form);
  TF_Fretes_CTRC* variavel = &form;

  struct Layout {
    const char* name;
    void (*plugin)(void*);
    void (*linked)(void*);
    int lines;
  };
  const Layout layouts[] = {{"36 lines", varnisco, kevra::ctrc::ImprimeCTRCVarnisco, 36},
                            {"48 lines", dornefa, kevra::ctrc::ImprimeCTRCDornefa, 48}};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    ctrc_fixture::selectRows(form, {0, 1, 2});
    layout.linked(&variavel);
    const QString expected = dumpPages(form.RDprint1.pages());

    ctrc_fixture::selectRows(form, {0, 1, 2});
    layout.plugin(&variavel);
    EXPECT_FALSE(form.RDprint1.isOpen());
    EXPECT_EQ(form.RDprint1.settings().lines, layout.lines);
    ASSERT_EQ(form.RDprint1.pages().size(), 3);
    EXPECT_EQ(dumpPages(form.RDprint1.pages()), expected);
    EXPECT_TRUE(form.Q_Fretes.active());  // refreshed by the host's own routine
  }
  EXPECT_TRUE(boxes.empty());
}
