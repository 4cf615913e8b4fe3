#pragma once
// Registers every SOAP contract module with the runtime's registries, in the fixed unit order.
// Runs once per load; a second call registers nothing. Never throws.
namespace kevra::contracts {
void initializeUnits();
// The modules in unit order (for tests and the host's listing).
const char* const* unitOrder(int* count);
}  // namespace kevra::contracts
