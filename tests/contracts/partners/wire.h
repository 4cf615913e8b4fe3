#pragma once
// Reading written messages in tests: the local names of an element's children, in order.
#include <regex>
#include <string>
#include <vector>

namespace kevra::partner_tests {

// Local names of the child elements of the first element whose local name is `parent`.
inline std::vector<std::string> childNames(const std::string& xml, const std::string& parent) {
  std::vector<std::string> out;
  std::smatch open;
  if (!std::regex_search(xml, open, std::regex("<(?:\\w+:)?" + parent + "[ >/]"))) return out;
  std::size_t at = xml.find('>', std::size_t(open.position(0))) + 1;
  if (xml[at - 2] == '/') return out;
  int depth = 0;
  static const std::regex tag(R"(<(/?)(?:\w+:)?(\w+)[^>]*?(/?)>)");
  for (auto it = std::sregex_iterator(xml.begin() + long(at), xml.end(), tag); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    if (m[1] == "/") {
      if (depth-- == 0) break;
      continue;
    }
    if (depth == 0) out.push_back(m[2]);
    if (m[3] != "/") ++depth;
  }
  return out;
}

}  // namespace kevra::partner_tests
