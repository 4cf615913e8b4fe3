#pragma once
// A captured XML document (a member of the XML document kind, a fault's detail) written again as
// text with its own prefixes: the captured root declares the namespaces in scope there that the
// document uses, in its names or in its content (such as type="xs:int"); inner elements declare
// what they declared in the source.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "soap/xml_parser.h"

namespace kevra::soap::detail {

class CaptureWriter {
 public:
  std::string text;              // the document written so far
  std::string rootName, rootNs;  // of its root element

  // The start tag of the root; `inScope`: the declarations in force there, which stay valid
  // until the root's end.
  void startRoot(const XmlName& n, std::span<const XmlAttribute> atts, std::span<const XmlBinding> inScope);
  // The start tag of an element inside it; `declared`: the declarations on the element.
  void start(const XmlName& n, std::span<const XmlAttribute> atts, std::span<const XmlBinding> declared);
  // The end tag; of the root, which then declares the namespaces it needs.
  void end(const XmlName& n, bool root);
  void characters(std::string_view s) { escapeInto(text, s, false); }

  static void escapeInto(std::string& out, std::string_view s, bool attr);

 private:
  void attributes(std::span<const XmlAttribute> atts);
  [[gnu::cold]] void finishRoot();

  std::vector<XmlBinding> rootDecls_;  // in scope at the root
  std::size_t rootDeclAt_ = 0;
  bool usesDefault_ = false;
};

}  // namespace kevra::soap::detail
