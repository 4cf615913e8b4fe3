#pragma once
// kevra_host --list-registry: what the plug-in's contract modules register with the SOAP runtime.
#include <cstdio>

namespace kevra::host {
// Runs the contract modules' registrations (the same code the plug-in runs at load) and prints
// one tab-separated line per registration. Returns the exit code.
int printRegistryListing(std::FILE* out);
}  // namespace kevra::host
