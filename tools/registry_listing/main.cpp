// kevra_registry_listing: what the plug-in's contract modules register with the SOAP runtime.
// Runs the modules' registrations (the same code the plug-in runs at load) and prints one
// tab-separated line per registration: module, kind, class, namespace, XML name, external name,
// options. A console tool: it needs neither a display nor the database.
#include <cstdio>
#include <cstring>
#include <string>

#include "contracts/unit_order.h"
#include "soap/registry.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fprintf(help ? stdout : stderr,
                 "Usage: %s\nPrints every SOAP interface, operation, parameter registration and type "
                 "the plug-in registers, one tab-separated line each (module, kind, class, namespace, "
                 "XML name, external name, options).\n",
                 argv[0]);
    return help ? 0 : 2;
  }
  kevra::contracts::initializeUnits();
  std::fputs("module\tkind\tclass\tnamespace\tXML name\texternal name\toptions\n", stdout);
  for (const std::string& line : kevra::soap::registryListing()) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
