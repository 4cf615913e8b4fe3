// Answers of the partner services as their servers write them, read through the registered
// contracts: SOAP-encoded multi-references and partly transmitted or sparse arrays read into the
// same objects as the inline form; answers in the wrong namespaces, or with elements where a
// text belongs, are not taken for the contract's.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

#include "contracts/U_AverbacaoSeguroATM.h"
#include "contracts/WSCargas.h"
#include "contracts/WS_CEP.h"
#include "contracts/WS_MDE.h"
#include "answer_cases.h"
#include "contracts/unit_order.h"
#include "soap/message.h"
#include "support/allocation_count.h"

namespace soap = kevra::soap;
namespace cargas = kevra::contracts::WSCargas;
namespace cep = kevra::contracts::WS_CEP;
namespace mde = kevra::contracts::WS_MDE;
namespace atm = kevra::contracts::U_AverbacaoSeguroATM;

namespace {

class EncodedAnswers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kevra::contracts::initializeUnits();
    kevra::soap::blockMapped = &kevra::testing::countOutsideHeap;  // a read's memory outside the heap
  }
  static void TearDownTestSuite() { kevra::soap::blockMapped = nullptr; }
};

const std::string kEnvelope =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soapenv:Envelope "
    "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>";
const std::string kEnd = "</soapenv:Body></soapenv:Envelope>";
const std::string kEnc = "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"";

// The members of a CepStruct, as an encoded structure writes them.
std::string cepMembers(const char* cod, const char* cepText, const char* street) {
  return std::string("<cod_munic xsi:type=\"xsd:string\">") + cod + "</cod_munic><cep xsi:type=\"xsd:string\">" +
         cepText + "</cep><endereco xsi:type=\"xsd:string\">" + street +
         "</endereco><uf xsi:type=\"xsd:string\">SP</uf><nome_munic xsi:type=\"xsd:string\">São Paulo</nome_munic>"
         "<bairro xsi:type=\"xsd:string\">Bela Vista</bairro>";
}
const std::string kPaulista = cepMembers("3550308", "01310-100", "Avenida Paulista");
const std::string kAugusta = cepMembers("3550308", "01305-000", "Rua Augusta");

std::string consultaCep(const std::string& inResponse, const std::string& after = "") {
  return kEnvelope +
         "<ns1:ConsultaCepResponse soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
         "xmlns:ns1=\"urn:U_SDM-ISDMCep\">" +
         inResponse + "</ns1:ConsultaCepResponse>" + after + kEnd;
}

// The variant that an AS_GetProviderNames answer holding `inResponse` (then `after`) reads into.
soap::AnyValue readNames(const std::string& inResponse, const std::string& after) {
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  soap::AnyValue v;
  soap::readResponse(kEnvelope + "<ns1:AS_GetProviderNamesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\">" + inResponse +
                         "</ns1:AS_GetProviderNamesResponse>" + after + kEnd,
                     cep::interfaces::ISDMCep, *itf.find("AS_GetProviderNames"), &v);
  return v;
}

// The inline form: every item in place, a nil item as nil.
std::string inlineCeps(const std::vector<const std::string*>& items) {
  std::string s = "<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[" +
                  std::to_string(items.size()) + "]\" " + kEnc + " xmlns:ns2=\"urn:ActionWebService\">";
  for (auto* i : items)
    s += i ? "<item xsi:type=\"ns2:CepStruct\">" + *i + "</item>" : std::string("<item xsi:nil=\"true\"/>");
  return consultaCep(s + "</return>");
}

// A CepStructArray as text, to compare what two forms read into.
std::string dump(const cep::CepStructArray& a) {
  std::string s;
  for (auto& c : a) {
    if (!c) {
      s += "(null)\n";
      continue;
    }
    s += c->cod_munic() + "|" + c->cep() + "|" + c->endereco() + "|" + c->uf() + "|" + c->nome_munic() + "|" +
         c->bairro() + "\n";
  }
  return s;
}

std::string readCeps(const std::string& xml) {
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  cep::CepStructArray found;
  soap::readResponse(xml, itf, *itf.find("ConsultaCep"), &found);
  return dump(found);
}

TEST_F(EncodedAnswers, MultiReferencesReadAsTheInlineForm) {
  const std::string expected = readCeps(inlineCeps({&kPaulista, &kAugusta, &kPaulista}));
  ASSERT_EQ(expected.substr(0, expected.find('\n')), "3550308|01310-100|Avenida Paulista|SP|São Paulo|Bela Vista");
  struct Form {
    const char* name;
    std::string xml;
  } forms[] = {
      // the result and every structure as independent elements after the response, the array
      // of references nested in one of them, one structure referenced twice
      {"multiRef elements after the response",
       consultaCep("<return href=\"#id0\"/>",
                   "<multiRef id=\"id0\" soapenc:root=\"0\" soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/"
                   "encoding/\" xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[3]\" " + kEnc +
                   " xmlns:ns2=\"urn:ActionWebService\"><item href=\"#id1\"/><item href=\"#id2\"/><item href=\"#id1\"/>"
                   "</multiRef><multiRef id=\"id2\" soapenc:root=\"0\" xsi:type=\"ns3:CepStruct\" " + kEnc +
                   " xmlns:ns3=\"urn:ActionWebService\">" + kAugusta + "</multiRef><multiRef id=\"id1\" "
                   "soapenc:root=\"0\" xsi:type=\"ns4:CepStruct\" " + kEnc + " xmlns:ns4=\"urn:ActionWebService\">" +
                   kPaulista + "</multiRef>")},
      // the array as a soapenc:Array element of its own, structures named by their types
      {"typed independent elements",
       consultaCep("<return href=\"#id1\"/>",
                   "<soapenc:Array id=\"id1\" soapenc:arrayType=\"types:CepStruct[3]\" " + kEnc +
                   " xmlns:types=\"urn:ActionWebService\"><Item href=\"#id2\"/><Item href=\"#id3\"/><Item href=\"#id2\"/>"
                   "</soapenc:Array><types:CepStruct id=\"id2\" xsi:type=\"types:CepStruct\" "
                   "xmlns:types=\"urn:ActionWebService\">" + kPaulista + "</types:CepStruct><types:CepStruct id=\"id3\" "
                   "xsi:type=\"types:CepStruct\" xmlns:types=\"urn:ActionWebService\">" + kAugusta + "</types:CepStruct>")},
      // a shared value written in place the first time, referenced back after
      {"a backward reference",
       consultaCep("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[3]\" " + kEnc +
                   " xmlns:ns2=\"urn:ActionWebService\"><item id=\"_1\" xsi:type=\"ns2:CepStruct\">" + kPaulista +
                   "</item><item xsi:type=\"ns2:CepStruct\">" + kAugusta + "</item><item href=\"#_1\"/></return>")},
      // a reference to an element that is itself a reference to the array
      {"a chain of references",
       consultaCep("<return href=\"#a\"/>",
                   "<multiRef id=\"a\" href=\"#b\"/><multiRef id=\"b\" xsi:type=\"soapenc:Array\" "
                   "soapenc:arrayType=\"ns2:CepStruct[3]\" " + kEnc + " xmlns:ns2=\"urn:ActionWebService\">"
                   "<item href=\"#c\"/><item xsi:type=\"ns2:CepStruct\">" + kAugusta + "</item><item href=\"#d\"/>"
                   "</multiRef><multiRef id=\"d\" href=\"#c\"/><multiRef id=\"c\" xsi:type=\"ns2:CepStruct\" "
                   "xmlns:ns2=\"urn:ActionWebService\">" + kPaulista + "</multiRef>")},
      // members referenced one by one
      {"references to texts",
       consultaCep("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[3]\" " + kEnc +
                   " xmlns:ns2=\"urn:ActionWebService\"><item href=\"#s1\"/><item href=\"#s2\"/><item href=\"#s1\"/>"
                   "</return>",
                   "<multiRef id=\"s1\" xsi:type=\"ns2:CepStruct\" xmlns:ns2=\"urn:ActionWebService\">"
                   "<cod_munic href=\"#t1\"/><cep xsi:type=\"xsd:string\">01310-100</cep><endereco href=\"#t2\"/>"
                   "<uf xsi:type=\"xsd:string\">SP</uf><nome_munic href=\"#t3\"/><bairro href=\"#t4\"/></multiRef>"
                   "<multiRef id=\"s2\" xsi:type=\"ns2:CepStruct\" xmlns:ns2=\"urn:ActionWebService\">"
                   "<cod_munic href=\"#t1\"/><cep xsi:type=\"xsd:string\">01305-000</cep><endereco xsi:type=\"xsd:string\">"
                   "Rua Augusta</endereco><uf xsi:type=\"xsd:string\">SP</uf><nome_munic href=\"#t3\"/><bairro href=\"#t4\"/>"
                   "</multiRef><multiRef id=\"t1\" xsi:type=\"xsd:string\">3550308</multiRef><multiRef id=\"t2\" "
                   "xsi:type=\"xsd:string\">Avenida Paulista</multiRef><multiRef id=\"t3\" xsi:type=\"xsd:string\">São "
                   "Paulo</multiRef><multiRef id=\"t4\" xsi:type=\"xsd:string\">Bela Vista</multiRef>")},
  };
  for (auto& f : forms) EXPECT_EQ(readCeps(f.xml), expected) << f.name;
}

// A referenced element is read from the message kept whole, its texts mostly left where they
// stand in it: texts that reach the reader in pieces (references, CDATA sections, comments, line
// ends, white space between the members) read through a reference as they read in place.
TEST_F(EncodedAnswers, TextsInPiecesReadThroughAReferenceAsInPlace) {
  struct Case {
    const char* street;
    const char* reads;
  } cases[] = {
      {"Rua A &amp; B", "Rua A & B"},
      {"Rua <![CDATA[<C>]]> D", "Rua <C> D"},
      {"Rua<!-- o nome antigo --> E", "Rua E"},
      {"Rua\r\nF\rG", "Rua\nF\nG"},
      {"&#82;ua H", "Rua H"},
      {"<![CDATA[Rua]]><![CDATA[ I]]>", "Rua I"},
      {"Rua J&#x20;", "Rua J "},
  };
  for (const Case& c : cases) {
    const std::string members = "\r\n  " + cepMembers("3550308", "01310-100", c.street) + "\r\n";
    const std::string shared =
        consultaCep("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[2]\" " + kEnc +
                        " xmlns:ns2=\"urn:ActionWebService\"><item href=\"#a\"/>\r\n<item href=\"#a\"/></return>",
                    "<multiRef id=\"a\" xsi:type=\"ns2:CepStruct\" xmlns:ns2=\"urn:ActionWebService\">" + members +
                        "</multiRef>");
    const std::string inlined = readCeps(inlineCeps({&members, &members}));
    EXPECT_NE(inlined.find("|01310-100|" + std::string(c.reads) + "|SP|"), std::string::npos) << inlined;
    EXPECT_EQ(readCeps(shared), inlined) << c.street;
  }
}

TEST_F(EncodedAnswers, PartlyTransmittedAndSparseArraysReadAsTheInlineForm) {
  const std::string arr = kEnc + " xmlns:ns2=\"urn:ActionWebService\"";
  // from the offset on, the rest of the declared size empty
  EXPECT_EQ(readCeps(consultaCep("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[4]\" "
                                 "soapenc:offset=\"[1]\" " + arr + "><item xsi:type=\"ns2:CepStruct\">" + kAugusta +
                                 "</item><item xsi:type=\"ns2:CepStruct\">" + kPaulista + "</item></return>")),
            readCeps(inlineCeps({nullptr, &kAugusta, &kPaulista, nullptr})));
  // each item at its position
  EXPECT_EQ(readCeps(consultaCep("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[4]\" " + arr +
                                 "><item soapenc:position=\"[0]\" xsi:type=\"ns2:CepStruct\">" + kPaulista +
                                 "</item><item soapenc:position=\"[3]\" xsi:type=\"ns2:CepStruct\">" + kAugusta +
                                 "</item></return>")),
            readCeps(inlineCeps({&kPaulista, nullptr, nullptr, &kAugusta})));
  // an item at its position within a partly transmitted array, the next one after it
  EXPECT_EQ(readCeps(consultaCep("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[5]\" "
                                 "soapenc:offset=\"[1]\" " + arr + "><item soapenc:position=\"[2]\" "
                                 "xsi:type=\"ns2:CepStruct\">" + kAugusta + "</item><item href=\"#p\"/></return>",
                                 "<multiRef id=\"p\" xsi:type=\"ns2:CepStruct\" xmlns:ns2=\"urn:ActionWebService\">" +
                                     kPaulista + "</multiRef>")),
            readCeps(inlineCeps({nullptr, nullptr, &kAugusta, &kPaulista, nullptr})));

  // a variant holding a sparse array: the places between hold no value
  EXPECT_EQ(readNames("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"xsd:anyType[4]\" " + kEnc +
                          "><item soapenc:position=\"[1]\" xsi:type=\"xsd:string\">Clientes</item><item "
                          "soapenc:position=\"[2]\" href=\"#n\"/></return>",
                      "<multiRef id=\"n\" xsi:type=\"xsd:int\">7</multiRef>"),
            soap::AnyValue::ofArray({soap::AnyValue(), soap::AnyValue::ofString("Clientes"),
                                    soap::AnyValue::ofInt(7), soap::AnyValue()}));
}

// Answers of a gSOAP server in its default style, which writes no nil: an array's null items at
// its end are left out, with no offset and no position, and its arrayType still declares them.
// Read as many items as declared, the missing ones null, as the server sent them.
TEST_F(EncodedAnswers, GsoapDefaultAnswersLeaveOutTheirTrailingNulls) {
  namespace answers = kevra::answer_cases;
  // four addresses, the first and third one shared structure, the fourth a null pointer
  const std::string addresses = answers::gsoapEnvelope(
      "urn:U_SDM-ISDMCep",
      "<ns1:ConsultaCepResponse><return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns3:CepStruct[4]\"><item "
      "href=\"#_1\"/><item xsi:type=\"ns3:CepStruct\">" + kAugusta + "</item><item href=\"#_1\"/></return>"
      "</ns1:ConsultaCepResponse><ns3:CepStruct id=\"_1\" xsi:type=\"ns3:CepStruct\">" + kPaulista + "</ns3:CepStruct>");
  EXPECT_EQ(readCeps(addresses), readCeps(inlineCeps({&kPaulista, &kAugusta, &kPaulista, nullptr})));
  // a variant of four places holding three: a text, an array of strings of three places holding
  // two, and a shared text
  const std::string names = answers::gsoapEnvelope(
      "urn:U_SDM-ISDMCep",
      "<ns1:AS_GetProviderNamesResponse><return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:anyType[4]\">"
      "<item xsi:type=\"xsd:string\">Clientes</item><item xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\""
      "xsd:string[3]\"><item xsi:type=\"xsd:string\">Pedidos</item><item href=\"#_2\"/></item><item href=\"#_2\"/>"
      "</return></ns1:AS_GetProviderNamesResponse><xsd:string id=\"_2\" xsi:type=\"xsd:string\">Produtos</xsd:string>");
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  soap::AnyValue got;
  soap::readResponse(names, itf, *itf.find("AS_GetProviderNames"), &got);
  const auto text = soap::AnyValue::ofString;
  EXPECT_EQ(got, soap::AnyValue::ofArray({text("Clientes"),
                                          soap::AnyValue::ofArray({text("Pedidos"), text("Produtos"), {}}),
                                          text("Produtos"), {}}));
}

TEST_F(EncodedAnswers, OtherRpcPartnersReadMultiReferences) {
  // recipient-manifest documents: structures with integer members, referenced from the array
  const soap::InterfaceInfo& sdm = mde::interfaces::ISDM;
  mde::NFeStructArray notas;
  soap::readResponse(kEnvelope + "<ns1:ConsultaNotasDestinadasResponse xmlns:ns1=\"urn:U_SDM-ISDM\"><return "
                                 "href=\"#id0\"/></ns1:ConsultaNotasDestinadasResponse><multiRef id=\"id0\" "
                                 "xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:NFeStruct[2]\" " + kEnc +
                         " xmlns:ns2=\"urn:U_SDM\"><item href=\"#id1\"/><item href=\"#id2\"/></multiRef><multiRef "
                         "id=\"id1\" xsi:type=\"ns2:NFeStruct\" xmlns:ns2=\"urn:U_SDM\"><chave xsi:type=\"xsd:string\">"
                         "3526121234567800019955001000001234</chave><nnf xsi:type=\"xsd:int\">1234</nnf><codnf "
                         "href=\"#id3\"/></multiRef><multiRef id=\"id2\" xsi:type=\"ns2:NFeStruct\" xmlns:ns2=\"urn:U_SDM\">"
                         "<nnf xsi:type=\"xsd:int\">1235</nnf><codnf href=\"#id3\"/></multiRef><multiRef id=\"id3\" "
                         "xsi:type=\"xsd:int\">77</multiRef>" + kEnd,
                     sdm, *sdm.find("ConsultaNotasDestinadas"), &notas);
  ASSERT_EQ(notas.size(), 2u);
  EXPECT_EQ(notas[0]->chave(), "3526121234567800019955001000001234");
  EXPECT_EQ(notas[0]->nnf(), 1234);
  EXPECT_EQ(notas[0]->codnf(), 77);
  EXPECT_EQ(notas[1]->nnf(), 1235);
  EXPECT_EQ(notas[1]->codnf(), 77);

  // the insurer's answer text as a reference, in its Latin-1 envelope
  const soap::InterfaceInfo& ins = atm::interfaces::ATMWebSvrPortType;
  std::string text;
  soap::readResponse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://"
                     "schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\""
                     "http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body><ns1:averbaNFe20Response xmlns:ns1=\""
                     "urn:ATMWebSvr\"><return href=\"#r\"/></ns1:averbaNFe20Response><multiRef id=\"r\" "
                     "xsi:type=\"xsd:string\">Averba\xe7\xe3o realizada</multiRef></SOAP-ENV:Body></SOAP-ENV:Envelope>",
                     ins, *ins.find("averbaNFe20"), &text);
  EXPECT_EQ(text, "Averbação realizada");
}

// The xsi:type of a referenced element is a name of the namespaces in scope where the element
// stands: declared on it, on an element around it, or among many on the envelope; the same
// prefix bound otherwise where the reference stands does not count.
TEST_F(EncodedAnswers, TypesOfReferencedElementsAreNamedInTheirOwnScope) {
  auto declarations = [](int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) s += " xmlns:p" + std::to_string(i) + "=\"urn:p" + std::to_string(i) + "\"";
    return s;
  };
  const std::string many = declarations(0, 40);
  auto answer = [&](const std::string& envelopeDecls, const std::string& around, const std::string& onElement) {
    return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsi=\"http://"
           "www.w3.org/2001/XMLSchema-instance\"" + envelopeDecls + "><soapenv:Body><ns1:AS_GetProviderNamesResponse "
           "xmlns:ns1=\"urn:U_SDM-ISDMCep\" xmlns:q=\"urn:outro\"><return href=\"#a\"/></ns1:AS_GetProviderNamesResponse>"
           "<lote" + around + "><multiRef id=\"a\" xsi:type=\"q:Array\"" + onElement + "/></lote></soapenv:Body>"
           "</soapenv:Envelope>";
  };
  const std::string enc = " xmlns:q=\"http://schemas.xmlsoap.org/soap/encoding/\"";
  enum Reads { kArray, kOtherArray, kUnbound };
  struct Case {
    const char* name;
    std::string xml;
    Reads reads;
  } cases[] = {
      {"declared on it", answer(many, "", enc), kArray},
      {"declared around it", answer(many, enc, ""), kArray},
      {"among many on the envelope", answer(many + enc + declarations(40, 80), "", ""), kArray},
      {"bound otherwise on it", answer(many, "", " xmlns:q=\"urn:outro\""), kOtherArray},
      {"bound only where it is referenced", answer(many, "", ""), kUnbound},
  };
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  for (auto& c : cases) {
    soap::AnyValue v;
    try {
      soap::readResponse(c.xml, itf, *itf.find("AS_GetProviderNames"), &v);
      EXPECT_NE(c.reads, kUnbound) << c.name << ": read";
      EXPECT_EQ(v, c.reads == kArray ? soap::AnyValue::ofArray({}) : soap::AnyValue("Array", "", "urn:outro")) << c.name;
    } catch (const soap::Error& e) {
      EXPECT_EQ(c.reads, kUnbound) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("the prefix 'q' of the type 'q:Array' is bound to no namespace"),
                std::string::npos) << e.what();
    }
  }
}

// Multi-references and encoded arrays that cannot be read: each refused with what is wrong.
TEST_F(EncodedAnswers, BadReferencesAndIndexesAreRefused) {
  const std::string arr = "xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[2]\" " + kEnc +
                          " xmlns:ns2=\"urn:ActionWebService\"";
  const std::string item = "<item xsi:type=\"ns2:CepStruct\">" + kPaulista + "</item>";
  std::string expanding = "<return href=\"#v0\"/>";
  std::string values;
  for (int level = 0; level < 12; ++level) {
    values += "<multiRef id=\"v" + std::to_string(level) + "\" xsi:type=\"soapenc:Array\" " + kEnc +
              " soapenc:arrayType=\"xsd:anyType[10]\">";
    for (int k = 0; k < 10; ++k) values += "<item href=\"#v" + std::to_string(level + 1) + "\"/>";
    values += "</multiRef>";
  }
  values += "<multiRef id=\"v12\" xsi:type=\"xsd:int\">1</multiRef>";
  struct Case {
    const char* name;
    const char* op;
    std::string xml, message;
  } cases[] = {
      {"a structure holding itself", "ConsultaCep",
       consultaCep("<return " + arr + "><item href=\"#s\"/></return>",
                   "<multiRef id=\"s\" xsi:type=\"ns2:CepStruct\" xmlns:ns2=\"urn:ActionWebService\"><cep href=\"#s\"/>"
                   "</multiRef>"),
       "the multi-reference '#s' holds itself"},
      {"a variant array holding itself", "AS_GetProviderNames",
       kEnvelope + "<ns1:AS_GetProviderNamesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return href=\"#a\"/>"
                   "</ns1:AS_GetProviderNamesResponse><multiRef id=\"a\" xsi:type=\"soapenc:Array\" " + kEnc +
           " soapenc:arrayType=\"xsd:anyType[1]\"><item href=\"#b\"/></multiRef><multiRef id=\"b\" "
           "xsi:type=\"soapenc:Array\" " + kEnc + " soapenc:arrayType=\"xsd:anyType[1]\"><item href=\"#a\"/>"
           "</multiRef>" + kEnd,
       "the multi-reference '#a' holds itself"},
      {"references that multiply", "AS_GetProviderNames",
       kEnvelope + "<ns1:AS_GetProviderNamesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\">" + expanding +
           "</ns1:AS_GetProviderNamesResponse>" + values + kEnd,
       "reading the answer takes more memory than one of its"},
      {"an element referencing itself", "ConsultaCep", consultaCep("<return href=\"#r\" id=\"r\" " + arr + "/>"),
       "the multi-reference '#r' holds itself"},
      {"an empty reference", "ConsultaCep", consultaCep("<return href=\"\"/>"), "the multi-reference '' holds itself"},
      {"references that reference each other", "ConsultaCep",
       consultaCep("<return href=\"#a\"/>", "<multiRef id=\"a\" href=\"#b\"/><multiRef id=\"b\" href=\"#a\" " +
                                                arr + "/>"),
       "the multi-reference '#a' holds itself"},
      {"an array carrying more items than it declares", "ConsultaCep",
       consultaCep("<return " + arr + ">" + item + item + item + item + item + "</return>"),
       "ConsultaCepResult: the encoded array carries 5 items, more than the 2 that SOAP-ENC:arrayType declares"},
      {"a variant array carrying more items than it declares", "AS_GetProviderNames",
       kEnvelope + "<ns1:AS_GetProviderNamesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return xsi:type=\"soapenc:Array\" "
                   "soapenc:arrayType=\"xsd:string[1]\" " + kEnc + "><item>a</item><item>b</item></return>"
                   "</ns1:AS_GetProviderNamesResponse>" + kEnd,
       "the encoded array carries 2 items, more than the 1 that SOAP-ENC:arrayType declares"},
      {"a reference to no element", "ConsultaCep", consultaCep("<return href=\"#nada\"/>"),
       "href '#nada' names no element of the message"},
      {"a reference outside the message", "ConsultaCep", consultaCep("<return href=\"http://x.example/a.xml\"/>"),
       "href 'http://x.example/a.xml': only references inside the message are read"},
      {"two elements with one id", "ConsultaCep",
       consultaCep("<return href=\"#a\"/>", "<multiRef id=\"a\" " + arr + "/><multiRef id=\"a\" " + arr + "/>"),
       "two elements of the message have the id 'a'"},
      // as gSOAP refuses them, with a reference in the message or none
      {"two elements with one id and no reference", "ConsultaCep",
       consultaCep("<return " + arr + "><item id=\"a\" xsi:type=\"ns2:CepStruct\"/><item id=\"a\" "
                   "xsi:type=\"ns2:CepStruct\"/></return>"),
       "two elements of the message have the id 'a'"},
      {"a position given twice", "ConsultaCep",
       consultaCep("<return " + arr + "><item soapenc:position=\"[1]\" xsi:type=\"ns2:CepStruct\"/>"
                   "<item soapenc:position=\"[0]\" xsi:type=\"ns2:CepStruct\"/>"
                   "<item soapenc:position=\"[1]\" xsi:type=\"ns2:CepStruct\"/></return>"),
       "SOAP-ENC:position '[1]' names a place an item before it took"},
      {"an item after a position, to a place taken", "ConsultaCep",
       consultaCep("<return " + arr + "><item soapenc:position=\"[1]\" xsi:type=\"ns2:CepStruct\"/><item "
                   "soapenc:position=\"[0]\" xsi:type=\"ns2:CepStruct\"/><item xsi:type=\"ns2:CepStruct\"/></return>"),
       "an item of the encoded array goes to a place an item before it took"},
      {"a variant's position given twice", "AS_GetProviderNames",
       kEnvelope + "<ns1:AS_GetProviderNamesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return xsi:type=\"soapenc:Array\" "
                   "soapenc:arrayType=\"xsd:anyType[3]\" " + kEnc + "><item soapenc:position=\"[2]\" "
                   "xsi:type=\"xsd:string\">x</item><item soapenc:position=\"[2]\" xsi:type=\"xsd:string\">y</item>"
                   "</return></ns1:AS_GetProviderNamesResponse>" + kEnd,
       "SOAP-ENC:position '[2]' names a place an item before it took"},
      {"a position past the message", "ConsultaCep",
       consultaCep("<return " + arr + "><item soapenc:position=\"[4000000000]\" xsi:type=\"ns2:CepStruct\"/></return>"),
       "SOAP-ENC:position '[4000000000]' lies past any array the message can hold"},
      {"a declared size past the message", "ConsultaCep",
       consultaCep("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[99999999]\" "
                   "soapenc:offset=\"[0]\" " + kEnc + " xmlns:ns2=\"urn:ActionWebService\">" + item + "</return>"),
       "SOAP-ENC:arrayType declares an array larger than the message can hold"},
      {"an offset past the declared size", "ConsultaCep",
       consultaCep("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[3]\" soapenc:offset=\"[5]\" " +
                   kEnc + " xmlns:ns2=\"urn:ActionWebService\">" + item + "</return>"),
       "SOAP-ENC:offset '[5]' lies outside the 3 items that SOAP-ENC:arrayType declares"},
      {"items from the offset on past the declared size", "ConsultaCep",
       consultaCep("<return " + arr + " soapenc:offset=\"[1]\">" + item + item + "</return>"),
       "the encoded array holds more items from its SOAP-ENC:offset on than the 2 that SOAP-ENC:arrayType declares"},
      {"a position at the declared size", "ConsultaCep",
       consultaCep("<return " + arr + "><item soapenc:position=\"[2]\" xsi:type=\"ns2:CepStruct\"/></return>"),
       "SOAP-ENC:position '[2]' lies outside the 2 items that SOAP-ENC:arrayType declares"},
      {"a variant's position past its declared size", "AS_GetProviderNames",
       kEnvelope + "<ns1:AS_GetProviderNamesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return xsi:type=\"soapenc:Array\" "
                   "soapenc:arrayType=\"xsd:anyType[2]\" " + kEnc + "><item soapenc:position=\"[7]\" "
                   "xsi:type=\"xsd:string\">x</item></return></ns1:AS_GetProviderNamesResponse>" + kEnd,
       "SOAP-ENC:position '[7]' lies outside the 2 items that SOAP-ENC:arrayType declares"},
      {"a position of two dimensions", "ConsultaCep",
       consultaCep("<return " + arr + "><item soapenc:position=\"[0,1]\" xsi:type=\"ns2:CepStruct\"/></return>"),
       "SOAP-ENC:position '[0,1]' is no index of an array of one dimension"},
      {"an offset that is no index", "ConsultaCep",
       consultaCep("<return " + arr + " soapenc:offset=\"um\">" + item + "</return>"),
       "SOAP-ENC:offset 'um' is no index of an array of one dimension"},
  };
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  for (auto& c : cases) {
    cep::CepStructArray found;
    soap::AnyValue any;
    const soap::OperationInfo& op = *itf.find(c.op);
    try {
      soap::readResponse(c.xml, itf, op, op.resultKind == soap::ValueKind::AnyType ? static_cast<void*>(&any) : &found);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const soap::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// Sizes of SOAP-ENC:arrayType as SOAP 1.1 writes them: several dimensions (the items counted as
// their product), white space, a '+' taken as gSOAP takes it; a size that cannot be read, or a
// negative one, is refused rather than taken as no size (which would take any number of items).
TEST_F(EncodedAnswers, ArraySizesAreReadOrRefusedAsDeclared) {
  const std::string item = "<item xsi:type=\"ns2:CepStruct\">" + kPaulista + "</item>";
  auto answer = [&](const std::string& size, int items) {
    std::string s = "<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct" + size + "\" " + kEnc +
                    " xmlns:ns2=\"urn:ActionWebService\">";
    for (int i = 0; i < items; ++i) s += item;
    return consultaCep(s + "</return>");
  };
  struct Case {
    const char* size;
    int items;
    int reads;            // the items read, the missing ones null (-1: refused)
    const char* refusal;  // words of the refusal
  } cases[] = {
      {"[2,2]", 7, -1, "the encoded array carries 7 items, more than the 4 that SOAP-ENC:arrayType declares"},
      {"[2,2]", 3, 4, ""},
      {"[ 2 ]", 3, -1, "the encoded array carries 3 items, more than the 2 that SOAP-ENC:arrayType declares"},
      {"[ 2 ]", 1, 2, ""},
      {"[+2]", 1, 2, ""},
      {"[2, 3]", 6, 6, ""},
      {"[][2]", 1, 2, ""},
      {"[]", 3, 3, ""},
      {"[-1]", 0, -1, "SOAP-ENC:arrayType 'ns2:CepStruct[-1]' declares no size that can be read"},
      {"[dois]", 1, -1, "SOAP-ENC:arrayType 'ns2:CepStruct[dois]' declares no size that can be read"},
      {"[2,]", 1, -1, "SOAP-ENC:arrayType 'ns2:CepStruct[2,]' declares no size that can be read"},
      {"[2", 1, -1, "SOAP-ENC:arrayType 'ns2:CepStruct[2' declares no size that can be read"},
  };
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  for (const Case& c : cases) {
    cep::CepStructArray found;
    try {
      soap::readResponse(answer(c.size, c.items), itf, *itf.find("ConsultaCep"), &found);
      ASSERT_GE(c.reads, 0) << c.size << " carrying " << c.items << ": accepted";
      ASSERT_EQ(found.size(), std::size_t(c.reads)) << c.size;
      for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i] != nullptr, i < std::size_t(c.items)) << c.size << " item " << i;
    } catch (const soap::Error& e) {
      EXPECT_LT(c.reads, 0) << c.size << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << c.size << ": " << e.what();
    }
  }
}

// SOAP 1.1 asks for no order of positions: items at decreasing or mixed positions read into their
// places, as gSOAP reads them; an item without a position after one goes to the place after it.
TEST_F(EncodedAnswers, PositionsInAnyOrderReadAtTheirPlaces) {
  const std::string arr = kEnc + " xmlns:ns2=\"urn:ActionWebService\"";
  auto at = [](const char* position, const std::string& members) {
    return std::string("<item") + (*position ? std::string(" soapenc:position=\"") + position + "\"" : "") +
           " xsi:type=\"ns2:CepStruct\">" + members + "</item>";
  };
  struct Case {
    const char* name;
    std::string items;
    std::vector<const std::string*> reads;
  } cases[] = {
      {"decreasing", at("[3]", kAugusta) + at("[1]", kPaulista) + at("[0]", kAugusta),
       {&kAugusta, &kPaulista, nullptr, &kAugusta}},
      {"mixed, an item after a position", at("[2]", kPaulista) + at("", kAugusta) + at("[0]", kPaulista),
       {&kPaulista, nullptr, &kPaulista, &kAugusta}},
      {"a nil item placed back", at("[3]", kAugusta) + "<item soapenc:position=\"[1]\" xsi:nil=\"true\"/>" +
                                     at("[0]", kPaulista),
       {&kPaulista, nullptr, nullptr, &kAugusta}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readCeps(consultaCep("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[4]\" " +
                                   arr + ">" + c.items + "</return>")),
              readCeps(inlineCeps(c.reads)))
        << c.name;

  // variants, and items by reference
  EXPECT_EQ(readNames("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"xsd:anyType[4]\" " + kEnc +
                          "><item soapenc:position=\"[2]\" href=\"#n\"/><item soapenc:position=\"[0]\" "
                          "xsi:type=\"xsd:string\">Clientes</item></return>",
                      "<multiRef id=\"n\" xsi:type=\"xsd:int\">7</multiRef>"),
            soap::AnyValue::ofArray({soap::AnyValue::ofString("Clientes"), soap::AnyValue(),
                                            soap::AnyValue::ofInt(7), soap::AnyValue()}));
}

// A variant's value is checked against its xsi:type as a member of that type is checked: in place
// or by reference, an int that is no int is refused, not read as an int of that text.
TEST_F(EncodedAnswers, VariantsAreCheckedAgainstTheirType) {
  struct Case {
    const char* type;
    const char* text;
    const char* refusal;  // empty: read
  } cases[] = {
      {"xsd:int", "abc", "'abc' is not a valid int"},
      {"xsd:int", " 12 ", ""},
      {"xsd:int", "99999999999", "is not a valid int"},
      {"xsd:long", "1234567890123", ""},
      {"xsd:boolean", "talvez", "'talvez' is not a valid boolean"},
      {"xsd:double", "3,25", "'3,25' is not a valid double"},
      {"xsd:decimal", "1234.56", ""},
      {"xsd:decimal", "1.234,56", "is not a valid decimal"},
      {"xsd:dateTime", "15/12/2026", "is not a valid date-time"},
      {"xsd:base64Binary", "****", "base64"},
      {"xsd:string", "abc", ""},
      {"soapenc:int", "abc", "'abc' is not a valid int"},
      {"ns9:int", "abc", ""},  // an int of another namespace is none of XML Schema's
  };
  for (const Case& c : cases)
    for (const bool reference : {false, true}) {
      const std::string value = std::string("xsi:type=\"") + c.type + "\" xmlns:ns9=\"urn:outro\" " + kEnc + ">" + c.text;
      try {
        if (reference) readNames("<return href=\"#v\"/>", "<multiRef id=\"v\" " + value + "</multiRef>");
        else readNames("<return " + value + "</return>", "");
        EXPECT_STREQ(c.refusal, "") << c.type << " " << c.text << ": accepted";
      } catch (const soap::Error& e) {
        EXPECT_STRNE(c.refusal, "") << c.type << " " << c.text << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << c.type << ": " << e.what();
      }
    }
}

// One recipient-manifest document with every member written, as the peers' serializers write
// a structure's members (`extra` goes on each member: an xsi:type, say).
const std::pair<const char*, const char*> kNota[] = {
    {"chave", "35261212345678000199550010000012341000012345"}, {"situacao", "Autorizada"}, {"serie", "1"},
    {"dtautorizacao", "2026-12-15T09:12:44"}, {"dtemissao", "2026-12-15"}, {"dtcancelamento", ""},
    {"docdestinatario", "12345678000199"}, {"nomedestinatario", "Frigorífico Boa Carne Ltda"},
    {"cnpj", "98765432000155"}, {"nnf", "1234"}, {"codnf", "77"}, {"xmldestinatario", "<nfeProc/>"},
    {"eventos", "2"}, {"email", "fiscal@boacarne.example"}};
std::string notaMembers(const std::function<std::string(const char* member)>& extra) {
  std::string s;
  for (auto& [name, value] : kNota) {
    const std::string text = std::string(value) == "<nfeProc/>" ? "&lt;nfeProc/&gt;" : value;
    s += std::string("<") + name + extra(name) + ">" + text + "</" + name + ">";
  }
  return s;
}
std::string xsdType(const char* member) {
  const std::string m = member;
  return m == "nnf" || m == "codnf" || m == "eventos" ? " xsi:type=\"xsd:int\"" : " xsi:type=\"xsd:string\"";
}
std::string noType(const char*) { return ""; }

std::string dump(const mde::NFeStruct* n) {
  if (!n) return "(null)";
  return n->chave() + "|" + n->situacao() + "|" + n->serie() + "|" + n->dtautorizacao() + "|" + n->dtemissao() + "|" +
         n->dtcancelamento() + "|" + n->docdestinatario() + "|" + n->nomedestinatario() + "|" + n->cnpj() + "|" +
         std::to_string(n->nnf()) + "|" + std::to_string(n->codnf()) + "|" + n->xmldestinatario() + "|" +
         std::to_string(n->eventos()) + "|" + n->email();
}

// 200 documents of the recipient manifest, all one shared structure, as the three kinds of
// server that share objects write them: read as 200 equal items through the typed proxy.
TEST_F(EncodedAnswers, OneStructureSharedByEveryItemReadsIntoEach) {
  constexpr int kItems = 200;
  auto repeat = [](const std::string& item) {
    std::string s;
    for (int i = 0; i < kItems; ++i) s += item;
    return s;
  };
  const std::string n = std::to_string(kItems);
  struct Form {
    const char* name;
    std::string xml;
  } forms[] = {
      // gSOAP: SOAP-ENV/SOAP-ENC prefixes declared on the envelope, the shared structure an
      // independent element of the Body after the response, named by its type, id "_1"
      {"gSOAP",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/"
       "soap/envelope/\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsi=\"http://www.w3.org/"
       "2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns2=\"urn:U_SDM\" "
       "xmlns:ns1=\"urn:U_SDM-ISDM\">\n <SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/"
       "encoding/\">\n  <ns1:ConsultaNotasDestinadasResponse>\n   <return xsi:type=\"SOAP-ENC:Array\" "
       "SOAP-ENC:arrayType=\"ns2:NFeStruct[" + n + "]\">\n" + repeat("    <item href=\"#_1\"/>\n") +
           "   </return>\n  </ns1:ConsultaNotasDestinadasResponse>\n  <ns2:NFeStruct id=\"_1\" "
           "xsi:type=\"ns2:NFeStruct\">" + notaMembers(noType) + "</ns2:NFeStruct>\n </SOAP-ENV:Body>\n"
           "</SOAP-ENV:Envelope>\n"},
      // Axis: the array itself a multiRef, the structure another, its integers multiRefs of their
      // own, each with its namespaces declared on it and soapenc:root="0"
      {"Axis",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/"
       "envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/"
       "XMLSchema-instance\"><soapenv:Body><ns1:ConsultaNotasDestinadasResponse soapenv:encodingStyle=\"http://"
       "schemas.xmlsoap.org/soap/encoding/\" xmlns:ns1=\"urn:U_SDM-ISDM\"><ConsultaNotasDestinadasReturn "
       "href=\"#id0\"/></ns1:ConsultaNotasDestinadasResponse><multiRef id=\"id0\" soapenc:root=\"0\" "
       "soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" soapenc:arrayType=\"ns2:NFeStruct[" + n +
           "]\" xsi:type=\"soapenc:Array\" xmlns:ns2=\"urn:U_SDM\" xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/"
           "encoding/\">" + repeat("<item href=\"#id1\"/>") + "</multiRef><multiRef id=\"id1\" soapenc:root=\"0\" "
           "soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" xsi:type=\"ns3:NFeStruct\" "
           "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns3=\"urn:U_SDM\">" +
           [] {
             std::string m = notaMembers(xsdType);
             for (auto [member, ref] : {std::pair{"nnf", "id2"}, {"codnf", "id3"}, {"eventos", "id4"}}) {
               const std::string open = std::string("<") + member + " xsi:type=\"xsd:int\">";
               const auto at = m.find(open);
               m.replace(at, m.find(std::string("</") + member + ">", at) + std::strlen(member) + 3 - at,
                         std::string("<") + member + " href=\"#" + ref + "\"/>");
             }
             return m;
           }() +
           "</multiRef><multiRef id=\"id2\" soapenc:root=\"0\" soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/"
           "encoding/\" xsi:type=\"xsd:int\" xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">1234"
           "</multiRef><multiRef id=\"id3\" soapenc:root=\"0\" soapenv:encodingStyle=\"http://schemas.xmlsoap.org/"
           "soap/encoding/\" xsi:type=\"xsd:int\" xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">77"
           "</multiRef><multiRef id=\"id4\" soapenc:root=\"0\" soapenv:encodingStyle=\"http://schemas.xmlsoap.org/"
           "soap/encoding/\" xsi:type=\"xsd:int\" xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">2"
           "</multiRef></soapenv:Body></soapenv:Envelope>"},
      // .NET: soap/soapenc/tns/types prefixes, the array a soapenc:Array of its own with q1:
      // prefixes and Item elements, ids "id1", "id2", a space before "/>"
      {".NET",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
       "envelope/\" xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:tns=\"urn:U_SDM-ISDM\" "
       "xmlns:types=\"urn:U_SDM-ISDM/encodedTypes\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body soap:encodingStyle=\"http://schemas.xmlsoap.org/"
       "soap/encoding/\"><tns:ConsultaNotasDestinadasResponse><return href=\"#id1\" />"
       "</tns:ConsultaNotasDestinadasResponse><soapenc:Array id=\"id1\" xmlns:q1=\"urn:U_SDM\" "
       "soapenc:arrayType=\"q1:NFeStruct[" + n + "]\">" + repeat("<Item href=\"#id2\" />") +
           "</soapenc:Array><q2:NFeStruct id=\"id2\" xsi:type=\"q2:NFeStruct\" xmlns:q2=\"urn:U_SDM\">" +
           notaMembers(xsdType) + "</q2:NFeStruct></soap:Body></soap:Envelope>"},
  };
  std::string expected;
  for (auto& [name, value] : kNota) expected += std::string(expected.empty() ? "" : "|") + value;
  for (auto& f : forms) {
    mde::ISDMProxy proxy([&](const soap::Call&) { return soap::Response(f.xml); });
    const mde::NFeStructArray notas = proxy.ConsultaNotasDestinadas("g", "12345678000199", "2026-12-01", "2026-12-15",
                                                                    kItems, "");
    ASSERT_EQ(notas.size(), std::size_t(kItems)) << f.name;
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(dump(notas[std::size_t(i)].get()), expected) << f.name << " item " << i;
  }
}

// Elements before a reference cost what they cost in a message without one: the reader stays
// linear in the message. Read in well under a second (a pass that counted the lines from the
// start at every element took 13 s for these 263 KB).
TEST_F(EncodedAnswers, ManyElementsBeforeOneReferenceReadInLinearTime) {
  std::string before;
  for (int i = 0; i < 65536; ++i) before += "<a/>";
  const std::string xml = kEnvelope.substr(0, kEnvelope.size() - std::strlen("<soapenv:Body>")) +
                          "<soapenv:Header><lote>" + before + "</lote></soapenv:Header><soapenv:Body>" +
                          "<ns1:ConsultaCepResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return xsi:type=\"soapenc:Array\" "
                          "soapenc:arrayType=\"ns2:CepStruct[1]\" " + kEnc + " xmlns:ns2=\"urn:ActionWebService\">"
                          "<item href=\"#c\"/></return></ns1:ConsultaCepResponse><multiRef id=\"c\" "
                          "xsi:type=\"ns2:CepStruct\" xmlns:ns2=\"urn:ActionWebService\">" + kPaulista +
                          "</multiRef>" + kEnd;
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  const std::string read = readCeps(xml);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  EXPECT_EQ(read, readCeps(inlineCeps({&kPaulista})));
  const double seconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9;
  EXPECT_LT(seconds, 2.0) << "a generous bound: the read takes milliseconds";
}

// What reading the answer through `op` does: its message (or "read"), and the most heap memory
// the read held at once (the result with it), counted as it allocates, so that the figure is the
// read's own under any allocator (a sanitizer's quarantine keeps freed blocks resident).
struct CountedRead {
  std::string message;
  std::size_t peakBytes = 0;
};
CountedRead readCounted(const std::function<std::string()>& makeXml, const char* op) {
  const std::string xml = makeXml();
  CountedRead got{"read", 0};
  got.peakBytes = kevra::testing::peakOf([&] {
    try {
      const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
      const soap::OperationInfo& o = *itf.find(op);
      cep::CepStructArray found;
      soap::AnyValue any;
      soap::readResponse(xml, itf, o, o.resultKind == soap::ValueKind::AnyType ? static_cast<void*>(&any) : &found);
    } catch (const std::exception& e) {
      got.message = e.what();
    }
  });
  return got;
}

// The memory of a read follows what the answer holds. An answer of 8 MiB whose array of variants
// declares a place for nearly every byte and transmits none of them is refused before its places
// are made (making them took 797 MB); the same array of structures is read as null places, which
// take 8 bytes each; an answer of 2 MiB of empty elements and one reference, kept whole to be
// read, is read (keeping it took about 150 MB). Each read holds well under 100 MB at once.
TEST_F(EncodedAnswers, AnswersTakeTheMemoryOfWhatTheyHoldNotOfWhatTheyDeclare) {
  constexpr std::size_t kBytes = std::size_t(8) << 20;
  auto declaring = [&](const char* op, const char* arrayType) {
    return [=] {
      std::string xml = kEnvelope + "<ns1:" + op + "Response xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return "
                        "xsi:type=\"soapenc:Array\" soapenc:arrayType=\"" + arrayType + "[8387608]\" "
                        "soapenc:offset=\"[0]\" " + kEnc + " xmlns:ns2=\"urn:ActionWebService\">";
      const std::string end = "</return></ns1:" + std::string(op) + "Response>" + kEnd;
      xml.append(kBytes - xml.size() - end.size(), ' ');
      return xml + end;
    };
  };
  const auto emptyElements = [&] {
    const std::string answer =
        "<ns1:ConsultaCepResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return href=\"#c\"/></ns1:ConsultaCepResponse>"
        "<multiRef id=\"c\" xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[1]\" " + kEnc +
        " xmlns:ns2=\"urn:ActionWebService\"><item xsi:type=\"ns2:CepStruct\">" + kPaulista + "</item></multiRef>" + kEnd;
    std::string xml = kEnvelope.substr(0, kEnvelope.size() - std::strlen("<soapenv:Body>")) + "<soapenv:Header><lote>";
    const std::string close = "</lote></soapenv:Header><soapenv:Body>";
    xml.reserve(kBytes / 4);
    while (xml.size() + 4 + close.size() + answer.size() <= kBytes / 4) xml += "<a/>";
    return xml + close + answer;
  };
  const std::string refused =
      "the encoded array has 8387608 places and the message carries 0 of its items; its empty places would take "
      "more memory than";
  struct Case {
    const char* name;
    CountedRead got;
    std::string message;
  } cases[] = {
      {"variants", readCounted(declaring("AS_GetProviderNames", "xsd:anyType"), "AS_GetProviderNames"), refused},
      {"structures", readCounted(declaring("ConsultaCep", "ns2:CepStruct"), "ConsultaCep"), "read"},
      {"empty elements and a reference", readCounted(emptyElements, "ConsultaCep"), "read"},
  };
  for (auto& c : cases) {
    EXPECT_NE(c.got.message.find(c.message), std::string::npos) << c.name << ": " << c.got.message;
    EXPECT_LT(c.got.peakBytes, std::size_t(100) << 20) << c.name;
  }
}

// No answer under the cap makes a read take more than 16 times its size and 64 MiB, however it
// is made: shared, sparse, inline or hostile. The memory is the most the read held at once, as
// it allocated it (the result with it); `bound`, where given, is a tighter one of the case's own.
TEST_F(EncodedAnswers, ReadsTakeAtMostSixteenTimesTheirAnswerAndAnAllowance) {
  namespace answers = kevra::answer_cases;
  for (const answers::BudgetCase& c : answers::budgetCases()) {
    answers::CaseRead got;
    const std::size_t peak = kevra::testing::peakOf([&] {
      got = answers::readCase(c, [&](const mde::NFeStructArray& documents) {
        if (documents.empty() || !documents.front()) return;  // the members all documents share, whole
        const std::string first = dump(documents.front().get()), last = dump(documents.back().get());
        EXPECT_EQ(last.substr(last.find('|'), 100), first.substr(first.find('|'), 100)) << c.name;
      });
    });
    EXPECT_NE(got.said.find(c.message), std::string::npos) << c.name << ": " << got.said;
    if (c.message == "read") {
      EXPECT_EQ(got.items, c.items) << c.name;
    }
    EXPECT_LE(peak, 16 * c.xml.size() + (std::size_t(64) << 20)) << c.name << ": " << c.xml.size() << " bytes";
    if (c.bound) {
      EXPECT_LT(peak, c.bound) << c.name;
    }
    std::printf("%-45s %9zu bytes: %10zu bytes at most (%.1f times)\n", c.name, c.xml.size(), peak,
                double(peak) / double(c.xml.size()));
  }
}

// Whether a provider-names answer made for `n` is read (false when it is refused for its memory).
bool readWithin(const std::function<std::string(std::size_t)>& make, std::size_t n) {
  const soap::InterfaceInfo& itf = cep::interfaces::ISDMCep;
  soap::AnyValue found;
  try {
    soap::readResponse(make(n), itf, *itf.find("AS_GetProviderNames"), &found);
    return true;
  } catch (const soap::Error& e) {
    EXPECT_NE(std::string(e.what()).find("more memory than"), std::string::npos) << e.what();
    return false;
  }
}
// The largest `n` in [lo, hi) whose answer is read, where `lo`'s is and `hi`'s is not.
std::size_t largestRead(const std::function<std::string(std::size_t)>& make, std::size_t lo, std::size_t hi) {
  EXPECT_TRUE(readWithin(make, lo)) << lo;
  EXPECT_FALSE(readWithin(make, hi)) << hi;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (readWithin(make, mid) ? lo : hi) = mid;
  }
  return lo;
}

// Each id an answer carries, and each place an encoded array keeps the mark of where its items
// went, is taken from the read's budget: an answer of a sparse array of variants declaring as many
// places as the budget leaves is refused at fewer places where it also carries ids, or places its
// item, than the answer of the same size carrying another attribute in their stead. (The marks
// take a bit per place, grown by doubling, beside the empty variant of each place.)
TEST_F(EncodedAnswers, EachIdAndEachPlaceMarkIsTakenFromTheBudget) {
  constexpr std::size_t kIds = 20000;
  auto answer = [&](const char* idAttribute, const char* positionAttribute) {
    std::string header = "<soapenv:Header>";
    char id[32];
    for (std::size_t i = 0; i < kIds; ++i) {
      std::snprintf(id, sizeof id, "<a %s=\"%07zu\"/>", idAttribute, i);
      header += id;
    }
    header += "</soapenv:Header>";
    return [=](std::size_t places) {
      std::string xml = kEnvelope;
      xml.insert(xml.find("<soapenv:Body>"), header);
      return xml + "<ns1:AS_GetProviderNamesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\" xmlns:soapenx=\"urn:outro\" " +
             kEnc + "><return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"xsd:anyType[" + std::to_string(places) +
             "]\"><item " + positionAttribute + "=\"[" + std::to_string(places - 1) + "]\" xsi:type=\"xsd:string\">"
             "Clientes</item></return></ns1:AS_GetProviderNamesResponse>" + kEnd;
    };
  };
  constexpr std::size_t kFrom = 1000, kTo = std::size_t(4) << 20;
  const std::size_t plain = largestRead(answer("xd", "soapenx:position"), kFrom, kTo);
  const std::size_t ids = largestRead(answer("id", "soapenx:position"), kFrom, kTo);
  const std::size_t placed = largestRead(answer("xd", "soapenc:position"), kFrom, kTo);
  std::printf("places read: %zu, with %zu ids %zu, placed by position %zu\n", plain, kIds, ids, placed);
  EXPECT_GT(plain, std::size_t(100000));
  EXPECT_LT(ids + kIds / 16, plain) << "the ids took less than a sixteenth of a place each";
  EXPECT_LT(placed + plain / 2000, plain) << "the marks of the places took nothing";
}

// A .NET answer of the freight service whose elements stand in other namespaces than the
// contract's, or hold elements where a text belongs: never read as the contract's answer.
TEST_F(EncodedAnswers, ElementsOfOtherNamespacesAreNotTheContracts) {
  const std::string env = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
  const std::string end = "</s:Body></s:Envelope>";
  const std::string vav = "http://schemas.datacontract.org/2004/07/VAV.WebService";
  auto member = [](const std::string& name, const std::string& ns, const std::string& value) {
    if (ns.empty()) return "<" + name + " xmlns=\"\">" + value + "</" + name + ">";
    return "<a:" + name + " xmlns:a=\"" + ns + "\">" + value + "</a:" + name + ">";
  };
  auto answer = [&](const std::string& wrapperNs, const std::string& resultNs, const std::string& membersNs,
                    const std::string& mensagem = "Carga averbada") {
    return env + "<AverbarCargaResponse xmlns=\"" + wrapperNs + "\"><AverbarCargaResult xmlns=\"" + resultNs +
           "\">" + member("CodigoMensagem", membersNs, "200") + member("Mensagem", vav, mensagem) +
           member("Status", membersNs, "true") + "</AverbarCargaResult></AverbarCargaResponse>" + end;
  };
  const std::string tempuri = "http://tempuri.org/";
  struct Case {
    const char* name;
    std::string xml;
    std::string message;  // empty: read, the members of other namespaces left unread
  } cases[] = {
      {"the contract's answer", answer(tempuri, tempuri, vav), ""},
      {"a wrapper of another namespace", answer("http://errado.example/", tempuri, vav),
       "the response's AverbarCargaResponse is in the namespace 'http://errado.example/', not in "
       "'http://tempuri.org/'"},
      {"a wrapper of no namespace", answer("", tempuri, vav),
       "the response's AverbarCargaResponse is in the namespace '', not in 'http://tempuri.org/'"},
      {"a result of another namespace", answer(tempuri, "http://errado.example/", vav),
       "the response holds no AverbarCargaResult element"},
      {"members of another namespace", answer(tempuri, tempuri, "http://errado.example/"), ""},
      {"members of no namespace", answer(tempuri, tempuri, ""), ""},
      {"no response element", env + end, "the response holds no AverbarCargaResponse element"},
      {"a text holding elements", answer(tempuri, tempuri, vav, "Carga <b>averbada</b>"),
       "Mensagem: a text value holds no element (<b> found)"},
  };
  const soap::InterfaceInfo& itf = cargas::interfaces::ICargas;
  const soap::OperationInfo& op = *itf.find("AverbarCarga");
  for (auto& c : cases) {
    std::unique_ptr<cargas::RetornoOfboolean2> r;
    try {
      soap::readResponse(c.xml, itf, op, &r);
      EXPECT_TRUE(c.message.empty()) << c.name << ": accepted";
      ASSERT_NE(r, nullptr) << c.name;
      EXPECT_EQ(r->Mensagem(), "Carga averbada") << c.name;
      const bool ours = std::string(c.name) == "the contract's answer";
      EXPECT_EQ(r->CodigoMensagem(), ours ? 200 : 0) << c.name;
      EXPECT_EQ(r->Status(), ours) << c.name;
      EXPECT_EQ(r->Status_Specified(), ours) << c.name;
    } catch (const soap::Error& e) {
      EXPECT_FALSE(c.message.empty()) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
