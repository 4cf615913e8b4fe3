// The whole load: every contract module registers in the unit order, once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contracts/unit_order.h"
#include "soap/registry.h"

namespace soap = kevra::soap;
using ::testing::ElementsAreArray;

namespace {

// These tests initialise the full set of contract modules and then read back what that left in the
// call log, the interface registry and the type registry. The array is the expected order, and it
// is held against both the log and the list that unitOrder returns. The position of a module
// matters beyond tidiness: where two modules share an interface id or a type name, the tests
// expect the earlier one to answer.
const char* const kUnits[] = {"WS_CEP", "WSIntegracaoRavex", "WSIntegracaoSafeTrace", "WSCargas", "WSNFe", "WSCTe",
                              "WSMDFe", "InvoiceCareServices1", "WS_MDE", "U_RoterizacaoVisilogWS",
                              "ApisulLogProd", "WS_PamCard", "U_AverbacaoSeguroATM", "ApisulLog"};

class LoadOrder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kevra::contracts::initializeUnits(); }
};

TEST_F(LoadOrder, ModulesRegisterInUnitOrderEachInOneRun) {
  std::vector<std::string> runs;
  // Neighbouring calls from one module collapse into one entry, so calls from A, A, B, A would
  // give A, B, A. A module whose calls were split by another would show up twice and fail the
  // comparison.
  for (auto& c : soap::callLog())
    if (runs.empty() || runs.back() != c.module) runs.push_back(c.module);
  EXPECT_THAT(runs, ElementsAreArray(kUnits));
  int count = 0;
  const char* const* order = kevra::contracts::unitOrder(&count);
  EXPECT_THAT(std::vector<std::string>(order, order + count), ElementsAreArray(kUnits));
}

TEST_F(LoadOrder, SixteenInterfaceEntries) {
  std::vector<std::string> names;
  // Fourteen modules give sixteen entries because WSIntegracaoRavex registers three interfaces and
  // the others one each.
  for (auto& e : soap::invokableRegistry().entries()) names.push_back(e.module + ":" + e.intf->name);
  EXPECT_THAT(names, ElementsAreArray({"WS_CEP:ISDMCep", "WSIntegracaoRavex:SiviraFullWebServiceSoap",
                                       "WSIntegracaoRavex:SiviraFullWebServiceHttpGet",
                                       "WSIntegracaoRavex:SiviraFullWebServiceHttpPost",
                                       "WSIntegracaoSafeTrace:LeitorCarnesWS", "WSCargas:ICargas", "WSNFe:INFe",
                                       "WSCTe:ICTe", "WSMDFe:IMDFe", "InvoiceCareServices1:InvoiceCareServicesSoap",
                                       "WS_MDE:ISDM", "U_RoterizacaoVisilogWS:VisiLog_Rotas_PRO_WSSoap",
                                       "ApisulLogProd:ISMP", "WS_PamCard:WSTransacional",
                                       "U_AverbacaoSeguroATM:ATMWebSvrPortType", "ApisulLog:ISMP"}));
  soap::InterfaceRegistration first;
  // ISMP is listed under both ApisulLogProd and ApisulLog, and the lookup by id has to give the
  // module that loads earlier.
  ASSERT_TRUE(soap::invokableRegistry().findByGuid("{5B2B023F-CFF0-626F-907F-6461A5C8AB92}", first));
  EXPECT_EQ(first.module, "ApisulLogProd");
}

TEST_F(LoadOrder, SharedNamesAnswerWithTheFirstRegistrant) {
  const std::string root(soap::ns::kDataContractRoot);
  struct Case {
    std::string ns, name;
    const char* module;
  } cases[] = {
      {root + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa", "WSCargas"},
      {root + "Dominio.Enumeradores", "TipoPessoa", "WSCargas"},
      {std::string(soap::ns::kMessage), "StreamBody", "WSNFe"},
      {root + "Dominio.ObjetosDeValor.MDFe", "ValePedagio", "WSNFe"},
      {root + "ApisulLog.Integracao.Modelo", "SMPModeloIntegracao", "ApisulLogProd"},
      {root + "ApisulLog.Modelo.Retorno", "ArrayOfRetornoMensagem", "ApisulLogProd"},
  };
  for (const Case& c : cases) {
    const soap::TypeInfo* t = soap::remotableTypes().find(c.ns, c.name);
    ASSERT_NE(t, nullptr) << c.name;
    soap::TypeRegistration r;
    // The name lookup yields only a type description, so a second lookup by that description is
    // needed to learn which module registered it.
    ASSERT_TRUE(soap::remotableTypes().findByType(*t, r));
    EXPECT_EQ(r.module, c.module) << c.name;
  }
}

TEST_F(LoadOrder, SecondInitializationRegistersNothing) {
  // The sizes are taken after the suite's own load, so any growth comes from the repeated call.
  std::size_t calls = soap::callLogSize(), types = soap::remotableTypes().size();
  kevra::contracts::initializeUnits();
  EXPECT_EQ(soap::callLogSize(), calls);
  EXPECT_EQ(soap::remotableTypes().size(), types);
  EXPECT_EQ(soap::invokableRegistry().entries().size(), 16u);
}

}  // namespace
