// The delivery-monitoring service: its 64 registrations, lookups among classes that share an
// XML name, members without presence flag, the XML-document member and the wire spellings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "contract_values.h"
#include "contracts/WSIntegracaoRavex.h"
#include "soap/message.h"
#include "soap/registry.h"
#include "wire.h"

namespace soap = kevra::soap;
namespace rx = kevra::contracts::WSIntegracaoRavex;
namespace cv = kevra::contract_values;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using kevra::partner_tests::childNames;

namespace {

// The tests read registries and a call log that outlive any one test, so the fixture itself holds
// no state. Registration runs once, before the suite's first test, and the tests must leave that
// state as they find it: the row-by-row comparison counts this module's logged calls, whichever
// tests ran before it.
class Ravex : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rx::initialize(); }
  // Takes the namespace from the registered SOAP interface instead of spelling it out, so the
  // tests compare against what was really registered. The lookup is an EXPECT because an ASSERT
  // returns without a value and would not compile in a function returning a string; a failed
  // lookup marks the test failed and goes on.
  static std::string ns() {
    soap::InterfaceRegistration r;
    EXPECT_TRUE(soap::invokableRegistry().find(rx::interfaces::SiviraFullWebServiceSoap, r));
    return r.ns;
  }
};

// Keeps the entries logged under this module's name, in the order of the log, which the row
// comparison depends on. The result holds copies, so it does not change when something is logged
// later.
std::vector<soap::LoggedCall> moduleCalls() {
  std::vector<soap::LoggedCall> out;
  for (auto& c : soap::callLog())
    if (c.module == "WSIntegracaoRavex") out.push_back(c);
  return out;
}

// One row per registration: what is registered, the class or interface, the XML name or value.
struct Row {
  // rowOf derives the same words from the name of the logged call, so a new kind of row needs a
  // branch there too.
  const char* kind;  // interface, action, option, class, array, items
  // For an "items" row this is the class and its member joined by a dot, as in
  // "Anomalia.ItensDevolvidos"; for the other kinds it is the registered name alone.
  const char* item;
  // For an action this is what remains once the service namespace is cut from its front, so an
  // empty string stands for an empty action.
  const char* value;
};
// The order is part of the expectation. Where two rows share an XML name, the earlier one answers
// lookups by that name: Retorno2 stands before Retorno, but ReturnDataset before ReturnDataset2.
// Swapping such a pair changes which class is found, and must be done together with the lookup
// test below.
const Row kRows[] = {
    {"interface", "SiviraFullWebServiceSoap", "utf-8"},
    {"action", "SiviraFullWebServiceSoap", "/%operationName%"},
    {"option", "SiviraFullWebServiceSoap", "ioDocument"},
    {"interface", "SiviraFullWebServiceHttpGet", "utf-8"},
    {"action", "SiviraFullWebServiceHttpGet", ""},
    {"interface", "SiviraFullWebServiceHttpPost", "utf-8"},
    {"action", "SiviraFullWebServiceHttpPost", ""},
    {"class", "sgrRetornaReservasClienteResult2", "sgrRetornaReservasClienteResult"},
    {"class", "ReturnDataset", "ReturnDataset"},
    {"class", "ReturnDataset2", "ReturnDataset"},
    {"array", "ArrayOfEntrega", "ArrayOfEntrega"},
    {"array", "ArrayOfTable1", "ArrayOfTable1"},
    {"class", "sgrRetornaReservasCliente", "sgrRetornaReservasCliente"},
    {"items", "sgrRetornaReservasCliente.Table", "Table1"},
    {"class", "sgrRetornaReservasClienteResult", "sgrRetornaReservasClienteResult"},
    {"array", "ArrayOfDestinatarioProgramacao", "ArrayOfDestinatarioProgramacao"},
    {"class", "sgrAdicionarProgramacaoResult", "sgrAdicionarProgramacaoResult"},
    {"class", "Retorno2", "Retorno"},
    {"class", "Retorno", "Retorno"},
    {"class", "Table1", "Table1"},
    {"class", "sgrCancelaProgramacaoResult2", "sgrCancelaProgramacaoResult"},
    {"class", "sgrCancelaProgramacaoResult", "sgrCancelaProgramacaoResult"},
    {"class", "sgrEditarProgramacaoResult", "sgrEditarProgramacaoResult"},
    {"class", "programacao", "programacao"},
    {"items", "programacao.destinatarios", "DestinatarioProgramacao"},
    {"class", "DestinatarioProgramacao", "DestinatarioProgramacao"},
    {"class", "Viagem", "Viagem"},
    {"array", "ArrayOfAnomalia2", "ArrayOfAnomalia"},
    {"array", "ArrayOfAnomalia", "ArrayOfAnomalia"},
    {"array", "ArrayOfItemAnomalia", "ArrayOfItemAnomalia"},
    {"class", "Anomalia", "Anomalia"},
    {"items", "Anomalia.ItensDevolvidos", "ItemAnomalia"},
    {"class", "CoordenadaRoteiro", "CoordenadaRoteiro"},
    {"class", "Indicadores", "Indicadores"},
    {"array", "ArrayOfCoordenadaRoteiro", "ArrayOfCoordenadaRoteiro"},
    {"class", "RoteiroViagem", "RoteiroViagem"},
    {"items", "RoteiroViagem.Coordenadas", "CoordenadaRoteiro"},
    {"array", "ArrayOfEntregaPlanejada", "ArrayOfEntregaPlanejada"},
    {"class", "ViagemPlanejada", "ViagemPlanejada"},
    {"items", "ViagemPlanejada.Entregas", "EntregaPlanejada"},
    {"class", "EntregaPlanejada", "EntregaPlanejada"},
    {"class", "StatusVeiculo2", "StatusVeiculo"},
    {"class", "StatusVeiculo", "StatusVeiculo"},
    {"class", "ItemAnomalia", "ItemAnomalia"},
    {"array", "ArrayOfNotaEntregue2", "ArrayOfNotaEntregue"},
    {"array", "ArrayOfNotaEntregue", "ArrayOfNotaEntregue"},
    {"class", "NotaEntregue", "NotaEntregue"},
    {"array", "ArrayOfIndicadores", "ArrayOfIndicadores"},
    {"class", "Pessoa", "Pessoa"},
    {"class", "Motorista", "Motorista"},
    {"class", "Item", "Item"},
    {"array", "ArrayOfNotaFiscal", "ArrayOfNotaFiscal"},
    {"class", "Entrega", "Entrega"},
    {"array", "ArrayOfItem", "ArrayOfItem"},
    {"class", "NotaFiscal", "NotaFiscal"},
    {"array", "ArrayOfItemDevolucao", "ArrayOfItemDevolucao"},
    {"class", "RetornoDevolucao", "RetornoDevolucao"},
    {"items", "RetornoDevolucao.ItensDevolvidos", "ItemDevolucao"},
    {"class", "ItemDevolucao", "ItemDevolucao"},
    {"array", "ArrayOfRetornoDevolucao2", "ArrayOfRetornoDevolucao"},
    {"array", "ArrayOfRetornoDevolucao", "ArrayOfRetornoDevolucao"},
    {"class", "Cliente", "Cliente"},
    {"class", "Transportadora", "Transportadora"},
    {"class", "Produto", "Produto"},
};

// A logged call in the notation of the rows (namespaces checked apart).
void rowOf(const soap::LoggedCall& c, std::vector<std::string>& store, const std::string& ns) {
  // Each branch fills these three, and they are joined by bars at the end, so one call becomes one
  // string and a mismatch prints readably. Arguments that have no column in a row are checked
  // inside the branch.
  std::string kind, item, value;
  if (c.op == "RegisterInterface") {
    kind = "interface", item = c.args[0], value = c.args[2];
    EXPECT_EQ(c.args[1], ns);
    EXPECT_EQ(c.args[3], "");
    EXPECT_EQ(c.args[4], "");
  } else if (c.op == "RegisterDefaultSOAPAction") {
    kind = "action", item = c.args[0], value = c.args[1];
    // Finding the namespace at position 0 is a prefix test. A registered action of the namespace
    // followed by "/%operationName%" is cut down to "/%operationName%", while an empty action
    // stays empty.
    if (value.rfind(ns, 0) == 0) value = value.substr(ns.size());
  } else if (c.op == "RegisterInvokeOptions") {
    kind = "option", item = c.args[0], value = c.args[1];
  } else if (c.op == "RegisterXSClass" || c.op == "RegisterXSInfo") {
    kind = c.op == "RegisterXSClass" ? "class" : "array", item = c.args[0];
    // The fourth argument is the XML name when it is given; when it is empty the third one stands.
    // Both class and array calls follow this, so one branch serves the two.
    value = c.args[3].empty() ? c.args[2] : c.args[3];
    EXPECT_EQ(c.args[1], ns) << c.str();
    if (c.op == "RegisterXSClass") {
      EXPECT_EQ(c.args[4], "false") << c.str();
    }
  } else if (c.op == "RegisterExternalPropName") {
    // The item name sits inside an option text, so it is picked out by its key; for
    // "Anomalia.ItensDevolvidos" the row expects "ItemAnomalia".
    kind = "items", item = c.args[0] + "." + c.args[1], value = soap::optionValue(c.args[2], "ArrayItemName");
  } else {
    // A call of another sort keeps its own name as the kind, with item and value empty. That
    // matches no row, so the comparison fails and shows the call instead of passing over it.
    kind = c.op;
  }
  store.push_back(kind + "|" + item + "|" + value);
}

TEST_F(Ravex, SixtyFourRegistrationsRowByRow) {
  auto calls = moduleCalls();
  // A wrong count ends the test at once, before the long list comparison could bury the cause.
  ASSERT_EQ(calls.size(), std::size(kRows));
  std::vector<std::string> got, want;
  for (auto& c : calls) rowOf(c, got, ns());
  for (const Row& r : kRows) want.push_back(std::string(r.kind) + "|" + r.item + "|" + r.value);
  // Compares position by position, so a registration that moved fails just like one that is absent
  // or renamed.
  EXPECT_THAT(got, ElementsAreArray(want));
  EXPECT_THAT(ns(), ::testing::EndsWith("/sivirafull/Service.asmx"));
}

// A lookup by namespace and XML name can give one answer, and the first registration gives it. The
// comparison is by address, since the sharing classes have equal XML names and only the identity
// of the type information tells them apart.
TEST_F(Ravex, SharedXmlNamesAnswerWithTheFirstRegistered) {
  auto& t = soap::remotableTypes();
  EXPECT_EQ(t.find(ns(), "Retorno"), &rx::Retorno2::soapInfo);
  EXPECT_EQ(t.find(ns(), "ReturnDataset"), &rx::ReturnDataset::soapInfo);
  EXPECT_EQ(t.find(ns(), "ArrayOfAnomalia"), &rx::info::ArrayOfAnomalia2);
  EXPECT_EQ(t.find(ns(), "StatusVeiculo"), &rx::StatusVeiculo2::soapInfo);
  soap::TypeRegistration r;
  // The way back from type to name is not affected by the sharing: the class registered second
  // still finds its own registration and the XML name it has in common with the first.
  ASSERT_TRUE(t.findByType(rx::ReturnDataset2::soapInfo, r));
  EXPECT_EQ(r.xmlName(), "ReturnDataset");
  ASSERT_TRUE(t.findByType(rx::info::ArrayOfRetornoDevolucao, r));
  EXPECT_EQ(r.xmlName(), "ArrayOfRetornoDevolucao");
}

TEST_F(Ravex, BindingsDifferInActionStyleAndParameterTypes) {
  auto& reg = soap::invokableRegistry();
  const auto& soapIntf = rx::interfaces::SiviraFullWebServiceSoap;
  // The registered pattern is filled in with the operation's name, so "/%operationName%" under the
  // namespace becomes "/Autenticar" under it.
  EXPECT_EQ(reg.soapAction(soapIntf, "Autenticar"), ns() + "/Autenticar");
  for (const soap::InterfaceInfo* http :
       {&rx::interfaces::SiviraFullWebServiceHttpGet, &rx::interfaces::SiviraFullWebServiceHttpPost}) {
    soap::InterfaceRegistration r;
    ASSERT_TRUE(reg.find(*http, r));
    // No option row exists for the two HTTP bindings, so their options are empty and they do not
    // count as document style, unlike what the "ioDocument" row asks for on the SOAP interface.
    EXPECT_FALSE(r.documentStyle()) << http->name;
    EXPECT_TRUE(r.options.empty());
    EXPECT_EQ(reg.soapAction(*http, "Autenticar"), "");
    EXPECT_EQ(http->opCount, 11);
    EXPECT_EQ(http->find("ConsultaIndicadores"), nullptr);
    const soap::OperationInfo* op = http->find("RetornarViagemDevolucao");
    // An ASSERT, because the loop below dereferences the pointer.
    ASSERT_NE(op, nullptr);
    // The HTTP bindings declare strings throughout, where the SOAP interface declares a Boolean at
    // index 3 and an Integer at index 5 of the same operation.
    for (std::uint16_t i = 0; i < op->paramCount; ++i)
      EXPECT_EQ(op->params[i].kind, soap::ValueKind::String) << op->params[i].name;
    EXPECT_FALSE(http->find("GravarLog")->hasResult);
    // Object results through the element classes, array results through the second arrays.
    EXPECT_EQ(http->find("Autenticar")->resultType, &rx::Retorno::soapInfo);
    EXPECT_EQ(http->find("RetornarStatusVeiculo")->resultType, &rx::StatusVeiculo::soapInfo);
    EXPECT_EQ(http->find("sgrCancelaProgramacao")->resultType, &rx::sgrCancelaProgramacaoResult::soapInfo);
    EXPECT_EQ(http->find("sgrRetornaReservasCliente")->resultType, &rx::sgrRetornaReservasClienteResult::soapInfo);
    EXPECT_EQ(http->find("RetornarAnomalias")->resultType, &rx::info::ArrayOfAnomalia);

    // The answer is read into an object of the element class.
    const soap::OperationInfo& autenticar = *http->find("Autenticar");
    // Writing and reading both get the address of the owning pointer, not of the object. The
    // reader can therefore create the object itself: back starts out null and must own a new
    // Retorno afterwards.
    auto out = std::make_unique<rx::Retorno>();
    out->setId(42);
    const std::string response = soap::writeResponse(*http, autenticar, &out);
    // Matches the value and the start of a closing tag, which leaves the element's name and prefix
    // open.
    EXPECT_THAT(response, HasSubstr(">42</"));
    std::unique_ptr<rx::Retorno> back;
    soap::readResponse(response, *http, autenticar, &back);
    ASSERT_NE(back, nullptr);
    // Retorno2 has the same XML name and was registered first, so a reader choosing by name would
    // create that class. The type must come from the operation's resultType.
    EXPECT_EQ(&back->soapClass(), &rx::Retorno::soapInfo);
    EXPECT_EQ(back->Id(), 42);
  }
  // The same operation answers with Retorno2 on the SOAP interface and with Retorno on the HTTP
  // ones, so the two classes cannot be exchanged although they share an XML name.
  EXPECT_EQ(soapIntf.find("Autenticar")->resultType, &rx::Retorno2::soapInfo);
  EXPECT_EQ(soapIntf.opCount, 27);
  EXPECT_FALSE(soapIntf.find("GravarLog")->hasResult);
  const soap::OperationInfo* dev = soapIntf.find("RetornarViagemDevolucao");
  // Must stop the test on a wrong count, since the lines below index up to params[5].
  ASSERT_EQ(dev->paramCount, 6);
  EXPECT_STREQ(dev->params[0].name, "Login");
  EXPECT_STREQ(dev->params[1].name, "Senha");
  EXPECT_EQ(dev->params[3].kind, soap::ValueKind::Boolean);
  EXPECT_EQ(dev->params[5].kind, soap::ValueKind::Integer);
  EXPECT_EQ(dev->resultType, &rx::info::ArrayOfRetornoDevolucao2);
  EXPECT_EQ(soapIntf.find("sgrEditarProgramacao")->resultType, &rx::sgrEditarProgramacaoResult::soapInfo);
  // Importing answers with the result class of adding, not with one named after the operation.
  EXPECT_EQ(soapIntf.find("sgrImportarProgramacao")->resultType, &rx::sgrAdicionarProgramacaoResult::soapInfo);
  for (std::uint16_t i = 0; i < soapIntf.opCount; ++i) {
    soap::InterfaceRegistration r;
    ASSERT_TRUE(reg.find(soapIntf, r));
    EXPECT_TRUE(r.methods.empty()) << "no operation information is registered";
  }
}

// One member is set and seventeen elements are expected, in this order. The other sixteen are
// written although nothing assigned them, so a receiver cannot tell an unset integer from one set
// to its default.
TEST_F(Ravex, MembersWithoutPresenceFlagAreAlwaysWritten) {
  rx::Viagem v;
  v.setIdentificador("V-1");
  std::string xml = soap::writeObject(v, "Viagem", ns());
  // Integers and Booleans are written with their values; decimals and date-times without an
  // object are written as nil where nillable and left out where not.
  EXPECT_THAT(childNames(xml, "Viagem"),
              ElementsAreArray({"Identificador", "IdCliente", "IdEmbarcador", "IdUnidade", "IdCooperativa",
                                "IdTransportadora", "TemperaturaMinima", "TemperaturaMaxima", "Peso", "Valor",
                                "Cubagem", "ViagemPrioritaria", "QtdCaixas", "PossuiOrdemEspecial",
                                "InicioCarregamento", "FimCarregamento", "InicioPreFrio"}));
  EXPECT_THAT(xml, HasSubstr("PossuiOrdemEspecial>false<"));

  // Even an untouched object writes its Id, which is the one child expected.
  rx::Retorno2 r;
  EXPECT_THAT(childNames(soap::writeObject(r, "Retorno", ns()), "Retorno"), ElementsAreArray({"Id"}));
}

// Each case fills an object, writes it, checks some element names in the text and reads the text
// into a second object, which must not differ from the first. A misspelling shared by writer and
// reader would survive the round trip, so the names are checked in the text as well.
TEST_F(Ravex, FilledContractsRoundTripWithTheirWireSpellings) {
  struct Case {
    // The root element's name is passed to the writer and need not be the class name:
    // RoteiroViagem is written as "Roteiro".
    const char* element;
    // Both must be of the same concrete class: obj is filled and written, back starts fresh and is
    // read into.
    std::unique_ptr<soap::Remotable> obj, back;
    // The first and last characters are delimiters and are cut off before the search, so
    // ":Orderm>" looks for an element named Orderm. What follows the name must be a space, ">" or
    // "/", which keeps "Itens" from matching "ItensDevolvidos".
    std::vector<const char*> spellings;
  };
  Case cases[] = {
      {"Roteiro", std::make_unique<rx::RoteiroViagem>(), std::make_unique<rx::RoteiroViagem>(),
       {":CoordenadaRoteiro>", ":Orderm>"}},
      {"RetornoDevolucao", std::make_unique<rx::RetornoDevolucao>(), std::make_unique<rx::RetornoDevolucao>(),
       {":ItemDevolucao>", ":CubagemDevolida>"}},
      {"sgrRetornaReservasClienteResult", std::make_unique<rx::sgrRetornaReservasClienteResult2>(),
       std::make_unique<rx::sgrRetornaReservasClienteResult2>(),
       {":Table1>", ":NRCONTROLEPROGRAMACAO4>", ":NRCONTROLEPROGRAMACAO6>"}},
      {"programacao", std::make_unique<rx::programacao>(), std::make_unique<rx::programacao>(),
       {":programacao ", ":DestinatarioProgramacao>", ":destinatarios>"}},
      {"Viagem", std::make_unique<rx::Viagem>(), std::make_unique<rx::Viagem>(), {":NotasFiscais>", ":Itens>"}},
  };
  for (Case& c : cases) {
    cv::fill(*c.obj, 3);
    std::string xml = soap::writeObject(*c.obj, c.element, ns());
    // each spelling names an element, with or without a prefix
    for (std::string s : c.spellings)
      EXPECT_TRUE(std::regex_search(xml, std::regex("<(\\w+:)?" + s.substr(1, s.size() - 2) + "[ >/]")))
          << c.element << ": " << s;
    soap::readObject(xml, *c.back);
    EXPECT_THAT(cv::differences(*c.obj, *c.back), IsEmpty()) << c.element;
  }
  // Pins the place of the member as well as its spelling: it is the seventeenth, at index 16.
  EXPECT_EQ(std::string(rx::Table1::soapInfo.members[16].name), "NRCONTROLEPROGRAMACAO6");
}

TEST_F(Ravex, ReturnDatasetWithItsDocumentRoundTrips) {
  rx::sgrEditarProgramacaoResult result;
  result.setReturnID(7);
  auto ds = std::make_unique<rx::ReturnDataset2>();
  // The member holds a whole XML document, with its own root, prefix and namespace, inside the
  // answer.
  ds->setschema(soap::XmlDocument::parse(
      R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" id="NewDataSet"><xs:element name="Table"/></xs:schema>)"));
  // The result takes over the dataset, and ds is empty from here on.
  result.setReturnDataset(std::move(ds));
  std::string xml = soap::writeObject(result, "sgrEditarProgramacaoResult", ns());
  rx::sgrEditarProgramacaoResult back;
  soap::readObject(xml, back);
  EXPECT_EQ(back.ReturnID(), 7);
  // The two ASSERTs follow the chain of pointers link by link, because the checks below
  // dereference both.
  ASSERT_NE(back.ReturnDataset(), nullptr);
  ASSERT_NE(back.ReturnDataset()->schema(), nullptr);
  EXPECT_EQ(back.ReturnDataset()->schema()->rootName(), "schema");
  EXPECT_EQ(back.ReturnDataset()->schema()->rootNamespace(), "http://www.w3.org/2001/XMLSchema");
  EXPECT_THAT(back.ReturnDataset()->schema()->xml(), HasSubstr("name=\"Table\""));
  // Writing what was read must give the identical text, so the embedded document keeps its
  // attributes and prefixes through the trip.
  EXPECT_EQ(soap::writeObject(back, "sgrEditarProgramacaoResult", ns()), xml);

  // The setter keeps the flag set and hands back what it replaced.
  rx::sgrAdicionarProgramacaoResult add;
  add.setReturnDataset(std::make_unique<rx::ReturnDataset>());
  // The first call replaced nothing of interest and its result is dropped; this one hands back the
  // dataset that call stored.
  auto first = add.setReturnDataset(std::make_unique<rx::ReturnDataset>());
  EXPECT_NE(first, nullptr);
  EXPECT_TRUE(add.ReturnDataset_Specified());
}

TEST_F(Ravex, SecondInitializationRegistersNothing) {
  // Taken after the suite's own initialization, so equality means that the second call logged
  // nothing at all.
  std::size_t before = soap::callLogSize();
  rx::initialize();
  EXPECT_EQ(soap::callLogSize(), before);
}

}  // namespace
