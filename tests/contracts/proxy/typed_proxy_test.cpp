// Calls through the typed proxies of each kind of contract, over a transport that checks the
// call and answers with a message written by hand in the style of the service's peers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <type_traits>

#include "contracts/U_AverbacaoSeguroATM.h"
#include "contracts/WSCargas.h"
#include "contracts/WSIntegracaoRavex.h"
#include "contracts/WSIntegracaoSafeTrace.h"
#include "contracts/WS_CEP.h"
#include "contracts/WS_MDE.h"
#include "contracts/WS_PamCard.h"
#include "contracts/unit_order.h"

namespace soap = kevra::soap;
namespace cargas = kevra::contracts::WSCargas;
namespace cep = kevra::contracts::WS_CEP;
namespace mde = kevra::contracts::WS_MDE;
namespace ravex = kevra::contracts::WSIntegracaoRavex;
namespace pam = kevra::contracts::WS_PamCard;
namespace st = kevra::contracts::WSIntegracaoSafeTrace;
namespace atm = kevra::contracts::U_AverbacaoSeguroATM;

// A misplaced argument does not compile: AverbarCarga takes an integer first.
using Averbar = decltype(&cargas::ICargas::AverbarCarga);
// This call has the right types in every place, so it must be accepted. It is the control for the
// two assertions below: each of them changes a single argument, so a refusal there can only come
// from that argument.
static_assert(std::is_invocable_v<Averbar, cargas::ICargas&, std::int32_t, std::int32_t, std::string, std::int32_t,
                                  std::string, cargas::FormaAverbacaoCTE, soap::Decimal>);
// Only the first argument differs from the accepted call, a string where the integer belongs.
static_assert(!std::is_invocable_v<Averbar, cargas::ICargas&, std::string, std::int32_t, std::string, std::int32_t,
                                   std::string, cargas::FormaAverbacaoCTE, soap::Decimal>);
// Here only the last argument differs. A double does not turn into a soap::Decimal by itself, so
// an amount has to be built on purpose, with Decimal("1.5") or Decimal::fromUnits.
static_assert(!std::is_invocable_v<Averbar, cargas::ICargas&, std::int32_t, std::int32_t, std::string, std::int32_t,
                                   std::string, cargas::FormaAverbacaoCTE, double>);
// Interfaces are abstract and the proxies implement them.
static_assert(std::is_abstract_v<cep::ISDMCep> && std::is_base_of_v<soap::IInvokable, cep::ISDMCep>);
// Because the proxy derives from the interface, calling code can hold an interface reference and
// need not know which transport or binding stands behind it.
static_assert(std::is_base_of_v<ravex::SiviraFullWebServiceHttpGet, ravex::SiviraFullWebServiceHttpGetProxy>);

namespace {

// Fixture shared by all the tests below. It holds no state of its own, so each test builds its own
// scripts and proxies and none depends on the order in which they run.
class TypedProxy : public ::testing::Test {
 protected:
  // gtest runs this once before the first test of the suite, not once per test, so the units are
  // set up before any proxy is made.
  static void SetUpTestSuite() { kevra::contracts::initializeUnits(); }
};

// One expected call and its canned answer.
struct Exchange {
  // Tests fill these by position in braces, and four strings stand in a row, so swapping two still
  // compiles and only shows as a failed comparison. All four are compared exactly: an empty string
  // demands an empty value, it does not mean "ignore".
  std::string method, action, contentType, target;
  // Each piece is searched for from the start of the body, so their order is not checked, and an
  // empty list leaves the body unchecked.
  std::vector<std::string> bodyHas;  // pieces the body must hold
  std::string answer;
};

// A transport that checks each call against the next exchange and answers with its fixture.
struct Script {
  // Fill this before the proxy makes its call: the transport holds a reference to the current step
  // while it compares, and growing the vector then would leave that reference dangling.
  std::vector<Exchange> steps;
  // Index of the next exchange, and so also the number of calls received. A test that compares it
  // with the number of steps proves that no expected call was left out.
  std::size_t at = 0;
  // Every body sent, in call order, for checks that bodyHas cannot express, such as the absence of
  // a byte.
  std::vector<std::string> bodies;
  // The returned function keeps a pointer to this Script, so the Script must stay alive and in
  // place for as long as a proxy may call. All proxies made from one Script share its position.
  soap::Transport transport() {
    return [this](const soap::Call& c) {
      // An EXPECT only records the failure and goes on. The checked at() on the next line then
      // throws for a surplus call, so nothing is read past the end of the steps.
      EXPECT_LT(at, steps.size());
      // The position moves on before anything is compared, so a call that differs still uses up
      // its step and the next call meets the right one.
      const Exchange& e = steps.at(at++);
      EXPECT_EQ(c.httpMethod, e.method);
      EXPECT_EQ(c.soapAction, e.action);
      EXPECT_EQ(c.contentType, e.contentType);
      EXPECT_EQ(c.target, e.target);
      // EXPECT is needed here, since an ASSERT returns without a value and would not compile in a
      // function that returns an answer. The message prints the whole body, because the position
      // of a missing piece is unknown.
      for (auto& piece : e.bodyHas) EXPECT_NE(c.body.find(piece), std::string::npos) << piece << "\n in " << c.body;
      bodies.push_back(c.body);
      return e.answer;
    };
  }
};

const char* kSoapEnv = "http://schemas.xmlsoap.org/soap/envelope/";

// Declares only the prefix s. A body passed in must declare every other prefix it uses, as the a:
// and i: declarations in the freight answers do.
std::string dotnet(const std::string& body) {
  // Starting with a std::string makes the first + a string concatenation; a literal and a char
  // pointer cannot be added.
  return std::string("<s:Envelope xmlns:s=\"") + kSoapEnv + "\"><s:Body>" + body + "</s:Body></s:Envelope>";
}
// rpc/encoded answers as data-module servers write them.
std::string encoded(const std::string& body) {
  // xsd, xsi and SOAP-ENC are declared here on the envelope, so bodies use them freely. NS1 and
  // NS2 are not, and each body declares them itself.
  return "<?xml version=\"1.0\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
         "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body>" +
         body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The same operation is called twice at one endpoint: the first answer is read into a result
// object, the second is a fault and must come out as an exception.
TEST_F(TypedProxy, DocumentLiteralFreightService) {
  Script s;
  // The first piece pins the wrapper, its namespace and the first parameter in one run of text, so
  // nothing may stand between them. "Definitiva" is given without its element, so only the
  // enumerator's name is checked, not its number.
  s.steps.push_back(
      {"POST", "http://tempuri.org/ICargas/AverbarCarga", "text/xml; charset=utf-8", "https://cargas.example/ws",
       {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<AverbarCarga xmlns=\"http://tempuri.org/\"><protocoloIntegracaoCarga>17</protocoloIntegracaoCarga>",
        "<numeroBooking>BK-1</numeroBooking>", "Definitiva", "<novoValorMercadoria>1234.50</novoValorMercadoria>"},
       dotnet("<AverbarCargaResponse xmlns=\"http://tempuri.org/\"><AverbarCargaResult "
              "xmlns:a=\"http://schemas.datacontract.org/2004/07/VAV.WebService\" "
              "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><a:CodigoMensagem>200</a:CodigoMensagem>"
              "<a:DataRetorno>15/12/2026 10:00:00</a:DataRetorno><a:Mensagem>Carga averbada</a:Mensagem>"
              "<a:Objeto>true</a:Objeto><a:Status>true</a:Status></AverbarCargaResult></AverbarCargaResponse>")});
  // The piece list is empty because this step is about the answer: the request only has to reach
  // the right action and address.
  s.steps.push_back(
      {"POST", "http://tempuri.org/ICargas/AverbarCarga", "text/xml; charset=utf-8", "https://cargas.example/ws", {},
       dotnet("<s:Fault><faultcode xmlns:a=\"http://schemas.microsoft.com/net/2005/12/windowscommunicationfoundation/"
              "dispatcher\">a:InternalServiceFault</faultcode><faultstring xml:lang=\"pt-BR\">Carga 17 inexistente"
              "</faultstring><detail><ExceptionDetail xmlns=\"http://schemas.datacontract.org/2004/07/System.ServiceModel\">"
              "<Message>Carga 17 inexistente</Message></ExceptionDetail></detail></s:Fault>")});
  cargas::ICargasProxy proxy(s.transport(), "https://cargas.example/ws");
  // Calling through the interface reference shows that the virtual methods reach the proxy's code.
  cargas::ICargas& cargasApi = proxy;
  // fromUnits(123450, 2) is 123450 with two decimal places, 1234.50. The expected body holds
  // exactly that text, so the trailing zero must survive the writing.
  auto r = cargasApi.AverbarCarga(17, 0, "BK-1", 0, "", cargas::FormaAverbacaoCTE::Definitiva,
                                  soap::Decimal::fromUnits(123450, 2));
  // ASSERT stops the test here on a null result, before the lines below dereference it.
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->CodigoMensagem(), 200);
  EXPECT_EQ(r->DataRetorno(), "15/12/2026 10:00:00");
  EXPECT_EQ(r->Mensagem(), "Carga averbada");
  EXPECT_TRUE(r->Objeto());
  EXPECT_TRUE(r->Status());
  // Three ways out: no exception reaches FAIL, a soap::Fault is examined in the handler, and an
  // exception of another type leaves the test body, which gtest reports as a failure.
  try {
    cargasApi.AverbarCarga(17, 0, "", 0, "", cargas::FormaAverbacaoCTE::Definitiva, soap::Decimal("0"));
    FAIL() << "a fault must throw";
  } catch (const soap::Fault& f) {
    // The code keeps the prefix as the peer wrote it, a: included; it is not resolved to a
    // namespace.
    EXPECT_EQ(f.code(), "a:InternalServiceFault");
    EXPECT_EQ(f.text(), "Carga 17 inexistente");
    // The detail is kept as markup, not flattened to its text, so the Message element can still be
    // found in it.
    EXPECT_NE(f.detail().find("<Message>Carga 17 inexistente</Message>"), std::string::npos) << f.detail();
  }
  EXPECT_EQ(s.at, 2u);
}

// Covers rpc/encoded calls: typed parameters on the way out, arrays of structures on the way back,
// and an operation that returns values through its arguments as well.
TEST_F(TypedProxy, RpcEncodedDataModuleServices) {
  Script s;
  // The target is empty because cepProxy is built without an endpoint. The answer's second item is
  // left incomplete on purpose: it has no endereco, and its uf has no xsi:type.
  s.steps.push_back(
      {"POST", "urn:U_SDM-ISDMCep#ConsultaCep", "text/xml; charset=utf-8", "",
       {"<t:ConsultaCep>", "<cep i:type=\"xs:string\">01310-100</cep>", "soapenc"},
       encoded("<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\" xmlns:NS2=\"urn:ActionWebService\">"
               "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:CepStruct[2]\">"
               "<item xsi:type=\"NS2:CepStruct\"><cod_munic xsi:type=\"xsd:string\">3550308</cod_munic>"
               "<cep xsi:type=\"xsd:string\">01310-100</cep><endereco xsi:type=\"xsd:string\">Avenida Paulista</endereco>"
               "<uf xsi:type=\"xsd:string\">SP</uf><nome_munic xsi:type=\"xsd:string\">São Paulo</nome_munic>"
               "<bairro xsi:type=\"xsd:string\">Bela Vista</bairro></item>"
               "<item xsi:type=\"NS2:CepStruct\"><cep xsi:type=\"xsd:string\">01310-200</cep><uf>SP</uf></item>"
               "</return></NS1:ConsultaCepResponse>")});
  // The request must carry Params as an array of two differently typed items. The answer brings
  // back four values: the return array, Params, OwnerData and RecsOut.
  s.steps.push_back(
      {"POST", "urn:U_SDM-ISDMCep#AS_GetRecords", "text/xml; charset=utf-8", "",
       {"<Params i:type=\"soapenc:Array\" soapenc:arrayType=\"xs:anyType[2]\"><item i:type=\"xs:int\">1</item>"
        "<item i:type=\"xs:string\">dois</item></Params>",
        "<OwnerData i:type=\"xs:string\">dono</OwnerData>"},
       encoded("<NS1:AS_GetRecordsResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\"><return xsi:type=\"SOAP-ENC:Array\" "
               "SOAP-ENC:arrayType=\"xsd:anyType[2]\"><item xsi:type=\"xsd:int\">7</item><item "
               "xsi:type=\"xsd:string\">linha</item></return><Params xsi:type=\"xsd:string\">p</Params>"
               "<OwnerData xsi:type=\"xsd:int\">3</OwnerData><RecsOut xsi:type=\"xsd:int\">2</RecsOut>"
               "</NS1:AS_GetRecordsResponse>")});
  cep::ISDMCepProxy cepProxy(s.transport());
  cep::CepStructArray found = cepProxy.ConsultaCep("hash", "01310-100", "");
  // The size must hold before the items are indexed, so this is an ASSERT and the field checks
  // after it are EXPECTs.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->cod_munic(), "3550308");
  EXPECT_EQ(found[0]->cep(), "01310-100");
  EXPECT_EQ(found[0]->endereco(), "Avenida Paulista");
  EXPECT_EQ(found[0]->uf(), "SP");
  EXPECT_EQ(found[0]->nome_munic(), "São Paulo");
  EXPECT_EQ(found[0]->bairro(), "Bela Vista");
  EXPECT_EQ(found[1]->cep(), "01310-200");
  // The second item has no endereco element; the getter then gives an empty string and reading the
  // array does not fail.
  EXPECT_EQ(found[1]->endereco(), "");

  // params and owner are named variables, not temporaries, because the call both sends them and
  // overwrites them with the answer's values.
  soap::AnyValue params = soap::AnyValue::ofArray({soap::AnyValue::ofInt(1), soap::AnyValue::ofString("dois")});
  soap::AnyValue owner = soap::AnyValue::ofString("dono");
  // Starts at -1, a value the answer does not contain, so the 2 checked later can only come from
  // RecsOut.
  std::int32_t recs = -1;
  soap::AnyValue rows = cepProxy.AS_GetRecords("provider", -1, 0, "select", params, owner, recs);
  // Each item takes its kind from its own xsi:type: xsd:int gives the number 7 and xsd:string the
  // text "linha".
  EXPECT_EQ(rows, soap::AnyValue::ofArray({soap::AnyValue::ofInt(7), soap::AnyValue::ofString("linha")}));
  // params went out as an array of two and comes back as the string "p", so the answer replaces
  // the value, kind included; it is not merged into the old one. In the same way owner turns from
  // the string "dono" into the integer 3.
  EXPECT_EQ(params, soap::AnyValue::ofString("p"));
  EXPECT_EQ(owner, soap::AnyValue::ofInt(3));
  EXPECT_EQ(recs, 2);

  // A second Script, so that this service has its own steps and its position starts again at 0.
  Script m;
  // Of the six arguments only limit is pinned, to show that an integer is written as xs:int and
  // not as a string.
  m.steps.push_back(
      {"POST", "urn:U_SDM-ISDM#ConsultaNotasDestinadas", "text/xml; charset=utf-8", "", {"<limit i:type=\"xs:int\">10</limit>"},
       encoded("<NS1:ConsultaNotasDestinadasResponse xmlns:NS1=\"urn:U_SDM-ISDM\" xmlns:NS2=\"urn:U_SDM\">"
               "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:NFeStruct[1]\"><item xsi:type=\"NS2:NFeStruct\">"
               "<chave xsi:type=\"xsd:string\">35261212345678000199550010000012341000012345</chave>"
               "<situacao xsi:type=\"xsd:string\">Autorizada</situacao><nnf xsi:type=\"xsd:int\">1234</nnf>"
               "<codnf xsi:type=\"xsd:int\">12345</codnf><eventos xsi:type=\"xsd:int\">0</eventos>"
               "</item></return></NS1:ConsultaNotasDestinadasResponse>")});
  // The answer is typed xsd:unsignedByte, a narrower type than the xsd:int used above, and must
  // still read as the number 1.
  m.steps.push_back({"POST", "urn:U_SDM-ISDM#XmlArmazenado", "text/xml; charset=utf-8", "", {"<grupo i:type=\"xs:string\">g</grupo>"},
                     encoded("<NS1:XmlArmazenadoResponse xmlns:NS1=\"urn:U_SDM-ISDM\"><return "
                             "xsi:type=\"xsd:unsignedByte\">1</return></NS1:XmlArmazenadoResponse>")});
  mde::ISDMProxy mdeProxy(m.transport());
  mde::NFeStructArray notas = mdeProxy.ConsultaNotasDestinadas("g", "12345678000199", "2026-12-01", "2026-12-15", 10, "");
  ASSERT_EQ(notas.size(), 1u);
  EXPECT_EQ(notas[0]->chave(), "35261212345678000199550010000012341000012345");
  EXPECT_EQ(notas[0]->situacao(), "Autorizada");
  EXPECT_EQ(notas[0]->nnf(), 1234);
  EXPECT_EQ(notas[0]->codnf(), 12345);
  EXPECT_EQ(notas[0]->eventos(), 0);
  EXPECT_EQ(mdeProxy.XmlArmazenado("g", "chave"), 1);
}

// Serves both as the XML namespace of the service and as the start of its SOAPAction values. It is
// not the address called: that is the endpoint each test chooses.
const std::string kRavex = "http://tempuri.org/sivirafull/Service.asmx";

// One service is called over SOAP, HTTP GET and HTTP POST. The payloads and checks are shared, so
// the three bindings must give equal results from the same content, with or without an envelope.
TEST_F(TypedProxy, TrackingServiceInItsThreeBindings) {
  // The second Anomalia has no Motivo element, which lets the check tell an absent value from an
  // empty one.
  const std::string anomalias =
      "<Anomalia><TipoRetorno>1</TipoRetorno><Motivo>Avaria</Motivo><IdSetor>4</IdSetor><IdArea>0</IdArea>"
      "<IdUsuario>9</IdUsuario><IdOperador>0</IdOperador></Anomalia><Anomalia><TipoRetorno>2</TipoRetorno>"
      "<IdSetor>0</IdSetor><IdArea>0</IdArea><IdUsuario>0</IdUsuario><IdOperador>0</IdOperador></Anomalia>";
  // Takes auto so that one lambda serves whichever list type a binding returns. An ASSERT inside
  // it leaves only the lambda, so the rest of the test still runs after a wrong size.
  auto checkAnomalias = [](const auto& list) {
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->TipoRetorno(), 1);
    EXPECT_EQ(list[0]->Motivo(), "Avaria");
    EXPECT_EQ(list[0]->IdSetor(), 4);
    EXPECT_EQ(list[0]->IdUsuario(), 9);
    EXPECT_EQ(list[1]->TipoRetorno(), 2);
    // Motivo() alone could not show whether the element was missing or empty; the Specified flag
    // records that it never came.
    EXPECT_FALSE(list[1]->Motivo_Specified());
  };
  const std::string retorno = "<Id>5</Id><Mensagem>Autenticado</Mensagem><Identificador>u-1</Identificador>";
  auto checkRetorno = [](const auto& r) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Id(), 5);
    EXPECT_EQ(r->Mensagem(), "Autenticado");
    EXPECT_EQ(r->Identificador(), "u-1");
  };
  // Opens the envelope and the Body without closing them: every answer built on it has to end with
  // the two closing tags.
  const std::string asmx = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
  // Starts the answers of the HTTP bindings, where the result element is itself the document root.
  const std::string bare = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
  const std::string endpoint = "https://rastreio.example/sivirafull/Service.asmx";

  Script soapCalls;
  // The login jo&ão must leave as jo&amp;ão: the ampersand is escaped for XML while ã stays as it
  // is, since the message is UTF-8.
  soapCalls.steps.push_back({"POST", kRavex + "/Autenticar", "text/xml; charset=utf-8", endpoint,
                             {"<Autenticar xmlns=\"http://tempuri.org/sivirafull/Service.asmx\"><Login>jo&amp;ão</Login><Senha>s</Senha>"},
                             asmx + "<AutenticarResponse xmlns=\"" + kRavex + "\"><AutenticarResult>" + retorno +
                                 "</AutenticarResult></AutenticarResponse></soap:Body></soap:Envelope>"});
  // SOAP passes typed arguments, so the booleans true and false and the integer 24 must be written
  // as the texts true, false and 24.
  soapCalls.steps.push_back({"POST", kRavex + "/RetornarAnomalias", "text/xml; charset=utf-8", endpoint,
                             {"<viagemFechadas>true</viagemFechadas><viagensCanceladas>false</viagensCanceladas>"
                              "<periodoHoras>24</periodoHoras>"},
                             asmx + "<RetornarAnomaliasResponse xmlns=\"" + kRavex + "\"><RetornarAnomaliasResult>" +
                                 anomalias + "</RetornarAnomaliasResult></RetornarAnomaliasResponse></soap:Body></soap:Envelope>"});
  ravex::SiviraFullWebServiceSoapProxy soapProxy(soapCalls.transport(), endpoint);
  checkRetorno(soapProxy.Autenticar("jo&ão", "s"));
  checkAnomalias(soapProxy.RetornarAnomalias("jo&ão", "s", "12345678000199", true, false, 24));

  Script get;
  // With GET the operation name and arguments go into the address, percent-encoded byte by byte: &
  // becomes %26, ã becomes its two UTF-8 bytes %C3%A3, and a space becomes %20, not a plus sign.
  // Action and content type stay empty.
  get.steps.push_back({"GET", "", "", endpoint + "/Autenticar?Login=jo%26%C3%A3o&Senha=s%20t", {},
                       bare + "<Retorno xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns=\"" + kRavex + "\">" +
                           retorno + "</Retorno>"});
  // The target is compared as a whole, so the names, the order and the number of all six arguments
  // are fixed here.
  get.steps.push_back({"GET", "", "", endpoint + "/RetornarAnomalias?Login=a&Senha=b&CNPJEmissor=1&viagemFechadas=true"
                                                "&viagensCanceladas=false&periodoHoras=24",
                       {}, bare + "<ArrayOfAnomalia xmlns=\"" + kRavex + "\">" + anomalias + "</ArrayOfAnomalia>"});
  // GravarLog returns nothing, so an empty answer is right for it and must not be reported as
  // unreadable XML.
  get.steps.push_back({"GET", "", "", endpoint + "/GravarLog?Login=a&Senha=b&Texto=linha%201&Arquivo=x.log", {}, ""});
  ravex::SiviraFullWebServiceHttpGetProxy getProxy(get.transport(), endpoint);
  checkRetorno(getProxy.Autenticar("jo&ão", "s t"));
  // The HTTP bindings take every argument as a string, so "true" and "24" are passed as text where
  // the SOAP proxy took a bool and an integer.
  checkAnomalias(getProxy.RetornarAnomalias("a", "b", "1", "true", "false", "24"));
  getProxy.GravarLog("a", "b", "linha 1", "x.log");
  // GravarLog leaves no result to look at; the count of 3 is what shows that its request was sent.
  EXPECT_EQ(get.at, 3u);

  Script post;
  // POST puts the operation name in the address and the arguments in the body, in the same
  // name=value form as the GET query. A SOAPAction is not sent.
  post.steps.push_back({"POST", "", "application/x-www-form-urlencoded", endpoint + "/RetornarAnomalias",
                        {"Login=a&Senha=b&CNPJEmissor=1&viagemFechadas=false&viagensCanceladas=true&periodoHoras=48"},
                        bare + "<ArrayOfAnomalia xmlns=\"" + kRavex + "\">" + anomalias + "</ArrayOfAnomalia>"});
  post.steps.push_back({"POST", "", "application/x-www-form-urlencoded", endpoint + "/RetornarStatusVeiculo",
                        {"Login=a&Senha=b&Placa=ABC1D23"},
                        bare + "<StatusVeiculo xmlns=\"" + kRavex + "\"><Placa>ABC1D23</Placa><Status>Livre</Status>"
                               "<CodigoStatus>1</CodigoStatus></StatusVeiculo>"});
  ravex::SiviraFullWebServiceHttpPostProxy postProxy(post.transport(), endpoint);
  checkAnomalias(postProxy.RetornarAnomalias("a", "b", "1", "false", "true", "48"));
  auto status = postProxy.RetornarStatusVeiculo("a", "b", "ABC1D23");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->Placa(), "ABC1D23");
  EXPECT_EQ(status->Status(), "Livre");
  EXPECT_EQ(status->CodigoStatus(), 1);
}

// Both services use an empty SOAPAction and answer with an element named return, but they differ
// in how the parameters are qualified and in the spelling of the charset.
TEST_F(TypedProxy, JavaDocumentStyleServicesAnswerWithReturn) {
  Script s;
  // The wrapper is in the service's namespace while arg0 resets it with xmlns="", so arg0 and the
  // elements in it belong to no namespace. Writing them qualified would change their names for the
  // peer.
  s.steps.push_back(
      {"POST", "", "text/xml; charset=utf-8", "", {"<execute xmlns=\"http://transacional.ws\"><arg0 xmlns=\"\"><context>FindCard</context><fields><key>cartao.numero</key><value>42</value></fields></arg0>"},
       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ns2:executeResponse "
       "xmlns:ns2=\"http://transacional.ws\"><return><fields><key>viagem.id</key><value>123</value></fields>"
       "<fields><key>mensagem.codigo</key><value>0</value></fields></return></ns2:executeResponse></soap:Body></soap:Envelope>"});
  pam::WSTransacionalProxy pamProxy(s.transport());
  pam::requestTO req;
  req.setcontext("FindCard");
  // The same list type serves for the request's fields and for the answer.
  pam::responseTO fields;
  fields.push_back(std::make_unique<pam::fieldTO>());
  fields.back()->setkey("cartao.numero");
  fields.back()->setvalue("42");
  // The list takes its fields as unique_ptr, so it is moved into the request, not copied. Do not
  // use it after this line.
  req.setfields(std::move(fields));
  pam::responseTO answer = pamProxy.execute(req);
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0]->key(), "viagem.id");
  EXPECT_EQ(answer[0]->value(), "123");
  EXPECT_EQ(answer[1]->key(), "mensagem.codigo");
  EXPECT_EQ(answer[1]->value(), "0");

  Script t;
  // Operation and first parameter are both called xml. The inner one has no xmlns="", so unlike
  // arg0 above it stays in the service's namespace. The markup passed as an argument is escaped
  // and travels as plain text.
  t.steps.push_back({"POST", "", "text/xml; charset=UTF-8", "", {"<xml xmlns=\"http://leitorcarnes.ws/\"><xml>&lt;carcaca/&gt;</xml>"},
                     "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><ns2:xmlResponse "
                     "xmlns:ns2=\"http://leitorcarnes.ws/\"><return>Recebido</return></ns2:xmlResponse></S:Body></S:Envelope>"});
  st::LeitorCarnesWSProxy leitor(t.transport());
  EXPECT_EQ(leitor.xml("<carcaca/>", "1", "s"), "Recebido");
}

// The program works with UTF-8 strings while this peer wants ISO-8859-1, so the test follows one
// text out and another back through the conversion.
TEST_F(TypedProxy, InsuranceServiceSpeaksLatin1) {
  Script s;
  // ã fits into Latin-1 as the single byte E3. The euro sign has no place there, so it goes out as
  // the character reference 8364, its code point. When editing these literals, mind that \x takes
  // in every hex digit after it: a letter from a to f would join the escape.
  s.steps.push_back({"POST", "urn:ATMWebSvr#averbaNFe20", "text/xml; charset=ISO-8859-1", "",
                     {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                      "<usuario i:type=\"xs:string\">Jo\xe3o</usuario>", "<xmlNFe i:type=\"xs:string\">&lt;NFe&gt;&#8364; 5</xmlNFe>"},
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://"
                     "schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\""
                     "http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body><ns1:averbaNFe20Response xmlns:ns1=\""
                     "urn:ATMWebSvr\"><return xsi:type=\"xsd:string\">Averba\xe7\xe3o realizada</return>"
                     "</ns1:averbaNFe20Response></SOAP-ENV:Body></SOAP-ENV:Envelope>"});
  atm::ATMWebSvrPortTypeProxy proxy(s.transport());
  // The answer's bytes E7 and E3 must come back as the UTF-8 letters ç and ã, going by the
  // encoding named in its XML declaration.
  EXPECT_EQ(proxy.averbaNFe20("João", "x", "1", "<NFe>€ 5"), "Averbação realizada");
  ASSERT_EQ(s.bodies.size(), 1u);
  // In UTF-8 ã is the bytes C3 A3, so a C3 here would mean the name was sent unconverted.
  EXPECT_EQ(s.bodies[0].find("\xc3"), std::string::npos);  // no UTF-8 left in the body
}

// A data set's schema captured from an answer that declares the schema prefix on the envelope:
// written back and read again, it still is a schema (the build validates a table against it).
TEST_F(TypedProxy, CapturedSchemaKeepsItsNamespaces) {
  // The text uses the prefix xs but does not declare it, so it can only be read inside an element
  // that does. That gap is what the test is about.
  const std::string schema =
      "<xs:schema id=\"NewDataSet\" xmlns=\"\" xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
      "<xs:element name=\"NewDataSet\" msdata:IsDataSet=\"true\"><xs:complexType><xs:choice minOccurs=\"0\" "
      "maxOccurs=\"unbounded\"><xs:element name=\"Table\"><xs:complexType><xs:sequence><xs:element name=\"Codigo\" "
      "type=\"xs:int\" minOccurs=\"0\"/><xs:element name=\"Nome\" type=\"xs:string\" minOccurs=\"0\"/></xs:sequence>"
      "</xs:complexType></xs:element></xs:choice></xs:complexType></xs:element></xs:schema>";
  Script s;
  // xs is declared on the envelope, far outside the schema, so cutting the schema out as plain
  // text would lose the declaration. The request piece starts at the element's name, which leaves
  // open what stands before it.
  s.steps.push_back({"POST", kRavex + "/sgrAdicionarProgramacao", "text/xml; charset=utf-8", "", {"IdUnidade>3</"},
                     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                     "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><sgrAdicionarProgramacaoResponse xmlns=\"" +
                         kRavex + "\"><sgrAdicionarProgramacaoResult><ReturnID>1</ReturnID><ReturnDataset>" + schema +
                         "</ReturnDataset></sgrAdicionarProgramacaoResult></sgrAdicionarProgramacaoResponse>"
                         "</soap:Body></soap:Envelope>"});
  ravex::SiviraFullWebServiceSoapProxy proxy(s.transport());
  auto r = proxy.sgrAdicionarProgramacao("a", "b", "1", 3, ravex::programacao());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ReturnID(), 1);
  ASSERT_NE(r->ReturnDataset(), nullptr);
  ASSERT_NE(r->ReturnDataset()->schema(), nullptr);
  // The root name is given without its prefix: schema, not xs:schema.
  EXPECT_EQ(r->ReturnDataset()->schema()->rootName(), "schema");

  // Writes the object out and reads it into a fresh one, so the checks below see what survives
  // outside the original envelope.
  ravex::sgrAdicionarProgramacaoResult back;
  soap::readObject(soap::writeObject(*r, "sgrAdicionarProgramacaoResult", kRavex), back);
  ASSERT_NE(back.ReturnDataset(), nullptr);
  ASSERT_NE(back.ReturnDataset()->schema(), nullptr);
  const std::string& text = back.ReturnDataset()->schema()->xml();
  // The declaration must now stand in the schema's own text, though the peer had put it on the
  // envelope.
  EXPECT_NE(text.find("xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""), std::string::npos) << text;
  // This prefix sits inside an attribute value, where it is only text to an XML parser. It still
  // needs the xs declaration, or the type can no longer be resolved.
  EXPECT_NE(text.find("type=\"xs:int\""), std::string::npos) << text;

  // Checked before use because a path cannot be built from a null pointer. The test therefore
  // fails when the variable is not set.
  const char* out = std::getenv("KEVRA_TEST_OUTPUT");
  ASSERT_NE(out, nullptr);
  const std::filesystem::path dir = std::filesystem::path(out) / "contracts";
  std::filesystem::create_directories(dir);
  // Each stream is a temporary that is flushed and closed at the end of its statement, so both
  // files are complete when the test ends. Binary mode keeps line ends as they are.
  std::ofstream(dir / "dataset.xsd", std::ios::binary) << text;
  // A table that fits the schema: Table may repeat without bound, and the second row leaves out
  // Nome, which has minOccurs 0.
  std::ofstream(dir / "dataset.xml", std::ios::binary)
      << "<NewDataSet><Table><Codigo>1</Codigo><Nome>Carga</Nome></Table><Table><Codigo>2</Codigo></Table></NewDataSet>";
}

// Answers that are no right answer of the call, in the styles of the peers that send them:
// each throws the fault it carries or an error that names what came, never a default result.
TEST_F(TypedProxy, WrongAnswersGiveClearErrors) {
  const std::string endpoint = "https://rastreio.example/sivirafull/Service.asmx";
  using Limits = soap::ReadLimits;
  using Call = std::function<void(const soap::Transport&, const Limits&)>;
  // Each of these lambdas hides one proxy call behind the same signature, so the table below can
  // pair any call with any answer. Results are dropped, because only the exception counts. A new
  // proxy per call takes the limits of the case.
  const Call get = [&](const soap::Transport& t, const Limits& l) {
    ravex::SiviraFullWebServiceHttpGetProxy(t, endpoint, l).Autenticar("a", "b");
  };
  // Expects a list, whose root is the ArrayOf element, so a single bare item must be refused and
  // not taken as a list of one.
  const Call getArray = [&](const soap::Transport& t, const Limits& l) {
    ravex::SiviraFullWebServiceHttpGetProxy(t, endpoint, l).RetornarAnomalias("a", "b", "1", "true", "false", "24");
  };
  // This call has no result to read, which makes it the one where a fault in the answer could most
  // easily pass unnoticed.
  const Call getProcedure = [&](const soap::Transport& t, const Limits& l) {
    ravex::SiviraFullWebServiceHttpGetProxy(t, endpoint, l).GravarLog("a", "b", "linha", "x.log");
  };
  const Call post = [&](const soap::Transport& t, const Limits& l) {
    ravex::SiviraFullWebServiceHttpPostProxy(t, endpoint, l).RetornarStatusVeiculo("a", "b", "ABC1D23");
  };
  const Call wcf = [](const soap::Transport& t, const Limits& l) {
    cargas::ICargasProxy(t, "", l).AverbarCarga(17, 0, "BK-1", 0, "", cargas::FormaAverbacaoCTE::Definitiva,
                                                soap::Decimal("1.5"));
  };
  const Call rpc = [](const soap::Transport& t, const Limits& l) {
    cep::ISDMCepProxy(t, "", l).ConsultaCep("hash", "01310-100", "");
  };
  const Call java = [](const soap::Transport& t, const Limits& l) {
    st::LeitorCarnesWSProxy(t, "", l).xml("<carcaca/>", "1", "s");
  };

  // The way error messages spell the service's namespace, quotes included; it is pasted into the
  // expected texts.
  const std::string ravexNs = "namespace \"" + kRavex + "\"";
  // Stands without an envelope, as a bare answer, and so declares the soap prefix itself.
  const std::string asmxFault =
      "<soap:Fault xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><faultcode>soap:Server</faultcode>"
      "<faultstring>Internal Error</faultstring><detail/></soap:Fault>";
  // gSOAP writes its faults with SOAP-ENV prefixes, every namespace declared on the envelope.
  const std::string gsoapEnv =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/"
      "soap/envelope/\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsi=\"http://www.w3.org/"
      "2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns1=\"urn:U_SDM-ISDMCep\">"
      "<SOAP-ENV:Body>";
  const std::string gsoapEnd = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  // Uses the prefixes SOAP-ENV and ns1 without declaring them, so it is only well-formed between
  // gsoapEnv and gsoapEnd.
  const std::string gsoapFault =
      "<SOAP-ENV:Fault SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><faultcode>SOAP-ENV:"
      "Server</faultcode><faultstring>CEP inexistente</faultstring><detail><ns1:erro>404</ns1:erro></detail>"
      "</SOAP-ENV:Fault>";
  // spyne: soap11env prefixes, the service's namespace as tns.
  const std::string spyneEnv =
      "<?xml version='1.0' encoding='UTF-8'?>\n<soap11env:Envelope xmlns:soap11env=\"http://schemas.xmlsoap.org/"
      "soap/envelope/\" xmlns:tns=\"http://leitorcarnes.ws/\"><soap11env:Body>";
  const std::string spyneEnd = "</soap11env:Body></soap11env:Envelope>";
  const std::string spyneFault =
      "<soap11env:Fault><faultcode>soap11env:Client.ValidationError</faultcode><faultstring>The value '1' could "
      "not be validated.</faultstring><faultactor></faultactor></soap11env:Fault>";
  // Its s prefix comes from dotnet(), so it has to be wrapped by that function.
  const std::string wcfFault =
      "<s:Fault><faultcode xmlns:a=\"http://schemas.microsoft.com/net/2005/12/windowscommunicationfoundation/"
      "dispatcher\">a:InternalServiceFault</faultcode><faultstring xml:lang=\"pt-BR\">Carga 17 inexistente"
      "</faultstring></s:Fault>";
  // A correct answer. Cases that use it must fail for something else: the HTTP status, a fault
  // next to it, or the size.
  const std::string wcfAnswer =
      "<AverbarCargaResponse xmlns=\"http://tempuri.org/\"><AverbarCargaResult xmlns:a=\"http://schemas."
      "datacontract.org/2004/07/VAV.WebService\"><a:CodigoMensagem>200</a:CodigoMensagem><a:Status>true</a:Status>"
      "</AverbarCargaResult></AverbarCargaResponse>";
  // The 300 spaces make the page long. The case pins only the start of the message, so how much of
  // the page is quoted stays open.
  const std::string iisPage =
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict."
      "dtd\">\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n<title>404 - File or directory not "
      "found.</title>\r\n</head>\r\n<body>" + std::string(300, ' ') + "</body></html>";
  // The padding is white space inside the Body, so the message stays well-formed and nothing but
  // its length, over 2000 bytes against a limit of 1000, can be the reason to refuse it.
  const std::string big = dotnet(wcfAnswer + std::string(2000, ' '));
  const std::string bigBare = "<Retorno xmlns=\"" + kRavex + "\">" + std::string(2000, ' ') + "</Retorno>";
  const std::size_t bigLimit = 1000;
  std::string huge = dotnet(wcfAnswer);  // past the default limit by a few bytes of white space
  // 64 shifted left by 20 is 67108864, the default limit in bytes; ten more give 67108874, the two
  // numbers in the last case's message.
  const std::size_t hugeSize = (std::size_t(64) << 20) + 10;
  huge.reserve(hugeSize);
  // Fills with spaces up to exactly hugeSize. They go in before the closing tags, whose length is
  // taken from the literal, so that literal must stay equal to the end of what dotnet() writes.
  huge.insert(huge.size() - std::strlen("</s:Body></s:Envelope>"), hugeSize - huge.size(), ' ');

  // One wrong answer and the error it must cause. The answer is given either as text alone or as
  // status, content type and body.
  struct Case {
    std::string name;
    Call call;
    soap::Response answer;
    std::string faultCode;  // a Fault with this code, else an Error
    std::string message;    // the start of the fault's or error's text
    // Left out in most cases, which then run with the default limits.
    Limits limits = {};
  } cases[] = {
      // the bare answers of the HTTP bindings
      {"GET answered with a fault, status 200", get, asmxFault, "soap:Server", "SOAP fault soap:Server: Internal Error"},
      {"GET answered with a fault, status 500", get, {500, "text/xml; charset=utf-8", asmxFault}, "soap:Server",
       "SOAP fault soap:Server: Internal Error"},
      {"GET answered with a fault in an envelope, status 500", get,
       {500, "text/xml", gsoapEnv + gsoapFault + gsoapEnd}, "SOAP-ENV:Server", "SOAP fault SOAP-ENV:Server"},
      {"procedure answered with a fault", getProcedure, asmxFault, "soap:Server", "SOAP fault soap:Server"},
      {"GET answered with another type", get,
       "<?xml version=\"1.0\"?>\n<StatusVeiculo xmlns=\"" + kRavex + "\"><Placa>X</Placa></StatusVeiculo>", "",
       "the answer is StatusVeiculo of " + ravexNs + ", not Retorno of " + ravexNs},
      {"GET answered in another namespace", get, "<Retorno xmlns=\"http://errado.example/\"><Id>5</Id></Retorno>", "",
       "the answer is Retorno of namespace \"http://errado.example/\", not Retorno of " + ravexNs},
      {"GET answered in no namespace", get, "<Retorno><Id>5</Id></Retorno>", "",
       "the answer is Retorno of no namespace, not Retorno of " + ravexNs},
      {"array answered with one item", getArray, "<Anomalia xmlns=\"" + kRavex + "\"><IdSetor>4</IdSetor></Anomalia>",
       "", "the answer is Anomalia of " + ravexNs + ", not ArrayOfAnomalia of " + ravexNs},
      {"POST answered with a SOAP envelope", post,
       gsoapEnv + "<ns1:RetornarStatusVeiculoResponse/>" + gsoapEnd, "",
       "the answer is Envelope of namespace \"http://schemas.xmlsoap.org/soap/envelope/\", not StatusVeiculo of " +
           ravexNs},
      // HTTP status
      {"401 with a page", wcf, {401, "text/html", "<html><head><title>401 - Unauthorized</title></head></html>"}, "",
       "HTTP status 401 answering AverbarCarga (text/html): <html><head><title>401 - Unauthorized</title>"},
      {"404 with a long page", get, {404, "text/html", iisPage}, "",
       "HTTP status 404 answering Autenticar (text/html): <!DOCTYPE html PUBLIC"},
      {"500 with a page", wcf, {500, "text/html; charset=utf-8", "<html><body><h1>Runtime Error</h1>\n</body></html>"},
       "", "HTTP status 500 answering AverbarCarga (text/html; charset=utf-8): <html><body><h1>Runtime Error</h1> "},
      {"500 with an answer that is no fault", wcf, {500, "text/xml", dotnet(wcfAnswer)}, "",
       "HTTP status 500 answering AverbarCarga (text/xml): <s:Envelope"},
      {"503 without a body", wcf, {503, "", ""}, "", "HTTP status 503 answering AverbarCarga, no body"},
      {"redirect", java, {302, "text/html", ""}, "", "HTTP status 302 answering xml (text/html), no body"},
      {"500 with a fault", wcf, {500, "text/xml; charset=utf-8", dotnet(wcfFault)}, "a:InternalServiceFault",
       "SOAP fault a:InternalServiceFault: Carga 17 inexistente"},
      {"500 with an rpc fault", rpc, {500, "text/xml; charset=utf-8", gsoapEnv + gsoapFault + gsoapEnd},
       "SOAP-ENV:Server", "SOAP fault SOAP-ENV:Server: CEP inexistente"},
      {"500 with a validation fault", java, {500, "text/xml; charset=utf-8", spyneEnv + spyneFault + spyneEnd},
       "soap11env:Client.ValidationError", "SOAP fault soap11env:Client.ValidationError: The value '1'"},
      // faults in the wrong place
      {"fault inside the wrapper", wcf,
       dotnet("<AverbarCargaResponse xmlns=\"http://tempuri.org/\">" + wcfFault + "</AverbarCargaResponse>"), "",
       "the AverbarCargaResponse element holds a SOAP Fault: a fault must be the Body's one child"},
      {"fault after the wrapper", wcf, dotnet(wcfAnswer + wcfFault), "",
       "the SOAP Body holds a Fault beside AverbarCargaResponse: a fault must be the Body's one child"},
      {"fault before the wrapper", wcf, dotnet(wcfFault + wcfAnswer), "",
       "the SOAP Body holds a Fault beside AverbarCargaResponse"},
      {"two faults", rpc, gsoapEnv + gsoapFault + gsoapFault + gsoapEnd, "", "the SOAP Body holds two Faults"},
      {"two faults, status 500", java, {500, "text/xml", spyneEnv + spyneFault + spyneFault + spyneEnd}, "",
       "the SOAP Body holds two Faults"},
      {"rpc fault inside the wrapper", rpc,
       gsoapEnv + "<ns1:ConsultaCepResponse>" + gsoapFault + "</ns1:ConsultaCepResponse>" + gsoapEnd, "",
       "the ConsultaCepResponse element holds a SOAP Fault"},
      // the size of an answer
      {"answer past a limit", wcf, big, "",
       "the answer is " + std::to_string(big.size()) + " bytes long, more than the 1000 bytes a message may take",
       Limits{128, bigLimit}},
      {"bare answer past a limit", get, bigBare, "",
       "the answer is " + std::to_string(bigBare.size()) + " bytes long, more than the 1000 bytes", Limits{128, bigLimit}},
      {"answer past the default limit", wcf, soap::Response(std::move(huge)), "",
       "the answer is 67108874 bytes long, more than the 67108864 bytes a message may take"},
  };
  // A non-const reference, because the transport moves the answer out of the case.
  for (Case& c : cases) {
    // Starts at 0, so a transport that was never called, or was given no limit, fails the last
    // check of the loop.
    std::size_t told = 0;  // the limit the transport was told
    const soap::Transport answer = [&](const soap::Call& call) {
      told = call.maxAnswerBytes;
      // Moving avoids a copy of the 64 MB answer. It also means that a case can be answered only
      // once: a second call would get a moved-from response.
      return std::move(c.answer);
    };
    try {
      c.call(answer, c.limits);
      // Records the failure without leaving the loop, so one wrong case does not hide the ones
      // after it.
      ADD_FAILURE() << c.name << ": read as an answer";
    } catch (const soap::Fault& f) {
      // Where the table expects a plain Error, faultCode is empty, so a fault that carries a code
      // fails here.
      EXPECT_EQ(f.code(), c.faultCode) << c.name << ": " << f.what();
      // rfind with position 0 can only match at the very start, so a result of 0 means that the
      // text begins with the expected message.
      EXPECT_EQ(std::string(f.what()).rfind(c.message, 0), 0u) << c.name << ": " << f.what();
    } catch (const soap::Error& e) {
      // Getting here with a fault code in the table means the fault was seen only as a general
      // error.
      EXPECT_EQ(c.faultCode, "") << c.name << ": no Fault but " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
    }
    // The limit must also reach the transport with the call, so that it can stop an answer that is
    // too long: 1000 in the two small cases, the default in the others.
    EXPECT_EQ(told, c.limits.maxBytes) << c.name;
  }
}

// What we write in rpc style is SOAP-encoded too: arrays with soapenc:arrayType, items and
// structures typed, under the encoding style the envelope declares; it reads back.
TEST_F(TypedProxy, RpcAnswersWeWriteAreEncoded) {
  // Uses the interface's description directly, without proxy or transport, to write an answer as a
  // server would and read it with the same description.
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  const soap::OperationInfo& op = *itf.find("ConsultaCep");
  cep::CepStructArray list;
  list.push_back(std::make_unique<cep::CepStruct>());
  list.back()->setcep("01310-100");
  list.back()->setuf("SP");
  const std::string xml = soap::writeResponse(itf, op, &list);
  // The result element is named ConsultaCepResult here, while the peers' answers above call it
  // return. The third piece starts at the colon because the prefix bound to the type's namespace
  // is not fixed; [1] is the number of items in the list.
  for (const char* piece : {"s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"",
                            "<ConsultaCepResult i:type=\"soapenc:Array\" soapenc:arrayType=\"",
                            ":CepStruct[1]\"><item i:type=\"", "<cep i:type=\"xs:string\">01310-100</cep>"})
    EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n in " << xml;
  cep::CepStructArray back;
  // Reading into a new list shows that the written form is complete, since nothing is carried over
  // from the list it was made from.
  soap::readResponse(xml, itf, op, &back);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->cep(), "01310-100");
  EXPECT_EQ(back[0]->uf(), "SP");
}

}  // namespace
