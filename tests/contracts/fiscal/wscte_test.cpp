// The CT-e document service module: the interface registrations by parameter kind, the rules and
// figures of its type registrations, the renamed registrations, first-registrant lookups, and
// round trips of its invoice and insurance-registration contracts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "contract_values.h"
#include "contracts/WSCTe.h"
#include "contracts/WSCargas.h"
#include "contracts/unit_order.h"
#include "fiscal_support.h"
#include "soap/message.h"
#include "soap/registry.h"

namespace soap = kevra::soap;
namespace wt = kevra::contracts::WSCTe;
namespace wc = kevra::contracts::WSCargas;
namespace cv = kevra::contract_values;
namespace ft = kevra::fiscal_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The tests read one process-wide call log and registry, so the units are initialized once for the
// suite and the tests only look at the result. Exact positions and totals in that log are asserted
// below, which means that a registration added to the module shifts several of them together.
class WSCTe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kevra::contracts::initializeUnits(); }
  static const soap::InterfaceInfo& intf() { return wt::interfaces::ICTe; }
};

// Builds the option text as the log prints it: namespace "u" with item "CTe" gives [Namespace="u",
// ArrayItemName="CTe"], and an empty item leaves the second option out.
std::string nsInfo(const std::string& ns, const std::string& item = "") {
  std::string s = "[Namespace=\"" + ns + "\"";
  if (!item.empty()) s += ", ArrayItemName=\"" + item + "\"";
  return s + "]";
}

TEST_F(WSCTe, InterfaceRegistration) {
  auto calls = ft::moduleCalls("WSCTe");
  // Entries 0 to 2 are read directly below, and the parameter test starts its comparison at entry
  // 3, so these three calls must stay first and in this order.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].str(), "RegisterInterface(ICTe, http://tempuri.org/, utf-8, , )");
  EXPECT_EQ(calls[1].str(), "RegisterDefaultSOAPAction(ICTe, http://tempuri.org/ICTe/%operationName%)");
  EXPECT_EQ(calls[2].str(), "RegisterInvokeOptions(ICTe, ioDocument)");
  EXPECT_EQ(std::string(intf().guid), "{34419398-8DEB-8BCA-3692-08ABF2F5E622}");
  soap::InterfaceRegistration r;
  ASSERT_TRUE(soap::invokableRegistry().find(intf(), r));
  // The default action sets ioHasDefaultSOAPAction; the one invoke-option call adds ioDocument.
  EXPECT_TRUE(r.has(soap::InvokeOption::ioDocument));
  EXPECT_TRUE(r.has(soap::InvokeOption::ioHasDefaultSOAPAction));
  // The %operationName% placeholder of the default action is replaced by the operation's name when
  // the action is asked for.
  EXPECT_EQ(soap::invokableRegistry().soapAction(intf(), "IntegrarDadosCTeAnteriores"),
            "http://tempuri.org/ICTe/IntegrarDadosCTeAnteriores");
}

// The method registration of each operation, then one parameter registration per parameter that
// needs one, chosen by its kind alone, then the result element.
TEST_F(WSCTe, MethodAndParameterRegistrationsFollowTheKindOfEachParameter) {
  // Item names for array parameters, keyed by parameter name. They are not derived from the type,
  // so a new array parameter needs an entry here; without one, the at() call below throws and the
  // test fails.
  const std::map<std::string, std::string> itemNames = {
      {"chavesCTe", "string"}, {"Ctes", "CTe"}, {"TokensXMLCtes", "TokenCte"}};
  std::vector<std::string> expected;
  std::map<std::string, int> byKind;
  // Rebuilds the expected log text from the interface's operation table. The comparison is
  // ordered, so the lines are added in the sequence of registration: the method, its parameters in
  // table order, then its result.
  for (std::uint16_t i = 0; i < intf().opCount; ++i) {
    const soap::OperationInfo& op = intf().ops[i];
    std::string n = op.name;
    expected.push_back("RegisterMethodInfo(ICTe, " + n + ", , [ReturnName=\"" + n + "Result\"], 5)");
    for (std::uint16_t p = 0; p < op.paramCount; ++p) {
      const soap::ParamInfo& pi = op.params[p];
      EXPECT_EQ(pi.mode, soap::ParamMode::Const) << n << "." << pi.name;
      std::string info;
      // Strings, classes and arrays keep 4, while enumerations and byte arrays are expected with
      // 0.
      int flags = 4;
      soap::TypeRegistration t;
      switch (pi.kind) {
        case soap::ValueKind::Integer:
        // This continue belongs to the parameter loop, so integers and decimals are counted but
        // add no expected line. The cases that end in break go on to the push_back after the
        // switch.
        case soap::ValueKind::Decimal: ++byKind["unregistered"]; continue;
        case soap::ValueKind::String: ++byKind["string"]; break;
        case soap::ValueKind::Enum:
          ++byKind["enum"];
          // The namespace is read from the type's own registration, so a parameter is expected to
          // agree with however its type was registered.
          ASSERT_TRUE(soap::remotableTypes().findByType(*pi.type, t));
          info = nsInfo(t.ns), flags = 0;
          break;
        case soap::ValueKind::Class:
          ++byKind["class"];
          ASSERT_TRUE(soap::remotableTypes().findByType(*pi.type, t));
          info = nsInfo(t.ns);
          break;
        case soap::ValueKind::Array:
          ++byKind["array"];
          ASSERT_TRUE(soap::remotableTypes().findByType(*pi.type, t));
          info = nsInfo(t.ns, itemNames.at(pi.name));
          break;
        case soap::ValueKind::Bytes:
          ++byKind["bytes"];
          // Byte arrays use the fixed message namespace and need no registry lookup.
          info = nsInfo(ft::ns("@message")), flags = 0;
          break;
        default: ADD_FAILURE() << n << "." << pi.name; continue;
      }
      expected.push_back("RegisterParamInfo(ICTe, " + n + ", " + pi.name + ", , " + info + ", " + std::to_string(flags) + ")");
    }
    expected.push_back("RegisterParamInfo(ICTe, " + n + ", " + n + "Result, , " + nsInfo(ft::ns("VAV.WebService")) + ", 4)");
  }
  // Leaving out the 47 unregistered ones, 37 + 12 + 15 + 3 + 1 = 68 parameters are registered.
  // With one result for each of the 42 operations, that makes the 110 parameter registrations in
  // the next check.
  EXPECT_EQ(byKind, (std::map<std::string, int>{
                        {"unregistered", 47}, {"string", 37}, {"enum", 12}, {"class", 15}, {"array", 3}, {"bytes", 1}}));
  ASSERT_EQ(expected.size(), 42u + 110u);
  auto calls = ft::moduleCalls("WSCTe");
  ASSERT_EQ(calls.size(), 557u);  // 155 interface registrations, then 402 type registrations
  std::vector<std::string> got;
  // Skips the three interface-level calls and stops before the type registrations: entries 3 to
  // 154 are the 152 lines built above.
  for (std::size_t i = 3; i < 155; ++i) got.push_back(calls[i].str());
  EXPECT_THAT(got, ElementsAreArray(expected));

  // A few the kinds decide at a glance.
  const std::pair<const char*, std::vector<std::string>> ops[] = {
      {"ConfirmarIntegracaoCTeComplementar", {"ConfirmarIntegracaoCTeComplementarResult"}},
      {"QuitarTituloCTe", {"dataPagamento", "observacao", "QuitarTituloCTeResult"}},
      {"AnularCTe", {"dataEventoDesacordo", "cnpjTomador", "observacaoCTeAnulacao", "observacaoCTeSustituicao",
                     "AnularCTeResult"}},
      {"IntegrarDadosCTesAnteriores", {"protocolo", "Ctes", "IntegrarDadosCTesAnterioresResult"}},
      {"IntegrarDadosCTeAnteriores", {"dadosCtes", "IntegrarDadosCTeAnterioresResult"}},
  };
  soap::InterfaceRegistration r;
  ASSERT_TRUE(soap::invokableRegistry().find(intf(), r));
  for (auto& [op, params] : ops) {
    // A method's registration lists only the parameters that were registered, plus the result. Two
    // of these operations differ by a single letter, CTes against CTe, and take different
    // parameters.
    const soap::MethodRegistration* m = r.method(op);
    ASSERT_NE(m, nullptr) << op;
    std::vector<std::string> names;
    for (auto& p : m->params) names.push_back(p.name);
    EXPECT_EQ(names, params) << op;
  }
}

// Log positions of a type class and of its element class; -1 means not met yet.
struct Position {
  int type = -1, element = -1;
};

// The rules and figures of the 402 type registrations: four procedures of 108, 109, 127 and 58
// with their first and last registrations, every type class before its element class and its
// item names right after it, 28 element classes apart.
TEST_F(WSCTe, TypeRegistrationRulesAndFigures) {
  auto calls = ft::typeCalls("WSCTe");
  ASSERT_EQ(calls.size(), 402u);
  // The sizes fix the boundaries checked next: the procedures start at 0, 108, 217 and 344, and
  // the last one ends at 401, which accounts for all 402 calls.
  EXPECT_THAT(ft::procedureSizes(wt::moduleInfo()), ElementsAre(108, 109, 127, 58));
  auto at = [&](std::size_t i) { return calls[i].op + std::string(" ") + calls[i].subject; };
  const std::pair<std::size_t, const char*> bounds[] = {
      {0, "I ArrayOfCTeAnterior"}, {107, "P FaturasCTe2"},  {108, "C FaturasCTe"}, {216, "C Observacao3"},
      {217, "C Observacao"},       {343, "C ContaContabil"}, {344, "C Viagem"},     {401, "C Componente"},
  };
  for (auto& [i, what] : bounds) EXPECT_EQ(at(i), what) << i;

  std::map<std::string, int> ops;
  std::map<const soap::ClassInfo*, Position> pairs;
  std::set<const soap::ClassInfo*> withItemNames;
  std::set<std::pair<std::string, std::string>> names;
  int direct = 0, apart = 0, xmlNamedElements = 0;
  auto entries = soap::remotableTypes().entries();
  std::vector<soap::TypeRegistration> mine;
  for (auto& e : entries)
    if (e.module == "WSCTe") mine.push_back(e);
  // The registry keeps no entry of its own for an item-name call, so 402 calls less 53 of those
  // leave 349 entries.
  ASSERT_EQ(mine.size(), 349u);
  // Points to the subject of the latest type class while only item-name calls have followed it.
  // Another registration resets it to null, so an item name that comes later fails the check
  // instead of being credited to the wrong class.
  const std::string* previousType = nullptr;
  // Index into the registry entries. It moves only on calls that are not item names, which keeps
  // the two sequences in step; the name comparison below shows when they drift apart.
  std::size_t reg = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const ft::TypeCall& c = calls[i];
    // An irregular call is counted under '?', an extra key that makes the comparison of totals
    // fail.
    ++ops[std::string(1, c.op)];
    if (c.op == 'P') {
      // Item names follow their own type class, before any other registration.
      ASSERT_NE(previousType, nullptr) << c.subject;
      EXPECT_EQ(*previousType, c.subject) << i;
      continue;
    }
    const soap::TypeRegistration& e = mine[reg++];
    EXPECT_EQ(e.name, c.subject);
    previousType = nullptr;
    if (e.type->kind != soap::TypeKind::Class) {
      // insert() reports false for a pair already present, so two types with the same namespace
      // and XML name are caught here. Element classes are not entered, since they may share the
      // XML name of their type class.
      EXPECT_TRUE(names.insert({e.ns, std::string(e.xmlName())}).second) << e.name;
      continue;
    }
    auto* cls = static_cast<const soap::ClassInfo*>(e.type);
    if (!cls->isElementClass) {
      EXPECT_FALSE(e.externalName.empty()) << e.name;  // every type class passes its XML name
      EXPECT_TRUE(names.insert({e.ns, std::string(e.xmlName())}).second) << e.name;
      // Positions count all calls, item names included, so the distances measured later include
      // them too.
      pairs[cls].type = int(i);
      previousType = &c.subject;
      // Collects type classes with at least one array member; a class with several still counts
      // once.
      for (std::uint16_t m = 0; m < cls->memberCount; ++m)
        if (cls->members[m].kind == soap::ValueKind::Array) withItemNames.insert(cls);
      continue;
    }
    auto* base = static_cast<const soap::ClassInfo*>(cls->base);
    // Must come before pairs[base], which would otherwise create an empty entry and hide the wrong
    // order.
    ASSERT_TRUE(pairs.count(base)) << e.name << " before its type class";
    Position& p = pairs[base];
    p.element = int(i);
    xmlNamedElements += !e.externalName.empty();
    int items = 0;
    // Counts the item names that directly follow the type class. With the type class at 10 and two
    // item names, an element class at 13 is direct (10 + 2 + 1 = 13), and one at a later position
    // is apart.
    for (std::size_t k = std::size_t(p.type) + 1; k < i && calls[k].op == 'P'; ++k) ++items;
    (p.type + items + 1 == int(i) ? direct : apart)++;
  }
  // The figures support each other: 238 class calls are 119 type classes and 119 element classes,
  // and 91 direct pairs plus 28 apart make the same 119.
  EXPECT_EQ(ops, (std::map<std::string, int>{{"C", 238}, {"I", 111}, {"P", 53}}));
  EXPECT_EQ(pairs.size(), 119u);
  EXPECT_EQ(direct, 91);
  EXPECT_EQ(apart, 28);
  // These are the five element classes listed in RenamedRegistrations.
  EXPECT_EQ(xmlNamedElements, 5);
  EXPECT_EQ(withItemNames.size(), 30u);
  // Schedule2 is the 74th data-type registration, its element class the 358th.
  EXPECT_EQ(pairs[&wt::Schedule2::soapInfo].type, 73);
  EXPECT_EQ(pairs[&wt::Schedule2::soapInfo].element, 357);
  // Seven registrations between CamposCCe2 and CamposCCe.
  EXPECT_EQ(pairs[&wt::CamposCCe2::soapInfo].element - pairs[&wt::CamposCCe2::soapInfo].type, 8);

  // Enumerations, arrays and byte types together make up the 111 'I' calls: 62 + 48 + 1.
  int enums = 0, arrays = 0, bytes = 0;
  for (auto& e : mine) {
    enums += e.type->kind == soap::TypeKind::Enum;
    arrays += e.type->kind == soap::TypeKind::Array;
    bytes += e.type->kind == soap::TypeKind::Bytes;
  }
  EXPECT_EQ(enums, 62);
  EXPECT_EQ(arrays, 48);
  EXPECT_EQ(bytes, 1);
}

// The registrations whose name differs from the XML name: four types and five element classes.
TEST_F(WSCTe, RenamedRegistrations) {
  // {type, namespace, name, XML name}
  const ft::OwnRegistration cases[] = {
      {&wt::info::UnidadeMedida2, "Dominio.Enumeradores", "UnidadeMedida2", "UnidadeMedida"},
      {&wt::info::ArrayOfMotorista2, "Dominio.ObjetosDeValor", "ArrayOfMotorista2", "ArrayOfMotorista"},
      {&wt::info::ArrayOfCTe2, "Dominio.ObjetosDeValor.Embarcador.CTe", "ArrayOfCTe2", "ArrayOfCTe"},
      {&wt::info::ArrayOfObservacao2, "Dominio.ObjetosDeValor.CTe", "ArrayOfObservacao2", "ArrayOfObservacao"},
      {&wt::CTeComplementar2::soapInfo, "Dominio.ObjetosDeValor.Embarcador.CTe", "CTeComplementar2", "CTeComplementar"},
      {&wt::Observacao2::soapInfo, "Dominio.ObjetosDeValor.CTe", "Observacao2", "Observacao"},
      {&wt::CTe2::soapInfo, "Dominio.ObjetosDeValor.WebService.CTe", "CTe2", "CTe"},
      {&wt::Motorista2::soapInfo, "Dominio.ObjetosDeValor.Embarcador.Carga", "Motorista2", "Motorista"},
      {&wt::CentroResultado2::soapInfo, "Dominio.ObjetosDeValor.Embarcador.Financeiro", "CentroResultado2", "CentroResultado"},
      // and the same-named ones beside them keep their names
      {&wt::info::ArrayOfMotorista, "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfMotorista", "ArrayOfMotorista"},
      {&wt::info::ArrayOfCTe, "Dominio.ObjetosDeValor.WebService.CTe", "ArrayOfCTe", "ArrayOfCTe"},
      {&wt::CTe::soapInfo, "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe", "CTe"},
      {&wt::CTeComplementar::soapInfo, "Dominio.ObjetosDeValor.WebService.CTe", "CTeComplementar", "CTeComplementar"},
  };
  // Entries are found by type, not by XML name, so types that share a name can be told apart. CTe2
  // must carry the external name CTe, while CTe itself must have an empty one.
  ft::expectOwnRegistrations("WSCTe", cases);
}

TEST_F(WSCTe, LookupsAnswerWithTheFirstRegistrant) {
  // The key is the namespace plus the XML name, and several types may share it. Where a WSCargas
  // type is expected, that module registered the name before this one, so the result depends on
  // the order in which units are initialized. Within this module a type class precedes its element
  // class, which is why CamposCCe answers with CamposCCe2.
  const ft::Lookup cases[] = {
      {"Dominio.ObjetosDeValor.WebService.Carga", "Protocolos", &wc::Protocolos4::soapInfo},
      {"Dominio.ObjetosDeValor.Embarcador.CTe", "CTe", &wc::CTe3::soapInfo},
      {"Dominio.ObjetosDeValor.WebService.CTe", "CTe", &wc::CTe4::soapInfo},
      {"Dominio.ObjetosDeValor.Embarcador.CTe", "ArrayOfCTe", &wc::info::ArrayOfCTe},
      {"Dominio.Enumeradores", "UnidadeMedida", &wc::info::UnidadeMedida2},
      {"VAV.WebService", "RetornoOfPaginacaoOfint51p1vPsU", &wc::RetornoOfPaginacaoOfint51p1vPsU2::soapInfo},
      {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoDocumentoRetorno", &wt::info::TipoDocumentoRetorno},
      {"Dominio.ObjetosDeValor.WebService.CTe", "CamposCCe", &wt::CamposCCe2::soapInfo},
      {"Dominio.ObjetosDeValor.WebService.CTe", "CTeComplementar", &wt::CTeComplementar3::soapInfo},
      {"Dominio.ObjetosDeValor.WebService.Ocorrencia", "Pedido", &wt::Pedido2::soapInfo},
      {"Dominio.ObjetosDeValor.Embarcador.CTe", "DadosAverbacao", &wt::DadosAverbacao2::soapInfo},
      {"VAV.WebService", "RetornoOfCTe_S2VakUsz", &wt::RetornoOfCTe_S2VakUsz2::soapInfo},
  };
  ft::expectLookups(cases);
  // The two envelopes of a CT-e carry different CT-e contracts.
  EXPECT_EQ(wt::RetornoOfCTepIzbOyUQ2::soapInfo.members[3].type, &wt::CTe4::soapInfo);
  // Index 3 is the fourth entry of the envelope's member table, so inserting a member before it
  // would move what is checked here.
  EXPECT_EQ(wt::RetornoOfCTe_S2VakUsz2::soapInfo.members[3].type, &wt::CTe3::soapInfo);
}

TEST_F(WSCTe, SecondInitializationRegistersNothing) {
  // The log is shared with the tests that assert exact totals, so a repeated registration would
  // break them as well as this check.
  std::size_t before = soap::callLogSize();
  wt::initialize();
  EXPECT_EQ(soap::callLogSize(), before);
}

// ---- round trips

std::string write(const soap::Remotable& obj, const char* name, const char* ns) {
  return soap::writeObject(obj, name, ft::ns(ns));
}

TEST_F(WSCTe, CTeFaturaRoundTrip) {
  wt::CTeFatura2 fatura;
  cv::fill(fatura, 3);
  // Set after fill() so that the value searched for in the XML is known. The spelling is the one
  // that goes on the wire.
  fatura.setSituacaoFatura(wt::SituacaoFatura::EmAntamento);
  std::string xml = write(fatura, "CTeFatura", "Dominio.ObjetosDeValor.WebService.CTe");
  // The group captures an optional prefix, and \1 demands the same prefix in the closing tag.
  EXPECT_TRUE(std::regex_search(xml, std::regex("<(\\w+:|)SituacaoFatura>EmAntamento</\\1SituacaoFatura>"))) << xml;
  wt::CTeFatura2 back;
  soap::readObject(xml, back);
  EXPECT_THAT(cv::differences(fatura, back), IsEmpty());
  // Writing the copy again must give identical text, which also covers the order and form of the
  // output, not just the member values.
  EXPECT_EQ(write(back, "CTeFatura", "Dominio.ObjetosDeValor.WebService.CTe"), xml);
  // Members in table order: DataEmissao, DataEmissaoFatura, DataEmissaoFaturaFormatado, DataEmissaoFormatado.
  std::size_t a = xml.find("<DataEmissao>"), b = xml.find("<DataEmissaoFatura>"),
              c = xml.find("<DataEmissaoFaturaFormatado>"), d = xml.find("<DataEmissaoFormatado>");
  // The closing bracket in each search string keeps DataEmissao from matching the longer names
  // that begin with it.
  EXPECT_TRUE(a < b && b < c && c < d) << xml;
}

TEST_F(WSCTe, DadosAverbacaoEnvelopeRoundTrip) {
  wt::ArrayOfDadosAverbacao items;
  for (int i = 0; i < 2; ++i) {
    auto d = std::make_unique<wt::DadosAverbacao2>();
    cv::fill(*d, 3, 10 + i);
    items.push_back(std::move(d));
  }
  // The item and its nested policy both have a member called SeguradoraAverbacao, but of different
  // enumerations. Giving each a different value lets the XML show that both are written with their
  // own names.
  items[0]->setSeguradoraAverbacao(wt::IntegradoraAverbacao::Quorum);
  items[0]->setNummeroBooking("BK-1");
  // Zero is chosen on purpose: the search below expects the element with 0 in it, so a zero value
  // must not be left out.
  items[0]->settentativasIntegracao(0);
  // fill() has to have created the nested policy, since the next line dereferences it.
  ASSERT_NE(items[0]->ApoliceSeguroAverbacao(), nullptr);
  items[0]->ApoliceSeguroAverbacao()->setSeguradoraAverbacao(wt::SeguradoraAverbacao::Bradesco);
  wt::RetornoOfArrayOfDadosAverbacao_S2VakUsz2 envelope;
  // The envelope takes over the items here, so later checks go through the envelope or the copy
  // read back.
  envelope.setObjeto(std::move(items));
  envelope.setStatus(true);

  std::string xml = write(envelope, "BuscarDadosAverbacaoResult", "VAV.WebService");
  wt::RetornoOfArrayOfDadosAverbacao_S2VakUsz2 back;
  soap::readObject(xml, back);
  EXPECT_THAT(cv::differences(envelope, back), IsEmpty());
  // Stops the test before the first item is read if the list came back with another size.
  ASSERT_EQ(back.Objeto().size(), 2u);
  EXPECT_EQ(back.Objeto()[0]->NummeroBooking(), "BK-1");
  // Items named DadosAverbacao; the member SeguradoraAverbacao with the values of its own enumeration.
  for (const char* wire : {"<(\\w+:|)DadosAverbacao>", "<(\\w+:|)SeguradoraAverbacao>Quorum</\\1SeguradoraAverbacao>",
                           "<(\\w+:|)SeguradoraAverbacao>Bradesco</\\1SeguradoraAverbacao>",
                           "<(\\w+:|)NummeroBooking>BK-1</\\1NummeroBooking>",
                           "<(\\w+:|)tentativasIntegracao>0</\\1tentativasIntegracao>"})
    EXPECT_TRUE(std::regex_search(xml, std::regex(wire))) << wire;
}

TEST_F(WSCTe, FreeingAnEnvelopeFreesTheWholeAnswer) {
  // Other tests in the process may have left notes in the shared log.
  ft::freedLog().clear();
  {
    wt::ArrayOfCTeComplementar items;
    for (int i = 0; i < 2; ++i) {
      std::string c = "c" + std::to_string(i);
      // The logged objects derive from the contract classes, so they can be handed to the ordinary
      // setters and still note their names when destroyed through a base pointer.
      auto item = ft::logged<wt::CTeComplementar3>(c);
      auto ocorrencia = ft::logged<wt::Ocorrencia2>(c + ".Ocorrencia");
      wt::ArrayOfPedido pedidos;
      pedidos.push_back(ft::logged<wt::Pedido2>(c + ".Pedido0"));
      pedidos.push_back(ft::logged<wt::Pedido2>(c + ".Pedido1"));
      ocorrencia->setPedidos(std::move(pedidos));
      item->setOcorrencia(std::move(ocorrencia));
      item->setCTe(ft::logged<wt::CTe4>(c + ".CTe"));
      items.push_back(std::move(item));
    }
    auto page = ft::logged<wt::PaginacaoOfCTeComplementarpIzbOyUQ2>("page");
    page->setItens(std::move(items));
    wt::RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU2 envelope;
    envelope.setObjeto(std::move(page));
    // Handing objects from one owner to the next must destroy none of them; the notes may only
    // appear once the envelope leaves this scope.
    EXPECT_THAT(ft::freedLog(), IsEmpty());
  }
  // One note for the page and five for each of the two items make 11. An owner comes before its
  // parts, and items follow list order. CTe is freed before Ocorrencia although it was set after
  // it, so the order of the setter calls doesn't decide this. The envelope is a plain object and
  // leaves no note.
  EXPECT_THAT(ft::freedLog(), ElementsAre("page", "c0", "c0.CTe", "c0.Ocorrencia", "c0.Pedido0", "c0.Pedido1", "c1", "c1.CTe",
                                 "c1.Ocorrencia", "c1.Pedido0", "c1.Pedido1"));
  // An envelope whose payload was never set, and a page with no items, free nothing else.
  ft::freedLog().clear();
  { wt::RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU2 envelope; }
  {
    wt::PaginacaoOfCTeComplementarpIzbOyUQ2 page;
    page.setItens({});
  }
  EXPECT_THAT(ft::freedLog(), IsEmpty());
}

TEST_F(WSCTe, WireSpellingsOfTheService) {
  // The unusual spellings below are part of the XML contract. Correcting one in the contract
  // tables would change the element or value that is written.
  wt::RetornoIntegracaoPagamento2 pagamento;
  pagamento.setProtolocoIntegracao(12);
  wt::Titulo2 titulo;
  titulo.setStatusPagamento(wt::StatusTitulo::Atrazada);
  wt::DadosCTes2 dados;
  // An empty list that was set explicitly must still produce its element, and a protocol of zero
  // must be written as 0.
  dados.setListaCte({});
  dados.setProtocoloDaCarga(0);
  struct Case {
    std::string xml;
    const char* wire;
  } cases[] = {
      {write(pagamento, "X", "Dominio.ObjetosDeValor.Embarcador.Escrituracao"), "<ProtolocoIntegracao>12<"},
      {write(titulo, "X", "Dominio.ObjetosDeValor.WebService.CTe"), "<StatusPagamento>Atrazada<"},
      {write(dados, "X", "Dominio.ObjetosDeValor.WebService.CTe"), "<ProtocoloDaCarga>0<"},
  };
  // Each search string runs up to the next '<', so the whole value has to match: 12 would not be
  // accepted as the start of 120.
  for (const Case& c : cases) EXPECT_NE(c.xml.find(c.wire), std::string::npos) << c.xml;
  // Without a closing bracket, the search accepts the empty list both as a self-closing element
  // and as an open and close pair.
  EXPECT_NE(cases[2].xml.find("<ListaCte"), std::string::npos);
}

}  // namespace
