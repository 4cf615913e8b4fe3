// The risk-management contract, declared and registered by two modules: the registration
// sequence of each, lookups answered by the first, and the contracts on the wire.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "contract_values.h"
#include "contracts/ApisulLog.h"
#include "contracts/ApisulLogProd.h"
#include "soap/message.h"
#include "soap/registry.h"
#include "wire.h"

namespace soap = kevra::soap;
namespace prod = kevra::contracts::ApisulLogProd;
namespace test = kevra::contracts::ApisulLog;
namespace cv = kevra::contract_values;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using kevra::partner_tests::childNames;

namespace {

// These three constants are initialised from top to bottom within the file, so kModelo has to stay
// below kRoot, which it is built from.
const std::string kRoot(soap::ns::kDataContractRoot);
const std::string kTempuri = "http://tempuri.org/";
const std::string kModelo = kRoot + "ApisulLog.Integracao.Modelo";

// Fixture with no per-test state. What its tests share is the process-wide registries and the call
// log, which the suite set-up fills once.
class Ismp : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The order of the two calls matters: the lookup
  // test expects the descriptors of the module that registered first, so prod has to be
  // initialised before test.
  static void SetUpTestSuite() {
    prod::initialize();
    test::initialize();
  }
};

// Copies one module's calls out of the shared log and keeps their order. The tests rely on that
// order when they index the result or split it at position 38. A module name that never registered
// gives an empty vector.
std::vector<soap::LoggedCall> moduleCalls(const std::string& module) {
  std::vector<soap::LoggedCall> out;
  for (auto& c : soap::callLog())
    if (c.module == module) out.push_back(c);
  return out;
}

// The type registrations, in the notation of the service's documentation: "X" is the type class
// X2 with the item names of its array members, then the element class X; "X (type)" and
// "X (element)" the two apart; "ArrayOfX" an array type. Item names follow after a colon.
// Expanded to one line per call: "class X2", "items X2.Member", "class X", "array ArrayOfX".
std::vector<std::string> expand(const std::vector<std::string>& order) {
  std::vector<std::string> out;
  for (const std::string& entry : order) {
    // The name ends at the first space or colon, whichever comes first. An entry with neither is
    // taken whole, because substr accepts npos as a length.
    std::string name = entry.substr(0, entry.find_first_of(" :"));
    // rfind with start position 0 is a prefix test. An array type makes a single registration, so
    // the suffix and item handling below is skipped for it.
    if (name.rfind("ArrayOf", 0) == 0) {
      out.push_back("array " + name);
      continue;
    }
    // The two marks exclude each other in the tables. An entry with neither expands to both
    // classes.
    bool typeOnly = entry.find(" (type)") != std::string::npos;
    bool elementOnly = entry.find(" (element)") != std::string::npos;
    // The item names follow the type class at once and come before the element class.
    // "RetornoModelo (type):MensagensErro" gives "class RetornoModelo2" and "items
    // RetornoModelo2.MensagensErro" and stops there. The list is read only here, so item names
    // written on an "(element)" entry would have no effect.
    if (!elementOnly) {
      out.push_back("class " + name + "2");
      if (auto colon = entry.find(':'); colon != std::string::npos) {
        // Members are split at the commas and not trimmed. A space after a comma in a table would
        // become part of the member name and the comparison would fail.
        std::stringstream members(entry.substr(colon + 1));
        for (std::string m; std::getline(members, m, ',');) out.push_back("items " + name + "2." + m);
      }
    }
    if (!typeOnly) out.push_back("class " + name);
  }
  return out;
}

// Brings logged calls into the same line format that expand produces, so that the two lists can be
// compared position by position. A call with any other operation leaves no line, which makes the
// result shorter than the expected list and so still shows up as a mismatch.
std::vector<std::string> typeCalls(const std::vector<soap::LoggedCall>& calls) {
  std::vector<std::string> out;
  for (auto& c : calls) {
    if (c.op == "RegisterXSClass") out.push_back("class " + c.args[0]);
    if (c.op == "RegisterXSInfo") out.push_back("array " + c.args[0]);
    if (c.op == "RegisterExternalPropName") out.push_back("items " + c.args[0] + "." + c.args[1]);
  }
  return out;
}

// Sequence matters here, as the comparison goes by position. A type is split into "(type)" and
// "(element)" where other registrations fall between its two classes: RetornoModelo2 and its item
// name come first, then both RetornoBuscaTipoCarga classes, and only then the element class
// RetornoModelo.
const std::vector<std::string> kProdOrder = {
    "ArrayOfPreSMPVeiculoModeloIntegracao", "ArrayOfPreSMPPontoCargaModeloIntegracao",
    "ArrayOfPreSMPMotoristaModeloIntegracao", "ArrayOfPreSMPRastreadorModeloIntegracao",
    "ArrayOfPreSMPPontoModeloIntegracao", "ArrayOfRetornoMensagem", "ArrayOfFiltroBuscaSMPPlanoViagem",
    "BuscaSMPPlanoViagemModeloIntegracao:BuscaSMPPlanoViagem", "RetornoModelo (type):MensagensErro",
    "RetornoBuscaTipoCarga", "RetornoModelo (element)", "RetornoMensagemModelo:MensagensAviso,MensagensSucesso",
    "RetornoBuscaSMP", "RetornoCancelaSMP", "CancelaSMPModeloIntegracao", "RetornoInserePreSMP",
    "RetornoAtualizaPreSMPCarregamento", "RetornoMensagem", "FiltroBuscaSMPPlanoViagem",
    "BuscaTiposCargaModeloIntegracao", "RetornoFinalizaSMP", "BuscaTipoCargaModeloIntegracao", "RetornoInsereSMP",
    "BuscaSMPModeloIntegracao", "RetornoReprogramaSMP", "ArrayOfSMPPontoModeloIntegracao",
    "FinalizaSMPModeloIntegracao", "RetornoInserePontoSMP", "SMPPlanoViagemPontoInteresseModeloIntegracao",
    "ArrayOfSMPPlanoViagemPontoInteresseModeloIntegracao", "ArrayOfSMPPontoReprogramacaoModeloIntegracao",
    "TipoCargaModeloIntegracao", "ArrayOfTipoCargaModeloIntegracao", "RetornoBuscaTiposCarga:TiposCarga",
    "ArrayOfSMPPlanoViagemModeloIntegracao", "RetornoBuscaSMPPlanoViagem:ListaSMPPlanoViagem", "ArrayOfCoordenada",
    "ArrayOfSMPPontoCargaModeloIntegracao", "ArrayOfMotoristaModeloIntegracao", "BaseModeloIntegracao (type)",
    "MotoristaModeloIntegracao", "BaseModeloIntegracao (element)",
    "PreSMPModeloIntegracao:Motoristas,Pontos,Rastreadores,Veiculos", "ReprogramaSMPModeloIntegracao:Pontos",
    "PreSMPVeiculoModeloIntegracao", "PreSMPPontoCargaModeloIntegracao", "PreSMPRastreadorModeloIntegracao",
    "PreSMPPontoModeloIntegracao:Cargas,Coordenadas", "PreSMPMotoristaModeloIntegracao",
    "ArrayOfVeiculoModeloIntegracao", "SMPPlanoViagemModeloIntegracao:Motoristas,Pontos,PontosInteresse,Veiculos",
    "PreSMPCarregamentoModeloIntegracao:Pontos,Veiculos", "ArrayOfRastreadorModeloIntegracao",
    "SMPModeloIntegracao:Motoristas,Pontos,Rastreadores,Veiculos", "VeiculoModeloIntegracao:Rastreadores",
    "RastreadorModeloIntegracao", "SMPResumidaModeloIntegracao", "ArrayOfSMPResumidaModeloIntegracao",
    "RetornoBuscaListaSMP:ListaResumidaSMPs", "SMPPontoCargaModeloIntegracao",
    "ArrayOfSMPPontoDocumentoSMPModeloIntegracao", "SMPPontoModeloIntegracao (type):Cargas,Coordenadas,Documentos",
    "SMPPontoReprogramacaoModeloIntegracao", "SMPPontoModeloIntegracao (element)",
    "SMPPontoDocumentoSMPModeloIntegracao:ListDocumentoSMP", "Coordenada"};

// Expands to the same set of lines as kProdOrder, but the entries are split at other places.
// BaseModeloIntegracao, for example, is split there and whole here, while
// TipoCargaModeloIntegracao is the reverse. A contract added to one table therefore needs an entry
// in the other, and the totals in the tests below change with it.
const std::vector<std::string> kTestOrder = {
    "ArrayOfPreSMPPontoModeloIntegracao", "ArrayOfPreSMPVeiculoModeloIntegracao",
    "ArrayOfPreSMPRastreadorModeloIntegracao", "ArrayOfPreSMPMotoristaModeloIntegracao",
    "ArrayOfPreSMPPontoCargaModeloIntegracao", "ArrayOfSMPPlanoViagemModeloIntegracao",
    "ArrayOfSMPPlanoViagemPontoInteresseModeloIntegracao", "ArrayOfSMPResumidaModeloIntegracao",
    "ArrayOfTipoCargaModeloIntegracao", "ArrayOfSMPPontoReprogramacaoModeloIntegracao",
    "ArrayOfMotoristaModeloIntegracao", "ArrayOfSMPPontoModeloIntegracao", "ArrayOfVeiculoModeloIntegracao",
    "ArrayOfRastreadorModeloIntegracao", "BaseModeloIntegracao",
    "SMPModeloIntegracao:Motoristas,Pontos,Rastreadores,Veiculos", "ReprogramaSMPModeloIntegracao (type):Pontos",
    "SMPResumidaModeloIntegracao (type)", "TipoCargaModeloIntegracao (type)",
    "SMPPlanoViagemPontoInteresseModeloIntegracao (type)", "PreSMPCarregamentoModeloIntegracao (type):Pontos,Veiculos",
    "SMPPlanoViagemModeloIntegracao (type):Motoristas,Pontos,PontosInteresse,Veiculos",
    "PreSMPModeloIntegracao:Motoristas,Pontos,Rastreadores,Veiculos", "PreSMPMotoristaModeloIntegracao",
    "PreSMPPontoCargaModeloIntegracao", "SMPPontoCargaModeloIntegracao", "Coordenada", "MotoristaModeloIntegracao",
    "RastreadorModeloIntegracao", "VeiculoModeloIntegracao:Rastreadores", "PreSMPVeiculoModeloIntegracao",
    "PreSMPRastreadorModeloIntegracao", "ArrayOfSMPPontoCargaModeloIntegracao",
    "ArrayOfSMPPontoDocumentoSMPModeloIntegracao", "SMPPontoDocumentoSMPModeloIntegracao:ListDocumentoSMP",
    "ArrayOfCoordenada", "SMPPontoModeloIntegracao:Cargas,Coordenadas,Documentos",
    "SMPPontoReprogramacaoModeloIntegracao (type)", "PreSMPPontoModeloIntegracao:Cargas,Coordenadas",
    "BuscaTiposCargaModeloIntegracao", "FinalizaSMPModeloIntegracao", "BuscaTipoCargaModeloIntegracao",
    "CancelaSMPModeloIntegracao", "ArrayOfFiltroBuscaSMPPlanoViagem",
    "BuscaSMPPlanoViagemModeloIntegracao:BuscaSMPPlanoViagem", "FiltroBuscaSMPPlanoViagem (type)",
    "BuscaSMPModeloIntegracao", "FiltroBuscaSMPPlanoViagem (element)", "SMPPontoReprogramacaoModeloIntegracao (element)",
    "RetornoMensagem (type)", "ArrayOfRetornoMensagem", "RetornoModelo (type):MensagensErro",
    "RetornoMensagemModelo (type):MensagensAviso,MensagensSucesso", "RetornoInserePreSMP", "RetornoReprogramaSMP",
    "RetornoAtualizaPreSMPCarregamento", "ReprogramaSMPModeloIntegracao (element)",
    "TipoCargaModeloIntegracao (element)", "SMPResumidaModeloIntegracao (element)",
    "SMPPlanoViagemModeloIntegracao (element)", "PreSMPCarregamentoModeloIntegracao (element)",
    "SMPPlanoViagemPontoInteresseModeloIntegracao (element)", "RetornoMensagemModelo (element)", "RetornoFinalizaSMP",
    "RetornoInserePontoSMP", "RetornoBuscaTiposCarga:TiposCarga", "RetornoBuscaSMPPlanoViagem:ListaSMPPlanoViagem",
    "RetornoBuscaTipoCarga", "RetornoCancelaSMP", "RetornoMensagem (element)", "RetornoModelo (element)",
    "RetornoInsereSMP", "RetornoBuscaListaSMP:ListaResumidaSMPs", "RetornoBuscaSMP"};

TEST_F(Ismp, EachModuleMakesItsTypeRegistrationsInItsOwnOrder) {
  struct Case {
    const char* module;
    const std::vector<std::string>* order;
  } cases[] = {{"ApisulLogProd", &kProdOrder}, {"ApisulLog", &kTestOrder}};
  for (const Case& c : cases) {
    auto calls = moduleCalls(c.module);
    // 174 is 38 interface calls plus 136 type calls. This has to be an ASSERT, because the
    // iterator begin() + 38 below is valid only if the calls are there.
    ASSERT_EQ(calls.size(), 174u) << c.module;
    std::vector<std::string> want = expand(*c.order);
    // Checks the table itself, so that a dropped or doubled entry is reported as a wrong count
    // before the module is compared with it.
    ASSERT_EQ(want.size(), 136u);
    EXPECT_THAT(typeCalls({calls.begin() + 38, calls.end()}), ElementsAreArray(want)) << c.module;
  }
}

// Compares the full text of the calls, arguments included, whereas the sequence test looks only at
// names. The equal sizes asserted first allow one index to serve both vectors.
TEST_F(Ismp, BothModulesMakeTheSameCalls) {
  auto a = moduleCalls("ApisulLogProd"), b = moduleCalls("ApisulLog");
  ASSERT_EQ(a.size(), b.size());
  // The interface part is identical call by call; the type part in another order.
  for (std::size_t i = 0; i < 38; ++i) EXPECT_EQ(a[i].str(), b[i].str()) << i;
  // A multiset ignores order but keeps repeats, so a call made twice by one module and once by the
  // other is still a difference.
  std::multiset<std::string> typesA, typesB;
  for (std::size_t i = 38; i < a.size(); ++i) {
    typesA.insert(a[i].str());
    typesB.insert(b[i].str());
  }
  EXPECT_EQ(typesA, typesB);
  // Counting module a alone is enough, since the comparison above ties b to the same calls. Each
  // comparison adds 1 when it is true.
  int arrays = 0, classes = 0, itemNames = 0;
  for (auto& c : a) {
    arrays += c.op == "RegisterXSInfo";
    classes += c.op == "RegisterXSClass";
    itemNames += c.op == "RegisterExternalPropName";
    if (c.op == "RegisterXSClass") {
      EXPECT_EQ(c.args[4], "false") << c.str();
    }
  }
  // 19 + 88 + 29 = 136, which is the whole type part, so no other kind of call occurs in it. The
  // 88 classes are 44 pairs of a type class X2 and an element class X.
  EXPECT_EQ(arrays, 19);
  EXPECT_EQ(classes, 88);
  EXPECT_EQ(itemNames, 29);
}

TEST_F(Ismp, InterfaceAndOperationRegistrations) {
  auto calls = moduleCalls("ApisulLogProd");
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"ISMP", kTempuri, "utf-8", "", ""}));
  // The placeholder is stored unexpanded. It is filled in when an action is asked for: the lookup
  // test gets ".../ISMP/CancelaSMP" for CancelaSMP.
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"ISMP", kTempuri + "ISMP/%operationName%"}));
  EXPECT_EQ(calls[2].op, "RegisterInvokeOptions");
  EXPECT_EQ(calls[2].args, (std::vector<std::string>{"ISMP", "ioDocument"}));

  // Operation, parameter element and namespace (after the data-contract root), result namespace.
  struct Row {
    // A null param marks an operation without a parameter, as with BuscaListaSMP. Its paramNs is
    // null too and is not read in that case.
    const char *op, *param, *paramNs, *resultNs;
  } rows[] = {
      {"InsereSMP", "smp", "ApisulLog.Integracao.Modelo", "ApisulLog.Integracao.Modelo.Retorno"},
      {"BuscaSMP", "buscaSMPModeloIntegracao", "ApisulLog.Integracao.Modelo.Chamada", "ApisulLog.Integracao.Modelo.Retorno"},
      {"BuscaListaSMP", nullptr, nullptr, "ApisulLog.Integracao.Modelo.Retorno"},
      {"CancelaSMP", "cancelaSMPModeloIntegracao", "ApisulLog.Integracao.Modelo.Chamada", "ApisulLog.Integracao.Modelo.Retorno"},
      {"InserePontoSMP", "listPontoSMP", "ApisulLog.Integracao.Modelo", "ApisulLog.Integracao.Modelo.Retorno"},
      {"FinalizaSMP", "finalizaSMPModeloIntegracao", "ApisulLog.Integracao.Modelo.Chamada", "ApisulLog.Integracao.Modelo.Retorno"},
      {"BuscaTiposCarga", "buscaTiposCargaModeloIntegracao", "ApisulLog.Integracao.Modelo.Chamada", "ApisulLog.Integracao.Modelo.Retorno"},
      {"BuscaTipoCarga", "buscaTipoCargaModeloIntegracao", "ApisulLog.Integracao.Modelo.Chamada", "ApisulLog.Integracao.Modelo.Retorno"},
      {"BuscaSMPPlanoViagem", "buscaSMPPlanoViagem", "ApisulLog.Integracao.Modelo.Chamada", "ApisulLog.Integracao.Modelo.Retorno"},
      {"AtualizaPreSMPCarregamento", "preSMPModeloIntegracao", "ApisulLog.Integracao.Modelo", "ApisulLog.Integracao.Modelo.Retorno"},
      {"ReprogramaSMP", "reprogramacaoModeloIntegracao", "ApisulLog.Integracao.Modelo", "ApisulLog.Integracao.Modelo.Retorno"},
      {"InserePreSMP", "preSMP", "ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP", "ApisulLog.Negocio.Integracao.Modelo.Retorno"},
  };
  std::vector<std::string> want;
  // Each row yields the method, then its parameter if it has one, then its result. That makes 12 +
  // 11 + 12 = 35 lines, which together with the three calls checked above gives the 38 of the
  // interface part.
  for (const Row& r : rows) {
    std::string op = r.op;
    want.push_back("RegisterMethodInfo(ISMP, " + op + ", , [ReturnName=\"" + op + "Result\"], 5)");
    if (r.param) {
      // The parameter of InserePontoSMP is itself a list, so its registration also carries the
      // element name of the items. No other parameter here has that attribute.
      std::string extra = op == "InserePontoSMP" ? ", ArrayItemName=\"SMPPontoModeloIntegracao\"" : "";
      want.push_back("RegisterParamInfo(ISMP, " + op + ", " + r.param + ", , [Namespace=\"" + kRoot + r.paramNs +
                     "\"" + extra + "], 4)");
    }
    want.push_back("RegisterParamInfo(ISMP, " + op + ", " + op + "Result, , [Namespace=\"" + kRoot + r.resultNs +
                   "\"], 4)");
  }
  std::vector<std::string> got;
  // Starts after the three interface-wide calls and stops before the first type registration.
  for (std::size_t i = 3; i < 38; ++i) got.push_back(calls[i].str());
  EXPECT_THAT(got, ElementsAreArray(want));
}

TEST_F(Ismp, LookupsAnswerWithTheFirstModule) {
  auto& types = soap::remotableTypes();
  // Compares addresses, not contents: both modules describe this contract under the same namespace
  // and name, and only the address tells whose descriptor came back. The type class X2 is
  // expected, not the element class X, as it is registered earlier.
  EXPECT_EQ(types.find(kModelo, "SMPModeloIntegracao"), &prod::SMPModeloIntegracao2::soapInfo);
  EXPECT_EQ(types.find(kModelo, "ArrayOfSMPPontoModeloIntegracao"), &prod::info::ArrayOfSMPPontoModeloIntegracao);
  EXPECT_EQ(types.find(kRoot + "ApisulLog.Modelo.Retorno", "RetornoModelo"), &prod::RetornoModelo2::soapInfo);
  // Every class of the second module still has its own registration under the same name.
  soap::TypeRegistration r;
  // This lookup starts from the descriptor and not from the XML name, so it reaches the second
  // module's entry, which a search by name does not return.
  ASSERT_TRUE(types.findByType(test::SMPModeloIntegracao::soapInfo, r));
  EXPECT_EQ(r.module, "ApisulLog");
  EXPECT_EQ(r.ns, kModelo);
  EXPECT_EQ(r.xmlName(), "SMPModeloIntegracao");
  int registrations = 0;
  for (auto& e : types.entries()) registrations += e.ns == kModelo && e.xmlName() == "SMPModeloIntegracao";
  // Two modules times two classes: SMPModeloIntegracao2 and SMPModeloIntegracao both carry the XML
  // name SMPModeloIntegracao.
  EXPECT_EQ(registrations, 4);

  soap::InterfaceRegistration first;
  // Both modules declare the interface with the same GUID, so the search by GUID is ambiguous in
  // the same way as the one by name and is answered by prod.
  ASSERT_TRUE(soap::invokableRegistry().findByGuid("{5B2B023F-CFF0-626F-907F-6461A5C8AB92}", first));
  EXPECT_EQ(first.intf, &prod::interfaces::ISMP);
  int entries = 0;
  for (auto& e : soap::invokableRegistry().entries()) {
    // Converted to std::string so that the characters are compared and not two pointers.
    if (std::string(e.intf->guid) != "{5B2B023F-CFF0-626F-907F-6461A5C8AB92}") continue;
    ++entries;
    EXPECT_EQ(soap::invokableRegistry().soapAction(*e.intf, "CancelaSMP"), kTempuri + "ISMP/CancelaSMP");
    EXPECT_EQ(e.encoding, "utf-8");
    EXPECT_TRUE(e.documentStyle());
  }
  // One entry per module. The count also guards the loop, whose checks would pass unnoticed if no
  // entry matched.
  EXPECT_EQ(entries, 2);
}

TEST_F(Ismp, InheritedMembersGoFirstUnderTheirItemNames) {
  prod::RetornoInsereSMP2 r;
  cv::fill(r, 2);
  const std::string retorno = kRoot + "ApisulLog.Integracao.Modelo.Retorno";
  std::string xml = soap::writeObject(r, "InsereSMPResult", retorno);
  // Members are grouped by contract, from the base down, and not sorted as one list: AnoSMP comes
  // after MensagensSucesso although it would sort before it.
  EXPECT_THAT(childNames(xml, "InsereSMPResult"),
              ElementsAreArray({"MensagensErro", "TransacaoOk", "MensagensAviso", "MensagensSucesso", "AnoSMP",
                                "IdSMP", "NumeroSMP"}));
  for (const char* list : {"MensagensErro", "MensagensAviso", "MensagensSucesso"}) {
    auto items = childNames(xml, list);
    // An empty list would let the loop below succeed without having checked an item name.
    ASSERT_FALSE(items.empty()) << list;
    for (auto& i : items) EXPECT_EQ(i, "RetornoMensagem") << list;
  }
  // Inherited members lie in the namespace of the contract that declares them.
  EXPECT_NE(xml.find("<TransacaoOk xmlns=\"" + kRoot + "ApisulLog.Modelo.Retorno\">true</TransacaoOk>"),
            std::string::npos)
      << xml;
  prod::RetornoInsereSMP2 back;
  soap::readObject(xml, back);
  EXPECT_THAT(cv::differences(r, back), IsEmpty());

  prod::SMPPontoReprogramacaoModeloIntegracao2 ponto;
  cv::fill(ponto, 1);
  auto names = childNames(soap::writeObject(ponto, "P", kModelo), "P");
  // Asserted first because fixed positions are read below.
  ASSERT_EQ(names.size(), 24u);
  EXPECT_EQ(names.front(), "Apelido");
  // The expected order agrees with comparing character codes, where capitals come before small
  // letters: 'T' in IdTipoPontoSMP precedes 'e' in Identificador. Sorting without regard to case
  // would swap the two.
  EXPECT_EQ(names[13], "IdTipoPontoSMP");
  EXPECT_EQ(names[14], "Identificador");
  EXPECT_EQ(names.back(), "StatusPonto");

  prod::VeiculoModeloIntegracao2 veiculo;
  cv::fill(veiculo, 1);
  names = childNames(soap::writeObject(veiculo, "V", kModelo), "V");
  ASSERT_EQ(names.size(), 26u);
  // The same rule at the second letter: 'N', then 'l', then 'n'. Ignoring case, ANTT would come
  // last of the three.
  EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 3),
              ElementsAreArray({"ANTT", "Altura", "AnoFabricacao"}));
}

TEST_F(Ismp, OnlyMembersThatWereSetAreWritten) {
  prod::SMPModeloIntegracao2 smp;
  EXPECT_THAT(childNames(soap::writeObject(smp, "smp", kModelo), "smp"), IsEmpty());
  // Zero is given on purpose. Whether a member is written depends on its setter having been
  // called, not on its value, so an explicit 0 must appear while an untouched member must not.
  smp.setAnoSMP(0);
  EXPECT_THAT(childNames(soap::writeObject(smp, "smp", kModelo), "smp"), ElementsAreArray({"AnoSMP"}));

  test::PreSMPVeiculoModeloIntegracao2 v;
  // The same for a bool, and for a class of the other module: false is written once it has been
  // set.
  v.setAutonomo(false);
  EXPECT_THAT(childNames(soap::writeObject(v, "v", kModelo), "v"), ElementsAreArray({"Autonomo"}));
}

TEST_F(Ismp, ObjectsOfBothModulesReadBackEqualAndWriteAlike) {
  prod::SMPModeloIntegracao2 a;
  test::SMPModeloIntegracao2 b;
  // Both objects are filled with the same arguments, which is what makes their XML comparable.
  cv::fill(a, 4, 7);
  cv::fill(b, 4, 7);
  std::string xa = soap::writeObject(a, "smp", kModelo), xb = soap::writeObject(b, "smp", kModelo);
  EXPECT_EQ(xa, xb);
  prod::SMPModeloIntegracao2 back;
  // Reads the text written from the second module's object into the first module's class, so the
  // round trip crosses the modules.
  soap::readObject(xb, back);
  EXPECT_THAT(cv::differences(a, back), IsEmpty());
  // The lists have to be known to hold something before element 0 is used below.
  ASSERT_FALSE(back.Pontos().empty());
  // Latitude keeps full double precision.
  ASSERT_FALSE(a.Pontos()[0]->Coordenadas().empty());
  // EXPECT_EQ on doubles allows no tolerance, so the text in between must carry enough digits to
  // give back exactly the same value.
  EXPECT_EQ(back.Pontos()[0]->Coordenadas()[0]->Latitude(), a.Pontos()[0]->Coordenadas()[0]->Latitude());
}

// A document holding `levels` further documents, one inside the other.
std::unique_ptr<prod::SMPPontoDocumentoSMPModeloIntegracao2> chain(int levels) {
  auto doc = std::make_unique<prod::SMPPontoDocumentoSMPModeloIntegracao2>();
  // Each document is named after the number of levels below it, so the innermost is always "doc0".
  doc->setDocumento("doc" + std::to_string(levels));
  // Passed as text so that the digits do not go through a double. For levels = 6 the value is
  // 123456789012.34566, and the remainder by 10 keeps the last part to one digit for deeper
  // chains.
  doc->setValor(soap::Decimal("123456789012.3456" + std::to_string(levels % 10)));
  if (levels > 0) {
    prod::ArrayOfSMPPontoDocumentoSMPModeloIntegracao list;
    // The nested document goes in first and a blank one second. Index 0 therefore leads down the
    // chain, and every list also carries an item with no member set. The items are owned through
    // unique_ptr, so the list has to be moved into the document.
    list.push_back(chain(levels - 1));
    list.push_back(std::make_unique<prod::SMPPontoDocumentoSMPModeloIntegracao2>());
    doc->setListDocumentoSMP(std::move(list));
  }
  return doc;
}

TEST_F(Ismp, NestedDocumentsRoundTripAndTooDeepIsRefused) {
  auto doc = chain(6);
  std::string xml = soap::writeObject(*doc, "Documento", kModelo);
  prod::SMPPontoDocumentoSMPModeloIntegracao2 back;
  soap::readObject(xml, back);
  EXPECT_THAT(cv::differences(*doc, back), IsEmpty());
  const prod::SMPPontoDocumentoSMPModeloIntegracao2* d = &back;
  int depth = 0;
  // Follows the first item until a document has no list. From chain(6) that is six steps, from
  // doc6 to doc0.
  while (!d->ListDocumentoSMP().empty()) {
    d = d->ListDocumentoSMP()[0].get();
    ++depth;
  }
  EXPECT_EQ(depth, 6);
  EXPECT_EQ(d->Documento(), "doc0");

  // Each level is two elements deep (the list and its item).
  std::string deep = soap::writeObject(*chain(80), "Documento", kModelo);
  prod::SMPPontoDocumentoSMPModeloIntegracao2 refused;
  // Written out instead of using EXPECT_THROW because the message is checked as well: it must name
  // the default limit of 128, which the 160 levels of chain(80) exceed.
  try {
    soap::readObject(deep, refused);
    ADD_FAILURE() << "a message 160 levels deep was read";
  } catch (const soap::Error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("deeper than 128"));
  }
  prod::SMPPontoDocumentoSMPModeloIntegracao2 shallow;
  // The same XML was read above under the default limit. Its six levels are twelve elements deep,
  // so a limit of 8 passed by the caller has to refuse it.
  EXPECT_THROW(soap::readObject(xml, shallow, soap::ReadLimits{8}), soap::Error);
}

// The suite set-up has already initialised both modules, so these are repeated calls whichever
// test runs first. Were they to register again, the log would grow and the fixed count of 174
// calls per module would no longer hold.
TEST_F(Ismp, SecondInitializationRegistersNothing) {
  std::size_t before = soap::callLogSize();
  prod::initialize();
  test::initialize();
  EXPECT_EQ(soap::callLogSize(), before);
}

}  // namespace
