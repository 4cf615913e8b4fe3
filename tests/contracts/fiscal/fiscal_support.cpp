/*
 * Condenses the process-wide SOAP call log and type registry into short values that contract tests
 * compare with literal tables. Log entries are filtered by module and then reduced to a kind, a
 * subject, a detail and an XML name, with anything irregular marked '?'. Namespaces are shortened
 * on that path and expanded again when expected values are looked up in the registry. Procedure
 * sizes come from the module's own step table, not from the log. The destruction log is shared by
 * the whole process, so a test clears it before use.
 */
#include "fiscal_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>

namespace kevra::fiscal_test {

std::ostream& operator<<(std::ostream& os, const TypeCall& c) {
  return os << "{'" << c.op << "', \"" << c.subject << "\", \"" << c.detail << "\", \"" << c.xml << "\"}";
}

std::vector<soap::LoggedCall> moduleCalls(const std::string& module) {
  std::vector<soap::LoggedCall> out;
  for (auto& c : soap::callLog())
    if (c.module == module) out.push_back(c);
  return out;
}

std::string ns(const std::string& s) {
  if (s == "@arrays") return std::string(soap::ns::kArrays);
  if (s == "@message") return std::string(soap::ns::kMessage);
  return std::string(soap::ns::kDataContractRoot) + s;
}

namespace {
std::string shortNs(const std::string& uri) {
  if (uri == soap::ns::kArrays) return "@arrays";
  if (uri == soap::ns::kMessage) return "@message";
  std::string root(soap::ns::kDataContractRoot);
  // A URI outside the data-contract root keeps its full text in angle brackets, so it can't pass
  // for a short name.
  return uri.rfind(root, 0) == 0 ? uri.substr(root.size()) : "<" + uri + ">";
}
}  // namespace

std::vector<TypeCall> typeCalls(const std::string& module) {
  std::vector<TypeCall> out;
  for (auto& c : moduleCalls(module)) {
    const auto& a = c.args;
    if (c.op == "RegisterXSClass" || c.op == "RegisterXSInfo") {
      bool plain = a[0] == a[2] && (c.op == "RegisterXSInfo" || (a[4] == "false" && a[5] == "ocDefault"));
      out.push_back({plain ? (c.op == "RegisterXSClass" ? 'C' : 'I') : '?', a[0], shortNs(a[1]),
                     a[3].empty() ? a[2] : a[3]});
    } else if (c.op == "RegisterExternalPropName") {
      std::string item = soap::optionValue(a[2], "ArrayItemName");
      // Rebuilding the option text from the item name alone exposes extra options: anything beyond
      // ArrayItemName makes the strings differ and yields '?'.
      bool plain = a[2] == "[ArrayItemName=\"" + item + "\"]";
      out.push_back({plain ? 'P' : '?', a[0], a[1], item});
    }
  }
  return out;
}

std::vector<int> procedureSizes(const soap::ModuleInfo& module) {
  std::vector<int> sizes;
  for (std::size_t i = 0; i < module.stepCount; ++i) {
    switch (module.steps[i].op) {
      // Steps Procedure, XSClass, ExternalPropName, Procedure give {2}, because the last one opens
      // nothing.
      case soap::RegOp::Procedure:
        // The table ends with a closing marker that starts no procedure.
        if (i + 1 < module.stepCount) sizes.push_back(0);
        break;
      case soap::RegOp::XSClass:
      case soap::RegOp::XSInfo:
      case soap::RegOp::ExternalPropName:
        if (!sizes.empty()) ++sizes.back();
        break;
      default: break;
    }
  }
  return sizes;
}

std::string standaloneElement(const std::string& xml, const std::string& name) {
  std::smatch root, open, close;
  if (!std::regex_search(xml, root, std::regex("<[\\w:]+((\\s+xmlns(:\\w+)?=\"[^\"]*\")*)"))) return {};
  // The character required after the name keeps CTe from matching CTeFatura.
  std::regex openRe("<(\\w+:|)" + name + "([ >/])");
  if (!std::regex_search(xml, open, openRe)) return {};
  std::size_t start = std::size_t(open.position(0));
  std::string tag = "<" + open[1].str() + name;
  std::size_t gt = xml.find('>', start);
  std::size_t end;
  if (xml[gt - 1] == '/') {
    end = gt + 1;
  } else {
    std::string closeTag = "</" + open[1].str() + name + ">";
    std::size_t c = xml.find(closeTag, gt);
    if (c == std::string::npos) return {};
    end = c + closeTag.size();
  }
  // The root's declarations go between the tag name and the element's own attributes.
  return tag + root[1].str() + xml.substr(start + tag.size(), end - start - tag.size());
}

void expectLookups(std::span<const Lookup> cases) {
  for (const Lookup& c : cases)
    EXPECT_EQ(soap::remotableTypes().find(ns(c.ns), c.xml), c.expected) << c.ns << " " << c.xml;
}

void expectOwnRegistrations(const std::string& module, std::span<const OwnRegistration> cases) {
  for (const OwnRegistration& c : cases) {
    soap::TypeRegistration r;
    ASSERT_TRUE(soap::remotableTypes().findByType(*c.type, r)) << c.name;
    EXPECT_EQ(r.module, module) << c.name;
    EXPECT_EQ(r.ns, ns(c.ns)) << c.name;
    EXPECT_EQ(r.name, c.name);
    // One side becomes a std::string so that the text is compared, not the two pointers.
    EXPECT_EQ(r.externalName, std::string(c.name) == c.xml ? "" : c.xml) << c.name;
  }
}

std::vector<std::string>& freedLog() {
  static std::vector<std::string> log;
  return log;
}

}  // namespace kevra::fiscal_test
