#pragma once
// Answers of the recipient-manifest and postal-code services as gSOAP servers and hostile peers
// write them, at the sizes that test the reader's budget: made here once for the tests and the
// benchmarks. Each is the whole envelope; `op` is the operation it answers.
#include <cstddef>
#include <string>
#include <vector>

#include "contracts/WS_CEP.h"
#include "contracts/WS_MDE.h"
#include "soap/message.h"

namespace kevra::answer_cases {

// The envelope as gSOAP writes it (no indentation, SOAP-ENV/SOAP-ENC/xsi/xsd/ns prefixes on the
// envelope, the encoding style on the Body); `service` is the interface's namespace.
inline std::string gsoapEnvelope(const std::string& service, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/"
         "soap/envelope/\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsi=\"http://www.w3.org/"
         "2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns2=\"urn:U_SDM\" xmlns:ns3=\""
         "urn:ActionWebService\" xmlns:ns1=\"" + service + "\"><SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://"
         "schemas.xmlsoap.org/soap/encoding/\">" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The members of one recipient-manifest document, as gSOAP writes them (no xsi:type).
inline std::string notaMembers(int i) {
  const std::string n = std::to_string(i);
  return "<chave>3526121234567800019955001" + std::string(19 - n.size(), '0') + n +
         "</chave><situacao>Autorizada</situacao><serie>1</serie><dtautorizacao>2026-12-15T09:12:44</dtautorizacao>"
         "<dtemissao>2026-12-15</dtemissao><dtcancelamento></dtcancelamento><docdestinatario>12345678000199"
         "</docdestinatario><nomedestinatario>Frigorífico Boa Carne Ltda</nomedestinatario><cnpj>98765432000155</cnpj>"
         "<nnf>" + n + "</nnf><codnf>77</codnf><xmldestinatario>&lt;nfeProc/&gt;</xmldestinatario><eventos>2</eventos>"
         "<email>fiscal@boacarne.example</email>";
}

// A ConsultaNotasDestinadas answer whose array declares `declared` documents and holds `items`.
inline std::string notas(const std::string& declared, const std::string& items, const std::string& after = "") {
  return gsoapEnvelope("urn:U_SDM-ISDM", "<ns1:ConsultaNotasDestinadasResponse><return xsi:type=\"SOAP-ENC:Array\" "
                                         "SOAP-ENC:arrayType=\"ns2:NFeStruct[" + declared + "]\">" + items +
                                             "</return></ns1:ConsultaNotasDestinadasResponse>" + after);
}

// `count` documents: all one shared structure (gSOAP's id/href style), each its own structure
// referenced from its item, or each written in place.
enum class Sharing { One, Distinct, Inline };
inline std::string sharedNotas(int count, Sharing s) {
  std::string items, after;
  items.reserve(std::size_t(count) * (s == Sharing::Inline ? 520 : 24));
  for (int i = 0; i < count; ++i) {
    if (s == Sharing::Inline) {
      items += "<item xsi:type=\"ns2:NFeStruct\">" + notaMembers(i) + "</item>";
    } else {
      items += "<item href=\"#_" + std::to_string(s == Sharing::One ? 1 : i + 1) + "\"/>";
      if (s == Sharing::Distinct || i == 0)
        after += "<ns2:NFeStruct id=\"_" + std::to_string(i + 1) + "\" xsi:type=\"ns2:NFeStruct\">" + notaMembers(i) +
                 "</ns2:NFeStruct>";
    }
  }
  return notas(std::to_string(count), items, after);
}

// About `bytes` of `item` repeated in an array declaring `declared` places ("" for as many as it holds).
inline std::string repeatedNotas(std::size_t bytes, const std::string& item, std::string declared = "") {
  const std::size_t count = bytes / item.size();
  std::string items;
  items.reserve(count * item.size());
  for (std::size_t i = 0; i < count; ++i) items += item;
  return notas(declared.empty() ? std::to_string(count) : declared, items);
}

// One document of `attributes` attributes referenced by `refs` items.
inline std::string manyAttributes(int refs, int attributes) {
  std::string items, atts;
  for (int i = 0; i < refs; ++i) items += "<item href=\"#a\"/>";
  for (int i = 0; i < attributes; ++i) atts += " a" + std::to_string(i) + "=\"\"";
  return notas(std::to_string(refs), items, "<ns2:NFeStruct id=\"a\"" + atts + "/>");
}

// About `bytes` of empty elements in the Header before a one-item postal-code answer, with one
// reference in it or none; `value` is the text of the address's street.
inline std::string tinyElements(std::size_t bytes, bool reference, const std::string& value = "Avenida Paulista") {
  const std::string cep = "<cod_munic>3550308</cod_munic><cep>01310-100</cep><endereco>" + value +
                          "</endereco><uf>SP</uf><nome_munic>São Paulo</nome_munic><bairro>Bela Vista</bairro>";
  const std::string answer =
      "<ns1:ConsultaCepResponse><return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns3:CepStruct[1]\">" +
      (reference ? "<item href=\"#_1\"/></return></ns1:ConsultaCepResponse><ns3:CepStruct id=\"_1\">" + cep +
                       "</ns3:CepStruct>"
                 : "<item>" + cep + "</item></return></ns1:ConsultaCepResponse>");
  std::string header = "<SOAP-ENV:Header><lote>";
  header.reserve(bytes);
  while (header.size() + 4 + answer.size() < bytes) header += "<a/>";
  std::string xml = gsoapEnvelope("urn:U_SDM-ISDMCep", answer);
  return xml.insert(xml.find("<SOAP-ENV:Body"), header + "</lote></SOAP-ENV:Header>");
}

// `elements` empty elements in the Header, each with `attributes` attribute names of its own (none
// of one element on another), before a one-item postal-code answer with one reference in it or none.
inline std::string distinctAttributes(int elements, int attributes, bool reference) {
  std::string header = "<SOAP-ENV:Header><lote>";
  header.reserve(std::size_t(elements) * std::size_t(attributes) * 14);
  for (int e = 0; e < elements; ++e) {
    header += "<e";
    for (int a = 0; a < attributes; ++a) header += " a" + std::to_string(e * attributes + a) + "=\"\"";
    header += "/>";
  }
  std::string xml = tinyElements(0, reference);
  const std::size_t at = xml.find("<lote>");
  return xml.replace(at, xml.find("</lote>") - at, header.substr(header.find("<lote>")));
}

// A variant answer: a sparse array of `declared` places holding two items, padded with white
// space to `bytes`.
inline std::string sparseVariants(int declared, std::size_t bytes) {
  std::string items = "<item SOAP-ENC:position=\"[1]\" xsi:type=\"xsd:string\">Clientes</item><item "
                      "SOAP-ENC:position=\"[" + std::to_string(declared - 1) + "]\" xsi:type=\"xsd:int\">7</item>";
  std::string xml = gsoapEnvelope("urn:U_SDM-ISDMCep", "<ns1:AS_GetProviderNamesResponse><return xsi:type=\""
                                                       "SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:anyType[" +
                                                           std::to_string(declared) + "]\">" + items +
                                                           "</return></ns1:AS_GetProviderNamesResponse>");
  if (xml.size() < bytes) xml.insert(xml.find("<item"), bytes - xml.size(), ' ');
  return xml;
}

// The answers a read's memory is measured on, from what real servers send to what hostile ones
// do, with what reading each gives: "read" (and the items read), or words of the refusal; and a
// bound of the case's own on the memory of the read, where it has one.
struct BudgetCase {
  const char* name;
  const char* op;  // of the recipient-manifest service if ConsultaNotasDestinadas, else postal codes
  std::string xml;
  std::string message;
  std::size_t items = 0;
  std::size_t bound = 0;
};
inline std::vector<BudgetCase> budgetCases() {
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  const std::string refusal = "takes more memory than one of its";
  std::vector<BudgetCase> v;
  v.push_back({"gSOAP: 100,000 documents sharing one", "ConsultaNotasDestinadas", sharedNotas(100000, Sharing::One),
               "read", 100000});
  v.push_back({"100,000 documents each referenced", "ConsultaNotasDestinadas", sharedNotas(100000, Sharing::Distinct),
               "read", 100000});
  v.push_back({"100,000 documents inline", "ConsultaNotasDestinadas", sharedNotas(100000, Sharing::Inline), "read",
               100000});
  v.push_back({"8 MiB of empty documents", "ConsultaNotasDestinadas", repeatedNotas(8 * kMiB, "<a/>"), refusal, 0,
               256 * kMiB});
  v.push_back({"2 documents declared, 2 M carried", "ConsultaNotasDestinadas", repeatedNotas(8 * kMiB, "<a/>", "2"),
               "the encoded array carries 2097152 items, more than the 2 that SOAP-ENC:arrayType declares", 0,
               16 * kMiB});
  v.push_back({"10,000 references to 9,990 attributes", "ConsultaNotasDestinadas", manyAttributes(10000, 9990),
               refusal});
  v.push_back({"8 MiB of empty elements and one reference", "ConsultaCep", tinyElements(8 * kMiB, true), "read", 1});
  // the text "href" is no reference: the answer is read as it is parsed, kept nowhere
  v.push_back({"8 MiB of empty elements and the text href", "ConsultaCep",
               tinyElements(8 * kMiB, false, "Rua <![CDATA[ href=]]> href=\"#1\""), "read", 1, 4 * kMiB});
  v.push_back({"300 elements of 10,000 attribute names, one reference", "ConsultaCep",
               distinctAttributes(300, 10000, true), "read", 1});
  v.push_back({"a sparse array of 50,000 places holding 2", "AS_GetProviderNames", sparseVariants(50000, 60000),
               "read", 50000});
  return v;
}

// Reads `c` through its operation: "read" or the refusal, and the items read. `check`, given,
// sees the documents of a recipient-manifest answer before they are freed.
struct CaseRead {
  std::string said = "read";
  std::size_t items = 0;
};
template <class Check>
CaseRead readCase(const BudgetCase& c, Check&& check) {
  namespace soap = kevra::soap;
  namespace cep = kevra::contracts::WS_CEP;
  namespace mde = kevra::contracts::WS_MDE;
  const bool notas = std::string(c.op) == "ConsultaNotasDestinadas";
  const soap::InterfaceInfo& itf = notas ? mde::interfaces::ISDM : cep::interfaces::ISDMCep;
  const soap::OperationInfo& op = *itf.find(c.op);
  const bool any = op.resultKind == soap::ValueKind::AnyType;
  mde::NFeStructArray documents;
  cep::CepStructArray addresses;
  soap::AnyValue variant;
  CaseRead r;
  try {
    soap::readResponse(c.xml, itf, op, notas ? static_cast<void*>(&documents) : any ? static_cast<void*>(&variant)
                                                                                      : &addresses);
  } catch (const soap::Error& e) {
    r.said = e.what();
  }
  r.items = notas ? documents.size() : any ? variant.items.size() : addresses.size();
  if (notas) check(documents);
  return r;
}

}  // namespace kevra::answer_cases
