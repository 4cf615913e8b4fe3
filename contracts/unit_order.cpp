#include "contracts/unit_order.h"

#include <cstdio>
#include <exception>
#include <iterator>

#include "contracts/ApisulLog.h"
#include "contracts/ApisulLogProd.h"
#include "contracts/InvoiceCareServices1.h"
#include "contracts/U_AverbacaoSeguroATM.h"
#include "contracts/U_RoterizacaoVisilogWS.h"
#include "contracts/WSCTe.h"
#include "contracts/WSCargas.h"
#include "contracts/WSIntegracaoRavex.h"
#include "contracts/WSIntegracaoSafeTrace.h"
#include "contracts/WSMDFe.h"
#include "contracts/WSNFe.h"
#include "contracts/WS_CEP.h"
#include "contracts/WS_MDE.h"
#include "contracts/WS_PamCard.h"

namespace kevra::contracts {

namespace soap = ::kevra::soap;

namespace {
struct Unit {
  const char* name;
  void (*initialize)();
  const soap::ModuleInfo& (*module)();
};
// The order of unit initialization: registrations of an earlier module answer lookups by XML
// name and namespace before those of a later one.
constexpr Unit kUnits[] = {
    {"WS_CEP", &WS_CEP::initialize, &WS_CEP::moduleInfo},
    {"WSIntegracaoRavex", &WSIntegracaoRavex::initialize, &WSIntegracaoRavex::moduleInfo},
    {"WSIntegracaoSafeTrace", &WSIntegracaoSafeTrace::initialize, &WSIntegracaoSafeTrace::moduleInfo},
    {"WSCargas", &WSCargas::initialize, &WSCargas::moduleInfo},
    {"WSNFe", &WSNFe::initialize, &WSNFe::moduleInfo},
    {"WSCTe", &WSCTe::initialize, &WSCTe::moduleInfo},
    {"WSMDFe", &WSMDFe::initialize, &WSMDFe::moduleInfo},
    {"InvoiceCareServices1", &InvoiceCareServices1::initialize, &InvoiceCareServices1::moduleInfo},
    {"WS_MDE", &WS_MDE::initialize, &WS_MDE::moduleInfo},
    {"U_RoterizacaoVisilogWS", &U_RoterizacaoVisilogWS::initialize, &U_RoterizacaoVisilogWS::moduleInfo},
    {"ApisulLogProd", &ApisulLogProd::initialize, &ApisulLogProd::moduleInfo},
    {"WS_PamCard", &WS_PamCard::initialize, &WS_PamCard::moduleInfo},
    {"U_AverbacaoSeguroATM", &U_AverbacaoSeguroATM::initialize, &U_AverbacaoSeguroATM::moduleInfo},
    {"ApisulLog", &ApisulLog::initialize, &ApisulLog::moduleInfo},
};
constexpr const char* kNames[] = {"WS_CEP", "WSIntegracaoRavex", "WSIntegracaoSafeTrace", "WSCargas",
                                  "WSNFe", "WSCTe", "WSMDFe", "InvoiceCareServices1", "WS_MDE",
                                  "U_RoterizacaoVisilogWS", "ApisulLogProd", "WS_PamCard",
                                  "U_AverbacaoSeguroATM", "ApisulLog"};
}  // namespace

void initializeUnits() {
  // The registries are sized once for every module (a second call changes nothing there either).
  static const bool sized = [] {
    const soap::ModuleInfo* modules[std::size(kUnits)];
    for (std::size_t i = 0; i < std::size(kUnits); ++i) modules[i] = &kUnits[i].module();
    soap::reserveRegistrations(modules);
    return true;
  }();
  (void)sized;
  // Each module counts its own runs, so a second call registers nothing. An exception must not
  // reach the host that is loading the library: it is reported and the next module goes on.
  for (const Unit& u : kUnits) {
    try {
      u.initialize();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "contract module %s: registration failed: %s\n", u.name, e.what());
    } catch (...) {
      std::fprintf(stderr, "contract module %s: registration failed\n", u.name);
    }
  }
}

const char* const* unitOrder(int* count) {
  if (count) *count = int(sizeof kNames / sizeof kNames[0]);
  return kNames;
}

}  // namespace kevra::contracts
