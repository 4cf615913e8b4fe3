// The small partner services: postal codes and recipient manifests (rpc, data-module operations),
// freight payment (document style, unqualified), traceability, route planning and insurance
// registration (strings only): each module's registration calls and requests on the wire.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contracts/U_AverbacaoSeguroATM.h"
#include "contracts/U_RoterizacaoVisilogWS.h"
#include "contracts/WSIntegracaoSafeTrace.h"
#include "contracts/WS_CEP.h"
#include "contracts/WS_MDE.h"
#include "contracts/WS_PamCard.h"
#include "soap/message.h"
#include "soap/registry.h"
#include "wire.h"

namespace soap = kevra::soap;
namespace cep = kevra::contracts::WS_CEP;
namespace mde = kevra::contracts::WS_MDE;
namespace pam = kevra::contracts::WS_PamCard;
namespace st = kevra::contracts::WSIntegracaoSafeTrace;
namespace vl = kevra::contracts::U_RoterizacaoVisilogWS;
namespace atm = kevra::contracts::U_AverbacaoSeguroATM;
using kevra::partner_tests::childNames;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// These tests initialise six small partner modules once, then check them from two sides. First the
// recorded registration calls and the registry's answers are compared with expected text, SOAP
// actions and call styles. Then structures, requests and a response are written as XML and
// inspected, using the interface descriptions the modules expose. The registries and the call log
// are shared by the whole process, so the tests only read them and leave the set-up to the suite.
class PartnerServices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cep::initialize();
    mde::initialize();
    pam::initialize();
    st::initialize();
    vl::initialize();
    atm::initialize();
  }
};

// Keeps the log order and skips other modules' calls, so the result does not depend on which
// modules were initialised before or in between.
std::vector<std::string> moduleCalls(const std::string& module) {
  std::vector<std::string> out;
  for (auto& c : soap::callLog())
    if (c.module == module) out.push_back(c.str());
  return out;
}

std::string nsOf(const soap::InterfaceInfo& intf) {
  soap::InterfaceRegistration r;
  // This is a non-fatal check because the fatal ASSERT macros return without a value and so cannot
  // be used in a function that returns a string. After a failure the caller carries on with
  // whatever namespace the record holds.
  EXPECT_TRUE(soap::invokableRegistry().find(intf, r));
  return r.ns;
}

TEST_F(PartnerServices, EachModuleMakesItsCalls) {
  // These two namespaces are read from the registry and spliced into the expected text, so the
  // table below proves only that they are used consistently. Their form is checked separately at
  // the end of the test.
  const std::string pamNs = nsOf(pam::interfaces::WSTransacional);
  const std::string leitorNs = nsOf(st::interfaces::LeitorCarnesWS);
  // Each call is compared as its full text, so empty arguments and letter case count: one module
  // registers utf-8, another UTF-8, and the payment service leaves the encoding empty.
  struct Case {
    const char* module;
    std::vector<std::string> calls;
  } cases[] = {
      {"WS_CEP",
       {"RegisterInterface(ISDMCep, urn:U_SDM-ISDMCep, utf-8, , )",
        "RegisterDefaultSOAPAction(ISDMCep, urn:U_SDM-ISDMCep#%operationName%)",
        "RegisterXSClass(CepStruct, urn:ActionWebService, CepStruct, , false, ocDefault)",
        "RegisterXSInfo(CepStructArray, urn:ActionWebService, CepStructArray, )"}},
      {"WS_MDE",
       {"RegisterInterface(ISDM, urn:U_SDM-ISDM, utf-8, , )",
        "RegisterDefaultSOAPAction(ISDM, urn:U_SDM-ISDM#%operationName%)",
        "RegisterXSClass(NFeStruct, urn:U_SDM, NFeStruct, , false, ocDefault)",
        "RegisterXSInfo(NFeStructArray, urn:U_SDM, NFeStructArray, )"}},
      {"WS_PamCard",
       {"RegisterInterface(WSTransacional, " + pamNs + ", , , )",
        "RegisterDefaultSOAPAction(WSTransacional, )",
        "RegisterInvokeOptions(WSTransacional, ioDocument)",
        "RegisterMethodInfo(WSTransacional, execute, , [ReturnName=\"return\"], 9)",
        "RegisterParamInfo(WSTransacional, execute, arg0, , , 8)",
        "RegisterParamInfo(WSTransacional, execute, return, , [ArrayItemName=\"fields\"], 8)",
        "RegisterXSInfo(responseTO, " + pamNs + ", responseTO, )",
        "RegisterXSClass(requestTO, " + pamNs + ", requestTO, , false, ocDefault)",
        "RegisterExternalPropName(requestTO, fields, [ArrayItemName=\"fields\"])",
        "RegisterXSClass(fieldTO, " + pamNs + ", fieldTO, , false, ocDefault)"}},
      {"WSIntegracaoSafeTrace",
       {"RegisterInterface(LeitorCarnesWS, " + leitorNs + ", UTF-8, , )",
        "RegisterDefaultSOAPAction(LeitorCarnesWS, )", "RegisterInvokeOptions(LeitorCarnesWS, ioDocument)"}},
      {"U_RoterizacaoVisilogWS",
       {"RegisterInterface(VisiLog_Rotas_PRO_WSSoap, http://tempuri.org/, utf-8, , )",
        "RegisterDefaultSOAPAction(VisiLog_Rotas_PRO_WSSoap, http://tempuri.org/%operationName%)",
        "RegisterInvokeOptions(VisiLog_Rotas_PRO_WSSoap, ioDocument)"}},
      {"U_AverbacaoSeguroATM",
       {"RegisterInterface(ATMWebSvrPortType, urn:ATMWebSvr, ISO-8859-1, , )",
        "RegisterDefaultSOAPAction(ATMWebSvrPortType, urn:ATMWebSvr#%operationName%)"}},
  };
  // The match is exact in number and order, so a missing, additional or swapped call fails for
  // that module.
  for (const Case& c : cases) EXPECT_THAT(moduleCalls(c.module), ElementsAreArray(c.calls)) << c.module;
  EXPECT_THAT(pamNs, ::testing::StartsWith("http://"));
  EXPECT_EQ(pamNs.find('/', 7), std::string::npos) << "the payment namespace has no path";
  EXPECT_EQ(leitorNs.back(), '/');
}

TEST_F(PartnerServices, ActionsAndStyles) {
  auto& reg = soap::invokableRegistry();
  struct Case {
    const soap::InterfaceInfo* intf;
    const char* op;
    std::string action;
    bool document;
  } cases[] = {
      {&cep::interfaces::ISDMCep, "ConsultaCep", "urn:U_SDM-ISDMCep#ConsultaCep", false},
      {&mde::interfaces::ISDM, "ConsultaNotasDestinadas", "urn:U_SDM-ISDM#ConsultaNotasDestinadas", false},
      {&pam::interfaces::WSTransacional, "execute", "", true},
      {&st::interfaces::LeitorCarnesWS, "xml", "", true},
      {&vl::interfaces::VisiLog_Rotas_PRO_WSSoap, "deletePedidosLote", "http://tempuri.org/deletePedidosLote", true},
      {&atm::interfaces::ATMWebSvrPortType, "averbaNFe20", "urn:ATMWebSvr#averbaNFe20", false},
  };
  for (const Case& c : cases) {
    // The registered default action is a template in which %operationName% gives way to the
    // operation's name: "urn:U_SDM-ISDMCep#%operationName%" with ConsultaCep becomes
    // "urn:U_SDM-ISDMCep#ConsultaCep". An empty template stays empty.
    EXPECT_EQ(reg.soapAction(*c.intf, c.op), c.action) << c.intf->name;
    soap::InterfaceRegistration r;
    ASSERT_TRUE(reg.find(*c.intf, r));
    // Document style is expected exactly for the three interfaces whose modules register
    // ioDocument in the call table above.
    EXPECT_EQ(r.documentStyle(), c.document) << c.intf->name;
    // Only the payment interface may carry method records, since it alone calls
    // RegisterMethodInfo.
    EXPECT_TRUE(r.methods.empty() || c.intf == &pam::interfaces::WSTransacional) << c.intf->name;
  }
}

TEST_F(PartnerServices, DataProviderOperations) {
  for (const soap::InterfaceInfo* intf : {&cep::interfaces::ISDMCep, &mde::interfaces::ISDM}) {
    ASSERT_EQ(intf->opCount, 9);
    const soap::OperationInfo* names = intf->find("AS_GetProviderNames");
    EXPECT_EQ(names->paramCount, 0);
    EXPECT_EQ(names->resultKind, soap::ValueKind::AnyType);
    EXPECT_FALSE(intf->find("AS_Execute")->hasResult);
    const soap::OperationInfo* rec = intf->find("AS_GetRecords");
    // A fatal check, because the lines below index the parameters up to position 6.
    ASSERT_EQ(rec->paramCount, 7);
    EXPECT_EQ(rec->params[4].mode, soap::ParamMode::Var);
    EXPECT_EQ(rec->params[5].mode, soap::ParamMode::Var);
    EXPECT_STREQ(rec->params[6].name, "RecsOut");
    EXPECT_EQ(rec->params[6].mode, soap::ParamMode::Out);
    EXPECT_EQ(intf->find("AS_ApplyUpdates")->params[1].mode, soap::ParamMode::Const);
  }
  const soap::OperationInfo* xml = mde::interfaces::ISDM.find("XmlArmazenado");
  EXPECT_EQ(xml->resultKind, soap::ValueKind::Byte);
  // Compares addresses, so the operation must point at the very description object the module
  // exposes, not at an equal one.
  EXPECT_EQ(cep::interfaces::ISDMCep.find("ConsultaEndereco")->resultType, &cep::info::CepStructArray);
}

TEST_F(PartnerServices, StructuresWriteEveryMember) {
  cep::CepStruct c;
  // A freshly constructed structure still writes all six members, in this order, although nothing
  // has been set.
  EXPECT_THAT(childNames(soap::writeObject(c, "CepStruct", "urn:ActionWebService"), "CepStruct"),
              ElementsAreArray({"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"}));
  mde::NFeStruct n;
  std::string xml = soap::writeObject(n, "NFeStruct", "urn:U_SDM");
  EXPECT_EQ(childNames(xml, "NFeStruct").size(), 14u);
  // The patterns start at the element name and run to the next tag, so they show that unset
  // numbers are written as 0 rather than left out.
  for (const char* zero : {"nnf>0<", "codnf>0<", "eventos>0<"}) EXPECT_THAT(xml, HasSubstr(zero));

  // An rpc-style request: unqualified parameters with their types.
  std::string hash = "h", code = "01001-000", info = "";
  // Arguments travel as untyped pointers, one per parameter in declaration order, so both the
  // order and the pointed-to types must agree with the operation. The empty third string still
  // needs its place.
  const void* args[] = {&hash, &code, &info};
  auto req = soap::writeRequest(cep::interfaces::ISDMCep, *cep::interfaces::ISDMCep.find("ConsultaCep"), args);
  EXPECT_EQ(req.action, "urn:U_SDM-ISDMCep#ConsultaCep");
  EXPECT_THAT(req.body, HasSubstr("<cep i:type=\"xs:string\">01001-000</cep>"));
  EXPECT_THAT(req.body, HasSubstr("\"urn:U_SDM-ISDMCep\""));
}

TEST_F(PartnerServices, TransactionWritesUnqualifiedFields) {
  pam::requestTO empty;
  // Unlike the structures above, an unset request writes no child elements at all.
  EXPECT_THAT(childNames(soap::writeObject(empty, "arg0", ""), "arg0"), ::testing::IsEmpty());

  pam::requestTO req;
  req.setcontext("frete");
  pam::responseTO fields;
  for (const char* k : {"a", "b", "c"}) {
    auto f = std::make_unique<pam::fieldTO>();
    f->setkey(k);
    f->setvalue(std::string(k) + "1");
    fields.push_back(std::move(f));
  }
  // The array owns its items through unique_ptr, so it is moved into the request, which then owns
  // them.
  req.setfields(std::move(fields));
  // A void pointer forgets its type, so the object is converted to its base class first.
  // Converting a derived pointer directly could give a different address if the base does not lie
  // at the start of the object.
  const void* args[] = {static_cast<const soap::Remotable*>(&req)};
  auto r = soap::writeRequest(pam::interfaces::WSTransacional, pam::interfaces::WSTransacional.ops[0], args);
  // The operation element is qualified, its parameter is registered unqualified.
  EXPECT_THAT(r.body, HasSubstr("<execute xmlns=\"http://transacional.ws\"><arg0 xmlns=\"\"><context>frete</context><fields><key>a</key><value>a1</value></fields>"
                                "<fields><key>b</key><value>b1</value></fields>"
                                "<fields><key>c</key><value>c1</value></fields></"));

  // The answer: items named "fields" under "return".
  pam::responseTO answer;
  auto f = std::make_unique<pam::fieldTO>();
  f->setkey("status");
  f->setvalue("0");
  answer.push_back(std::move(f));
  const auto& op = pam::interfaces::WSTransacional.ops[0];
  std::string response = soap::writeResponse(pam::interfaces::WSTransacional, op, &answer);
  EXPECT_THAT(childNames(response, "return"), ElementsAreArray({"fields"}));
  // The empty xmlns cancels the default namespace inherited from executeResponse; without it,
  // return and its children would belong to the operation's namespace.
  EXPECT_THAT(response, HasSubstr("<executeResponse xmlns=\"http://transacional.ws\"><return xmlns=\"\"><fields><key>"));
  EXPECT_THAT(response, HasSubstr("fields><key>status</key><value>0</value></"));
  pam::responseTO back;
  // Reading into a fresh array shows that the written form can be parsed back into the same key
  // and value.
  soap::readResponse(response, pam::interfaces::WSTransacional, op, &back);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->key(), "status");
  EXPECT_EQ(back[0]->value(), "0");
}

TEST_F(PartnerServices, StringOperationsSendTheirParametersInOrder) {
  const soap::OperationInfo* averba = atm::interfaces::ATMWebSvrPortType.find("averbaATM");
  // The count is checked fatally because the loops below rely on exactly 49 parameters.
  ASSERT_EQ(averba->paramCount, 49);
  const char* expected[] = {
      "usuario", "senha", "codatm", "Serie", "Numero", "UFOrigem", "UFDestino", "Urbano", "TipoMercadoria",
      "ValorMercadoria", "Placa", "CodigoLiberacao", "CPFMotorista", "CNPJEmissor", "OCD", "IC", "RI",
      "TranspProprio", "DataEmissao", "TipoDocto", "TipoTransporte", "TipoMovimento", "TaxaRCFDC",
      "PercursoComplementar", "PercursoComplementarTransporte", "PercursoComplementarUFOrigem",
      "PercursoComplementarUFDestino", "RGMotorista", "Ramo", "Filial", "Rastreado", "Escolta", "Observacoes",
      "ValorContainner", "ValorAcessorios", "MeiosProprios", "DataEmbarque", "ValorFrete", "ValorDespesas",
      "ValorImpostos", "ValorLucrosEsperados", "ValorAvarias", "CodigoDaMercadoria", "HoraEmbarque", "CEPOrigem",
      "CEPDestino", "CNPJDDR", "MercadoriaNova", "TipoDeViagem"};
  // The vector gets its full size at once because args keeps pointers to its elements; growing it
  // step by step could reallocate and leave those pointers dangling.
  std::vector<std::string> values(49);
  std::vector<const void*> args;
  for (int i = 0; i < 49; ++i) {
    // Each value carries its position, so Placa, at index 10, is sent as "v10".
    values[std::size_t(i)] = "v" + std::to_string(i);
    args.push_back(&values[std::size_t(i)]);
  }
  auto req = soap::writeRequest(atm::interfaces::ATMWebSvrPortType, *averba, args);
  EXPECT_EQ(req.action, "urn:ATMWebSvr#averbaATM");
  EXPECT_THAT(childNames(req.body, "averbaATM"), ElementsAreArray(expected));
  // The same list is checked against the description as well as the written body. Wrapping one
  // side in std::string makes this compare text; two plain char pointers would be compared by
  // address.
  for (int i = 0; i < 49; ++i) EXPECT_EQ(std::string(averba->params[i].name), expected[i]);

  const soap::OperationInfo* erros = atm::interfaces::ATMWebSvrPortType.find("listaErros");
  ASSERT_EQ(erros->paramCount, 3);
  EXPECT_STREQ(erros->params[2].name, "codatm");
  const soap::OperationInfo* xml = st::interfaces::LeitorCarnesWS.find("xml");
  ASSERT_NE(xml, nullptr);
  EXPECT_STREQ(xml->params[0].name, "xml");
  EXPECT_EQ(vl::interfaces::VisiLog_Rotas_PRO_WSSoap.opCount, 3);
  EXPECT_EQ(vl::interfaces::VisiLog_Rotas_PRO_WSSoap.find("getRotasPer")->paramCount, 6);
}

}  // namespace
