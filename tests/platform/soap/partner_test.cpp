// What the fiscal and partner contracts add: inheritance, flags 2 and 8, classes without element
// class, members written always, SmallInt/Byte, byte arrays, aliases, XML documents, rpc style.
#include <gtest/gtest.h>

#include "contracts/SoapFixture.h"
#include "soap/message.h"

namespace soap = kevra::soap;
namespace fx = kevra::contracts::SoapFixture;

namespace {

const std::string kPartner = "http://partner.example/ws";

class Partner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fx::initialize(); }
};

TEST_F(Partner, InheritedMembersComeFirstInTheirOwnNamespace) {
  fx::Derivado2 d;
  d.setAno(-7);
  d.setNivel(255);
  d.setId(1234567890123);
  d.setMensagens({"um", "dois"});
  std::string xml = soap::writeObject(d, "Derivado", fx::Derivado2::soapInfo.ns);
  std::string base = std::string(soap::ns::kDataContractRoot) + "Fixture.Modelo";
  // the inherited members come first, qualified in the base contract's namespace; their
  // items are named by the parent's item name
  auto posId = xml.find("<Id xmlns=\"" + base + "\">1234567890123</Id>"), posAno = xml.find("<Ano>-7</Ano>");
  ASSERT_NE(posId, std::string::npos) << xml;
  ASSERT_NE(posAno, std::string::npos) << xml;
  EXPECT_LT(posId, posAno);
  EXPECT_NE(xml.find("<l0:Mensagens xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\" xmlns:l0=\"" +
                     base + "\"><string>um</string>"),
            std::string::npos)
      << xml;
  fx::Derivado2 back;
  soap::readObject(xml, back);
  EXPECT_EQ(back.Id(), 1234567890123);
  EXPECT_EQ(back.Ano(), -7);
  EXPECT_EQ(back.Nivel(), 255);
  EXPECT_EQ(back.Mensagens(), (std::vector<std::string>{"um", "dois"}));
}

TEST_F(Partner, AnObjectOfADerivedClassInABaseMemberCarriesItsType) {
  fx::Contem c;
  auto d = std::make_unique<fx::Derivado2>();
  d->setAno(3);
  d->setId(9);
  c.setmodelo(std::move(d));
  c.setlista({4, 5});
  std::string xml = soap::writeObject(c, "Contem", kPartner);
  // no item name registered for `lista`: its items take the item type's name
  EXPECT_NE(xml.find("<l2:lista xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\" xmlns:l2=\"" +
                     kPartner + "\"><int>4</int><int>5</int></l2:lista>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find(" xmlns:l1=\"" + std::string(fx::Derivado2::soapInfo.ns) + "\" i:type=\"l1:Derivado\">"),
            std::string::npos)
      << xml;
  fx::Contem back;
  soap::readObject(xml, back);
  auto* derived = dynamic_cast<const fx::Derivado2*>(back.modelo());
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->Ano(), 3);
  EXPECT_EQ(derived->Id(), 9);
  EXPECT_EQ(back.lista(), (std::vector<std::int32_t>{4, 5}));
}

TEST_F(Partner, Flags15WriteUnqualifiedRepeatedElements) {
  fx::requestTO req;
  req.setcontext("ctx");
  fx::responseTO fields;
  for (const char* k : {"a", "b"}) {
    auto f = std::make_unique<fx::fieldTO>();
    f->setkey(k);
    f->setvalue(std::string("v") + k);
    fields.push_back(std::move(f));
  }
  req.setfields(std::move(fields));
  std::string xml = soap::writeObject(req, "requestTO", kPartner);
  EXPECT_NE(xml.find("><context>ctx</context><fields><key>a</key><value>va</value></fields>"
                     "<fields><key>b</key><value>vb</value></fields></"),
            std::string::npos)
      << xml;
  fx::requestTO back;
  soap::readObject(xml, back);
  ASSERT_EQ(back.fields().size(), 2u);
  EXPECT_EQ(back.fields()[1]->value(), "vb");
}

TEST_F(Partner, MembersWithoutPresenceFlagAreAlwaysWritten) {
  fx::Sempre s;  // nothing set
  std::string xml = soap::writeObject(s, "Sempre", kPartner);
  EXPECT_NE(xml.find("<Nome/><Numero>0</Numero></Sempre>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("Quando"), std::string::npos);  // a nil date-time that cannot be nil: left out
  EXPECT_EQ(xml.find("Opcional"), std::string::npos);
}

TEST_F(Partner, ByteArrayAliasAndXmlDocumentRoundTrip) {
  fx::ComDocumento c;
  c.settitulo("Título");
  c.setdados({0, 1, 2, 250, 255});
  c.setschema(soap::XmlDocument::parse("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' id='x'>"
                                        "<xs:element name='a&amp;b'/></xs:schema>"));
  std::string xml = soap::writeObject(c, "ComDocumento", kPartner);
  EXPECT_NE(xml.find(">AAEC+v8=<"), std::string::npos) << xml;
  fx::ComDocumento back;
  soap::readObject(xml, back);
  EXPECT_EQ(back.titulo(), "Título");
  EXPECT_EQ(back.dados(), (soap::Bytes{0, 1, 2, 250, 255}));
  ASSERT_NE(back.schema(), nullptr);
  EXPECT_EQ(back.schema()->rootName(), "schema");
  EXPECT_EQ(back.schema()->rootNamespace(), "http://www.w3.org/2001/XMLSchema");
  EXPECT_EQ(back.schema()->xml(), c.schema()->xml());
  // A document in no namespace keeps none: a message that can carry a document is written with
  // prefixes, so no default namespace of ours falls on the document's names.
  c.setschema(soap::XmlDocument::parse("<schema versao='4'><ide><cUF>35</cUF></ide><p:x xmlns:p='urn:p'><y/></p:x></schema>"));
  xml = soap::writeObject(c, "ComDocumento", kPartner);
  fx::ComDocumento plain;
  soap::readObject(xml, plain);
  ASSERT_NE(plain.schema(), nullptr);
  EXPECT_EQ(plain.schema()->rootNamespace(), "");
  EXPECT_EQ(plain.schema()->xml(), c.schema()->xml()) << xml;
  // a document member is parsed safely: no DTD, no entity
  EXPECT_THROW(soap::XmlDocument::parse("<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>"),
               soap::Error);
  EXPECT_THROW(soap::XmlDocument::parse("<a><b></a>"), soap::Error);
}

TEST_F(Partner, RpcStyleEncodingsEmptyActionAndTwoEntriesWithOneIdentifier) {
  soap::InterfaceRegistration r;
  ASSERT_TRUE(soap::invokableRegistry().find(fx::interfaces::IRpc, r));
  EXPECT_FALSE(r.documentStyle());
  EXPECT_EQ(r.encoding, "ISO-8859-1");
  EXPECT_TRUE(r.hasSoapAction);
  EXPECT_TRUE(r.options.empty());  // an empty default action sets no option
  EXPECT_EQ(soap::invokableRegistry().soapAction(fx::interfaces::IRpc, "Consultar"), "");
  ASSERT_TRUE(soap::invokableRegistry().find(fx::interfaces::IRpcGet, r));
  EXPECT_EQ(r.encoding, "");
  EXPECT_FALSE(r.hasSoapAction);
  EXPECT_TRUE(r.options.empty());
  ASSERT_TRUE(soap::invokableRegistry().find(fx::interfaces::IFixture, r));
  EXPECT_TRUE(r.has(soap::InvokeOption::ioHasDefaultSOAPAction));  // set by its default action alone
  EXPECT_TRUE(r.documentStyle());
  ASSERT_TRUE(soap::invokableRegistry().findByGuid("{0A0B0C0D-9999-2222-3333-444455556666}", r));
  EXPECT_EQ(r.intf, &fx::interfaces::IRpc);  // the first entry answers

  const soap::OperationInfo& op = *fx::interfaces::IRpc.find("Consultar");
  EXPECT_EQ(op.params[1].mode, soap::ParamMode::Var);
  EXPECT_EQ(op.params[2].mode, soap::ParamMode::Out);
  const soap::OperationInfo& limpar = *fx::interfaces::IRpc.find("Limpar");
  EXPECT_FALSE(limpar.hasResult);
  ASSERT_EQ(limpar.paramCount, 1);
  EXPECT_EQ(limpar.params[0].kind, soap::ValueKind::AnyType);  // a variant, passed in/out
  soap::AnyValue owner("int", "3");
  const void* limparArgs[] = {&owner};
  EXPECT_NE(soap::writeRequest(fx::interfaces::IRpc, limpar, limparArgs).body.find(
                "<OwnerData i:type=\"xs:int\">3</OwnerData>"),
            std::string::npos);
  std::string codigo = "A1";
  std::int32_t total = 2;
  std::string saida;
  const void* args[] = {&codigo, &total, &saida};
  auto req = soap::writeRequest(fx::interfaces::IRpc, op, args);
  EXPECT_NE(req.body.find("s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""), std::string::npos);
  EXPECT_NE(req.body.find("<t:Consultar><codigo i:type=\"xs:string\">A1</codigo><total i:type=\"xs:int\">2</total></t:Consultar>"),
            std::string::npos)
      << req.body;
}

TEST_F(Partner, VarAndOutParametersTravelBothWays) {
  const soap::InterfaceInfo& itf = fx::interfaces::IRpc;
  const soap::OperationInfo& op = *itf.find("Consultar");
  std::string codigo = "A1", saida = "not sent";
  std::int32_t total = 2;
  const void* args[] = {&codigo, &total, &saida};
  std::string request = soap::writeRequest(itf, op, args).body;
  // the server reads in and var parameters; the out parameter is not in the request
  std::string codigoIn, saidaIn = "untouched";
  std::int32_t totalIn = 0;
  void* in[] = {&codigoIn, &totalIn, &saidaIn};
  soap::readRequest(request, itf, op, in);
  EXPECT_EQ(codigoIn, "A1");
  EXPECT_EQ(totalIn, 2);
  EXPECT_EQ(saidaIn, "untouched");

  // the response carries the result, then the var and out parameters
  std::string result = "ok";
  totalIn = 3;
  saidaIn = "pronto";
  const void* answer[] = {&codigoIn, &totalIn, &saidaIn};
  std::string response = soap::writeResponse(itf, op, &result, answer);
  EXPECT_NE(response.find("<ConsultarResult i:type=\"xs:string\">ok</ConsultarResult><total i:type=\"xs:int\">3</total>"
                          "<saida i:type=\"xs:string\">pronto</saida></t:ConsultarResponse>"),
            std::string::npos)
      << response;
  EXPECT_EQ(response.find("codigo"), std::string::npos);  // an in parameter does not come back
  std::string resultBack;
  void* out[] = {&codigo, &total, &saida};
  soap::readResponse(response, itf, op, &resultBack, out);
  EXPECT_EQ(resultBack, "ok");
  EXPECT_EQ(codigo, "A1");
  EXPECT_EQ(total, 3);
  EXPECT_EQ(saida, "pronto");
  // without parameters, only the result is written and read
  EXPECT_EQ(soap::writeResponse(itf, op, &result).find("<total"), std::string::npos);
}

// What an answer leaves out: an out parameter reads empty whatever its storage held (the value
// never depends on the caller's variable), a var parameter keeps what was sent.
TEST_F(Partner, OutParametersAnAnswerLeavesOutReadEmpty) {
  const soap::InterfaceInfo& itf = fx::interfaces::IRpc;
  const soap::OperationInfo& op = *itf.find("Zerar");
  std::int32_t mantido = 7;
  std::string texto = "antes";
  std::int64_t numero = 5;
  bool sim = true;
  std::optional<soap::Decimal> valor = soap::Decimal("1.5");
  std::optional<soap::DateTime> quando = soap::DateTime("2026-12-15T10:00:00");
  soap::AnyValue variante = soap::AnyValue::ofInt(3);
  fx::responseTO campos;
  campos.push_back(std::make_unique<fx::fieldTO>());
  auto objeto = std::make_unique<fx::Contem>();
  void* args[] = {&mantido, &texto, &numero, &sim, &valor, &quando, &variante, &campos, &objeto};
  soap::readResponse("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><t:ZerarResponse "
                     "xmlns:t=\"urn:Fixture-IRpc\"/></s:Body></s:Envelope>",
                     itf, op, nullptr, args);
  EXPECT_EQ(mantido, 7);
  EXPECT_EQ(texto, "");
  EXPECT_EQ(numero, 0);
  EXPECT_FALSE(sim);
  EXPECT_FALSE(valor);
  EXPECT_FALSE(quando);
  EXPECT_TRUE(variante.empty());
  EXPECT_TRUE(campos.empty());
  EXPECT_EQ(objeto, nullptr);
}

// A simple result of an HTTP binding comes as .NET web services answer it: an element named
// after its XML Schema type, in the interface's namespace.
TEST_F(Partner, BareAnswerOfASimpleResultIsItsSchemaType) {
  const soap::InterfaceInfo& itf = fx::interfaces::IRpc;
  const soap::OperationInfo& op = *itf.find("Consultar");
  std::string back;
  soap::readBareResponse("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"urn:Fixture-IRpc\">pronto</string>",
                         itf, op, &back);
  EXPECT_EQ(back, "pronto");
  struct Case {
    const char* xml;
    const char* message;
  } cases[] = {
      {"<string>pronto</string>", "the answer is string of no namespace, not string of namespace \"urn:Fixture-IRpc\""},
      {"<int xmlns=\"urn:Fixture-IRpc\">5</int>", "the answer is int of namespace"},
      {"<ConsultarResponse xmlns=\"urn:Fixture-IRpc\"><ConsultarResult>pronto</ConsultarResult></ConsultarResponse>",
       "the answer is ConsultarResponse of namespace"},
  };
  for (auto& c : cases) {
    back.clear();
    try {
      soap::readBareResponse(c.xml, itf, op, &back);
      ADD_FAILURE() << c.xml << ": read as " << back;
    } catch (const soap::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
    EXPECT_EQ(back, "") << c.xml;
  }
}

}  // namespace
