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

// Unit order of the library: the SOAP contracts (their own list keeps the order among them, so
// the transport platform's unit registers first), the dataset-to-JSON column map, then the
// printed report of the accounting-inconsistency form, which hooks itself into that form.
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
