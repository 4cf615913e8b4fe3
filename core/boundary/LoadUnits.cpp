#include "core/boundary/LoadUnits.h"

#include "contracts/unit_order.h"
#include "core/json/UDeDadosParaJSON.h"
#include "core/report/RelatorioInconsistencia.h"

#include <cstddef>

namespace kevra::core {
namespace {

struct LoadUnit {
  const char* name;
  void (*initialize)();
  void (*finalize)();
};

// Unit order of the library: the SOAP contracts first, the dataset-to-JSON column map next, then
// the printed report of the accounting-inconsistency form, which hooks itself into that form.
// Among the contracts their own list (contracts/unit_order.cpp) keeps the order: the postal-code,
// vehicle-tracking and traceability modules, then the transport platform's, then the fiscal
// documents and the other partners. The transport platform's unit registers before the fiscal
// modules, so it answers for the contracts they share with it.
constexpr LoadUnit kUnits[] = {
    {"contracts", &kevra::contracts::initializeUnits, nullptr},
    {"UDeDadosParaJSON", &UDeDadosParaJSON_Initialize, &UDeDadosParaJSON_Finalize},
    {"U_ProcessarContabilizacaoInconsistencia", &RelatorioInconsistencia_Initialize, nullptr},
};
constexpr std::size_t kUnitCount = sizeof(kUnits) / sizeof(kUnits[0]);

std::size_t initialized = 0;  // how many units of kUnits have run their initialisation
bool started = false;

}  // namespace

void initializeLoadUnits() {
  if (started) return;
  started = true;
  for (; initialized < kUnitCount; ++initialized) kUnits[initialized].initialize();
}

void finalizeLoadUnits() {
  while (initialized > 0) {
    --initialized;
    if (kUnits[initialized].finalize) kUnits[initialized].finalize();
  }
}

}  // namespace kevra::core
