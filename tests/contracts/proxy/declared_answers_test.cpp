// Answers read through the typed proxies by what their bytes declare, never by what their shape
// suggests: references in UTF-16 without a byte order mark, an item's place given by the element
// that references it, variants by their xsi:type and its namespace, the rpc result by its name,
// numbers by XML Schema's lexical forms, header entries that must be understood, faults with
// references, values given twice and faults out of place. Each answer is read as it says or
// refused. Against gSOAP 2.8's client reading the same bytes: the same reading wherever gSOAP
// reads the answer as it says; a refusal where it reads nothing (a lone string where the array
// belongs) or something else (a Fault as an array item, read as an empty item).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/WSCargas.h"
#include "contracts/WS_CEP.h"
#include "contracts/WS_MDE.h"
#include "contracts/unit_order.h"
#include "soap/proxy.h"

namespace soap = kevra::soap;
namespace cargas = kevra::contracts::WSCargas;
namespace cep = kevra::contracts::WS_CEP;
namespace mde = kevra::contracts::WS_MDE;

namespace {

class DeclaredAnswers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kevra::contracts::initializeUnits(); }
};

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
    "envelope/\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsi=\"http://www.w3.org/2001/"
    "XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns2=\"urn:U_SDM\" xmlns:ns3=\""
    "urn:ActionWebService\">";

// An rpc/encoded answer as gSOAP writes it: `header` (the Header element or nothing), then the
// Body holding the response `op` of `service` with `inResponse`, then `after`.
std::string answer(const std::string& service, const std::string& op, const std::string& inResponse,
                   const std::string& after = "", const std::string& header = "") {
  return kHead + header + "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
         "<ns1:" + op + "Response xmlns:ns1=\"" + service + "\">" + inResponse + "</ns1:" + op + "Response>" + after +
         "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}
std::string ceps(const std::string& inResponse, const std::string& after = "", const std::string& header = "") {
  return answer("urn:U_SDM-ISDMCep", "ConsultaCep", inResponse, after, header);
}
std::string names(const std::string& inResponse, const std::string& after = "") {
  return answer("urn:U_SDM-ISDMCep", "AS_GetProviderNames", inResponse, after);
}
std::string records(const std::string& inResponse) { return answer("urn:U_SDM-ISDMCep", "AS_GetRecords", inResponse); }
std::string notas(const std::string& inResponse, const std::string& after = "") {
  return answer("urn:U_SDM-ISDM", "ConsultaNotasDestinadas", inResponse, after);
}
std::string cargasAnswer(const std::string& codigo) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><AverbarCargaResponse "
         "xmlns=\"http://tempuri.org/\"><AverbarCargaResult xmlns:a=\"http://schemas.datacontract.org/2004/07/"
         "VAV.WebService\"><a:CodigoMensagem>" + codigo + "</a:CodigoMensagem><a:Mensagem>ok</a:Mensagem>"
         "</AverbarCargaResult></AverbarCargaResponse></s:Body></s:Envelope>";
}

std::string cep(const char* code, const char* street) {
  return std::string("<cep xsi:type=\"xsd:string\">") + code + "</cep><endereco xsi:type=\"xsd:string\">" + street +
         "</endereco>";
}
const std::string kPaulista = cep("01310-100", "Avenida Paulista");
const std::string kAugusta = cep("01305-000", "Rua Augusta");
std::string cepArray(int size, const std::string& items, const std::string& more = "") {
  return "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns3:CepStruct[" + std::to_string(size) + "]\"" +
         more + ">" + items + "</return>";
}

// The same text in UTF-16 without a byte order mark, its declaration naming UTF-16.
std::string utf16(std::string xml, bool bigEndian) {
  const std::string from = "encoding=\"UTF-8\"";
  xml.replace(xml.find(from), from.size(), "encoding=\"UTF-16\"");
  std::string out;
  for (std::size_t i = 0; i < xml.size();) {
    const auto c = static_cast<unsigned char>(xml[i]);
    char32_t u = c;
    std::size_t n = 1;
    if (c >= 0xE0) u = c & 0x0F, n = 3;
    else if (c >= 0xC0) u = c & 0x1F, n = 2;
    for (std::size_t k = 1; k < n; ++k) u = (u << 6) | (static_cast<unsigned char>(xml[i + k]) & 0x3F);
    i += n;
    const char hi = char(u >> 8), lo = char(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

std::string show(const soap::AnyValue& v) {
  if (v.array) {
    std::string s = "[";
    for (auto& i : v.items) s += (s.size() > 1 ? ", " : "") + show(i);
    return s + "]";
  }
  return (v.typeNs == soap::ns::kXsd ? std::string() : "{" + v.typeNs + "}") + v.type + " '" + v.text + "'";
}

// What a call reads, as text: the result (and the out parameters), "fault: code|text" or
// "refused: " and the error.
enum class Call { Ceps, Names, Records, Notas, Cargas };
std::string read(Call call, const std::string& body, int status = 200) {
  soap::Transport transport = [&](const soap::Call&) { return soap::Response(status, "text/xml", body); };
  try {
    switch (call) {
      case Call::Ceps: {
        cep::ISDMCepProxy proxy(transport, "http://cep.example/soap");
        std::string s;
        const cep::CepStructArray found = proxy.ConsultaCep("hash", "01310-100", "");
        s = std::to_string(found.size()) + ":";
        for (auto& c : found) s += c ? " " + c->cep() + "|" + c->endereco() + ";" : std::string(" -;");
        return s;
      }
      case Call::Names: {
        cep::ISDMCepProxy proxy(transport, "http://cep.example/soap");
        return show(proxy.AS_GetProviderNames());
      }
      case Call::Records: {
        cep::ISDMCepProxy proxy(transport, "http://cep.example/soap");
        soap::AnyValue params, owner;
        std::int32_t recs = -1;
        const soap::AnyValue rows = proxy.AS_GetRecords("p", -1, 0, "select", params, owner, recs);
        return show(rows) + " RecsOut " + std::to_string(recs);
      }
      case Call::Notas: {
        mde::ISDMProxy proxy(transport, "http://mde.example/soap");
        const mde::NFeStructArray found = proxy.ConsultaNotasDestinadas("g", "12345678000199", "", "", 10, "");
        std::string s = std::to_string(found.size()) + ":";
        for (auto& n : found) s += n ? " " + n->chave() + "|" + std::to_string(n->nnf()) + ";" : std::string(" -;");
        return s;
      }
      case Call::Cargas: {
        cargas::ICargasProxy proxy(transport, "https://cargas.example/ws");
        auto r = proxy.AverbarCarga(17, 0, "", 0, "", cargas::FormaAverbacaoCTE::Definitiva, soap::Decimal("0"));
        return r ? std::to_string(r->CodigoMensagem()) : "null";
      }
    }
  } catch (const soap::Fault& f) {
    return "fault: " + f.code() + "|" + f.text();
  } catch (const soap::Error& e) {
    return std::string("refused: ") + e.what();
  }
  return {};
}

struct Case {
  const char* name;
  Call call;
  std::string body;
  std::string reads;  // the reading; for a refusal "refused: " and words of its error
  int status = 200;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string got = read(c.call, c.body, c.status);
    if (c.reads.rfind("refused: ", 0) == 0) {
      EXPECT_EQ(got.rfind("refused: ", 0), 0u) << c.name << ": " << got;
      EXPECT_NE(got.find(c.reads.substr(9)), std::string::npos) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.reads) << c.name;
    }
  }
}

const std::string kTwoCeps = "2: 01310-100|Avenida Paulista; 01305-000|Rua Augusta;";

TEST_F(DeclaredAnswers, ReferencesAreFoundInEveryEncodingTheParserReads) {
  const std::string cepsByReference =
      ceps("<return href=\"#r\"/>", "<r id=\"r\" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns3:CepStruct[2]\">"
                                    "<item xsi:type=\"ns3:CepStruct\">" + kPaulista + "</item><item href=\"#s\"/></r>"
                                    "<s id=\"s\" xsi:type=\"ns3:CepStruct\">" + kAugusta + "</s>");
  const std::string notasByReference =
      notas("<return href=\"#r\"/>", "<r id=\"r\" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns2:NFeStruct[2]\">"
                                     "<item href=\"#a\"/><item href=\"#b\"/></r><a id=\"a\"><chave>A</chave><nnf>1</nnf>"
                                     "</a><b id=\"b\"><chave>B</chave><nnf>2</nnf></b>");
  const std::string nameByReference = names("<return href=\"#v\"/>", "<v id=\"v\" xsi:type=\"xsd:string\">REFERENCED</v>");
  std::vector<Case> cases;
  for (const auto& [form, convert] :
       std::initializer_list<std::pair<const char*, std::function<std::string(const std::string&)>>>{
           {"UTF-8", [](const std::string& x) { return x; }},
           {"UTF-16 LE", [](const std::string& x) { return utf16(x, false); }},
           {"UTF-16 BE", [](const std::string& x) { return utf16(x, true); }},
           {"UTF-16 LE after a byte order mark", [](const std::string& x) { return "\xFF\xFE" + utf16(x, false); }},
       }) {
    cases.push_back({form, Call::Ceps, convert(cepsByReference), kTwoCeps});
    cases.push_back({form, Call::Notas, convert(notasByReference), "2: A|1; B|2;"});
    cases.push_back({form, Call::Names, convert(nameByReference), "string 'REFERENCED'"});
  }
  check(cases);
}

TEST_F(DeclaredAnswers, AReferencingElementSaysWhereAndWhatItsTargetIs) {
  const std::string target = "<t id=\"t\" SOAP-ENC:position=\"[3]\" xsi:type=\"ns3:CepStruct\">" + kPaulista + "</t>";
  check({
      // gSOAP reads [1]
      {"a position on the item, another on its target", Call::Ceps,
       ceps(cepArray(4, "<item href=\"#t\" SOAP-ENC:position=\"[1]\"/>"), target),
       "4: -; 01310-100|Avenida Paulista; -; -;"},
      // gSOAP reads [0]
      {"a position on the target only", Call::Ceps, ceps(cepArray(4, "<item href=\"#t\"/>"), target),
       "4: 01310-100|Avenida Paulista; -; -; -;"},
      {"the target an item placed in an array of its own", Call::Ceps,
       ceps(cepArray(2, "<item href=\"#p\"/><item href=\"#p\"/>"),
            "<lista xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns3:CepStruct[8]\"><item id=\"p\" "
            "SOAP-ENC:position=\"[7]\" xsi:type=\"ns3:CepStruct\">" + kAugusta + "</item></lista>"),
       "2: 01305-000|Rua Augusta; 01305-000|Rua Augusta;"},
      // the accessor's xsi:type is named in its own scope, not in its target's
      {"an accessor's xsd:int over a text of urn:evil's scope", Call::Names,
       names("<return href=\"#v\" xsi:type=\"q:int\" xmlns:q=\"http://www.w3.org/2001/XMLSchema\"/>",
             "<v id=\"v\" xmlns:q=\"urn:evil\">abc</v>"),
       "refused: 'abc' is not a valid int"},
      {"an accessor's xsd:int over a number", Call::Names,
       names("<return href=\"#v\" xsi:type=\"q:int\" xmlns:q=\"http://www.w3.org/2001/XMLSchema\"/>",
             "<v id=\"v\" xmlns:q=\"urn:evil\">15</v>"),
       "int '15'"},
      {"the target's own type in its own scope", Call::Names,
       names("<return href=\"#v\" xmlns:q=\"http://www.w3.org/2001/XMLSchema\"/>",
             "<v id=\"v\" xsi:type=\"q:int\" xmlns:q=\"urn:evil\">abc</v>"),
       "{urn:evil}int 'abc'"},
  });
}

TEST_F(DeclaredAnswers, VariantsAreWhatTheirTypeDeclares) {
  check({
      {"a structure", Call::Names, names("<return xsi:type=\"ns3:CepStruct\"><a>1</a><b>2</b></return>"),
       "refused: a variant holds a simple value or an array"},
      {"no type, elements", Call::Names, names("<return><a>1</a><b>2</b></return>"),
       "refused: a variant holds a simple value or an array"},
      {"an int holding an element", Call::Names, names("<return xsi:type=\"xsd:int\">5<x>abc</x></return>"),
       "refused: holds no element (<x> found"},
      {"a string holding an element", Call::Names, names("<return xsi:type=\"xsd:string\">abc<x>1</x></return>"),
       "refused: holds no element (<x> found"},
      {"an array by its type", Call::Names,
       names("<return xsi:type=\"SOAP-ENC:Array\"><a xsi:type=\"xsd:int\">1</a><b>dois</b></return>"),
       "[int '1', string 'dois']"},
      {"an array by its arrayType", Call::Names,
       names("<return SOAP-ENC:arrayType=\"xsd:anyType[1]\"><a xsi:type=\"xsd:int\">1</a></return>"), "[int '1']"},
      {"an int of the 1999 XML Schema", Call::Names,
       names("<return xsi:type=\"x:int\" xmlns:x=\"http://www.w3.org/1999/XMLSchema\">abc</return>"),
       "refused: 'abc' is not a valid int"},
      {"an int of the 2000/10 XML Schema", Call::Names,
       names("<return xsi:type=\"x:int\" xmlns:x=\"http://www.w3.org/2000/10/XMLSchema\">7</return>"), "int '7'"},
      {"an int of urn:evil", Call::Names, names("<return xsi:type=\"x:int\" xmlns:x=\"urn:evil\">abc</return>"),
       "{urn:evil}int 'abc'"},
      {"a type of an unbound prefix", Call::Names, names("<return xsi:type=\"x:int\">7</return>"),
       "refused: the prefix 'x' of the type 'x:int' is bound to no namespace"},
      {"untyped items of an int array", Call::Names,
       names("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:int[2]\"><item>1</item><item>abc</item>"
             "</return>"),
       "refused: 'abc' is not a valid int"},
      {"untyped items of an int array, numbers", Call::Names,
       names("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:int[2]\"><item>1</item><item>2</item>"
             "</return>"),
       "[int '1', int '2']"},
      {"an array of arrays", Call::Names,
       names("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:int[][1]\"><item SOAP-ENC:arrayType="
             "\"xsd:int[1]\"><i>4</i></item></return>"),
       "[[int '4']]"},
  });
}

TEST_F(DeclaredAnswers, TheRpcResultIsTheAccessorOfItsName) {
  const std::string one = cepArray(1, "<item xsi:type=\"ns3:CepStruct\">" + kPaulista + "</item>");
  check({
      // gSOAP reads the 1 item of <return>
      {"another accessor before return", Call::Ceps, ceps("<echo xsi:type=\"xsd:string\">hello</echo>" + one),
       "1: 01310-100|Avenida Paulista;"},
      {"the only accessor, of another name", Call::Ceps,
       ceps("<resultado xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns3:CepStruct[1]\"><item>" + kPaulista +
            "</item></resultado>"),
       "1: 01310-100|Avenida Paulista;"},
      {"the only accessor a string", Call::Ceps, ceps("<echo xsi:type=\"xsd:string\">hello</echo>"),
       "refused: an element of type 'xsd:string' where an array belongs"},
      {"the only accessor a text", Call::Ceps, ceps("<echo>hello</echo>"), "refused: an array holds no text ('hello'"},
      {"a structure of text", Call::Ceps, ceps(cepArray(1, "<item xsi:type=\"ns3:CepStruct\">hello</item>")),
       "refused: a structure holds no text ('hello'"},
      {"an int where a structure belongs", Call::Ceps, ceps(cepArray(1, "<item xsi:type=\"xsd:int\">5</item>")),
       "refused: an element of type 'xsd:int' where a structure belongs"},
      // gSOAP reads R and leaves RecsOut as it was
      {"an out parameter's name in another case", Call::Records,
       records("<recsOut xsi:type=\"xsd:int\">5</recsOut><return xsi:type=\"xsd:string\">R</return>"),
       "string 'R' RecsOut -1"},
      {"the out parameter by its name", Call::Records,
       records("<RecsOut xsi:type=\"xsd:int\">5</RecsOut><return xsi:type=\"xsd:string\">R</return>"),
       "string 'R' RecsOut 5"},
      {"the out parameter, then the result of another name", Call::Records,
       records("<RecsOut xsi:type=\"xsd:int\">5</RecsOut><linhas xsi:type=\"xsd:string\">R</linhas>"),
       "string 'R' RecsOut 5"},
      {"the result by reference after another accessor", Call::Ceps,
       ceps("<echo href=\"#e\"/><return href=\"#r\"/>",
            "<e id=\"e\" xsi:type=\"xsd:string\">hello</e><r id=\"r\" xsi:type=\"SOAP-ENC:Array\" "
            "SOAP-ENC:arrayType=\"ns3:CepStruct[1]\"><item>" + kAugusta + "</item></r>"),
       "1: 01305-000|Rua Augusta;"},
  });
}

TEST_F(DeclaredAnswers, NumbersTakeOneSignAtMost) {
  auto nota = [](const char* nnf) {
    return notas("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns2:NFeStruct[1]\"><item><chave>A</chave>"
                 "<nnf xsi:type=\"xsd:int\">" + std::string(nnf) + "</nnf></item></return>");
  };
  auto variant = [](const char* type, const char* text) {
    return names("<return xsi:type=\"xsd:" + std::string(type) + "\">" + text + "</return>");
  };
  check({
      {"rpc +-5", Call::Notas, nota("+-5"), "refused: '+-5' is not a valid int"},
      {"rpc -+5", Call::Notas, nota("-+5"), "refused: '-+5' is not a valid int"},
      {"rpc ++5", Call::Notas, nota("++5"), "refused: '++5' is not a valid int"},
      {"rpc +5", Call::Notas, nota(" +5 "), "1: A|5;"},
      {"rpc -5", Call::Notas, nota("-5"), "1: A|-5;"},
      {"variant int +-5", Call::Names, variant("int", "+-5"), "refused: '+-5' is not a valid int"},
      {"variant long +-5", Call::Names, variant("long", "+-5"), "refused: '+-5' is not a valid long"},
      {"variant double +-1.5", Call::Names, variant("double", "+-1.5"), "refused: '+-1.5' is not a valid double"},
      {"variant double 1e+-3", Call::Names, variant("double", "1e+-3"), "refused: '1e+-3' is not a valid double"},
      {"variant double inf", Call::Names, variant("double", "inf"), "refused: 'inf' is not a valid double"},
      {"variant double 0x1p3", Call::Names, variant("double", "0x1p3"), "refused: '0x1p3' is not a valid double"},
      {"variant double +1.5E-3", Call::Names, variant("double", "+1.5E-3"), "double '+1.5E-3'"},
      {"variant double .5", Call::Names, variant("double", ".5"), "double '.5'"},
      {"variant double -INF", Call::Names, variant("double", "-INF"), "double '-INF'"},
      {"document/literal +-3", Call::Cargas, cargasAnswer("+-3"), "refused: '+-3' is not a valid int"},
      {"document/literal +3", Call::Cargas, cargasAnswer("+3"), "3"},
  });
}

TEST_F(DeclaredAnswers, AnswersAreReadOnlyWhereTheirHeaderAndFaultsAllowIt) {
  const std::string one = cepArray(1, "<item>" + kPaulista + "</item>");
  auto header = [](const std::string& entry) { return "<SOAP-ENV:Header>" + entry + "</SOAP-ENV:Header>"; };
  const std::string faultWithReference =
      kHead + std::string("<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                          "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring href=\"#f\"/><detail><x>1"
                          "</x></detail></SOAP-ENV:Fault><multiRef id=\"f\">erro</multiRef></SOAP-ENV:Body>"
                          "</SOAP-ENV:Envelope>");
  const std::string fault = "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>erro</faultstring>"
                            "</SOAP-ENV:Fault>";
  check({
      // SOAP 1.1 4.2.3; gSOAP fails the call with SOAP-ENV:MustUnderstand
      {"an entry that must be understood", Call::Ceps,
       ceps(one, "", header("<t:Transacao xmlns:t=\"urn:t\" SOAP-ENV:mustUnderstand=\"1\">5</t:Transacao>")),
       "fault: SOAP-ENV:MustUnderstand|the header entry Transacao of namespace \"urn:t\" must be understood, and it is "
       "not"},
      {"an entry that must be understood, the next actor's", Call::Ceps,
       ceps(one, "", header("<t:T xmlns:t=\"urn:t\" SOAP-ENV:mustUnderstand=\"true\" SOAP-ENV:actor=\"http://"
                            "schemas.xmlsoap.org/soap/actor/next\"/>")),
       "fault: SOAP-ENV:MustUnderstand|the header entry T of namespace \"urn:t\" must be understood, and it is not"},
      {"an entry for another actor", Call::Ceps,
       ceps(one, "", header("<t:T xmlns:t=\"urn:t\" SOAP-ENV:mustUnderstand=\"1\" SOAP-ENV:actor=\"urn:outro\"/>")),
       "1: 01310-100|Avenida Paulista;"},
      {"an entry that need not be understood", Call::Ceps,
       ceps(one, "", header("<t:T xmlns:t=\"urn:t\" SOAP-ENV:mustUnderstand=\"0\"/>")), "1: 01310-100|Avenida Paulista;"},
      {"a fault whose text is a reference, status 500", Call::Ceps, faultWithReference, "fault: SOAP-ENV:Server|erro",
       500},
      {"a fault whose text is a reference, status 200", Call::Ceps, faultWithReference, "fault: SOAP-ENV:Server|erro"},
      {"a fault in the Header", Call::Ceps, ceps(one, "", header(fault)),
       "refused: a SOAP Fault inside the SOAP Header"},
      {"a fault in the Header, status 500", Call::Ceps, ceps(one, "", header(fault)),
       "refused: HTTP status 500", 500},
      {"a fault as an item", Call::Ceps, ceps(cepArray(1, fault)), "refused: a SOAP Fault inside ConsultaCepResult"},
      {"a fault as a member", Call::Ceps, ceps(cepArray(1, "<item>" + fault + "</item>")),
       "refused: a SOAP Fault inside"},
  });
}

// A value given twice is read the first time, as gSOAP reads it: members, a fault's texts, out
// parameters and the result alike.
TEST_F(DeclaredAnswers, AValueGivenTwiceIsReadTheFirstTime) {
  check({
      {"a member", Call::Notas,
       notas("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns2:NFeStruct[1]\"><item><chave>A</chave>"
             "<nnf>1</nnf><chave>B</chave><nnf>2</nnf></item></return>"),
       "1: A|1;"},
      {"a member by reference", Call::Notas,
       notas("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns2:NFeStruct[1]\"><item href=\"#n\"/></return>",
             "<n id=\"n\"><nnf>1</nnf><nnf>2</nnf><chave href=\"#c\"/><chave>D</chave></n><c id=\"c\">C</c>"),
       "1: C|1;"},
      {"faultstring and faultcode", Call::Ceps,
       kHead + std::string("<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>primeiro"
                           "</faultstring><faultcode>SOAP-ENV:Server</faultcode><faultstring>segundo</faultstring>"
                           "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>"),
       "fault: SOAP-ENV:Client|primeiro", 500},
      {"an out parameter", Call::Records,
       records("<return xsi:type=\"xsd:string\">R</return><RecsOut xsi:type=\"xsd:int\">2</RecsOut><RecsOut "
               "xsi:type=\"xsd:int\">3</RecsOut>"),
       "string 'R' RecsOut 2"},
      {"an out parameter, before the result of another name", Call::Records,
       records("<RecsOut xsi:type=\"xsd:int\">2</RecsOut><RecsOut xsi:type=\"xsd:int\">3</RecsOut><linhas "
               "xsi:type=\"xsd:string\">R</linhas>"),
       "string 'R' RecsOut 2"},
      {"the result", Call::Records,
       records("<return xsi:type=\"xsd:string\">R</return><return xsi:type=\"xsd:string\">S</return>"),
       "string 'R' RecsOut -1"},
  });
}

}  // namespace
