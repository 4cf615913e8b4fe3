// Data contracts of the load service on the wire: fully populated records read back equal member
// by member, optional members go out only once set, array items bear their item names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "contract_values.h"
#include "contracts/WSCargas.h"
#include "soap/message.h"

namespace soap = kevra::soap;
namespace wc = kevra::contracts::WSCargas;
namespace cv = kevra::contract_values;
using ::testing::IsEmpty;

namespace {

const std::string kCarga = std::string(soap::ns::kDataContractRoot) + "Dominio.ObjetosDeValor.WebService.Carga";

class RoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wc::initialize(); }
};

// Element `name` (any prefix) opening right after element `parent` opened.
bool nestedElement(const std::string& xml, const std::string& parent, const std::string& child) {
  return std::regex_search(xml, std::regex("<(\\w+:|)" + parent + "[^>]*><(\\w+:|)" + child + "[ >/]"));
}

std::size_t elementAt(const std::string& xml, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(xml, m, std::regex("<(\\w+:|)" + name + "[ >/]"))) return std::string::npos;
  return std::size_t(m.position(0));
}

TEST_F(RoundTrip, FullyPopulatedCargaIntegracaoReadsBackEqual) {
  wc::CargaIntegracao2 carga;
  cv::fill(carga, 3);
  // Through the generated setters, where member and type bear the same name.
  carga.setAcondicionamentoCarga(wc::AcondicionamentoCarga::Granel);
  carga.setTipoPagamento(wc::TipoPagamento::A_Pagar);
  carga.setDiasRestricaoEntrega({wc::DiaSemana::Domingo, wc::DiaSemana::Sabado});
  carga.setProtocoloCotacao(9000000000LL);
  auto veiculo = std::make_unique<wc::Veiculo4>();
  veiculo->setPlaca("ABC1D23");
  auto reboque = std::make_unique<wc::Veiculo4>();
  reboque->setPlaca("XYZ9876");
  wc::ArrayOfVeiculo2 reboques;
  reboques.push_back(std::move(reboque));
  veiculo->setReboques(std::move(reboques));
  carga.setVeiculo(std::move(veiculo));

  std::string xml = soap::writeObject(carga, "CargaIntegracao", kCarga);
  wc::CargaIntegracao2 back;
  soap::readObject(xml, back);
  EXPECT_THAT(cv::differences(carga, back), IsEmpty());
  EXPECT_EQ(soap::writeObject(back, "CargaIntegracao", kCarga), xml);

  ASSERT_NE(back.Veiculo(), nullptr);
  ASSERT_EQ(back.Veiculo()->Reboques().size(), 1u);
  EXPECT_EQ(back.Veiculo()->Reboques()[0]->Placa(), "XYZ9876");
  EXPECT_EQ(back.AcondicionamentoCarga(), wc::AcondicionamentoCarga::Granel);
  EXPECT_EQ(back.ProtocoloCotacao(), 9000000000LL);
  EXPECT_EQ(back.DiasRestricaoEntrega(), (wc::ArrayOfDiaSemana{wc::DiaSemana::Domingo, wc::DiaSemana::Sabado}));

  // Array items go out under their item names; the enumeration array by value name.
  EXPECT_TRUE(nestedElement(xml, "DiasRestricaoEntrega", "DiaSemana"));
  EXPECT_NE(xml.find(">Sabado<"), std::string::npos);
  EXPECT_TRUE(nestedElement(xml, "CTes", "CTe"));
  EXPECT_TRUE(nestedElement(xml, "Lacres", "string"));
  EXPECT_TRUE(nestedElement(xml, "Motoristas", "Motorista"));
  EXPECT_TRUE(nestedElement(xml, "NotasFiscais", "NotaFiscal"));
  EXPECT_TRUE(nestedElement(xml, "Reboques", "Veiculo"));
  // Members stand in the ordinal order of their names: CTes before CanalEntrega, IMOUnidade
  // before IdAutorizacao.
  EXPECT_LT(elementAt(xml, "CTes"), elementAt(xml, "CanalEntrega"));
  EXPECT_LT(elementAt(xml, "IMOUnidade"), elementAt(xml, "IdAutorizacao"));
}

TEST_F(RoundTrip, FullyPopulatedBookingReadsBackEqualInTableOrder) {
  wc::Booking2 booking;
  cv::fill(booking, 4);
  std::string xml = soap::writeObject(booking, "Booking", kCarga);
  wc::Booking2 back;
  soap::readObject(xml, back);
  EXPECT_THAT(cv::differences(booking, back), IsEmpty());
  EXPECT_EQ(soap::writeObject(back, "Booking", kCarga), xml);

  ASSERT_NE(back.Portage(), nullptr);
  ASSERT_NE(back.Portage()->RoutingInformation(), nullptr);
  const auto& routing = *booking.Portage()->RoutingInformation();
  ASSERT_NE(routing.PortOfoadingLocation(), "");
  EXPECT_EQ(back.Portage()->RoutingInformation()->PortOfoadingLocation(), routing.PortOfoadingLocation());

  // The booking message keeps its own order, never the alphabetical one.
  const char* order[] = {"ProtocolReferenceIntegration", "ClientReference", "Reference", "ModeOfTransport",
                         "TypeOfTransport", "Status", "Portage", "Container"};
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(elementAt(xml, order[i - 1]), elementAt(xml, order[i])) << order[i - 1] << " / " << order[i];
  EXPECT_NE(elementAt(xml, "PortOfDischargLocation"), std::string::npos);
  EXPECT_NE(elementAt(xml, "StatusMaritme"), std::string::npos);
}

TEST_F(RoundTrip, BookingMembersWithoutFlagsAreAlwaysWritten) {
  wc::Booking2 booking;  // nothing set: the members have no presence flag
  std::string xml = soap::writeObject(booking, "Booking", kCarga);
  EXPECT_NE(elementAt(xml, "ModeOfTransport"), std::string::npos);
  EXPECT_NE(xml.find(">0<"), std::string::npos);
  EXPECT_NE(elementAt(xml, "Status"), std::string::npos);  // nillable object: written as nil
}

TEST_F(RoundTrip, OptionalMemberGoesOutOnlyOnceSet) {
  wc::CargaIntegracao2 carga;
  EXPECT_EQ(elementAt(soap::writeObject(carga, "CargaIntegracao", kCarga), "Adicional1"), std::string::npos);

  carga.setNumeroCarga("123");
  std::string xml = soap::writeObject(carga, "CargaIntegracao", kCarga);
  EXPECT_NE(elementAt(xml, "NumeroCarga"), std::string::npos);
  for (const char* unset : {"Adicional1", "AntecipacaoICMS", "CFOP", "CubagemTotal", "Veiculo", "Lacres"})
    EXPECT_EQ(elementAt(xml, unset), std::string::npos) << unset;

  // Set to zero, false, empty or nil, a member is written all the same.
  carga.setAntecipacaoICMS(false);
  carga.setCFOP(0);
  carga.setAdicional1("");
  carga.setVeiculo(nullptr);
  carga.setLacres({});
  xml = soap::writeObject(carga, "CargaIntegracao", kCarga);
  for (const char* set : {"Adicional1", "AntecipacaoICMS", "CFOP", "Veiculo", "Lacres"})
    EXPECT_NE(elementAt(xml, set), std::string::npos) << set;
  EXPECT_EQ(elementAt(xml, "CubagemTotal"), std::string::npos);

  wc::CargaIntegracao2 back;
  soap::readObject(xml, back);
  EXPECT_THAT(cv::differences(carga, back), IsEmpty());
  EXPECT_FALSE(back.CubagemTotal_Specified());
  EXPECT_TRUE(back.Veiculo_Specified());
  EXPECT_EQ(back.Veiculo(), nullptr);
}

TEST_F(RoundTrip, ElementClassObjectTravelsAsItsTypeClass) {
  // An object of the element class Veiculo2 in a member of the type class Veiculo4.
  wc::CargaIntegracao2 carga;
  auto veiculo = std::make_unique<wc::Veiculo2>();
  veiculo->setPlaca("ELM0001");
  carga.setVeiculo(std::move(veiculo));
  std::string xml = soap::writeObject(carga, "CargaIntegracao", kCarga);
  EXPECT_EQ(xml.find("Veiculo2"), std::string::npos);
  wc::CargaIntegracao2 back;
  soap::readObject(xml, back);
  ASSERT_NE(back.Veiculo(), nullptr);
  EXPECT_EQ(&back.Veiculo()->soapClass(), &wc::Veiculo4::soapInfo);
  EXPECT_EQ(back.Veiculo()->Placa(), "ELM0001");
}

}  // namespace
