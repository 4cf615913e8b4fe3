#pragma once
// Registers every SOAP contract module with the runtime's registries, in the fixed unit order.
// Runs once per load; a second call registers nothing.
namespace kevra::contracts {
void initializeUnits();
}
