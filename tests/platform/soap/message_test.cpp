// Writing and reading messages of the fixture contracts: round trips, presence, nil, hostile input.
#include <gtest/gtest.h>

#include "contracts/SoapFixture.h"
#include "soap/message.h"

namespace soap = kevra::soap;
namespace fx = kevra::contracts::SoapFixture;

namespace {

const std::string kCarga = std::string(soap::ns::kDataContractRoot) + "Fixture.Carga";
const std::string kWeb = std::string(soap::ns::kDataContractRoot) + "Fixture.WebService";

class Message : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fx::initialize(); }
};

std::unique_ptr<fx::RetornoOfPaginacaoOfint2> sampleEnvelope() {
  auto env = std::make_unique<fx::RetornoOfPaginacaoOfint2>();
  env->setCodigoMensagem(0);
  env->setMensagem("Ação & <ok>");
  auto page = std::make_unique<fx::PaginacaoOfint2>();
  page->setItens({1, -2, 2147483647});
  page->setNumeroTotalDeRegistro(3);
  env->setObjeto(std::move(page));
  fx::ArrayOfItem items;
  auto a = std::make_unique<fx::Item2>();
  a->setCodigo(0);
  a->setNome("");
  a->setValor(std::make_unique<soap::Decimal>("12345678901234567890.0100"));
  a->setData(std::make_unique<soap::DateTime>("2026-12-15T11:47:57.1234567-03:00"));
  a->setCor(fx::Cor::LancamentoDeLinhas);
  a->setUnidade(fx::UnidadeMedida2::M3);
  a->setAtivo(false);
  a->setPeso(0.1);
  a->setExtra(soap::AnyValue::ofInt(42));
  a->setSub(nullptr);    // nillable: written as nil
  a->setRotulo(nullptr); // not nillable: left out
  items.push_back(std::move(a));
  items.push_back(std::make_unique<fx::Item2>());  // nothing set
  env->setItens(std::move(items));
  env->setOutros({});  // set but empty
  env->setStatus(true);
  return env;
}

TEST_F(Message, EnvelopeWithPageRoundTrips) {
  auto env = sampleEnvelope();
  std::string xml = soap::writeObject(*env, "RetornoOfPaginacaoOfint", kWeb);
  fx::RetornoOfPaginacaoOfint2 back;
  soap::readObject(xml, back);
  EXPECT_EQ(soap::writeObject(back, "RetornoOfPaginacaoOfint", kWeb), xml);
  ASSERT_NE(back.Objeto(), nullptr);
  EXPECT_EQ(back.Objeto()->Itens(), (std::vector<std::int32_t>{1, -2, 2147483647}));
  EXPECT_EQ(back.Mensagem(), "Ação & <ok>");
  ASSERT_EQ(back.Itens().size(), 2u);
  const fx::Item2& a = *back.Itens()[0];
  EXPECT_TRUE(a.Codigo_Specified());
  EXPECT_TRUE(a.Nome_Specified());
  EXPECT_EQ(a.Valor()->text, "12345678901234567890.0100");
  EXPECT_EQ(a.Data()->text, "2026-12-15T11:47:57.1234567-03:00");
  EXPECT_EQ(a.Cor(), fx::Cor::LancamentoDeLinhas);
  EXPECT_EQ(a.Unidade(), fx::UnidadeMedida2::M3);
  EXPECT_EQ(a.Extra(), soap::AnyValue::ofInt(42));
  EXPECT_TRUE(a.Sub_Specified());
  EXPECT_EQ(a.Sub(), nullptr);
  EXPECT_FALSE(a.Rotulo_Specified());
  EXPECT_FALSE(back.Itens()[1]->Codigo_Specified());
  EXPECT_TRUE(back.Outros_Specified());
  EXPECT_TRUE(back.Outros().empty());
  EXPECT_FALSE(back.Textos_Specified());
}

TEST_F(Message, WireFormOfPresenceNilEnumerationsAndArrays) {
  std::string xml = soap::writeObject(*sampleEnvelope(), "RetornoOfPaginacaoOfint", kWeb);
  auto has = [&](const std::string& s) { return xml.find(s) != std::string::npos; };
  EXPECT_TRUE(has("<a1:Itens><a2:int>1</a2:int><a2:int>-2</a2:int>"));  // page of int, arrays ns
  EXPECT_TRUE(has("<a0:Codigo>0</a0:Codigo><a0:Nome/>"));               // set to 0 and empty: written
  EXPECT_TRUE(has("<a0:Cor>LançamentoDeLinhas</a0:Cor>"));              // by value name, UTF-8 as is
  EXPECT_TRUE(has("<a0:Extra i:type=\"xs:int\">42</a0:Extra>"));
  EXPECT_TRUE(has("<a0:Sub i:nil=\"true\"/>"));
  EXPECT_FALSE(has("Rotulo"));                                            // nil, not nillable: left out
  EXPECT_TRUE(has("<a0:Item/>"));                                        // nothing set: empty element
  EXPECT_TRUE(has("<a1:Outros/>"));                                      // empty array
  EXPECT_FALSE(has("Textos"));                                           // never set: not written
  EXPECT_TRUE(has("Ação &amp; &lt;ok&gt;"));
  // every namespace is declared once, on the root element
  EXPECT_EQ(xml.find("xmlns:", xml.find('>')), std::string::npos);
}

TEST_F(Message, RequestAndResponseEnvelopes) {
  std::int32_t inicio = 5;
  std::string filtro = "x";
  const void* args[] = {&inicio, &filtro};
  const soap::OperationInfo& op = *fx::interfaces::IFixture.find("Buscar");
  soap::Request req = soap::writeRequest(fx::interfaces::IFixture, op, args);
  EXPECT_EQ(req.action, "http://tempuri.org/IFixture/Buscar");
  EXPECT_NE(req.body.find("<s:Body><t:Buscar><t:inicio>5</t:inicio><t:filtro>x</t:filtro></t:Buscar></s:Body>"),
            std::string::npos)
      << req.body;

  std::unique_ptr<fx::RetornoOfPaginacaoOfint2> result = sampleEnvelope(), back;
  std::string resp = soap::writeResponse(fx::interfaces::IFixture, op, &result);
  EXPECT_NE(resp.find("<t:BuscarResponse><t:BuscarResult>"), std::string::npos);
  soap::readResponse(resp, fx::interfaces::IFixture, op, &back);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(soap::writeObject(*back, "R", kWeb), soap::writeObject(*result, "R", kWeb));

  std::string fault =
      "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body><s:Fault>"
      "<faultcode>s:Client</faultcode><faultstring>Protocolo inválido</faultstring></s:Fault></s:Body></s:Envelope>";
  try {
    soap::readResponse(fault, fx::interfaces::IFixture, op, &back);
    FAIL() << "a fault must throw";
  } catch (const soap::Error& e) {
    EXPECT_NE(std::string(e.what()).find("Protocolo inválido"), std::string::npos);
  }
}

TEST_F(Message, ArrayParameterUsesItsRegisteredItemName) {
  fx::ArrayOfItem items;
  items.push_back(std::make_unique<fx::Item2>());
  items.back()->setCodigo(7);
  const void* args[] = {&items};
  auto req = soap::writeRequest(fx::interfaces::IFixture, *fx::interfaces::IFixture.find("Enviar"), args);
  EXPECT_NE(req.body.find("<t:itens><a0:Item><a0:Codigo>7</a0:Codigo></a0:Item></t:itens>"), std::string::npos)
      << req.body;
}

TEST_F(Message, ARequestReadsBackOnTheServerSide) {
  const soap::InterfaceInfo& itf = fx::interfaces::IFixture;
  std::int32_t inicio = -3;
  std::string filtro = "Ação & <x>";
  const void* args[] = {&inicio, &filtro};
  const soap::OperationInfo& buscar = *itf.find("Buscar");
  std::string body = soap::writeRequest(itf, buscar, args).body;
  std::int32_t inicioBack = 0;
  std::string filtroBack = "kept?";
  void* into[] = {&inicioBack, &filtroBack};
  soap::readRequest(body, itf, buscar, into);
  EXPECT_EQ(inicioBack, -3);
  EXPECT_EQ(filtroBack, "Ação & <x>");

  // an object array holding a nil item: the item comes back as a null slot, in its place
  fx::ArrayOfItem items;
  items.push_back(std::make_unique<fx::Item2>());
  items.back()->setCodigo(7);
  items.push_back(nullptr);
  items.push_back(std::make_unique<fx::Item2>());
  const void* enviarArgs[] = {&items};
  const soap::OperationInfo& enviar = *itf.find("Enviar");
  std::string sent = soap::writeRequest(itf, enviar, enviarArgs).body;
  EXPECT_NE(sent.find("<a0:Item i:nil=\"true\"/>"), std::string::npos) << sent;
  fx::ArrayOfItem back;
  void* enviarInto[] = {&back};
  soap::readRequest(sent, itf, enviar, enviarInto);
  ASSERT_EQ(back.size(), 3u);
  ASSERT_NE(back[0], nullptr);
  EXPECT_EQ(back[0]->Codigo(), 7);
  EXPECT_EQ(back[1], nullptr);
  EXPECT_NE(back[2], nullptr);

  // a call of another operation, a response or no envelope at all is refused
  EXPECT_THROW(soap::readRequest(sent, itf, buscar, into), soap::Error);
  std::unique_ptr<fx::RetornoOfPaginacaoOfint2> result = sampleEnvelope();
  EXPECT_THROW(soap::readRequest(soap::writeResponse(itf, buscar, &result), itf, buscar, into), soap::Error);
  EXPECT_THROW(soap::readRequest("<Buscar/>", itf, buscar, into), soap::Error);
  void* tooFew[] = {&inicioBack};
  EXPECT_THROW(soap::readRequest(body, itf, buscar, tooFew), soap::Error);
}

TEST_F(Message, UnknownElementsAreSkipped) {
  std::string xml = "<R xmlns='" + kWeb + "'><Novo><Fundo>1</Fundo></Novo><CodigoMensagem>9</CodigoMensagem>"
                    "<Status>1</Status></R>";
  fx::RetornoOfPaginacaoOfint2 r;
  soap::readObject(xml, r);
  EXPECT_EQ(r.CodigoMensagem(), 9);
  EXPECT_TRUE(r.Status());
}

TEST_F(Message, MalformedOrHostileInputIsRefused) {
  const std::string ns = "xmlns='" + kWeb + "' xmlns:c='" + kCarga + "'";
  std::string deep;
  for (int i = 0; i < 500; ++i) deep += "<x>";
  struct Case {
    std::string name, xml, message;
  } cases[] = {
      {"unknown enumeration value", "<R " + ns + "><Itens><c:Item><c:Cor>Verde</c:Cor></c:Item></Itens></R>",
       "'Verde' is not a value of the enumeration Cor"},
      {"deep nesting", "<R " + ns + ">" + deep, "nested deeper than"},
      {"DTD", "<!DOCTYPE R [<!ENTITY e 'x'>]><R " + ns + "><Mensagem>&e;</Mensagem></R>", "DTD"},
      {"external entity", "<!DOCTYPE R SYSTEM 'file:///etc/passwd'><R/>", "DTD"},
      {"undeclared entity", "<R " + ns + "><Mensagem>&xxe;</Mensagem></R>", "undefined entity"},
      {"bad number", "<R " + ns + "><CodigoMensagem>12a</CodigoMensagem></R>", "'12a' is not a valid int"},
      {"malformed", "<R " + ns + "><Mensagem>x</R>", "malformed XML"},
      {"empty", "", "malformed XML"},
  };
  for (auto& c : cases) {
    fx::RetornoOfPaginacaoOfint2 r;
    try {
      soap::readObject(c.xml, r);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const soap::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST_F(Message, WriterRefusesTextXmlCannotCarry) {
  fx::Item2 item;
  item.setNome(std::string("a\x01", 2));
  EXPECT_THROW(soap::writeObject(item, "Item", kCarga), soap::Error);
  item.setNome("\xC3(");
  EXPECT_THROW(soap::writeObject(item, "Item", kCarga), soap::Error);
}

TEST_F(Message, SettersHandBackWhatTheMemberHeld) {
  fx::RetornoOfPaginacaoOfint2 env;
  auto first = std::make_unique<fx::PaginacaoOfint2>();
  fx::PaginacaoOfint2* raw = first.get();
  EXPECT_EQ(env.setObjeto(std::move(first)), nullptr);
  std::unique_ptr<fx::PaginacaoOfint2> old = env.setObjeto(std::make_unique<fx::PaginacaoOfint2>());
  EXPECT_EQ(old.get(), raw);  // the caller keeps the first object
  EXPECT_TRUE(env.Objeto_Specified());
  env.setObjeto(nullptr);
  EXPECT_TRUE(env.Objeto_Specified());  // a setter never clears the flag
}

}  // namespace
