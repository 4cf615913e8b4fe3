// Registry rules on the fixture modules, and the registration of the freight enumerations.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "contracts/SoapFixture.h"
#include "contracts/SoapFixtureUse.h"
#include "contracts/WSCargas.h"
#include "contracts/unit_order.h"
#include "soap/registry.h"

namespace soap = kevra::soap;
namespace fx = kevra::contracts::SoapFixture;
namespace fu = kevra::contracts::SoapFixtureUse;

namespace {
// Kept as a std::string so that a contract's namespace can be appended with +, as in kRoot +
// "Fixture.Carga".
const std::string kRoot(soap::ns::kDataContractRoot);

// The registries are shared by the whole process and are not reset between tests, so what one test
// registers is still there for the next. Counts are therefore compared with a baseline taken
// inside the test.
class Registry : public ::testing::Test {
 protected:
  // The order matters: both modules register an Item in Fixture.Carga, and the lookups below
  // expect fx::Item2 from the first module to answer.
  static void SetUpTestSuite() {
    fx::initialize();
    fu::initialize();
  }
};

// Lookups return the address of a static descriptor, so comparing pointers proves which class
// answered, even where several classes share one XML name.
TEST_F(Registry, FirstRegistrationAnswersLookupsByNamespaceAndXmlName) {
  auto& r = soap::remotableTypes();
  // the type class, not its element class, answers for the XML type
  EXPECT_EQ(r.find(kRoot + "Fixture.Carga", "Item"), &fx::Item2::soapInfo);
  // the same XML name in another namespace is another class
  EXPECT_EQ(r.find("urn:fixture-other", "Item"), &fx::Item3::soapInfo);
  // one XML name: an enumeration in one namespace, a complex type in another
  EXPECT_EQ(r.find(kRoot + "Fixture.Enumeradores", "UnidadeMedida"), &fx::info::UnidadeMedida2);
  EXPECT_EQ(r.find(kRoot + "Fixture.Carga", "UnidadeMedida"), &fx::UnidadeMedida3::soapInfo);
  // Array types are registered under the shared arrays namespace, not under the namespace of the
  // contract that uses them.
  EXPECT_EQ(r.find(std::string(soap::ns::kArrays), "ArrayOfint"), &fx::info::ArrayOfint);
  // An unknown name in a known namespace gives a null pointer, not an error.
  EXPECT_EQ(r.find(kRoot + "Fixture.Carga", "Nothing"), nullptr);
  // a later module registering the same contracts never changes the answer
  EXPECT_EQ(r.find(kRoot + "Fixture.Carga", "Item"), &fx::Item2::soapInfo);
  EXPECT_EQ(r.find(kRoot + "Fixture.Enumeradores", "Cor"), &fx::info::Cor);
}

TEST_F(Registry, ReverseLookupFindsEachClassesOwnEntry) {
  auto& r = soap::remotableTypes();
  soap::TypeRegistration e;
  ASSERT_TRUE(r.findByType(fx::Item4::soapInfo, e));  // element class with a number
  EXPECT_EQ(e.ns, "urn:fixture-other");
  EXPECT_EQ(e.name, "Item4");
  // externalName holds the XML name where it differs from the registered one: Item4 is written as
  // Item, and xmlName() returns that external name.
  EXPECT_EQ(e.externalName, "Item");
  EXPECT_EQ(e.xmlName(), "Item");
  ASSERT_TRUE(r.findByType(fx::Item2::soapInfo, e));
  EXPECT_EQ(e.name, "Item2");
  EXPECT_EQ(e.xmlName(), "Item");
  ASSERT_TRUE(r.findByType(fu::Item5::soapInfo, e));  // the second module's class of the contract
  EXPECT_EQ(e.module, "SoapFixtureUse");
  EXPECT_EQ(e.ns, kRoot + "Fixture.Carga");
  EXPECT_EQ(e.xmlName(), "Item");
  EXPECT_EQ(r.externalPropName(fx::PaginacaoOfint2::soapInfo, "Itens"), "[ArrayItemName=\"int\"]");
}

TEST_F(Registry, ASecondRunOrARepeatedRegistrationChangesNothing) {
  // Both counts are taken before the repeated calls, since earlier tests may already have added
  // entries.
  std::size_t calls = soap::callLogSize(), types = soap::remotableTypes().size();
  fx::initialize();
  fu::initialize();
  EXPECT_EQ(soap::callLogSize(), calls);
  // Item2 already has an entry, so a different namespace and name neither add a second one nor
  // overwrite the first. The call log is compared before this line; after it only the table size
  // and the stored namespace are checked.
  soap::remotableTypes().registerXSClass(fx::Item2::soapInfo, "urn:elsewhere", "Other", "");
  EXPECT_EQ(soap::remotableTypes().size(), types);
  soap::TypeRegistration e;
  ASSERT_TRUE(soap::remotableTypes().findByType(fx::Item2::soapInfo, e));
  EXPECT_EQ(e.ns, kRoot + "Fixture.Carga");
}

TEST_F(Registry, CallsAreLoggedWithTheirExactArguments) {
  std::vector<std::string> fixtureCalls;
  // The log is shared by all modules. Keeping one module's calls in their logged order makes the
  // positions below independent of what the others registered.
  for (auto& c : soap::callLog())
    if (c.module == "SoapFixture") fixtureCalls.push_back(c.str());
  ASSERT_GE(fixtureCalls.size(), 6u);
  // str() joins the arguments with commas and leaves empty ones blank, so the two empty texts at
  // the end show as ", , )".
  EXPECT_EQ(fixtureCalls[0], "RegisterInterface(IFixture, http://tempuri.org/, utf-8, , )");
  EXPECT_EQ(fixtureCalls[1], "RegisterDefaultSOAPAction(IFixture, http://tempuri.org/IFixture/%operationName%)");
  EXPECT_EQ(fixtureCalls[2], "RegisterInvokeOptions(IFixture, ioDocument)");
  EXPECT_EQ(fixtureCalls[3], "RegisterMethodInfo(IFixture, Buscar, , [ReturnName=\"BuscarResult\"], 5)");
  EXPECT_EQ(fixtureCalls[4], "RegisterParamInfo(IFixture, Buscar, filtro, , , 4)");
  // Looks for the whole line, for calls whose presence matters but whose position does not.
  auto has = [&](const std::string& s) {
    return std::find(fixtureCalls.begin(), fixtureCalls.end(), s) != fixtureCalls.end();
  };
  EXPECT_TRUE(has("RegisterXSClass(Item2, " + kRoot + "Fixture.Carga, Item2, Item, false, ocDefault)"));
  EXPECT_TRUE(has("RegisterXSClass(Item4, urn:fixture-other, Item4, Item, false, ocDefault)"));
  EXPECT_TRUE(has("RegisterXSInfo(UnidadeMedida2, " + kRoot + "Fixture.Enumeradores, UnidadeMedida2, UnidadeMedida)"));
  EXPECT_TRUE(has("RegisterExternalPropName(PaginacaoOfint2, Itens, [ArrayItemName=\"int\"])"));
  EXPECT_TRUE(has("RegisterXSInfo(ArrayOfItem2, urn:fixture-other, ArrayOfItem, )"));
  // Contem has a list member without a registered item name, so no such call may appear; its items
  // are then named by their own type.
  for (auto& c : fixtureCalls) EXPECT_EQ(c.find("RegisterExternalPropName(Contem"), std::string::npos) << c;
  // The default action is a template: %operationName% is replaced by the operation, here Buscar.
  EXPECT_EQ(soap::invokableRegistry().soapAction(fx::interfaces::IFixture, "Buscar"),
            "http://tempuri.org/IFixture/Buscar");
}

// The whole sequence is compared, so a missing, extra or moved call fails. Item5 comes second and
// Item last, with four other registrations between them.
TEST_F(Registry, AnExplicitOrderSplitsTypeAndElementClass) {
  std::vector<std::string> order;
  for (auto& c : soap::callLog())
    if (c.module == "SoapFixtureUse") order.push_back(c.op + " " + c.args[0]);
  std::vector<std::string> want = {"RegisterXSInfo Cor", "RegisterXSClass Item5", "RegisterXSInfo UnidadeMedida2",
                                   "RegisterXSInfo ArrayOfItem", "RegisterXSClass UnidadeMedida4",
                                   "RegisterXSClass UnidadeMedida", "RegisterXSClass Item"};
  EXPECT_EQ(order, want);
  // members of the shared contract are typed with this module's own classes
  const soap::MemberInfo* sub = nullptr;
  // The member is searched by name, so the test does not depend on its position. If it is absent,
  // sub stays null and the assertion stops the test before the pointer is used.
  for (int i = 0; i < fu::Item5::soapInfo.memberCount; ++i)
    if (std::string(fu::Item5::soapInfo.members[i].name) == "Sub") sub = &fu::Item5::soapInfo.members[i];
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->type, &fu::UnidadeMedida4::soapInfo);
}

// The baseline is taken after the first call, which may do the real work or find it done; only the
// second call must add nothing to the log.
TEST(Units, TheFreightEnumerationsAreRegisteredOnceInUnitOrder) {
  kevra::contracts::initializeUnits();
  std::size_t after = soap::callLogSize();
  kevra::contracts::initializeUnits();
  EXPECT_EQ(soap::callLogSize(), after);
  int n = 0;
  const char* const* names = kevra::contracts::unitOrder(&n);
  // Must be an assertion that stops the test, because names[3] is read next.
  ASSERT_EQ(n, 14);
  EXPECT_STREQ(names[3], "WSCargas");
  std::size_t enums = 0;
  for (auto& e : soap::remotableTypes().entries())
    if (e.module == "WSCargas" && e.type->kind == soap::TypeKind::Enum) ++enums;
  EXPECT_EQ(enums, 91u);
  namespace wc = kevra::contracts::WSCargas;
  EXPECT_EQ(soap::remotableTypes().find(kRoot + "Dominio.Enumeradores", "UnidadeMedida"), &wc::info::UnidadeMedida2);
  const auto& emb = wc::info::TipoEmbarcacao;
  // The enumerator's number is used as the index into values, so both must keep the same order.
  // The values carry the XML spelling, with accents that the C++ names drop.
  EXPECT_STREQ(emb.values[int(wc::TipoEmbarcacao::LancamentoDeLinhas)], "LançamentoDeLinhas");
  EXPECT_EQ(wc::info::TipoIntegracao.count, 117);
  EXPECT_STREQ(wc::info::TipoPropostaMultimodal.values[6], "TAkePayCabotagem");
}

TEST(Listing, OneTabSeparatedLinePerRegistration) {
  // This test does not use the Registry fixture, so it registers the module itself and also passes
  // when run alone.
  fx::initialize();
  bool sawElement = false;
  for (auto& l : soap::registryListing()) {
    // Six tabs make seven fields. The prefix compared below covers the first six and leaves the
    // last one open.
    EXPECT_EQ(std::count(l.begin(), l.end(), '\t'), 6) << l;
    if (l.rfind("SoapFixture\telement\tItem4\turn:fixture-other\tItem\tItem\t", 0) == 0) sawElement = true;
  }
  EXPECT_TRUE(sawElement);
}

// Registrations made outside the module tables may pass texts that die right after the call:
// the registries must hold their own copies.
TEST(CallerTexts, OutliveTheCall) {
  // Static because the registry keeps the descriptor's address, as find() shows by returning
  // &loose, and the entry stays after the test ends.
  static const soap::ClassInfo loose{{soap::TypeKind::Class, "LooseItem", "LooseItem", "urn:loose", "Tests"},
                                     nullptr, nullptr, 0, false, nullptr, nullptr};
  static const soap::InterfaceInfo looseIntf{"ILoose", "{0A0B0C0D-0000-1111-2222-333344445555}", "Tests", nullptr, 0};
  // Each call builds a new temporary that dies at the end of its statement, so an entry that only
  // pointed at the text would be left dangling.
  auto text = [](const char* s) { return std::string(s) + std::string(40, '.'); };  // past any small-string buffer
  soap::remotableTypes().registerXSClass(loose, text("urn:loose"), text("LooseItem"), text("Solto"));
  soap::remotableTypes().registerExternalPropName(loose, text("Itens"), text("[ArrayItemName=\"x\"]"));
  soap::invokableRegistry().registerInterface(looseIntf, text("urn:loose-svc"), "utf-8", "", "");
  soap::invokableRegistry().registerDefaultSOAPAction(looseIntf, text("urn:loose-svc/%operationName%"));
  // The parameter is registered before its method, the reverse of the fixture module's order, and
  // both calls must end in one method entry.
  soap::invokableRegistry().registerParamInfo(looseIntf, text("Buscar"), text("filtro"), "", text("info"), 4);
  soap::invokableRegistry().registerMethodInfo(looseIntf, text("Buscar"), text("Procurar"), "", 1);
  // These strings are about as long as the texts above ("urn:loose" plus 40 dots is 49
  // characters), so they are likely to land in the same blocks, and a dangling reference would
  // then read x's.
  const std::vector<std::string> noise(64, std::string(48, 'x'));  // takes over the freed blocks

  soap::TypeRegistration t;
  ASSERT_TRUE(soap::remotableTypes().findByType(loose, t));
  EXPECT_EQ(t.ns, text("urn:loose"));
  EXPECT_EQ(t.name, text("LooseItem"));
  EXPECT_EQ(t.xmlName(), text("Solto"));
  EXPECT_EQ(t.module, "Tests");
  EXPECT_EQ(soap::remotableTypes().find(text("urn:loose"), text("Solto")), &loose);
  EXPECT_EQ(soap::remotableTypes().externalPropName(loose, text("Itens")), text("[ArrayItemName=\"x\"]"));

  soap::InterfaceRegistration r;
  ASSERT_TRUE(soap::invokableRegistry().find(looseIntf, r));
  EXPECT_EQ(r.ns, text("urn:loose-svc"));
  ASSERT_EQ(r.methods.size(), 1u);  // the parameter's method, completed by its method info
  EXPECT_EQ(r.methods[0].name, text("Buscar"));
  EXPECT_EQ(r.methods[0].externalName, text("Procurar"));
  ASSERT_EQ(r.methods[0].params.size(), 1u);
  EXPECT_EQ(r.methods[0].params[0].name, text("filtro"));
  EXPECT_EQ(r.methods[0].params[0].info, text("info"));
  // Ler was never registered as a method, yet the default action answers for it. Only the
  // placeholder is replaced, so the 40 dots after it remain.
  EXPECT_EQ(soap::invokableRegistry().soapAction(looseIntf, "Ler"), text("urn:loose-svc/Ler"));

  std::vector<std::string> calls;
  // The log must own its texts too, so the calls are compared argument by argument after the
  // temporaries are gone.
  for (auto& c : soap::callLog())
    if (c.args[0] == "LooseItem" || c.args[0] == "ILoose") calls.push_back(c.str());
  const std::vector<std::string> want = {
      "RegisterXSClass(LooseItem, " + text("urn:loose") + ", " + text("LooseItem") + ", " + text("Solto") +
          ", false, ocDefault)",
      "RegisterExternalPropName(LooseItem, " + text("Itens") + ", " + text("[ArrayItemName=\"x\"]") + ")",
      "RegisterInterface(ILoose, " + text("urn:loose-svc") + ", utf-8, , )",
      "RegisterDefaultSOAPAction(ILoose, " + text("urn:loose-svc/%operationName%") + ")",
      "RegisterParamInfo(ILoose, " + text("Buscar") + ", " + text("filtro") + ", , " + text("info") + ", 4)",
      "RegisterMethodInfo(ILoose, " + text("Buscar") + ", " + text("Procurar") + ", , 1)"};
  EXPECT_EQ(calls, want);
}

// Past 65,535 registry calls the registries number their entries differently: what was
// registered before and after still answers, and the first registration of a name still wins.
TEST(ManyCalls, EntriesBeforeAndAfterTheirNumbersGrowAnswerLookups) {
  fx::initialize();
  static const soap::InterfaceInfo busy{"IBusy", "{0A0B0C0D-0000-1111-2222-666677778888}", "Tests", nullptr, 0};
  soap::invokableRegistry().registerInterface(busy, "urn:busy", "utf-8", "", "");
  // Repeating one option raises the call count without growing the interface's entry: the check
  // further down expects ioDocument once.
  for (int i = 0; i < 70000; ++i) soap::invokableRegistry().registerInvokeOptions(busy, soap::InvokeOption::ioDocument);

  // Classes registered after those calls, a member name each, and a second class per XML name.
  static std::deque<std::string> texts;
  // A deque does not move its elements when it grows at the end, so the c_str() pointers and
  // descriptor addresses stay valid; a vector would move them. Static because the registry refers
  // to the descriptors after the test.
  static std::deque<soap::ClassInfo> late, later;
  auto keep = [](std::string s) { return texts.emplace_back(std::move(s)).c_str(); };
  for (int i = 0; i < 300; ++i) {
    const char* name = keep("Late" + std::to_string(i));
    late.push_back({{soap::TypeKind::Class, name, name, "urn:late", "Tests"}, nullptr, nullptr, 0, false, nullptr, nullptr});
    // The second class has its own name but the first one's XML name: Late0b is also written as
    // Late0.
    later.push_back({{soap::TypeKind::Class, keep(std::string(name) + "b"), name, "urn:late", "Tests"},
                     nullptr, nullptr, 0, false, nullptr, nullptr});
  }
  for (int i = 0; i < 300; ++i) {
    soap::remotableTypes().registerXSClass(late[i], "urn:late", late[i].name, "");
    soap::remotableTypes().registerExternalPropName(late[i], "Itens", "[ArrayItemName=\"" + std::to_string(i) + "\"]");
    // Registered after late[i] under the same namespace and XML name, so it must not take over the
    // lookup.
    soap::remotableTypes().registerXSClass(later[i], "urn:late", later[i].name, late[i].name);
  }

  auto& r = soap::remotableTypes();
  // Entries made before the long run of calls must still be found, both by XML name and by member.
  EXPECT_EQ(r.find(kRoot + "Fixture.Carga", "Item"), &fx::Item2::soapInfo);
  EXPECT_EQ(r.externalPropName(fx::PaginacaoOfint2::soapInfo, "Itens"), "[ArrayItemName=\"int\"]");
  soap::InterfaceRegistration ir;
  ASSERT_TRUE(soap::invokableRegistry().find(busy, ir));
  EXPECT_EQ(ir.options, std::vector<soap::InvokeOption>{soap::InvokeOption::ioDocument});
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(late[i].name);
    // The first class keeps the XML name, while the second is reached only through its descriptor
    // below.
    EXPECT_EQ(r.find("urn:late", late[i].name), &late[i]);
    EXPECT_EQ(r.externalPropName(late[i], "Itens"), "[ArrayItemName=\"" + std::to_string(i) + "\"]");
    soap::TypeRegistration t;
    ASSERT_TRUE(r.findByType(later[i], t));
    EXPECT_EQ(t.name, later[i].name);
    EXPECT_EQ(t.xmlName(), late[i].name);
  }
  std::size_t lateLines = 0;
  // The tabs on both sides make the namespace match as a whole field. The 300 rounds give three
  // lines each, hence 900.
  for (auto& l : soap::registryListing())
    if (l.find("\turn:late\t") != std::string::npos) ++lateLines;
  EXPECT_EQ(lateLines, 900u);  // each class, its member and the second class
}

}  // namespace
