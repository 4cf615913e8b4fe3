// The captured XML document written again as text.
#include "soap/capture.h"

#include <algorithm>
#include <unordered_set>

namespace kevra::soap::detail {

namespace {

void appendName(std::string& out, std::string_view prefix, std::string_view local) {
  if (!prefix.empty()) {
    out += prefix;
    out += ':';
  }
  out += local;
}

void declareInto(std::string& out, std::string_view p, std::string_view u) {
  if (p.empty()) {
    out += " xmlns=\"";
  } else {
    out += " xmlns:";
    out += p;
    out += "=\"";
  }
  CaptureWriter::escapeInto(out, u, true);
  out += '"';
}

// The prefixes that stand in the captured text from `from` on as "prefix:" in a name or QName
// value: after one of < / space " > LF TAB ( , (one pass, however many namespaces are in scope).
std::unordered_set<std::string_view> usedPrefixes(const std::string& text, std::size_t from) {
  // Bytes from 0x80 up count as name bytes, so a prefix with UTF-8 letters is taken whole.
  auto nameByte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || static_cast<unsigned char>(c) >= 0x80;
  };
  // The views point into `text`, so the set must be used up before that string changes.
  std::unordered_set<std::string_view> used;
  for (std::size_t at = text.find(':', from); at != std::string::npos; at = text.find(':', at + 1)) {
    std::size_t k = at;
    while (k > from && nameByte(text[k - 1])) --k;
    const char before = k > 0 ? text[k - 1] : ' ';
    // In type="xs:int" the walk back from the colon stops at the quote and yields xs. Ordinary
    // content such as " note: x" yields note too, which does no harm because finishRoot only looks
    // up prefixes that are in scope.
    if (k < at && (before == '<' || before == '/' || before == ' ' || before == '"' || before == '>' ||
                   before == '\n' || before == '\t' || before == '(' || before == ','))
      used.insert(std::string_view(text).substr(k, at - k));
  }
  return used;
}

}  // namespace

void CaptureWriter::startRoot(const XmlName& n, std::span<const XmlAttribute> atts,
                              std::span<const XmlBinding> in) {
  rootName = std::string(n.local);
  rootNs = std::string(n.uri);
  text += '<';
  appendName(text, n.prefix, n.local);
  // The declarations belong right after the root's name, but which ones are needed is known only
  // at its end tag, so the offset is kept for finishRoot.
  rootDeclAt_ = text.size();
  rootDecls_.clear();
  usesDefault_ = false;
  // the declarations in force (the innermost of each prefix, in their order), xmlns="" aside
  std::unordered_set<std::string_view> seen;
  // Walking backwards meets the innermost binding of a prefix first: a=u1, b=u2, a=u3 gives a=u3,
  // b=u2, and the reversal below makes it b=u2, a=u3. The prefix is marked as seen before the
  // xmlns="" test, so an inner xmlns="" still hides an outer default.
  for (std::size_t i = in.size(); i-- > 0;)
    if (seen.insert(in[i].prefix).second && !(in[i].prefix.empty() && in[i].uri.empty()))
      rootDecls_.push_back(in[i]);
  std::reverse(rootDecls_.begin(), rootDecls_.end());
  // Only element names count here, since an attribute without a prefix is in no namespace.
  if (n.prefix.empty() && !n.uri.empty()) usesDefault_ = true;
  attributes(atts);
}

void CaptureWriter::start(const XmlName& n, std::span<const XmlAttribute> atts,
                          std::span<const XmlBinding> declared) {
  text += '<';
  appendName(text, n.prefix, n.local);
  // An xmlns="" is written here, unlike at the root, because it cancels a default declared further
  // out.
  for (auto& d : declared) declareInto(text, d.prefix, d.uri);
  if (n.prefix.empty() && !n.uri.empty()) usesDefault_ = true;
  attributes(atts);
}

void CaptureWriter::attributes(std::span<const XmlAttribute> atts) {
  for (auto& a : atts) {
    text += ' ';
    appendName(text, a.prefix, a.local);
    text += "=\"";
    escapeInto(text, a.value, true);
    text += '"';
  }
  text += '>';
}

void CaptureWriter::end(const XmlName& n, bool root) {
  text += "</";
  appendName(text, n.prefix, n.local);
  text += '>';
  if (root) finishRoot();
}

// The captured root element is complete: declares on it the namespaces it needs.
void CaptureWriter::finishRoot() {
  std::string decls;
  std::unordered_set<std::string_view> used;
  // The scan of the whole text is skipped when at most a default namespace is in scope, which
  // usesDefault_ settles alone.
  if (std::any_of(rootDecls_.begin(), rootDecls_.end(), [](const XmlBinding& d) { return !d.prefix.empty(); }))
    used = usedPrefixes(text, rootDeclAt_);
  for (auto& d : rootDecls_)
    if (d.prefix.empty() ? usesDefault_ : used.count(d.prefix) > 0) declareInto(decls, d.prefix, d.uri);
  // Inserting comes last, as it shifts the text that the views in `used` refer to.
  text.insert(rootDeclAt_, decls);
}

void CaptureWriter::escapeInto(std::string& out, std::string_view s, bool attr) {
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attr ? "&quot;" : "\""; break;
      // A parser turns a bare CR into LF, and in attributes LF and TAB into blanks; character
      // references keep them as they were.
      case '\r': out += "&#xD;"; break;
      case '\n': out += attr ? "&#xA;" : "\n"; break;
      case '\t': out += attr ? "&#x9;" : "\t"; break;
      default: out += c;
    }
  }
}
}  // namespace kevra::soap::detail
