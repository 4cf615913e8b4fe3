// Writing and reading messages of the fixture contracts: round trips, presence, nil, hostile input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "contracts/SoapFixture.h"
#include "soap/message.h"

namespace soap = kevra::soap;
namespace fx = kevra::contracts::SoapFixture;

namespace {

// Items and their members are in kCarga, the envelope and its page in kWeb. Many expected strings
// below turn on which of the two an element is in.
const std::string kCarga = std::string(soap::ns::kDataContractRoot) + "Fixture.Carga";
const std::string kWeb = std::string(soap::ns::kDataContractRoot) + "Fixture.WebService";

class Message : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fx::initialize(); }
};

// Builds one envelope that covers the states a member can be in: set to a value, set to zero or
// empty text, set to null, set to an empty array, and never set. Textos is left untouched for the
// last case, and the round-trip and wire tests check for just these differences.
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
  // Zero and the empty string are values here, not absence: both must be written and come back as
  // specified.
  a->setCodigo(0);
  a->setNome("");
  // More digits than a double can hold, and trailing zeros; the value survives because the decimal
  // keeps its text.
  a->setValor(soap::Decimal("12345678901234567890.0100"));
  a->setData(soap::DateTime("2026-12-15T11:47:57.1234567-03:00"));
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
  // Writing the copy again and comparing the whole text also catches members that have no check of
  // their own below.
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
  // Sub and Rotulo were both set to null but differ after the trip: the nil element brings Sub
  // back as specified and null, while Rotulo was not written, so the reader has nothing to mark.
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
  // Plain substring search, so an EXPECT_FALSE with a bare name rules out that name in any form,
  // whether as a filled element or as a nil one.
  auto has = [&](const std::string& s) { return xml.find(s) != std::string::npos; };
  // A default namespace is declared where it changes; an element whose children stand in
  // another namespace than its own takes a prefix and makes theirs the default inside it.
  const std::string arrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
  EXPECT_TRUE(has("<Objeto><l0:Itens xmlns=\"" + arrays + "\" xmlns:l0=\"" + kWeb + "\">"
                  "<int>1</int><int>-2</int>"));                              // page of int, arrays ns
  EXPECT_TRUE(has("<l1:Itens xmlns=\"" + kCarga + "\" xmlns:l1=\"" + kWeb + "\"><Item><Codigo>0</Codigo><Nome/>"));
  // The wire name has a cedilla that the C++ enumerator LancamentoDeLinhas lacks, so the
  // identifier itself cannot serve as the text.
  EXPECT_TRUE(has("<Cor>LançamentoDeLinhas</Cor>"));                     // by value name, UTF-8 as is
  EXPECT_TRUE(has("<Extra i:type=\"xs:int\">42</Extra>"));
  EXPECT_TRUE(has("<Sub i:nil=\"true\"/>"));
  EXPECT_FALSE(has("Rotulo"));                                            // nil, not nillable: left out
  EXPECT_TRUE(has("<Item/></l1:Itens>"));                                // nothing set: empty element
  EXPECT_TRUE(has("<Outros/>"));                                         // empty array
  EXPECT_FALSE(has("Textos"));                                           // never set: not written
  EXPECT_TRUE(has("Ação &amp; &lt;ok&gt;"));
}

TEST_F(Message, RequestAndResponseEnvelopes) {
  std::int32_t inicio = 5;
  std::string filtro = "x";
  // One untyped pointer per parameter, in the operation's order. The array carries no types, so
  // each pointer must be to the C++ type that the contract gives that parameter.
  const void* args[] = {&inicio, &filtro};
  const soap::OperationInfo& op = *fx::interfaces::IFixture.find("Buscar");
  soap::Request req = soap::writeRequest(fx::interfaces::IFixture, op, args);
  EXPECT_EQ(req.action, "http://tempuri.org/IFixture/Buscar");
  EXPECT_NE(req.body.find("<s:Body><Buscar xmlns=\"http://tempuri.org/\"><inicio>5</inicio><filtro>x</filtro></Buscar></s:Body>"),
            std::string::npos)
      << req.body;

  std::unique_ptr<fx::RetornoOfPaginacaoOfint2> result = sampleEnvelope(), back;
  // The result goes in as the address of the unique_ptr, not of the object, and readResponse takes
  // back in the same form.
  std::string resp = soap::writeResponse(fx::interfaces::IFixture, op, &result);
  // BuscarResult itself belongs to tempuri.org while its children are in kWeb, so it takes the l0
  // prefix and leaves the default namespace to them.
  EXPECT_NE(resp.find("<BuscarResponse xmlns=\"http://tempuri.org/\"><l0:BuscarResult xmlns=\"" + kWeb +
                      "\" xmlns:l0=\"http://tempuri.org/\"><CodigoMensagem>"),
            std::string::npos)
      << resp;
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
  // A lone item declares its namespace on itself and itens stays without a prefix; the three-item
  // request in the next test instead ends in l0:itens.
  EXPECT_NE(req.body.find("<itens><Item xmlns=\"" + kCarga + "\"><Codigo>7</Codigo></Item></itens>"), std::string::npos)
      << req.body;
}

TEST_F(Message, ARequestReadsBackOnTheServerSide) {
  const soap::InterfaceInfo& itf = fx::interfaces::IFixture;
  std::int32_t inicio = -3;
  std::string filtro = "Ação & <x>";
  const void* args[] = {&inicio, &filtro};
  const soap::OperationInfo& buscar = *itf.find("Buscar");
  std::string body = soap::writeRequest(itf, buscar, args).body;
  // The starting values differ from what was sent, so the checks below fail if readRequest leaves
  // a slot alone.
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
  // A null slot is written as nil and an object with nothing set as an empty element, so the
  // reader can tell the two apart.
  EXPECT_NE(sent.find("<Item><Codigo>7</Codigo></Item><Item i:nil=\"true\"/><Item/></l0:itens>"), std::string::npos) << sent;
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
  // Buscar has two parameters and only one slot is offered. body is the same text that read well
  // above, so the slot count alone causes the refusal.
  void* tooFew[] = {&inicioBack};
  EXPECT_THROW(soap::readRequest(body, itf, buscar, tooFew), soap::Error);
}

TEST_F(Message, UnknownElementsAreSkipped) {
  // Novo has a child and comes before CodigoMensagem, so the reader must pass over the whole
  // subtree to reach the member after it. Status also shows that 1 is accepted as true.
  std::string xml = "<R xmlns='" + kWeb + "'><Novo><Fundo>1</Fundo></Novo><CodigoMensagem>9</CodigoMensagem>"
                    "<Status>1</Status></R>";
  fx::RetornoOfPaginacaoOfint2 r;
  soap::readObject(xml, r);
  EXPECT_EQ(r.CodigoMensagem(), 9);
  EXPECT_TRUE(r.Status());

  // elements of the members' and items' names in other namespaces are other elements
  std::string other = "<R xmlns='" + kWeb + "' xmlns:c='" + kCarga + "'><CodigoMensagem xmlns='urn:outro'>9"
                      "</CodigoMensagem><Itens><Item xmlns='urn:outro'><Codigo>1</Codigo></Item><c:Item><c:Codigo>2"
                      "</c:Codigo><Nome>sem namespace</Nome></c:Item></Itens><Status xmlns=''>1</Status></R>";
  // In the text above, CodigoMensagem and the first Item are in urn:outro, and Status is in no
  // namespace, so none of them counts. The c:Item does and gives Codigo 2. Its Nome has no prefix
  // and so inherits the default kWeb rather than kCarga, which leaves the member unset.
  fx::RetornoOfPaginacaoOfint2 o;
  soap::readObject(other, o);
  EXPECT_FALSE(o.CodigoMensagem_Specified());
  EXPECT_FALSE(o.Status_Specified());
  ASSERT_EQ(o.Itens().size(), 1u);
  EXPECT_EQ(o.Itens()[0]->Codigo(), 2);
  EXPECT_FALSE(o.Itens()[0]->Nome_Specified());
}

TEST_F(Message, MalformedOrHostileInputIsRefused) {
  const std::string ns = "xmlns='" + kWeb + "' xmlns:c='" + kCarga + "'";
  std::string deep;
  // 500 open tags and no end tags. The expected message is the one about depth, so the limit has
  // to stop the reader before the missing end tags show up as malformed XML.
  for (int i = 0; i < 500; ++i) deep += "<x>";
  // message is a part of the expected error text, so a case cannot pass by failing for an
  // unrelated reason. Both DOCTYPE cases, with an internal and an external declaration, must be
  // refused for the DTD itself.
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
      // ADD_FAILURE records the miss and lets the loop go on; FAIL would leave the test and skip
      // the other cases.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const soap::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // After every refusal the next message on the thread reads whole.
  fx::RetornoOfPaginacaoOfint2 ok;
  soap::readObject("<R " + ns + "><CodigoMensagem>7</CodigoMensagem></R>", ok);
  EXPECT_EQ(ok.CodigoMensagem(), 7);
}

TEST_F(Message, WriterRefusesTextXmlCannotCarry) {
  fx::Item2 item;
  // U+0001 is not a character XML 1.0 allows, even as a reference. The length is given explicitly:
  // the letter and the control byte.
  item.setNome(std::string("a\x01", 2));
  EXPECT_THROW(soap::writeObject(item, "Item", kCarga), soap::Error);
  // 0xC3 opens a two-byte UTF-8 sequence, and the bracket after it is no continuation byte, so the
  // text is not valid UTF-8.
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
  // The returned pointer is dropped here, which destroys the second object.
  env.setObjeto(nullptr);
  EXPECT_TRUE(env.Objeto_Specified());  // a setter never clears the flag
}

// Values and answers that must not pass: each gives an error that names what is wrong.
TEST_F(Message, BadValuesAndAnswersGiveClearErrors) {
  const std::string item = "<I xmlns='" + kCarga + "' xmlns:i='http://www.w3.org/2001/XMLSchema-instance'>";
  const std::string env = "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body>";
  const std::string end = "</s:Body></s:Envelope>";
  // The constructor gives the two fault fields defaults, so a case without them stands for a plain
  // error. Some dates look right but break one rule: 2026 is no leap year and has no 29 February,
  // an offset may not exceed 14 hours, and a date alone lacks the time.
  struct Case {
    Case(std::string name, std::string xml, bool response, std::string message, std::string faultCode = {},
         std::string faultDetail = {})
        : name(std::move(name)), xml(std::move(xml)), response(response), message(std::move(message)),
          faultCode(std::move(faultCode)), faultDetail(std::move(faultDetail)) {}
    std::string name, xml;
    bool response;  // read as the answer of IFixture.Buscar, else as an Item
    std::string message, faultCode, faultDetail;  // the last two only for a fault
  } cases[] = {
      {"decimal with a comma", item + "<Valor>1.234,50</Valor></I>", false, "Valor: '1.234,50' is not a valid decimal"},
      {"decimal that is no number", item + "<Valor>abc</Valor></I>", false, "Valor: 'abc' is not a valid decimal"},
      {"decimal with an exponent", item + "<Valor>1E3</Valor></I>", false, "'1E3' is not a valid decimal"},
      {"local date-time", item + "<Data>15/12/2026 08:00</Data></I>", false,
       "Data: '15/12/2026 08:00' is not a valid date-time"},
      {"date-time without time", item + "<Data>2026-12-15</Data></I>", false, "'2026-12-15' is not a valid date-time"},
      {"no such day", item + "<Data>2026-02-29T10:00:00</Data></I>", false, "is not a valid date-time"},
      {"offset out of range", item + "<Data>2026-12-15T10:00:00+15:00</Data></I>", false, "is not a valid date-time"},
      {"nil integer", item + "<Codigo i:nil='true'/></I>", false, "Codigo: xsi:nil on a value that cannot be nil"},
      {"nil enumeration", item + "<Cor i:nil='1'/></I>", false, "Cor: xsi:nil on a value that cannot be nil"},
      {"nil boolean result member", env + "<BuscarResponse xmlns='http://tempuri.org/'><BuscarResult><Status "
       "xmlns='" + kWeb + "' xmlns:i='http://www.w3.org/2001/XMLSchema-instance' i:nil='true'/></BuscarResult>"
       "</BuscarResponse>" + end, true, "Status: xsi:nil"},
      {"wrong wrapper", env + "<EnviarResponse xmlns='http://tempuri.org/'><BuscarResult/></EnviarResponse>" + end, true,
       "the response answers EnviarResponse, not BuscarResponse"},
      {"no result", env + "<BuscarResponse xmlns='http://tempuri.org/'/>" + end, true, "holds no BuscarResult"},
      {"result of another namespace", env + "<BuscarResponse xmlns='http://tempuri.org/'><BuscarResult "
       "xmlns='urn:outro'/></BuscarResponse>" + end, true, "holds no BuscarResult"},
      {"wrapper of another namespace", env + "<BuscarResponse xmlns='http://errado.example/'><BuscarResult/>"
       "</BuscarResponse>" + end, true, "BuscarResponse is in the namespace 'http://errado.example/', not in "
       "'http://tempuri.org/'"},
      {"no wrapper", env + end, true, "the response holds no BuscarResponse element"},
      {"text holding an element", item + "<Nome>a<b>c</b></Nome></I>", false, "Nome: a text value holds no element (<b> found)"},
      {"number holding an element", item + "<Codigo><x/>5</Codigo></I>", false, "Codigo: a text value holds no element (<x> found)"},
      {"fault with text", env + "<s:Fault><faultcode>s:Client</faultcode><faultstring>Filtro inválido</faultstring>"
       "</s:Fault>" + end, true, "SOAP fault s:Client: Filtro inválido", "s:Client"},
      {"fault without faultstring", env + "<s:Fault><faultcode>s:Server</faultcode></s:Fault>" + end, true,
       "SOAP fault s:Server", "s:Server"},
      {"fault with empty faultstring and detail", env + "<s:Fault><faultcode>s:Server</faultcode><faultstring/>"
       "<detail><erro xmlns='urn:e'>Tabela bloqueada</erro></detail></s:Fault>" + end, true, "SOAP fault s:Server",
       "s:Server", "<erro xmlns=\"urn:e\">Tabela bloqueada</erro>"},
  };
  const soap::OperationInfo& buscar = *fx::interfaces::IFixture.find("Buscar");
  for (auto& c : cases) {
    try {
      if (c.response) {
        std::unique_ptr<fx::RetornoOfPaginacaoOfint2> r;
        soap::readResponse(c.xml, fx::interfaces::IFixture, buscar, &r);
      } else {
        fx::Item2 r;
        soap::readObject(c.xml, r);
      }
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const soap::Fault& f) {
      // Fault is itself a soap::Error, so its handler stands first; after the general one it would
      // never run. An empty faultCode here means the case expected an ordinary error.
      EXPECT_FALSE(c.faultCode.empty()) << c.name << ": " << f.what();
      EXPECT_EQ(f.code(), c.faultCode) << c.name;
      // For a case with a detail element this is the XML inside it, written out again: the case
      // gives xmlns in single quotes and expects double ones.
      EXPECT_EQ(f.detail(), c.faultDetail) << c.name;
      EXPECT_NE(std::string(f.what()).find(c.message), std::string::npos) << c.name << ": " << f.what();
    } catch (const soap::Error& e) {
      EXPECT_TRUE(c.faultCode.empty()) << c.name << ": no Fault but " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // the writer refuses the same texts, naming the member
  struct Bad {
    // One of the two texts in a row is wrong and the other valid, so the message must name the
    // right member.
    const char* valor;
    const char* data;
    const char* message;
  } bad[] = {{"1.234,50", "2026-12-15T08:00:00", "Valor: '1.234,50' is not a valid decimal"},
             {"12.5", "15/12/2026 08:00", "Data: '15/12/2026 08:00' is not a valid date-time"},
             {"", "2026-12-15T08:00:00Z", "Valor: '' is not a valid decimal"}};
  for (auto& b : bad) {
    fx::Item2 i;
    // Bad text is accepted by the constructor and the setter, which stand outside the try; the
    // check comes with writeObject.
    i.setValor(soap::Decimal(b.valor));
    i.setData(soap::DateTime(b.data));
    try {
      soap::writeObject(i, "Item", kCarga);
      ADD_FAILURE() << b.message << ": written";
    } catch (const soap::Error& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(Message, DecimalAndDateTimeConvert) {
  // The second argument is the number of decimal places: 123450 with 2 is 1234.50, trailing zero
  // kept, and -5 with 3 is padded to -0.005.
  EXPECT_EQ(soap::Decimal::fromUnits(123450, 2).text, "1234.50");
  EXPECT_EQ(soap::Decimal::fromUnits(-5, 3).text, "-0.005");
  EXPECT_EQ(soap::Decimal::fromUnits(7, 0).text, "7");
  // The short form that reads back as the same double, not the long expansion of the binary value.
  EXPECT_EQ(soap::Decimal::fromDouble(0.1).text, "0.1");
  EXPECT_EQ(soap::Decimal::fromDouble(-2500).text, "-2500");
  EXPECT_THROW(soap::Decimal::fromDouble(std::nan("")), soap::Error);
  EXPECT_DOUBLE_EQ(soap::Decimal("+12.75").toDouble(), 12.75);
  EXPECT_DOUBLE_EQ(soap::Decimal(".5").toDouble(), 0.5);
  EXPECT_THROW(soap::Decimal("1,5").toDouble(), soap::Error);

  using namespace std::chrono;
  // day and inDay add up to the expected UTC instant. The offset is subtracted: 11:47:57-03:00 is
  // 14:47:57 UTC, and 23:30-01:00 on 31 December becomes 00:30 on 1 January 2027. 24:00:00 counts
  // as midnight of the next day.
  struct Case {
    const char* text;
    sys_days day;
    microseconds inDay;
  } cases[] = {
      {"2026-12-15T11:47:57-03:00", sys_days(2026y / 12 / 15), hours(14) + minutes(47) + seconds(57)},
      {"2026-12-15T11:47:57.25Z", sys_days(2026y / 12 / 15), hours(11) + minutes(47) + seconds(57) + milliseconds(250)},
      {"2024-02-29T00:00:00", sys_days(2024y / 2 / 29), microseconds(0)},  // no offset: UTC
      {"2026-12-31T23:30:00-01:00", sys_days(2027y / 1 / 1), minutes(30)},
      {"2026-12-15T24:00:00Z", sys_days(2026y / 12 / 16), microseconds(0)},
  };
  for (auto& c : cases) EXPECT_EQ(soap::DateTime(c.text).toTimePoint(), c.day + c.inDay) << c.text;
  // 500 ms is written as .5, without trailing zeros, and the next check shows no fraction at all
  // when it is zero.
  EXPECT_EQ(soap::DateTime::fromTimePoint(sys_days(2026y / 12 / 15) + hours(11) + milliseconds(500)).text,
            "2026-12-15T11:00:00.5Z");
  EXPECT_EQ(soap::DateTime::fromTimePoint(sys_days(1999y / 1 / 2)).text, "1999-01-02T00:00:00Z");
  EXPECT_THROW(soap::DateTime("2026-13-01T00:00:00").toTimePoint(), soap::Error);
}

// rpc/encoded: arrays go out SOAP-encoded under the encoding style the envelope declares, with
// the registered encoding's declaration; answers of any return name and encoded arrays read back.
TEST_F(Message, RpcEncodedMessagesBothWays) {
  const soap::InterfaceInfo& itf = fx::interfaces::IRpc;
  const soap::OperationInfo& limpar = *itf.find("Limpar");
  // Three elements: an int, an empty value that goes out as nil, and an array inside the array.
  soap::AnyValue owner = soap::AnyValue::ofArray(
      {soap::AnyValue::ofInt(1), soap::AnyValue(), soap::AnyValue::ofArray({soap::AnyValue::ofString("ç")})});
  const void* args[] = {&owner};
  soap::Request req = soap::writeRequest(itf, limpar, args);
  EXPECT_EQ(req.contentType, "text/xml; charset=ISO-8859-1");
  // rfind with position 0 matches only at the start, so this is a starts-with test for the
  // declaration and envelope.
  EXPECT_EQ(req.body.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><s:Envelope", 0), 0u) << req.body;
  EXPECT_NE(req.body.find("s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""), std::string::npos);
  // The counts in arrayType include the nil element, hence 3. The byte e7 is ç in ISO-8859-1, so
  // the body has really been converted and not just labelled.
  EXPECT_NE(req.body.find("<OwnerData i:type=\"soapenc:Array\" soapenc:arrayType=\"xs:anyType[3]\"><item "
                          "i:type=\"xs:int\">1</item><item i:nil=\"true\"/><item i:type=\"soapenc:Array\" "
                          "soapenc:arrayType=\"xs:anyType[1]\"><item i:type=\"xs:string\">\xe7</item></item></OwnerData>"),
            std::string::npos)
      << req.body;
  soap::AnyValue back;
  void* into[] = {&back};
  // The reader has to honour the declared encoding, or the ç, sent as one byte, would not equal
  // the text in owner.
  soap::readRequest(req.body, itf, limpar, into);
  EXPECT_EQ(back, owner);
}

}  // namespace
