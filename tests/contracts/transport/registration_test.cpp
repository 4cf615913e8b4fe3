// Registration of the load-service contracts: lookups by namespace and XML name, reverse lookups
// of element classes, and the figures of the whole module.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "contracts/WSCargas.h"
#include "soap/registry.h"

namespace soap = kevra::soap;
namespace wc = kevra::contracts::WSCargas;

namespace {

// Prefixes a CLR namespace with the common root of the data contract namespaces, under which the
// lookups below are made.
std::string dc(const std::string& clrNamespace) {
  return std::string(soap::ns::kDataContractRoot) + clrNamespace;
}

class Registration : public ::testing::Test {
 protected:
  // Registers the module once before the first test; the tests then only look things up, apart
  // from the one that calls initialize() again.
  static void SetUpTestSuite() { wc::initialize(); }
};

// Copies this module's entries and keeps the registry's order, which FiguresOfTheModule depends on
// when it checks that one entry comes after another.
std::vector<soap::TypeRegistration> moduleEntries() {
  std::vector<soap::TypeRegistration> out;
  for (auto& e : soap::remotableTypes().entries())
    if (e.module == "WSCargas") out.push_back(e);
  return out;
}

// Four contracts share the XML names Pedido and ArrayOfPedido, so only the namespace tells them
// apart. Each lookup must return the exact descriptor, compared by address.
TEST_F(Registration, PedidoAndArrayOfPedidoAnswerByNamespace) {
  struct Case {
    const char* ns;
    const soap::TypeInfo* pedido;
    const soap::TypeInfo* array;
  } cases[] = {
      {"Dominio.ObjetosDeValor.WebService.Carga", &wc::Pedido7::soapInfo, &wc::info::ArrayOfPedido},
      {"Dominio.ObjetosDeValor.WebService.Rest.Embarcador", &wc::Pedido5::soapInfo, &wc::info::ArrayOfPedido2},
      {"Dominio.ObjetosDeValor.WebService.Carga.Resumo", &wc::Pedido6::soapInfo, &wc::info::ArrayOfPedido3},
      {"Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", &wc::Pedido8::soapInfo,
       &wc::info::ArrayOfPedido4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(soap::remotableTypes().find(dc(c.ns), "Pedido"), c.pedido) << c.ns;
    EXPECT_EQ(soap::remotableTypes().find(dc(c.ns), "ArrayOfPedido"), c.array) << c.ns;
  }
  // A known name in a namespace that does not register it gives null; the lookup does not fall
  // back to the name alone.
  EXPECT_EQ(soap::remotableTypes().find(dc("Dominio.ObjetosDeValor.Embarcador.Pedido"), "Pedido"), nullptr);
}

// A type class and its element class are registered under the same namespace and XML name. Looking
// up by name must give the type class, while findByType still reaches the record of the element
// class.
TEST_F(Registration, TypeClassAnswersForTheNameItsElementClassSharesWith) {
  const std::string carga = dc("Dominio.ObjetosDeValor.WebService.Carga");
  EXPECT_EQ(soap::remotableTypes().find(carga, "CargaIntegracao"), &wc::CargaIntegracao2::soapInfo);
  soap::TypeRegistration element;
  // Fills element on success. The assertion ends the test on failure, so the checks below never
  // read an unfilled record.
  ASSERT_TRUE(soap::remotableTypes().findByType(wc::CargaIntegracao::soapInfo, element));
  EXPECT_EQ(element.ns, carga);
  EXPECT_EQ(element.xmlName(), "CargaIntegracao");
  // Carga4's element class is Carga2, registered under the XML name Carga.
  EXPECT_EQ(soap::remotableTypes().find(carga, "Carga"), &wc::Carga4::soapInfo);
  ASSERT_TRUE(soap::remotableTypes().findByType(wc::Carga2::soapInfo, element));
  EXPECT_EQ(element.name, "Carga2");
  EXPECT_EQ(element.externalName, "Carga");
}

// The XML name UnidadeMedida belongs to a class in one namespace and to an enumeration in another,
// and each lookup has to return its own kind of descriptor.
TEST_F(Registration, UnidadeMedidaIsAComplexTypeAndAnEnumeration) {
  EXPECT_EQ(soap::remotableTypes().find(dc("Dominio.ObjetosDeValor.Embarcador.CTe"), "UnidadeMedida"),
            &wc::UnidadeMedida3::soapInfo);
  EXPECT_EQ(soap::remotableTypes().find(dc("Dominio.Enumeradores"), "UnidadeMedida"),
            &wc::info::UnidadeMedida2);
  // Lookups go by XML name; the C++ name with its number is known only to the record itself.
  EXPECT_EQ(soap::remotableTypes().find(dc("Dominio.Enumeradores"), "UnidadeMedida2"), nullptr);
  soap::TypeRegistration e;
  ASSERT_TRUE(soap::remotableTypes().findByType(wc::info::UnidadeMedida2, e));
  EXPECT_EQ(e.name, "UnidadeMedida2");
  EXPECT_EQ(e.externalName, "UnidadeMedida");
}

// Covers both directions for one pair: from the element class to its record, and from the XML name
// to the type class Veiculo4.
TEST_F(Registration, ElementClassVeiculo2IsTheVeiculoOfTheFleet) {
  const std::string frota = dc("Dominio.ObjetosDeValor.Embarcador.Frota");
  soap::TypeRegistration e;
  ASSERT_TRUE(soap::remotableTypes().findByType(wc::Veiculo2::soapInfo, e));
  EXPECT_EQ(e.ns, frota);
  EXPECT_EQ(e.name, "Veiculo2");
  EXPECT_EQ(e.xmlName(), "Veiculo");
  EXPECT_EQ(soap::remotableTypes().find(frota, "Veiculo"), &wc::Veiculo4::soapInfo);
  EXPECT_EQ(soap::remotableTypes().find(frota, "Veiculo2"), nullptr);
  // The REST vehicle is another contract under the same XML name.
  EXPECT_EQ(soap::remotableTypes().find(dc("Dominio.ObjetosDeValor.WebService.Rest"), "Veiculo"),
            &wc::Veiculo3::soapInfo);
}

// An array member's item element name is kept per class and member. Lacres, for example, must give
// an option text with ArrayItemName set to string.
TEST_F(Registration, ItemNamesOfArrayMembers) {
  struct Case {
    const soap::ClassInfo* cls;
    const char* member;
    const char* item;
  } cases[] = {
      {&wc::CargaIntegracao2::soapInfo, "DiasRestricaoEntrega", "DiaSemana"},
      {&wc::CargaIntegracao2::soapInfo, "Lacres", "string"},
      {&wc::Cliente2::soapInfo, "Cidades", "anyType"},
      {&wc::CTe4::soapInfo, "ProtocolosDePedidos", "int"},
      {&wc::PedidoAgrupamento2::soapInfo, "NotasFiscal", "NotaFiscal"},
      {&wc::Pedido6::soapInfo, "NFSe", "Documento"},
      {&wc::GrupoPessoa2::soapInfo, "TiposOperacaoes", "TipoOperacao"},
      {&wc::PaginacaoOfProtocolosoGuvdyq52::soapInfo, "Itens", "Protocolos"},
      {&wc::RetornoOfArrayOfstringuHEDJ7Dj2::soapInfo, "Objeto", "string"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(soap::remotableTypes().externalPropName(*c.cls, c.member),
              std::string("[ArrayItemName=\"") + c.item + "\"]")
        << c.cls->name << "." << c.member;
}

// The figures of the load-service contracts, as a whole.
TEST_F(Registration, FiguresOfTheModule) {
  auto entries = moduleEntries();
  int typeClasses = 0, elementClasses = 0, arrays = 0, enums = 0, arraysWithExternalName = 0;
  // A set, so an element class adds nothing to the pair its type class has already entered.
  std::set<std::pair<std::string, std::string>> pairs;
  std::set<std::string> namespaces;
  // Remembers the position of each type class seen so far, so that element classes can be checked
  // against it and members counted later.
  std::map<const soap::TypeInfo*, std::size_t> typeClassAt;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    pairs.insert({e.ns, std::string(e.xmlName())});
    namespaces.insert(e.ns);
    switch (e.type->kind) {
      case soap::TypeKind::Class: {
        auto* c = static_cast<const soap::ClassInfo*>(e.type);
        // An element class derives from its type class, which is why its base is used as the key
        // below.
        if (!c->isElementClass) {
          ++typeClasses;
          typeClassAt[c] = i;
          break;
        }
        ++elementClasses;
        // Registered after its type class, under the same namespace and XML name.
        ASSERT_TRUE(typeClassAt.count(c->base)) << c->name;
        // The assertion above has shown that the key exists, so the brackets do not insert a new
        // entry.
        const auto& t = entries[typeClassAt[c->base]];
        EXPECT_EQ(e.ns, t.ns) << c->name;
        EXPECT_EQ(e.xmlName(), t.xmlName()) << c->name;
        break;
      }
      case soap::TypeKind::Array:
        ++arrays;
        // Adds 1 for each array that has an external name, as the bool converts to 0 or 1.
        arraysWithExternalName += !e.externalName.empty();
        break;
      case soap::TypeKind::Enum: ++enums; break;
      default: ADD_FAILURE() << "unexpected type " << e.name;
    }
  }
  EXPECT_EQ(typeClasses, 234);
  EXPECT_EQ(elementClasses, 234);
  EXPECT_EQ(arrays, 89);
  EXPECT_EQ(arraysWithExternalName, 13);
  EXPECT_EQ(enums, 91);
  // 234 type classes, 89 arrays and 91 enumerations make 414, so no two of them share a namespace
  // and XML name.
  EXPECT_EQ(pairs.size(), 414u);
  EXPECT_EQ(namespaces.size(), 36u);

  int externalPropNames = 0;
  for (auto& call : soap::callLog())
    if (call.module == "WSCargas" && call.op == "RegisterExternalPropName") ++externalPropNames;
  EXPECT_EQ(externalPropNames, 117);

  std::map<int, int> byFlags;
  int members = 0;
  // Only type classes are walked, and only their own member tables, so an inherited member is not
  // counted again in a derived class. The map is ordered by address, which does not matter for
  // totals.
  for (auto& [type, index] : typeClassAt) {
    auto* c = static_cast<const soap::ClassInfo*>(type);
    for (std::uint16_t i = 0; i < c->memberCount; ++i) {
      ++members;
      ++byFlags[c->members[i].flags];
      // A member has a presence flag exactly when it is marked optional; the two descriptor fields
      // must not drift apart.
      EXPECT_EQ(c->members[i].specOffset >= 0, (c->members[i].flags & soap::kOptional) != 0)
          << c->name << "." << c->members[i].name;
    }
  }
  EXPECT_EQ(members, 2203);
  // The four groups add up to the total: 25 + 708 + 31 + 1439 = 2203.
  EXPECT_EQ(byFlags, (std::map<int, int>{{0, 25}, {1, 708}, {4, 31}, {5, 1439}}));
}

// The suite setup has already initialized the module, so the call below is a repeat. An unchanged
// log size shows that it logged no further registration calls.
TEST_F(Registration, SecondInitializationRegistersNothing) {
  std::size_t before = soap::callLogSize();
  wc::initialize();
  EXPECT_EQ(soap::callLogSize(), before);
}

}  // namespace
