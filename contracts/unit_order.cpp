#include "contracts/unit_order.h"

#include <cstdio>
#include <exception>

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

namespace {
struct Unit {
  const char* name;
  void (*initialize)();
};
// The order of unit initialization: registrations of an earlier module answer lookups by XML
// name and namespace before those of a later one.
constexpr Unit kUnits[] = {
    {"WS_CEP", &WS_CEP::initialize},
    {"WSIntegracaoRavex", &WSIntegracaoRavex::initialize},
    {"WSIntegracaoSafeTrace", &WSIntegracaoSafeTrace::initialize},
    {"WSCargas", &WSCargas::initialize},
    {"WSNFe", &WSNFe::initialize},
    {"WSCTe", &WSCTe::initialize},
    {"WSMDFe", &WSMDFe::initialize},
    {"InvoiceCareServices1", &InvoiceCareServices1::initialize},
    {"WS_MDE", &WS_MDE::initialize},
    {"U_RoterizacaoVisilogWS", &U_RoterizacaoVisilogWS::initialize},
    {"ApisulLogProd", &ApisulLogProd::initialize},
    {"WS_PamCard", &WS_PamCard::initialize},
    {"U_AverbacaoSeguroATM", &U_AverbacaoSeguroATM::initialize},
    {"ApisulLog", &ApisulLog::initialize},
};
constexpr const char* kNames[] = {"WS_CEP", "WSIntegracaoRavex", "WSIntegracaoSafeTrace", "WSCargas",
                                  "WSNFe", "WSCTe", "WSMDFe", "InvoiceCareServices1", "WS_MDE",
                                  "U_RoterizacaoVisilogWS", "ApisulLogProd", "WS_PamCard",
                                  "U_AverbacaoSeguroATM", "ApisulLog"};
}  // namespace

void initializeUnits() {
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
