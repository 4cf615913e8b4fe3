/*
 * Runs the units' registrations, then writes the registry as a table under a header line,
 * returning 1 when the final flush fails.
 */
#include "host/app/RegistryListing.h"

#include "contracts/unit_order.h"
#include "soap/registry.h"

namespace kevra::host {

int printRegistryListing(std::FILE* out) {
  kevra::contracts::initializeUnits();
  std::fputs("module\tkind\tclass\tnamespace\tXML name\texternal name\toptions\n", out);
  for (const std::string& line : kevra::soap::registryListing()) {
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
  }
  return std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace kevra::host
