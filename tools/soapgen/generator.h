#pragma once
#include <string>

#include "model.h"

namespace soapgen {
// Writes <out>/<Module>.h and <out>/<Module>_<k>.cpp (k = 0..parts-1); files whose text is
// unchanged are left alone so that a regeneration does not force a rebuild.
void generate(const Project& p, const Module& m, const std::string& outDir, int parts);
}
