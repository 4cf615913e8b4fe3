// soapgen: checks contract description files and generates the C++ of a contract module.
//   soapgen --check FILE...
//   soapgen --module NAME --out DIR [--parts N] FILE...
// FILE... are the module's own files followed by the files of the modules it uses.
#include <cstring>
#include <iostream>

#include "generator.h"
#include "model.h"

// Exit codes: 2 for a wrong command line, 1 when the descriptions or the generation fail, 0
// otherwise. Words that don't start with "--" (or equal -h) are collected as files in the order
// given.
int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string module, out;
  bool check = false;
  // --parts goes through atoi and is raised to at least 1, so "--parts 0" and "--parts abc" both
  // give one part.
  int parts = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--check") check = true;
    else if (a == "--module" && i + 1 < argc) module = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--parts" && i + 1 < argc) parts = std::max(1, std::atoi(argv[++i]));
    else if (a == "--help" || a == "-h") {
      std::cout << "usage: soapgen --check FILE...\n"
                   "       soapgen --module NAME --out DIR [--parts N] FILE...\n";
      return 0;
    } else if (a.rfind("--", 0) == 0) {
      // An option that needs a value lands here too when it is the last argument, because its own
      // branch asks for i + 1 < argc.
      std::cerr << "soapgen: unknown option " << a << "\n";
      return 2;
    } else files.push_back(a);
  }
  // --check without files is a usage error, but --module without files is accepted and leads to
  // the empty module created below.
  if ((check && files.empty()) || (!check && (module.empty() || out.empty()))) {
    std::cerr << "usage: soapgen --check FILE... | --module NAME --out DIR [--parts N] FILE...\n";
    return 2;
  }
  try {
    soapgen::Project p = soapgen::load(files);
    if (check) {
      // moduleOrder keeps the order in which modules first appear in the files, whereas the map
      // would list them by name.
      for (auto& name : p.moduleOrder) {
        const auto& m = p.modules[name];
        size_t classes = 0, enums = 0, arrays = 0, other = 0, members = 0;
        for (auto& t : m.types) {
          if (t.kind == soapgen::Kind::Class) ++classes, members += t.members.size();
          else if (t.kind == soapgen::Kind::Enum) ++enums;
          else if (t.kind == soapgen::Kind::Array) ++arrays;
          else ++other;
        }
        std::cout << name << ": " << classes << " classes (" << members << " members), " << enums
                  << " enums, " << arrays << " arrays, " << other << " other, "
                  << m.interfaces.size() << " interfaces" << (m.hasOrder ? ", explicit order" : "")
                  << "\n";
      }
      return 0;
    }
    if (!p.modules.count(module)) p.modules[module].name = module;  // no files yet: empty module
    soapgen::generate(p, p.modules[module], out, parts);
  } catch (const soapgen::Error& e) {
    // The text thrown by load() already ends every problem with a newline, so none is added here.
    // This handler must stand before the std::exception one, which would catch Error as well.
    std::cerr << e.what();
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "soapgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
