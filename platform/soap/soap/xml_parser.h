#pragma once
// The XML parser of the SOAP layer: non-validating, namespace-aware XML 1.0 over a whole message
// held in memory. It hands its handler views (namespace, local name, prefix; attribute values
// with their names resolved) and keeps the namespace bindings in scope, so a reader needs no
// splitting or copying of names.
//
// What it refuses, with "malformed XML: <what> (line N)": text that is not well-formed XML 1.0
// with namespaces (tags matched by name, one document element, attributes quoted and unique also
// after namespace expansion, no unbound or undeclarable prefix, checked names, comments,
// processing instructions, CDATA sections and character references), invalid UTF-8 and characters
// XML cannot carry, every entity reference but the five predefined ones ("undefined entity"),
// and an encoding other than UTF-8, UTF-16 (with a byte order mark, or without one before an XML
// declaration), ISO-8859-1, windows-1252 or US-ASCII.
// A document type declaration anywhere gives "a DTD is not accepted (line N)", nesting past the
// depth cap "XML nested deeper than N levels (line N)", and an element with more attributes and
// namespace declarations than kMaxAttributes (which only an attack sends) "<name> has more than
// N attributes and namespace declarations (line N)", each at once, before anything past it is
// read. Line ends reach the handler as LF; attribute values come normalised (TAB, LF, CR as spaces).
#include <cstddef>
#include <deque>
#include <unordered_map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kevra::soap {

// The encoding of a text is what its byte order mark says; else what the transport names (the
// charset parameter of an HTTP Content-Type, as RFC 7303 ranks them); else what its XML
// declaration names (UTF-8 where it names none). A name of UTF-16 over a text whose first
// character is a single byte, as a writer gives that has its text as UTF-16 but sends it as
// UTF-8, names no encoding of that text and is passed over; UTF-16 with no byte order mark is
// read in the byte order of its first character.
//
// How the parser takes a text's bytes: UTF-16 of either order (by its byte order mark, by a
// UTF-16 name the transport gives, or by the "<?" of the XML declaration it then must start
// with), else bytes of UTF-8 (after a byte order mark of `bom` bytes, if any), ISO-8859-1,
// windows-1252 or US-ASCII as the transport or the declaration names them. Whoever looks into a
// message's bytes before it is parsed asks this, so that both read it alike.
struct XmlTextForm {
  enum Form : unsigned char { Bytes, Utf16Le, Utf16Be } form = Bytes;
  unsigned char bom = 0;  // the bytes of the byte order mark
  bool utf16() const { return form != Bytes; }
};
// True when `name` is a name of UTF-16 ("utf-16", "utf-16le", "utf-16be", in any case).
bool namesUtf16(std::string_view name);
inline XmlTextForm xmlTextForm(std::string_view in, std::string_view charset = {}) {
  const auto* b = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return {XmlTextForm::Bytes, 3};
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return {XmlTextForm::Utf16Be, 2};
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return {XmlTextForm::Utf16Le, 2};
  if (!charset.empty() && namesUtf16(charset) && n >= 2) {
    if (b[0] == 0 && b[1] != 0) return {XmlTextForm::Utf16Be, 0};
    if (b[0] != 0 && b[1] == 0) return {XmlTextForm::Utf16Le, 0};
  }
  if (n >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?') return {XmlTextForm::Utf16Be, 0};
  if (n >= 4 && b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0) return {XmlTextForm::Utf16Le, 0};
  return {};
}

struct XmlName {
  std::string_view uri;     // namespace ("" when none)
  std::string_view local;
  std::string_view prefix;  // as written ("" when none)
};

struct XmlAttribute {
  std::string_view uri, local, prefix;
  std::string_view value;  // with references replaced and white space normalised
};

// A namespace declaration in scope: `prefix` ("" for the default namespace) bound to `uri`
// ("" where xmlns="" undeclares the default).
struct XmlBinding {
  std::string_view prefix, uri;
};

class XmlHandler {
 public:
  // The namespace declarations of the element (xmlns attributes) are not among `atts`; see
  // XmlParser::declaredHere.
  virtual void startElement(const XmlName& name, std::span<const XmlAttribute> atts) = 0;
  virtual void endElement(const XmlName& name) = 0;
  // Character data of an element, in pieces as it comes (text, CDATA sections). A `stable` view
  // points into the input and stays valid until the parse ends; others only during the call.
  virtual void characters(std::string_view text, bool stable) = 0;

 protected:
  ~XmlHandler() = default;
};

class XmlParser {
 public:
  // The most attributes and namespace declarations one element may have.
  static constexpr std::size_t kMaxAttributes = 10000;

  XmlParser() = default;
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // Parses `xml` whole, calling `h` as it goes; throws Error on input it refuses. `charset` is
  // the encoding the transport names for it (empty when it names none), which holds over the
  // XML declaration's. Ends early, without error, when a callback calls stop(). The views handed
  // to `h` point into `xml` or into the parser's own buffers: neither may change during the parse.
  void parse(std::string_view xml, XmlHandler& h, std::size_t maxDepth, std::string_view charset = {});

  // From a callback: ends the parse once the callback returns.
  void stop() { stopped_ = true; }
  // The line (from 1) of the markup being handed to the handler, or where the parse stopped.
  // Asked at every element, it costs one pass over the text in all.
  std::size_t line() const;

  // During a callback: the namespace declarations in scope, the oldest first.
  std::span<const XmlBinding> bindings() const { return bindings_; }
  // During startElement: the declarations on the element being started.
  std::span<const XmlBinding> declaredHere() const {
    return std::span<const XmlBinding>(bindings_).subspan(declaredFrom_);
  }
  // The namespace bound to `prefix` ("" for the default namespace); false when it is unbound.
  bool lookup(std::string_view prefix, std::string_view& uri) const;
  // Where in bindings() the declaration of `prefix` in force stands (npos when there is none).
  std::size_t innermost(std::string_view prefix) const;

 private:
  struct Open {
    XmlName name;
    std::string_view qname;
    std::size_t bindings;  // bindings_.size() before the element's declarations
  };
  struct Pending {  // an attribute as read, before namespace expansion
    std::string_view qname, prefix, local, value;
    std::size_t bufAt, bufLen;  // a value that needed decoding: where it stands in attrBuf_
                                // (bufAt npos for a view into the input)
  };

  const char* prepare(std::string_view in, std::string_view charset);
  const char* singleBytes(const char* p, std::string_view enc, const char* what);
  const char* declaration(const char* p, std::string_view& encoding);
  const char* prolog(const char* p);
  const char* content(const char* p);
  void epilog(const char* p);
  const char* startTag(const char* p);
  const char* endTag(const char* p);
  const char* text(const char* p);
  const char* comment(const char* p);
  const char* pi(const char* p);
  const char* cdata(const char* p);
  const char* markupDecl(const char* p, bool inContent);
  const char* qname(const char* p, std::string_view& prefix, std::string_view& local);
  const char* attrValue(const char* p, Pending& a);
  const char* reference(const char* p, std::string& out);
  const char* chars(const char* p, unsigned char stop, bool& sawCr);
  void bind(const char* at, const Pending& a, bool isDefault);
  void index(std::size_t i);
  void unbindTo(std::size_t n);
  void checkUnique(const char* at);
  std::string_view resolve(const char* at, std::string_view prefix, bool element);
  void endElementAndPop();
  [[noreturn]] void fail(const char* at, const std::string& what) const;
  [[noreturn]] void refuse(const char* at, const std::string& message) const;
  [[noreturn]] void badChar(const char* at) const;
  [[noreturn, gnu::cold, gnu::noinline]] void tooManyAttributes(const char* at, std::string_view qname) const;

  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  const char* at_ = nullptr;  // the markup being handed over, for line()
  mutable const char* lineAt_ = nullptr;  // how far line() has counted, and the line there
  mutable std::size_t lines_ = 1;
  XmlHandler* h_ = nullptr;
  std::size_t maxDepth_ = 0;
  bool stopped_ = false;
  std::vector<Open> open_;
  std::vector<XmlBinding> bindings_;
  // Past a few dozen bindings in scope, prefixes are found through an index (so that a message
  // declaring thousands costs no search through them all per name): the innermost binding of
  // each prefix, and per binding the one of its prefix that it hides.
  std::unordered_map<std::string_view, std::size_t> index_;
  std::vector<std::size_t> hides_;
  bool indexed_ = false;
  std::size_t declaredFrom_ = 0;
  std::vector<Pending> pending_;
  std::vector<XmlAttribute> atts_;
  std::vector<std::size_t> order_;  // scratch for the duplicate check of many attributes
  std::string attrBuf_, textBuf_, conv_;
  std::deque<std::string> ownedUris_;  // namespace names that held references
  // The last prefix resolved, while the bindings stay as they were.
  std::string_view cachePrefix_, cacheUri_;
  bool cacheValid_ = false;
};

}  // namespace kevra::soap
