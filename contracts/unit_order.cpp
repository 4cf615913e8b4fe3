#include "contracts/unit_order.h"

namespace kevra::contracts {
void initializeUnits() {}
}
