#include "generator.h"
namespace soapgen {
void generate(const Project&, const Module&, const std::string&, int) { throw Error("generator not built yet\n"); }
}
