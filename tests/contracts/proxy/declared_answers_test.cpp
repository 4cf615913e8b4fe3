// Answers read through the typed proxies by what their bytes declare, never by what their shape
// suggests: references in UTF-16 without a byte order mark, an item's place given by the element
// that references it, variants by their xsi:type and its namespace, the rpc result by its name,
// numbers by XML Schema's lexical forms, header entries that must be understood, faults with
// references, values given twice and faults out of place, the instance namespace of XML Schema's
// drafts, the encoding the transport names, the item types of arrays of arrays and the out
// parameters an answer leaves out. Each answer is read as it says or refused. Against gSOAP
// 2.8's client reading the same bytes: the same reading wherever gSOAP reads the answer as it
// says; a refusal where it reads nothing (a lone string where the array belongs) or something
// else (a Fault as an array item, read as an empty item). Fixtures marked "gSOAP's" are bytes a
// gSOAP 2.8 server wrote; the others are written by hand in the peers' styles, where gSOAP
// cannot write the form.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/WSCargas.h"
#include "contracts/WSIntegracaoRavex.h"
#include "contracts/WS_CEP.h"
#include "contracts/WS_MDE.h"
#include "contracts/unit_order.h"
#include "soap/proxy.h"

namespace soap = kevra::soap;
namespace cargas = kevra::contracts::WSCargas;
namespace cep = kevra::contracts::WS_CEP;
namespace mde = kevra::contracts::WS_MDE;
namespace rx = kevra::contracts::WSIntegracaoRavex;

namespace {

// Registers the contracts once for the suite. The tests share nothing else: they build answers as
// text, and read() below gives each its own proxy and a transport that returns that text, so no
// network is involved and the order of the tests does not matter.
class DeclaredAnswers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kevra::contracts::initializeUnits(); }
};

// Other helpers edit this text by searching it, so its spelling matters. The line break after the
// XML declaration marks where the declaration is cut off, utf16() replaces encoding="UTF-8", and
// the draft test changes the year in the xsi and xsd namespaces. The prefix ns1 is left to the
// response element, which binds it to its own service.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
    "envelope/\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsi=\"http://www.w3.org/2001/"
    "XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns2=\"urn:U_SDM\" xmlns:ns3=\""
    "urn:ActionWebService\">";

// An rpc/encoded answer as gSOAP writes it: `header` (the Header element or nothing), then the
// Body holding the response `op` of `service` with `inResponse`, then `after`.
std::string answer(const std::string& service, const std::string& op, const std::string& inResponse,
                   const std::string& after = "", const std::string& header = "") {
  // What is passed as after lands beside the response element, still inside the Body. That is
  // where the targets of href references go, so a case puts the reference in inResponse and its
  // target in after.
  return kHead + header + "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
         "<ns1:" + op + "Response xmlns:ns1=\"" + service + "\">" + inResponse + "</ns1:" + op + "Response>" + after +
         "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}
// The result is an array of structures; the cases use it where the place, type or absence of an
// item matters.
std::string ceps(const std::string& inResponse, const std::string& after = "", const std::string& header = "") {
  return answer("urn:U_SDM-ISDMCep", "ConsultaCep", inResponse, after, header);
}
// The result of this operation is a variant, so its type comes from the answer and not from the
// contract. That makes it the probe for how xsi:type and arrayType are taken.
std::string names(const std::string& inResponse, const std::string& after = "") {
  return answer("urn:U_SDM-ISDMCep", "AS_GetProviderNames", inResponse, after);
}
// This operation has a result and the out parameter RecsOut, so it shows how the accessors of one
// response are told apart.
std::string records(const std::string& inResponse) { return answer("urn:U_SDM-ISDMCep", "AS_GetRecords", inResponse); }
// Belongs to the other service, hence the namespace without "Cep". Its documents have an integer
// member, nnf, beside the text chave.
std::string notas(const std::string& inResponse, const std::string& after = "") {
  return answer("urn:U_SDM-ISDM", "ConsultaNotasDestinadas", inResponse, after);
}
// A document/literal answer: no encoding style and no xsi:type, the response in a default
// namespace and the result's members in another. The code is inserted as text, so a case can send
// a number that is not well formed.
std::string cargasAnswer(const std::string& codigo) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><AverbarCargaResponse "
         "xmlns=\"http://tempuri.org/\"><AverbarCargaResult xmlns:a=\"http://schemas.datacontract.org/2004/07/"
         "VAV.WebService\"><a:CodigoMensagem>" + codigo + "</a:CodigoMensagem><a:Mensagem>ok</a:Mensagem>"
         "</AverbarCargaResult></AverbarCargaResponse></s:Body></s:Envelope>";
}

// Writes two members of the structure, the two that read() prints.
std::string cep(const char* code, const char* street) {
  return std::string("<cep xsi:type=\"xsd:string\">") + code + "</cep><endereco xsi:type=\"xsd:string\">" + street +
         "</endereco>";
}
const std::string kPaulista = cep("01310-100", "Avenida Paulista");
const std::string kAugusta = cep("01305-000", "Rua Augusta");
// The declared size is independent of the items given. With size 4 and one item the reader has to
// provide four places, and the three not filled show as "-".
std::string cepArray(int size, const std::string& items, const std::string& more = "") {
  return "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns3:CepStruct[" + std::to_string(size) + "]\"" +
         more + ">" + items + "</return>";
}

// The same text in UTF-16 without a byte order mark, its declaration naming UTF-16.
std::string utf16(std::string xml, bool bigEndian) {
  // Works on a copy, and the text must contain this declaration: without it find returns npos and
  // replace throws.
  const std::string from = "encoding=\"UTF-8\"";
  xml.replace(xml.find(from), from.size(), "encoding=\"UTF-16\"");
  // Decodes each UTF-8 sequence to its code point and writes that as one 16-bit unit. One unit is
  // enough up to U+FFFF, so the input must keep to sequences of at most three bytes.
  std::string out;
  for (std::size_t i = 0; i < xml.size();) {
    const auto c = static_cast<unsigned char>(xml[i]);
    char32_t u = c;
    std::size_t n = 1;
    // The lead byte tells the length: from 0xE0 three bytes with four payload bits, from 0xC0 two
    // bytes with five, otherwise the byte is the character. The larger bound must be tested first,
    // since it satisfies the smaller one too.
    if (c >= 0xE0) u = c & 0x0F, n = 3;
    else if (c >= 0xC0) u = c & 0x1F, n = 2;
    // A continuation byte adds six bits. For "ç", bytes C3 A7, u starts as 3 and becomes 3 * 64 +
    // 0x27 = 0xE7.
    for (std::size_t k = 1; k < n; ++k) u = (u << 6) | (static_cast<unsigned char>(xml[i + k]) & 0x3F);
    i += n;
    // The two halves are the same for both orders and only their sequence differs: 0x00E7 is
    // written 00 E7 in big endian and E7 00 in little endian.
    const char hi = char(u >> 8), lo = char(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Renders a variant so that nesting, type and namespace are visible in one string. Arrays recurse,
// as in "[[int '1', int '3'], [int '2']]".
std::string show(const soap::AnyValue& v) {
  if (v.array) {
    std::string s = "[";
    // A length above 1 means that something already follows the opening bracket, so the comma goes
    // between items and an empty array prints "[]".
    for (auto& i : v.items) s += (s.size() > 1 ? ", " : "") + show(i);
    return s + "]";
  }
  // The current XML Schema namespace is left out and another one is shown in braces. An expected
  // "int '7'" therefore claims the namespace too, and "{urn:evil}int 'abc'" is a different type
  // that merely has the same local name.
  return (v.typeNs == soap::ns::kXsd ? std::string() : "{" + v.typeNs + "}") + v.type + " '" + v.text + "'";
}

// What a call reads, as text: the result (and the out parameters), "fault: code|text" or
// "refused: " and the error. `type` is the answer's HTTP content type.
enum class Call { Ceps, Names, Records, Notas, Cargas, Ravex };
// Turns the outcome of a call into one string, so that results, faults and refusals can stand in
// one table of cases. Exceptions other than the two kinds caught pass through and fail the test.
std::string read(Call call, const std::string& body, int status = 200, const std::string& type = "text/xml") {
  // Ignores the request and returns the prepared answer. It refers to the parameters of this
  // function, which outlive the proxies made below.
  soap::Transport transport = [&](const soap::Call&) { return soap::Response(status, type, body); };
  try {
    switch (call) {
      case Call::Ceps: {
        cep::ISDMCepProxy proxy(transport, "http://cep.example/soap");
        std::string s;
        const cep::CepStructArray found = proxy.ConsultaCep("hash", "01310-100", "");
        // The count comes first, so an array with the right items but too many places is noticed.
        // Two filled places print as "2: a|b; c|d;".
        s = std::to_string(found.size()) + ":";
        // A place without an object prints "-", which is not the same as an object with empty
        // members, printed "|". Cases on nil and sparse arrays depend on the difference.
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
        // Starts at -1 so that an expected "RecsOut 0" proves that the call wrote zero into it;
        // left alone, the variable would print -1.
        std::int32_t recs = -1;
        const soap::AnyValue rows = proxy.AS_GetRecords("p", -1, 0, "select", params, owner, recs);
        return show(rows) + " RecsOut " + std::to_string(recs);
      }
      case Call::Notas: {
        mde::ISDMProxy proxy(transport, "http://mde.example/soap");
        const mde::NFeStructArray found = proxy.ConsultaNotasDestinadas("g", "12345678000199", "", "", 10, "");
        std::string s = std::to_string(found.size()) + ":";
        // An integer the document does not give prints as 0, so "Z|0" is a document with a chave
        // and no nnf.
        for (auto& n : found) s += n ? " " + n->chave() + "|" + std::to_string(n->nnf()) + ";" : std::string(" -;");
        return s;
      }
      case Call::Cargas: {
        cargas::ICargasProxy proxy(transport, "https://cargas.example/ws");
        auto r = proxy.AverbarCarga(17, 0, "", 0, "", cargas::FormaAverbacaoCTE::Definitiva, soap::Decimal("0"));
        // The result is a pointer and may be null, which prints as "null" and not as a code.
        return r ? std::to_string(r->CodigoMensagem()) : "null";
      }
      case Call::Ravex: {
        // Goes through the HTTP GET binding, whose answer is the bare result element without an
        // envelope. This lets the encoding cases cover that way of reading as well.
        rx::SiviraFullWebServiceHttpGetProxy proxy(transport, "http://ravex.example/Service.asmx");
        auto r = proxy.Autenticar("u", "p");
        return r ? std::to_string(r->Id()) + " " + r->Mensagem() : "null";
      }
    }
  } catch (const soap::Fault& f) {
    // Handlers are tried in the order written, and this one must stay ahead of the general error,
    // so that a fault sent by the peer prints as "fault:" and not as a refusal.
    return "fault: " + f.code() + "|" + f.text();
  } catch (const soap::Error& e) {
    return std::string("refused: ") + e.what();
  }
  // Reached when the switch matches no case; a new value of Call without a case would print as an
  // empty string.
  return {};
}

// One answer and what reading it must give. The two members with defaults stand last, so that a
// case can leave them out or give just the status.
struct Case {
  // Appears in the failure message, since all cases of a table run from the same line of code.
  const char* name;
  Call call;
  std::string body;
  // A reading or a fault is compared whole. After "refused: " a part of the error is enough, so
  // the wording around it may change.
  std::string reads;  // the reading; for a refusal "refused: " and words of its error
  int status = 200;
  // Without a charset here the encoding is settled by the text itself; the encoding cases add one.
  std::string type = "text/xml";  // the HTTP content type
};

// Runs the whole table and reports through EXPECT, so one failing case does not hide those after
// it.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string got = read(c.call, c.body, c.status, c.type);
    // The expectation decides the branch: one starting with "refused: " asks for an error and some
    // words of it, another text for equality.
    if (c.reads.rfind("refused: ", 0) == 0) {
      EXPECT_EQ(got.rfind("refused: ", 0), 0u) << c.name << ": " << got;
      // Skips the nine characters of "refused: " and looks for the rest anywhere in the outcome,
      // because the error may put words such as a member's name before them.
      EXPECT_NE(got.find(c.reads.substr(9)), std::string::npos) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.reads) << c.name;
    }
  }
}

// The first array item is kPaulista and the second kAugusta, in the form read() prints them.
const std::string kTwoCeps = "2: 01310-100|Avenida Paulista; 01305-000|Rua Augusta;";

// Bodies a gSOAP 2.8 server wrote (soapcpp2 -e services of the same contracts).
const char* const kGsoapEnvelope =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
    "envelope/\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsi=\"http://www.w3.org/2001/"
    "XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns1=\"urn:U_SDM-ISDMCep\"><SOAP-ENV:"
    "Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
// The result is a reference to a string beside the response, and there is no RecsOut, so the case
// shows what an absent out parameter becomes.
const std::string kGsoapRecordsWithoutRecsOut =
    kGsoapEnvelope + std::string("<ns1:AS_GetRecordsResponse><return href=\"#_1\"/></ns1:AS_GetRecordsResponse><id "
                                 "id=\"_1\" xsi:type=\"xsd:string\">R</id></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n");
// "xsd:int[][2]" declares two items that are themselves arrays of int. The inner arrays state
// sizes 2 and 1, while their numbers carry no type and take it from the array around them.
const std::string kGsoapArraysOfInts =
    kGsoapEnvelope + std::string("<ns1:AS_GetProviderNamesResponse><return href=\"#_1\"/></ns1:AS_GetProviderNames"
                                 "Response><id id=\"_1\" SOAP-ENC:arrayType=\"xsd:int[][2]\"><item SOAP-ENC:arrayType="
                                 "\"xsd:int[2]\"><item>1</item><item>3</item></item><item SOAP-ENC:arrayType=\"xsd:int[1]"
                                 "\"><item>2</item></item></id></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n");
// ... with the namespaces of XML Schema's 1999 draft in its namespace table
const std::string kGsoap1999Int =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
    "envelope/\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsi=\"http://www.w3.org/1999/"
    "XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\" xmlns:ns3=\"urn:ActionWebService\" xmlns:ns2="
    "\"urn:U_SDM\" xmlns:ns1=\"urn:U_SDM-ISDMCep\" xmlns:ns5=\"urn:U_SDM-ISDM\" xmlns:ns4=\"http://tempuri.org/\"><SOAP-"
    "ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><ns1:AS_GetProviderNamesResponse>"
    "<return href=\"#_1\"/></ns1:AS_GetProviderNamesResponse><id id=\"_1\" xsi:type=\"xsd:int\">5</id></SOAP-ENV:Body>"
    "</SOAP-ENV:Envelope>\r\n";

// The same three answers are read in four encodings with the same expected text, twelve cases in
// all. In UTF-16 a zero byte stands between the letters of "href", so looking for the plain bytes
// of that word would find no reference and the targets would be lost.
TEST_F(DeclaredAnswers, ReferencesAreFoundInEveryEncodingTheParserReads) {
  // References stand at two levels: the result points to the array r, whose first item is written
  // in place and whose second points on to s. Both kinds of item must end up in one array, in
  // order.
  const std::string cepsByReference =
      ceps("<return href=\"#r\"/>", "<r id=\"r\" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns3:CepStruct[2]\">"
                                    "<item xsi:type=\"ns3:CepStruct\">" + kPaulista + "</item><item href=\"#s\"/></r>"
                                    "<s id=\"s\" xsi:type=\"ns3:CepStruct\">" + kAugusta + "</s>");
  // Both items are references and their targets carry no xsi:type, so the structure's type has to
  // come from the array that refers to them.
  const std::string notasByReference =
      notas("<return href=\"#r\"/>", "<r id=\"r\" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns2:NFeStruct[2]\">"
                                     "<item href=\"#a\"/><item href=\"#b\"/></r><a id=\"a\"><chave>A</chave><nnf>1</nnf>"
                                     "</a><b id=\"b\"><chave>B</chave><nnf>2</nnf></b>");
  // A variant has no type in the contract, so here both the type and the text must be taken from
  // the target.
  const std::string nameByReference = names("<return href=\"#v\"/>", "<v id=\"v\" xsi:type=\"xsd:string\">REFERENCED</v>");
  std::vector<Case> cases;
  // The conversions are lambdas of different types; std::function gives them the one type that the
  // list needs.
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

// A reference has two elements, the one holding the href and the one holding the content. The
// place in the array is the first one's business; a type may be on either, and its prefix is
// resolved where the attribute is written.
TEST_F(DeclaredAnswers, AReferencingElementSaysWhereAndWhatItsTargetIs) {
  // The target claims place 3, so a reader that took the position from it would put the address in
  // the last of four places. The expected texts have it at 1, given by the item, and at 0, where
  // the item gives none.
  const std::string target = "<t id=\"t\" SOAP-ENC:position=\"[3]\" xsi:type=\"ns3:CepStruct\">" + kPaulista + "</t>";
  // Further down, one target is used twice although its own position, 7, lies outside the array of
  // two. In the type cases q means XML Schema on the accessor and urn:evil on the target: the
  // accessor's q:int checks the text as a number and refuses "abc", while the target's own q:int
  // is a foreign type and keeps it.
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

// A variant is read by its declared type alone. Child elements do not make it an array: that takes
// an xsi:type of Array or an arrayType, and either is enough. Without one of them, child elements
// are refused even under no type at all.
TEST_F(DeclaredAnswers, VariantsAreWhatTheirTypeDeclares) {
  // Untyped simple content reads as a string, as "dois" does. The int of the 1999 and 2000/10
  // schemas is checked like today's and prints without a namespace, so it is stored under the
  // current one. The int of urn:evil keeps its namespace and is not checked. An unbound prefix is
  // refused, because no namespace can be given to the type.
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

// The result is the accessor named return, wherever it stands. If there is none, an accessor that
// is not an out parameter is taken, whatever its name. Once chosen it must fit the contract: a
// string or plain text where an array belongs is refused, not read as an empty array.
TEST_F(DeclaredAnswers, TheRpcResultIsTheAccessorOfItsName) {
  const std::string one = cepArray(1, "<item xsi:type=\"ns3:CepStruct\">" + kPaulista + "</item>");
  // Names are compared with their case, so recsOut is not RecsOut and its 5 is passed over, which
  // leaves 0. With RecsOut recognised, linhas is what remains and becomes the result. In the last
  // case both accessors are references, and the name still decides before the targets are looked
  // at.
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
      // gSOAP reads R and 0: an out parameter the answer leaves out is emptied
      {"an out parameter's name in another case", Call::Records,
       records("<recsOut xsi:type=\"xsd:int\">5</recsOut><return xsi:type=\"xsd:string\">R</return>"),
       "string 'R' RecsOut 0"},
      {"gSOAP's answer leaving the out parameter out", Call::Records, kGsoapRecordsWithoutRecsOut,
       "string 'R' RecsOut 0"},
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

// The same forms go through three readers: a member of an encoded structure, a variant and a
// document/literal member. A second sign is refused by each, though a lenient parser might skip
// the first and accept the rest.
TEST_F(DeclaredAnswers, NumbersTakeOneSignAtMost) {
  // The number is given as text and wrapped in a std::string, so that the literals around it can
  // be joined with +.
  auto nota = [](const char* nnf) {
    return notas("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns2:NFeStruct[1]\"><item><chave>A</chave>"
                 "<nnf xsi:type=\"xsd:int\">" + std::string(nnf) + "</nnf></item></return>");
  };
  // Takes the type as well, so int, long and double can each be tried on the same kind of text.
  auto variant = [](const char* type, const char* text) {
    return names("<return xsi:type=\"xsd:" + std::string(type) + "\">" + text + "</return>");
  };
  // A member is converted, so " +5 " comes out as 5 with its blanks dropped. A variant is checked
  // but keeps its text: '+1.5E-3' prints as sent. XML Schema spells infinity INF in capitals and
  // has no hexadecimal form, hence the refusal of "inf" and "0x1p3", which C's strtod would take.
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

// Three things can keep a well-formed answer from being read: a header entry that must be
// understood, a fault in its proper place, and a fault anywhere else. The body used with the
// headers is a good one, so the outcome depends on the header alone.
TEST_F(DeclaredAnswers, AnswersAreReadOnlyWhereTheirHeaderAndFaultsAllowIt) {
  const std::string one = cepArray(1, "<item>" + kPaulista + "</item>");
  // Wraps one entry in a Header element, which ceps() then places before the Body.
  auto header = [](const std::string& entry) { return "<SOAP-ENV:Header>" + entry + "</SOAP-ENV:Header>"; };
  // The text of the fault is itself a reference, to an element beside the Fault in the Body. It
  // has to be followed before the fault is reported, otherwise the text would come out empty.
  const std::string faultWithReference =
      kHead + std::string("<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                          "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring href=\"#f\"/><detail><x>1"
                          "</x></detail></SOAP-ENV:Fault><multiRef id=\"f\">erro</multiRef></SOAP-ENV:Body>"
                          "</SOAP-ENV:Envelope>");
  // A complete fault for use in the wrong places: in the Header, as an array item and inside an
  // item.
  const std::string fault = "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>erro</faultstring>"
                            "</SOAP-ENV:Fault>";
  // The mustUnderstand cases fail with a fault made on this side, in the form of one from the
  // peer. "1" and "true" both count, and the entry concerns this reader if it names no actor or
  // the next one; an entry for urn:outro does not stop the reading. A fault outside its place is
  // refused, not reported as a fault, and at status 500 the status is the reason given.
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
  // The later value is passed over without an error. In the first case B and 2 follow A and 1 and
  // change nothing. In the second the first chave is a reference, and its target C still comes
  // before the D written in place. For a fault, code and text are settled separately, each by its
  // first element.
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
       "string 'R' RecsOut 0"},
  });
}

// Older toolkits write the instance namespace of XML Schema's 1999 draft, and xsi:null for nil;
// some write xsi:null in today's namespace. gSOAP reads each as today's xsi:nil and xsi:type.
TEST_F(DeclaredAnswers, TheInstanceNamespaceOfXmlSchemasDraftsIsRead) {
  // Moves an answer to the 1999 namespaces by changing the year in the two bindings of the
  // envelope. It takes its text by value, since it edits it.
  auto draft = [](std::string xml) {
    // The closing quote in the second pattern keeps it from matching the instance namespace, which
    // begins with the same words. Both patterns are in kHead; replace changes four characters, so
    // the length of the text stays the same.
    for (const std::string from : {"2001/XMLSchema-instance", "2001/XMLSchema\""})
      xml.replace(xml.find(from), 4, "1999");
    return xml;
  };
  // Follows the item under test in each array, so "A|1;" at the end shows that reading went on
  // correctly after a nil item.
  const std::string nota = "<item><chave>A</chave><nnf>1</nnf></item>";
  // Declares two places: the first for the item being tested, the second for the ordinary one.
  auto two = [&](const std::string& first) {
    return notas("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns2:NFeStruct[2]\">" + first + nota +
                 "</return>");
  };
  // A nil item leaves its place without an object, printed "-". With xsi:null="0" the item is read
  // as usual, giving Z and the default 0. A null attribute of urn:outro means nothing to the
  // reader, so that item is an object with empty members, printed "|0". An integer member has no
  // way to be nil and is refused, with its name in the error.
  check({
      {"gSOAP's int variant", Call::Names, kGsoap1999Int, "int '5'"},
      {"an int variant holding abc", Call::Names, draft(names("<return xsi:type=\"xsd:int\">abc</return>")),
       "refused: 'abc' is not a valid int"},
      {"a null item, xsi:null of 1999", Call::Notas, draft(two("<item xsi:null=\"1\"/>")), "2: -; A|1;"},
      {"a nil item, xsi:nil of 1999", Call::Notas, draft(two("<item xsi:nil=\"true\"/>")), "2: -; A|1;"},
      {"a null item, xsi:null of 2001", Call::Notas, two("<item xsi:null=\"1\"/>"), "2: -; A|1;"},
      {"xsi:null of 2000/10", Call::Notas,
       two("<item xmlns:i=\"http://www.w3.org/2000/10/XMLSchema-instance\" i:null=\"true\"/>"), "2: -; A|1;"},
      {"xsi:null=\"0\"", Call::Notas, two("<item xsi:null=\"0\"><chave>Z</chave></item>"), "2: Z|0; A|1;"},
      {"a null int member", Call::Notas, draft(two("<item><chave>Z</chave><nnf xsi:null=\"1\"/></item>")),
       "refused: nnf: xsi:nil on a value that cannot be nil"},
      {"null of another namespace", Call::Notas, two("<item xmlns:o=\"urn:outro\" o:null=\"1\"/>"), "2: |0; A|1;"},
  });
}

// RFC 7303: a byte order mark, else the charset of the HTTP content type, else the XML
// declaration names the encoding. gSOAP reads by the declaration alone and takes bytes that are
// no UTF-8 for Latin-1 characters: where it reads otherwise, it is said.
TEST_F(DeclaredAnswers, TheEncodingTheTransportNamesHoldsOverTheDeclaration) {
  // Builds a one-item answer around raw bytes for the street, then cuts off the declaration up to
  // the first line break and puts the given one in its place. By default there is none, so the
  // encoding must come from elsewhere.
  auto street = [](const std::string& name, const std::string& declaration = "") {
    std::string xml = ceps(cepArray(1, "<item xsi:type=\"ns3:CepStruct\">" + cep("01310-100", name.c_str()) + "</item>"));
    return xml.replace(0, xml.find('\n') + 1, declaration);
  };
  // The literal is split after \xE7 because a hexadecimal escape takes in as many digits as
  // follow, and the "a" would become part of it.
  const std::string latin1 = street("Pra\xE7" "a da S\xE9");  // no XML declaration
  // The bytes 0x93, 0x94, 0x96, 0x80 and 0x8C are control codes in ISO-8859-1, but quotation
  // marks, a dash, the euro sign and Œ in windows-1252. The text therefore tells the two encodings
  // apart, which ç and é alone could not do.
  const std::string cp1252 = street("Pra\xE7" "a \x93S\xE9\x94 \x96 \x80 \x8C");
  // What both windows-1252 cases must give, one with the encoding declared in the text and one
  // with it given by the transport. The literal is in UTF-8, the form in which strings are handed
  // back.
  const std::string read1252 = "1: 01310-100|Praça “Sé” – € Œ;";
  // Has no declaration and three accented Latin-1 bytes, so it reads correctly only if the
  // transport's charset is applied to faults at status 500 as well.
  const std::string fault500 = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-"
                               "ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Opera\xE7\xE3o "
                               "inv\xE1lida</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  // The bare element of an HTTP binding, without envelope or declaration, for the same check on
  // that way of reading.
  const std::string bare = "<Retorno xmlns=\"http://tempuri.org/sivirafull/Service.asmx\"><Id>7</Id><Mensagem>Opera\xE7\xE3o"
                           "</Mensagem></Retorno>";
  std::string utf16le;  // UTF-16 LE, no byte order mark, no declaration
  // Adding a zero byte after each byte gives UTF-16 LE as long as the text is plain ASCII, which
  // this answer is. The function utf16() is of no use for it, since it needs a declaration to
  // rewrite.
  for (char c : street("Paulista")) utf16le += std::string{c, '\0'};
  // Drops the first line, which is the XML declaration, and leaves the rest as it was.
  auto undeclared = [](const std::string& xml) { return xml.substr(xml.find('\n') + 1); };
  std::string referencesUtf16le;  // the same, the array and an item referenced
  // Again pure ASCII, with a reference to the array and another to its item, so following
  // references is tried on text whose encoding is known from the transport alone.
  for (char c : undeclared(ceps("<return href=\"#r\"/>", "<r id=\"r\" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType="
                                "\"ns3:CepStruct[1]\"><item href=\"#s\"/></r><s id=\"s\">" + kAugusta + "</s>")))
    referencesUtf16le += std::string{c, '\0'};
  // the result after another accessor, whose text is no UTF-8
  const std::string another = undeclared(ceps("<echo xsi:type=\"xsd:string\">ol\xE1</echo>" +
                                              cepArray(1, "<item xsi:type=\"ns3:CepStruct\">" + kAugusta + "</item>")));
  // The cases go through the order of precedence: a byte order mark beats the charset, and the
  // charset beats the declaration. A declaration of UTF-16 over bytes that are plainly UTF-8 is
  // not believed, even when the transport repeats it, but UTF-16 text under a charset of
  // ISO-8859-1 is refused. So are a byte without a character, 0x81, and an encoding the parser
  // does not know, where a guess would give wrong text.
  check({
      {"ISO-8859-1 given, no declaration", Call::Ceps, latin1, "1: 01310-100|Praça da Sé;", 200,
       "text/xml; charset=ISO-8859-1"},
      {"... as a quoted name", Call::Ceps, latin1, "1: 01310-100|Praça da Sé;", 200,
       "text/xml;charset=\"iso-8859-1\"; action=\"urn:x\""},
      // gSOAP reads "Praça da Sé"
      {"... not given", Call::Ceps, latin1, "refused: invalid UTF-8"},
      {"a fault at 500, ISO-8859-1 given", Call::Ceps, fault500, "fault: SOAP-ENV:Server|Operação inválida", 500,
       "text/xml; charset=ISO-8859-1"},
      {"an HTTP binding's answer, ISO-8859-1 given", Call::Ravex, bare, "7 Operação", 200,
       "text/xml; charset=iso-8859-1"},
      // gSOAP reads "Praça S" and other characters for the ones of 0x80-0x9F
      {"windows-1252 declared", Call::Ceps,
       street("Pra\xE7" "a \x93S\xE9\x94 \x96 \x80 \x8C", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"), read1252},
      // gSOAP fails the read
      {"windows-1252 given", Call::Ceps, cp1252, read1252, 200, "text/xml; charset=windows-1252"},
      {"a byte windows-1252 has no character for", Call::Ceps, street("S\x81", "<?xml version='1.0' encoding='cp1252'?>"),
       "refused: the byte 0x81 is no character of windows-1252"},
      // as .NET's StringWriter writes a declaration, and gSOAP reads it
      {"UTF-8 under a UTF-16 declaration", Call::Ceps,
       street("Praça da Sé", "<?xml version=\"1.0\" encoding=\"utf-16\"?>"), "1: 01310-100|Praça da Sé;"},
      {"... and UTF-16 given", Call::Ceps, street("Praça da Sé", "<?xml version=\"1.0\" encoding=\"utf-16\"?>"),
       "1: 01310-100|Praça da Sé;", 200, "text/xml; charset=utf-16"},
      // gSOAP reads by the declaration: "PraÃ§a da SÃ©"
      {"UTF-8 given over a Latin-1 declaration", Call::Ceps,
       street("Praça da Sé", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"), "1: 01310-100|Praça da Sé;", 200,
       "text/xml; charset=utf-8"},
      {"a UTF-8 byte order mark over ISO-8859-1 given", Call::Ceps, "\xEF\xBB\xBF" + street("Praça da Sé"),
       "1: 01310-100|Praça da Sé;", 200, "text/xml; charset=ISO-8859-1"},
      {"a UTF-16 byte order mark over ISO-8859-1 given", Call::Ceps, "\xFF\xFE" + utf16le,
       "1: 01310-100|Paulista;", 200, "text/xml; charset=ISO-8859-1"},
      {"UTF-16 given, no byte order mark nor declaration", Call::Ceps, utf16le, "1: 01310-100|Paulista;", 200,
       "text/xml; charset=UTF-16"},
      {"... with references", Call::Ceps, referencesUtf16le, "1: 01305-000|Rua Augusta;", 200,
       "text/xml; charset=utf-16"},
      {"ISO-8859-1 given, the result after another accessor", Call::Ceps, another, "1: 01305-000|Rua Augusta;", 200,
       "text/xml; charset=ISO-8859-1"},
      {"ISO-8859-1 given over UTF-16", Call::Ceps, utf16(ceps(cepArray(0, "")), false),
       "refused: the transport names the encoding ISO-8859-1, but the text is UTF-16", 200,
       "text/xml; charset=ISO-8859-1"},
      {"an encoding the parser does not read given", Call::Ceps, latin1,
       "refused: the transport's encoding koi8-r is not supported", 200, "text/xml; charset=koi8-r"},
  });
}

// A document-style Fault may hold references too (its text an href to a multiRef beside it), and
// reads as the Fault at any status, as in rpc style; gSOAP reads the same Fault (its code
// written SOAP-ENV:Server).
TEST_F(DeclaredAnswers, ADocumentStyleFaultIsReadWithItsReferences) {
  // A document-style envelope: the prefix is soap and there is no encodingStyle on the Body, so
  // nothing in it announces that references may occur.
  auto body = [](const std::string& inBody) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
           "envelope/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/"
           "XMLSchema\"><soap:Body>" + inBody + "</soap:Body></soap:Envelope>";
  };
  // The target stands beside the Fault, as in the rpc case, and the detail holds an element of its
  // own, which is checked separately at the end.
  const std::string fault = body("<soap:Fault><faultcode>soap:Server</faultcode><faultstring href=\"#f\"/><detail><x>1"
                                 "</x></detail></soap:Fault><multiRef id=\"f\" xsi:type=\"xsd:string\">erro</multiRef>");
  // Here href="#f" is the content of the element, not an attribute. It must come back as text,
  // unchanged, even though no element with that id exists.
  const std::string plain = body("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>href=\"#f\"</faultstring>"
                                 "</soap:Fault>");
  // A response and a fault together contradict each other, and the reader refuses them instead of
  // choosing one.
  const std::string beside = body("<AverbarCargaResponse xmlns=\"http://tempuri.org/\"/><soap:Fault><faultcode>soap:"
                                  "Server</faultcode><faultstring href=\"#f\"/></soap:Fault><multiRef id=\"f\">erro"
                                  "</multiRef>");
  // The code is reported as the peer wrote it, with its own prefix, so soap:Server is expected and
  // not SOAP-ENV:Server. Status 200 and 500 must give the same fault.
  check({
      {"status 200", Call::Cargas, fault, "fault: soap:Server|erro"},
      {"status 500", Call::Cargas, fault, "fault: soap:Server|erro", 500},
      {"no reference, status 200", Call::Cargas, plain, "fault: soap:Client|href=\"#f\""},
      {"beside the response", Call::Cargas, beside, "refused: a fault must be the Body's one child"},
  });
  // the detail comes with it
  soap::Transport transport = [&](const soap::Call&) { return soap::Response(fault); };
  cargas::ICargasProxy proxy(transport, "https://cargas.example/ws");
  try {
    proxy.AverbarCarga(17, 0, "", 0, "", cargas::FormaAverbacaoCTE::Definitiva, soap::Decimal("0"));
    // Without this line a call that returned normally would pass the test, since the check of the
    // detail is in the handler.
    ADD_FAILURE() << "no fault";
  } catch (const soap::Fault& f) {
    // The detail is the markup inside the element, without the detail tags themselves.
    EXPECT_EQ(f.detail(), "<x>1</x>");
  }
}

// An array of arrays gives the items of its items its type ("xsd:int[][2]": arrays of xsd:int);
// an item declaring a type of its own declares the array's or one derived from it (SOAP 1.1,
// 5.4.2). gSOAP's client typed by the contract (arrays of int) reads or refuses each alike; its
// variant (anyType) client reads an untyped item as no value, a typed one as its type.
TEST_F(DeclaredAnswers, AnArraysItemsAreOfTheTypeItsArrayTypeGives) {
  // Declares two items, each an array of int of open size. The items say what they are, or leave
  // it to this declaration.
  auto arrays = [](const std::string& items) {
    return names("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:int[][2]\">" + items + "</return>");
  };
  // The first item is a good int, so a refusal comes from the second, and an accepted case shows
  // both values side by side. The parameter after carries the target when the second item is a
  // reference.
  auto ints = [](const std::string& items, const std::string& after = "") {
    return names("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:int[2]\"><item>1</item>" + items +
                 "</return>", after);
  };
  // An untyped item takes the type of its array, through several levels if need be: under
  // "xsd:int[][][1]" the 5 is an int three arrays deep. A declared type must be the same or
  // derived, so short passes for int, while long, from which int is derived, does not. A type of
  // another namespace is let through in an int array and keeps its name, but an xsd:int among
  // o:Numero items is refused. Under anyType an untyped item is a string.
  check({
      {"gSOAP's arrays of ints", Call::Names, kGsoapArraysOfInts, "[[int '1', int '3'], [int '2']]"},
      {"untyped arrays of ints", Call::Names, arrays("<item><i>1</i><i>3</i></item><item><i>2</i></item>"),
       "[[int '1', int '3'], [int '2']]"},
      {"untyped arrays of ints, one abc", Call::Names, arrays("<item><i>1</i><i>abc</i></item><item><i>2</i></item>"),
       "refused: 'abc' is not a valid int"},
      {"an array of any type among them", Call::Names, arrays("<item xsi:type=\"SOAP-ENC:Array\"><i>abc</i></item>"),
       "refused: 'abc' is not a valid int"},
      {"an int where an array of ints belongs", Call::Names, arrays("<item xsi:type=\"xsd:int\">1</item>"),
       "refused: an item of type 'xsd:int' in an array whose SOAP-ENC:arrayType gives its items arrays of 'int'"},
      {"arrays of strings among them", Call::Names,
       arrays("<item SOAP-ENC:arrayType=\"xsd:string[1]\"><i>abc</i></item>"),
       "refused: an item of type 'xsd:string[1]'"},
      {"a string item", Call::Names, ints("<item xsi:type=\"xsd:string\">abc</item>"),
       "refused: an item of type 'xsd:string' in an array whose SOAP-ENC:arrayType gives its items 'int'"},
      {"a string item through a reference", Call::Names,
       ints("<item href=\"#s\" xsi:type=\"xsd:string\"/>", "<s id=\"s\">abc</s>"),
       "refused: an item of type 'xsd:string'"},
      {"a string item through a reference, its target typed", Call::Names, ints("<item href=\"#s\"/>",
       "<s id=\"s\" xsi:type=\"xsd:string\">abc</s>"), "refused: an item of type 'xsd:string'"},
      {"a long item", Call::Names, ints("<item xsi:type=\"xsd:long\">7</item>"), "refused: an item of type 'xsd:long'"},
      {"an array item", Call::Names, ints("<item SOAP-ENC:arrayType=\"xsd:int[1]\"><i>7</i></item>"),
       "refused: an item of type 'xsd:int[1]'"},
      // gSOAP's typed client reads the int 7
      {"a short item", Call::Names, ints("<item xsi:type=\"xsd:short\">7</item>"), "[int '1', short '7']"},
      {"an int of SOAP encoding", Call::Names, ints("<item xsi:type=\"SOAP-ENC:int\">7</item>"),
       "[int '1', {http://schemas.xmlsoap.org/soap/encoding/}int '7']"},
      {"an item of a type of another namespace", Call::Names,
       ints("<item xsi:type=\"o:Numero\" xmlns:o=\"urn:outro\">7</item>"), "[int '1', {urn:outro}Numero '7']"},
      {"an array of any type among arrays of arrays of ints", Call::Names,
       names("<return SOAP-ENC:arrayType=\"xsd:int[][][1]\"><item xsi:type=\"SOAP-ENC:Array\"><i><j>5</j></i></item>"
             "</return>"),
       "[[[int '5']]]"},
      {"an int where a type of another namespace belongs", Call::Names,
       names("<return SOAP-ENC:arrayType=\"o:Numero[2]\" xmlns:o=\"urn:outro\"><i>7</i><i xsi:type=\"xsd:int\">8</i>"
             "</return>"),
       "refused: an item of type 'xsd:int' in an array whose SOAP-ENC:arrayType gives its items 'Numero'"},
      {"types of another namespace", Call::Names,
       names("<return SOAP-ENC:arrayType=\"o:Numero[2]\" xmlns:o=\"urn:outro\"><i>7</i><i xsi:type=\"o:Par\">8</i>"
             "</return>"),
       "[{urn:outro}Numero '7', {urn:outro}Par '8']"},
      {"an item of any type's array", Call::Names,
       names("<return SOAP-ENC:arrayType=\"xsd:anyType[2]\"><i xsi:type=\"xsd:string\">a</i><i>b</i></return>"),
       "[string 'a', string 'b']"},
  });
}

}  // namespace
