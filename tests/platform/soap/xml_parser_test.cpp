// The SOAP layer's XML parser: what it must refuse (with xmllint as a check of the table), what
// it must read as peers write it, and messages of the fixture contracts in peers' styles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "contracts/SoapFixture.h"
#include "soap/message.h"
#include "soap/xml_parser.h"

namespace soap = kevra::soap;
namespace fx = kevra::contracts::SoapFixture;

namespace {

// Writes the events as text: <{uri}prefix:local xmlns:p=u {uri}name=value> text </>.
class Recorder final : public soap::XmlHandler {
 public:
  explicit Recorder(soap::XmlParser& p) : parser_(p) {}
  std::string out;
  void startElement(const soap::XmlName& n, std::span<const soap::XmlAttribute> atts) override {
    out += "<{" + std::string(n.uri) + "}" + name(n.prefix, n.local);
    for (auto& d : parser_.declaredHere())
      out += " xmlns" + std::string(d.prefix.empty() ? "" : ":") + std::string(d.prefix) + "=" + std::string(d.uri);
    for (auto& a : atts) out += " {" + std::string(a.uri) + "}" + name(a.prefix, a.local) + "=" + std::string(a.value);
    out += ">";
  }
  void endElement(const soap::XmlName&) override { out += "</>"; }
  void characters(std::string_view text, bool) override { out += text; }

 private:
  static std::string name(std::string_view prefix, std::string_view local) {
    return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
  }
  soap::XmlParser& parser_;
};

std::string events(soap::XmlParser& p, std::string_view xml, std::size_t depth = 128, std::string_view charset = {}) {
  Recorder r(p);
  p.parse(xml, r, depth, charset);
  return r.out;
}

// UTF-8 text as UTF-16 (little- or big-endian) with a byte order mark.
std::string utf16(std::string_view s, bool be, bool bom = true) {
  std::u32string cps;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    cps += cp;
    i += std::size_t(n);
  }
  std::string out;
  auto unit = [&](unsigned u) {
    out += char(be ? u >> 8 : u & 0xFF);
    out += char(be ? u & 0xFF : u >> 8);
  };
  if (bom) unit(0xFEFF);
  for (char32_t cp : cps) {
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(unsigned(cp));
    }
  }
  return out;
}

// UTF-8 text (of characters up to U+00FF) as ISO-8859-1.
std::string latin1(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char((c & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
      ++i;
    }
  }
  return out;
}

struct Refused {
  std::string name, xml, message;
  bool notXml;  // not well-formed XML 1.0 with namespaces (else refused as a rule of ours)
};

std::vector<Refused> refusedCases() {
  std::string deep;
  for (int i = 0; i < 129; ++i) deep += "<x>";
  std::string many = "<a";
  for (int i = 0; i < 20; ++i) many += " a" + std::to_string(i) + "='1'";
  many += " a7='2'/>";
  // one past the cap on attributes and namespace declarations, each counting alike
  const std::size_t cap = soap::XmlParser::kMaxAttributes;
  std::string crowded = "<a", declaring = "<p:a";
  for (std::size_t i = 0; i <= cap; ++i) crowded += " a" + std::to_string(i) + "=''";
  for (std::size_t i = 0; i <= cap; ++i)
    declaring += i % 2 ? " xmlns:p" + std::to_string(i) + "='u'" : " p:a" + std::to_string(i) + "=''";
  crowded += "/>";
  declaring += " xmlns:p='u'/>";
  const std::string xmlNs = "http://www.w3.org/XML/1998/namespace";
  using namespace std::string_literals;
  return {
      // structure
      {"empty", "", "malformed XML: no element found (line 1)", true},
      {"only a comment", "<!-- x -->\n", "no element found (line 2)", true},
      {"text before the root", "x<a/>", "text before the document element", true},
      {"end tag as root", "</a>", "malformed XML", true},
      {"second root", "<a/>\n<b/>", "junk after document element (line 2)", true},
      {"text after the root", "<a/>x", "junk after document element", true},
      {"unclosed element", "<a><b></b>", "no closing tag for <a>", true},
      {"mismatched tag", "<a>\n<b>\n</a>", "mismatched tag: </a> closes <b> (line 3)", true},
      {"end tag of another name", "<a></ab>", "mismatched tag", true},
      {"end tag of a longer name", "<ab></a>", "mismatched tag", true},
      {"same namespace, other prefix", "<p:a xmlns:p='u' xmlns:q='u'></q:a>", "mismatched tag", true},
      {"unclosed end tag", "<a></a", "unclosed end tag", true},
      {"unclosed start tag", "<a b='1'", "unclosed start tag", true},
      {"slash inside a tag", "<a b='1' / >", "'/' not followed by '>'", true},
      // DTDs and entities
      {"DTD", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "a DTD is not accepted (line 1)", false},
      {"external DTD", "<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>", "a DTD is not accepted", false},
      {"DOCTYPE in content", "<a><!DOCTYPE a></a>", "a DTD is not accepted", true},
      {"DOCTYPE after the root", "<a/><!DOCTYPE a>", "a DTD is not accepted", true},
      {"entity declaration", "<!ENTITY e 'x'><a/>", "invalid markup declaration", true},
      {"undefined entity", "<a>&xxe;</a>", "malformed XML: undefined entity &xxe;", true},
      {"undefined entity in an attribute", "<a b='&e;'/>", "undefined entity", true},
      {"ampersand alone", "<a>a & b</a>", "malformed entity reference", true},
      {"entity without ';'", "<a>&amp</a>", "malformed entity reference", true},
      // character references
      {"reference to NUL", "<a>&#0;</a>", "reference to an invalid character number", true},
      {"reference to a control", "<a>&#x1B;</a>", "reference to an invalid character number", true},
      {"reference to U+FFFE", "<a>&#xFFFE;</a>", "reference to an invalid character number", true},
      {"reference to a surrogate", "<a b='&#55296;'/>", "reference to an invalid character number", true},
      {"reference past U+10FFFF", "<a>&#x110000;</a>", "reference to an invalid character number", true},
      {"reference of many digits", "<a>&#99999999999999999999;</a>", "reference to an invalid character number", true},
      {"hex reference without digits", "<a>&#x;</a>", "malformed character reference", true},
      {"reference without ';'", "<a>&#65 </a>", "malformed character reference", true},
      // characters
      {"control character in text", "<a>\x01</a>", "character U+0001 is not allowed", true},
      {"NUL in text", "<a>\0</a>"s, "character U+0000 is not allowed", true},
      {"control character in an attribute", "<a b='\x1f'/>", "character U+001F is not allowed", true},
      {"U+FFFF in text", "<a>\xEF\xBF\xBF</a>", "character U+FFFF is not allowed", true},
      {"U+FFFE in a comment", "<!--\xEF\xBF\xBE--><a/>", "character U+FFFE is not allowed", true},
      {"overlong NUL", "<a>\xC0\x80</a>", "invalid UTF-8", true},
      {"overlong slash", "<a>\xE0\x80\xAF</a>", "invalid UTF-8", true},
      {"surrogate in UTF-8", "<a>\xED\xA0\x80</a>", "invalid UTF-8", true},
      {"past U+10FFFF", "<a>\xF4\x90\x80\x80</a>", "invalid UTF-8", true},
      {"lead byte F5", "<a>\xF5\x80\x80\x80</a>", "invalid UTF-8", true},
      {"cut sequence", "<a>\xC3</a>", "invalid UTF-8", true},
      {"sequence cut by the end", "<a>\xE2\x82", "invalid UTF-8", true},
      {"stray continuation byte", "<a b='\x80'/>", "invalid UTF-8", true},
      {"invalid UTF-8 in a name", "<a\xC3(/>", "invalid UTF-8", true},
      {"invalid UTF-8 in a PI", "<?p \xFF?><a/>", "invalid UTF-8", true},
      {"no-break space in a name", "<a\xC2\xA0/>", "invalid character in a name", true},
      {"']]>' in text", "<a>x]]>y</a>", "']]>' in character data", true},
      // comments, PIs, CDATA
      {"'--' in a comment", "<!-- a -- b --><a/>", "'--' inside a comment", true},
      {"comment ending in '-'", "<a><!-- a ---></a>", "'--' inside a comment", true},
      {"unclosed comment", "<a><!-- x</a>", "unclosed comment", true},
      {"XML declaration not at the start", " <?xml version='1.0'?><a/>", "XML declaration not at the start", true},
      {"PI target XML", "<a><?XmL x?></a>", "reserved processing instruction target", true},
      {"PI target with a colon", "<a><?p:q x?></a>", "target with a colon", true},
      {"unclosed PI", "<a><?p x</a>", "unclosed processing instruction", true},
      {"CDATA before the root", "<![CDATA[x]]><a/>", "CDATA section outside the document element", true},
      {"unclosed CDATA", "<a><![CDATA[x</a>", "unclosed CDATA section", true},
      // XML declaration and encodings
      {"declaration without version", "<?xml encoding='UTF-8'?><a/>", "XML declaration not well-formed", true},
      {"declaration out of order", "<?xml encoding='UTF-8' version='1.0'?><a/>", "XML declaration not well-formed", true},
      {"no space before encoding", "<?xml version='1.0'encoding='UTF-8'?><a/>", "XML declaration not well-formed", true},
      {"standalone maybe", "<?xml version='1.0' standalone='maybe'?><a/>", "XML declaration not well-formed", true},
      {"version 2.0", "<?xml version='2.0'?><a/>", "XML version 2.0 is not supported", true},
      {"bad encoding name", "<?xml version='1.0' encoding='8bit'?><a/>", "invalid encoding name", true},
      {"unsupported encoding", "<?xml version='1.0' encoding='koi8-r'?><a/>", "the encoding koi8-r is not supported",
       false},
      {"a byte windows-1252 has no character for", "<?xml version='1.0' encoding='windows-1252'?><a>\x8D</a>",
       "the byte 0x8D is no character of windows-1252 (line 1)", true},
      {"UTF-8 mark, Latin-1 declared", "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>",
       "byte order mark", false},
      // xmllint goes by the byte order mark and passes the next two
      {"UTF-16 text declared UTF-8", utf16("<?xml version='1.0' encoding='UTF-8'?><a/>", false),
       "but the text is UTF-16", false},
      {"non-ASCII byte in US-ASCII", "<?xml version='1.0' encoding='US-ASCII'?><a>\xE7</a>", "outside US-ASCII", true},
      {"UTF-16 cut in a unit", utf16("<a/>", true) + "\x00"s, "UTF-16 text cut short", false},
      {"lone surrogate in UTF-16", utf16("<a>", false) + "\x00\xD8"s + utf16("</a>", false, false), "lone surrogate", true},
      // attributes
      {"attribute without quotes", "<a b=1/>", "attribute value not in quotes", true},
      {"attribute without a value", "<a b/>", "without a value", true},
      {"'<' in an attribute", "<a b='<'/>", "'<' in an attribute value", true},
      {"unclosed attribute value", "<a b='x/>", "unclosed", true},
      {"duplicate attribute", "<a b='1' b='2'/>", "duplicate attribute b", true},
      {"duplicate among many", many, "duplicate attribute a7", true},
      {"duplicate declaration", "<a xmlns:p='u' xmlns:p='v'/>", "duplicate attribute xmlns:p", true},
      {"duplicate after expansion", "<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", "duplicate attribute x in namespace u", true},
      {"no space between attributes", "<a x='1'y='2'/>", "malformed XML", true},
      // names and namespaces
      {"name starting with a digit", "<1a/>", "malformed XML", true},
      {"name starting with ':'", "<:a/>", "a name starting with ':'", true},
      {"empty local name", "<a:/>", "malformed XML", true},
      {"two colons", "<a:b:c xmlns:a='u'/>", "more than one ':'", true},
      {"unbound element prefix", "<a><p:b/></a>", "unbound prefix p", true},
      {"unbound attribute prefix", "<a p:x='1'/>", "unbound prefix p", true},
      {"prefix out of scope", "<a><b xmlns:p='u'/><p:c/></a>", "unbound prefix p", true},
      {"prefix undeclared", "<a xmlns:p=''/>", "the prefix p cannot be undeclared", true},
      {"xmlns declared", "<a xmlns:xmlns='u'/>", "the prefix xmlns cannot be declared", true},
      {"xmlns as element prefix", "<xmlns:a/>", "reserved for namespace declarations", true},
      {"xml bound elsewhere", "<a xmlns:xml='u'/>", "the prefix xml cannot be bound to another namespace", true},
      {"XML namespace under another prefix", "<a xmlns:p='" + xmlNs + "'/>", "can only be bound to the prefix xml", true},
      {"xmlns namespace as default", "<a xmlns='http://www.w3.org/2000/xmlns/'/>", "cannot be declared", true},
      // the caps
      {"nesting past the cap", deep, "XML nested deeper than 128 levels (line 1)", false},
      {"attributes past the cap", crowded, "<a> has more than 10000 attributes and namespace declarations (line 1)",
       false},
      {"attributes and declarations past the cap", "<r>\n" + declaring + "</r>",
       "<p:a> has more than 10000 attributes and namespace declarations (line 2)", false},
  };
}

TEST(XmlParser, RefusesWhatIsNotWellFormedOrNotAccepted) {
  soap::XmlParser p;
  for (const Refused& c : refusedCases()) {
    try {
      std::string got = events(p, c.xml);
      ADD_FAILURE() << c.name << ": accepted as " << got;
    } catch (const soap::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    // the same parser reads the next document whole
    EXPECT_EQ(events(p, "<a xmlns='u'>t</a>"), "<{u}a xmlns=u>t</>") << "after " << c.name;
  }
}

struct WellFormed {
  std::string name, xml, events;
};

// Well-formed input as peers write it, with the events it must give.
std::vector<WellFormed> wellFormedCases() {
  const std::string xmlNs = "http://www.w3.org/XML/1998/namespace";
  return {
      {"default namespace per element, undeclared by xmlns=''",
       "<a xmlns='u1' xmlns:i=\"u2\"><b i:x='1' y=\"2\"/><c xmlns='u3'><d/></c><e xmlns=''><f/></e><g/></a>",
       "<{u1}a xmlns=u1 xmlns:i=u2><{u1}b {u2}i:x=1 {}y=2></><{u3}c xmlns=u3><{u3}d></></><{}e xmlns=><{}f></></>"
       "<{u1}g></></>"},
      {"prefixes redeclared in scope", "<p:a xmlns:p='u1'><p:b xmlns:p='u2'/><p:c/></p:a>",
       "<{u1}p:a xmlns:p=u1><{u2}p:b xmlns:p=u2></><{u1}p:c></></>"},
      {"declaration after the attribute that uses it", "<a p:x='1' xmlns:p='u'/>", "<{}a xmlns:p=u {u}p:x=1></>"},
      {"xml prefix", "<a xml:lang='pt'/>", "<{}a {" + xmlNs + "}xml:lang=pt></>"},
      {"the same local name in two namespaces", "<a xmlns:p='u1' xmlns:q='u2' p:x='1' q:x='2' x='3'/>",
       "<{}a xmlns:p=u1 xmlns:q=u2 {u1}p:x=1 {u2}q:x=2 {}x=3></>"},
      {"references", "<a b='&lt;&#65;&#x42;&amp;&quot;&apos;'>&#231;&#xE3;&#x1F600;&lt;&gt;&amp;&quot;&apos;</a>",
       "<{}a {}b=<AB&\"'>çã😀<>&\"'</>"},
      {"CDATA", "<a>x<![CDATA[<b>&amp;]]]>y<![CDATA[]]></a>", "<{}a>x<b>&amp;]y</>"},
      {"line ends", "<a\r\nb='1'>x\r\ny\rz\n</a>\r\n", "<{}a {}b=1>x\ny\nz\n</>"},
      {"CR in CDATA", "<a><![CDATA[x\r\ny\r]]></a>", "<{}a>x\ny\n</>"},
      {"attribute white space", "<a b='x\ty\r\nz&#9;w&#10;&#13;v\n'/>", "<{}a {}b=x y z\tw\n\rv ></>"},
      {"comments and PIs everywhere",
       "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<!-- c -->\n<?pi data?>\n<a><!--x--><?p?>t<!---->u</a>"
       "\n<!-- after --><?q  ?>\n",
       "<{}a>tu</>"},
      {"white space in tags", "<a\n  b = \"1\"\t></a >", "<{}a {}b=1></>"},
      {"text holding > and ]", "<a>a]b>c]]</a>", "<{}a>a]b>c]]</>"},
      {"non-ASCII names", "<ação atributo·1='v' xmlns:ñ='u'><ñ:b/></ação>",
       "<{}ação xmlns:ñ=u {}atributo·1=v><{u}ñ:b></></>"},
      {"version 1.1 read as 1.0", "<?xml version=\"1.1\"?><a/>", "<{}a></>"},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><a>ç</a>", "<{}a>ç</>"},
      {"ISO-8859-1", latin1("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b='ção'>Ação ÿ</a>"),
       "<{}a {}b=ção>Ação ÿ</>"},
      {"latin1", latin1("<?xml version=\"1.0\" encoding=\"latin1\"?>\r\n<a>é</a>"), "<{}a>é</>"},
      {"windows-1252", "<?xml version='1.0' encoding='windows-1252'?><a b='\x80'>\xE7\x93\x9F\x8C\xFF</a>",
       "<{}a {}b=€>ç“ŸŒÿ</>"},
      {"US-ASCII", "<?xml version='1.0' encoding='US-ASCII'?><a>&#xE7;</a>", "<{}a>ç</>"},
      {"UTF-16LE", utf16("<?xml version='1.0' encoding='UTF-16'?><a b='ç'>Ação 😀</a>", false),
       "<{}a {}b=ç>Ação 😀</>"},
      {"UTF-16BE", utf16("<a xmlns='u'>ç</a>", true), "<{u}a xmlns=u>ç</>"},
      {"UTF-16BE without a mark", utf16("<?xml version='1.0' encoding='UTF-16'?><a/>", true, false), "<{}a></>"},
  };
}

// xmllint as a check of the two tables: it refuses every input called malformed (an error or a
// namespace error) and reads every well-formed one without an error.
TEST(XmlParser, XmllintAgreesWithTheTables) {
#ifndef KEVRA_XMLLINT
  GTEST_SKIP() << "xmllint not found";
#else
  const char* base = std::getenv("KEVRA_TEST_OUTPUT");
  const std::filesystem::path dir =
      (base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) / "xml_parser";
  std::filesystem::create_directories(dir);
  struct File {
    std::string name, path;
    bool malformed;
  };
  std::vector<File> files;
  std::string cmd = KEVRA_XMLLINT " --noout";
  auto add = [&](const std::string& name, const std::string& xml, bool malformed) {
    const std::string f = (dir / ("case" + std::to_string(files.size()) + ".xml")).string();
    std::ofstream(f, std::ios::binary) << xml;
    files.push_back({name, f, malformed});
    cmd += " '" + f + "'";
  };
  for (const Refused& c : refusedCases())
    if (c.notXml) add(c.name, c.xml, true);
  for (const WellFormed& c : wellFormedCases()) add(c.name, c.xml, false);
  // one run for all: each file must have an error line of its own ("file:line: ... error : ...")
  FILE* pipe = popen((cmd + " 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buf[4096];
  while (std::size_t got = std::fread(buf, 1, sizeof buf, pipe)) said.append(buf, got);
  pclose(pipe);
  for (const File& f : files) {
    bool refused = false;
    for (std::size_t at = said.find(f.path + ":"); at != std::string::npos && !refused;
         at = said.find(f.path + ":", at + 1)) {
      const std::string line = said.substr(at, said.find('\n', at) - at);
      refused = line.find(" error : ") != std::string::npos;
    }
    EXPECT_EQ(refused, f.malformed) << f.name << (f.malformed ? ": xmllint accepts it" : ": xmllint refuses it");
  }
#endif
}

TEST(XmlParser, ReadsWellFormedInputAsPeersWriteIt) {
  const std::vector<WellFormed> cases = wellFormedCases();
  soap::XmlParser p;
  for (auto& c : cases) {
    try {
      EXPECT_EQ(events(p, c.xml), c.events) << c.name;
    } catch (const soap::Error& e) {
      ADD_FAILURE() << c.name << ": " << e.what();
    }
  }
}

// The encoding the transport names holds over the declaration's, a byte order mark over both;
// a name of UTF-16 over single bytes (a writer that has its text as UTF-16 and sends it as
// UTF-8) is passed over, and UTF-16 the transport names is read in its first character's order.
TEST(XmlParser, ReadsTheEncodingTheTransportNames) {
  struct Case {
    std::string name, xml, charset, events;  // events: what it reads, or "refused: " and words
  };
  const std::string decl = "<?xml version='1.0' encoding='UTF-16'?>";
  const std::vector<Case> cases = {
      {"ISO-8859-1, no declaration", "<a>\xE7\x80</a>", "ISO-8859-1", "<{}a>ç\xC2\x80</>"},
      {"windows-1252, no declaration", "<a>\xE7\x80</a>", "windows-1252", "<{}a>ç€</>"},
      {"cp1252 over a UTF-8 declaration", "<?xml version='1.0' encoding='utf-8'?><a>\x93</a>", "CP1252", "<{}a>“</>"},
      {"UTF-8 over a Latin-1 declaration", "<?xml version='1.0' encoding='iso-8859-1'?><a>ç</a>", "utf-8",
       "<{}a>ç</>"},
      {"US-ASCII", "<a>\xE7</a>", "us-ascii", "refused: a byte outside US-ASCII"},
      {"unknown", "<a/>", "koi8-r", "refused: the transport's encoding koi8-r is not supported"},
      {"a UTF-8 byte order mark over Latin-1", "\xEF\xBB\xBF<a>ç</a>", "iso-8859-1", "<{}a>ç</>"},
      {"a UTF-16 byte order mark over Latin-1", utf16("<a>ç</a>", true), "iso-8859-1", "<{}a>ç</>"},
      {"UTF-16 LE named, no mark nor declaration", utf16("<a>ç</a>", false, false), "utf-16", "<{}a>ç</>"},
      {"UTF-16 BE named, no mark nor declaration", utf16("<a>ç</a>", true, false), "UTF-16BE", "<{}a>ç</>"},
      {"UTF-16 named over UTF-16 declared UTF-8", utf16("<?xml version='1.0' encoding='utf-8'?><a/>", false, false),
       "utf-16", "<{}a></>"},
      {"Latin-1 named over UTF-16", utf16(decl + "<a/>", false, false), "iso-8859-1",
       "refused: the transport names the encoding iso-8859-1, but the text is UTF-16"},
      {"UTF-16 named over single bytes", "<a>ç</a>", "utf-16", "<{}a>ç</>"},
      {"UTF-16 declared over single bytes", decl + "<a>ç</a>", "", "<{}a>ç</>"},
      {"UTF-16LE declared over single bytes", "<?xml version='1.0' encoding='utf-16le'?><a>ç</a>", "", "<{}a>ç</>"},
      {"UTF-16 declared over Latin-1, named", decl + "<a>\xE7</a>", "iso-8859-1", "<{}a>ç</>"},
      {"UTF-16 declared over single bytes that are no UTF-8", decl + "<a>\xE7</a>", "", "refused: invalid UTF-8"},
  };
  soap::XmlParser p;
  for (const Case& c : cases) {
    std::string got;
    try {
      got = events(p, c.xml, 128, c.charset);
    } catch (const soap::Error& e) {
      got = std::string("refused: ") + e.what();
    }
    if (c.events.rfind("refused: ", 0) == 0) EXPECT_NE(got.find(c.events.substr(9)), std::string::npos) << c.name << ": " << got;
    else EXPECT_EQ(got, c.events) << c.name;
  }
}

// The line of each element, asked as it starts and ends, counts every kind of line end and what
// stands between elements; a second document on the same parser counts from its own start, and an
// error after many asked lines names its own.
TEST(XmlParser, GivesTheLineOfEveryElementAsItGoes) {
  struct Lines final : soap::XmlHandler {
    soap::XmlParser* p = nullptr;
    std::string out;
    void startElement(const soap::XmlName& n, std::span<const soap::XmlAttribute>) override {
      out += std::string(n.local) + std::to_string(p->line()) + " ";
    }
    void endElement(const soap::XmlName& n) override { out += "/" + std::string(n.local) + std::to_string(p->line()) + " "; }
    void characters(std::string_view, bool) override {}
  } h;
  soap::XmlParser p;
  h.p = &p;
  p.parse("<a>\n<b\r\n x='1'/>\r<c><!-- one\ntwo --><![CDATA[\r\n]]>\n</c>\r\n\r\n<d/></a>", h, 128);
  EXPECT_EQ(h.out, "a1 b2 /b2 c4 /c7 d9 /d9 /a9 ");
  h.out.clear();
  p.parse("<e>\n\n<f/></e>", h, 128);
  EXPECT_EQ(h.out, "e1 f3 /f3 /e3 ");
  std::string many = "<r>";
  for (int i = 0; i < 1000; ++i) many += "<i/>\n";
  try {
    p.parse(many + "<i></r>", h, 128);
    ADD_FAILURE() << "accepted";
  } catch (const soap::Error& e) {
    EXPECT_STREQ(e.what(), "malformed XML: mismatched tag: </r> closes <i> (line 1001)");
  }
}

// A stop from a callback ends the parse at once; a deep document within the cap reads whole.
TEST(XmlParser, StopsWhenAskedAndReadsUpToTheCap) {
  struct Stopper final : soap::XmlHandler {
    soap::XmlParser* p = nullptr;
    int starts = 0;
    void startElement(const soap::XmlName&, std::span<const soap::XmlAttribute>) override {
      if (++starts == 2) p->stop();
    }
    void endElement(const soap::XmlName&) override {}
    void characters(std::string_view, bool) override {}
  } h;
  soap::XmlParser p;
  h.p = &p;
  p.parse("<a>\n<b/><c/>not even well-formed <", h, 128);
  EXPECT_EQ(h.starts, 2);
  EXPECT_EQ(p.line(), 2u);

  std::string deep, close;
  for (int i = 0; i < 128; ++i) deep += "<x>", close += "</x>";
  EXPECT_EQ(events(p, deep + close).size(), 128 * std::string("<{}x></>").size());
  EXPECT_THROW(events(p, "<a><b/></a>", 1), soap::Error);

  // as many attributes and declarations as the cap allows
  std::string full = "<p:a xmlns:p='u'";
  for (std::size_t i = 1; i < soap::XmlParser::kMaxAttributes; ++i)
    full += i % 2 ? " p:a" + std::to_string(i) + "='1'" : " xmlns:q" + std::to_string(i) + "='v'";
  const std::string got = events(p, full + "/>");
  EXPECT_EQ(got.substr(0, 23), "<{u}p:a xmlns:p=u xmlns") << got.substr(0, 200);
  EXPECT_EQ(got.substr(got.size() - 17), " {u}p:a9999=1></>");
}

// Past a few dozen declarations the prefixes are indexed: scopes, shadowing and undeclaring
// must work the same there.
TEST(XmlParser, ManyNamespacesInScope) {
  std::string xml = "<r";
  for (int i = 0; i < 40; ++i) xml += " xmlns:p" + std::to_string(i) + "='u" + std::to_string(i) + "'";
  xml += "><p5:a xmlns:p5='inner' xmlns:p39='x' xmlns:p40='y'><p5:b/><p39:c/><p40:d/><p0:e/></p5:a>"
         "<p5:f/><p39:g/><p40:h/></r>";
  soap::XmlParser p;
  try {
    events(p, xml);
    FAIL() << "p40 is out of scope at <p40:h/>";
  } catch (const soap::Error& e) {
    EXPECT_NE(std::string(e.what()).find("unbound prefix p40"), std::string::npos) << e.what();
  }
  xml.replace(xml.find("<p40:h/>"), 8, "");
  const std::string got = events(p, xml);
  EXPECT_NE(got.find("<{inner}p5:a xmlns:p5=inner xmlns:p39=x xmlns:p40=y><{inner}p5:b></><{x}p39:c></><{y}p40:d></>"
                     "<{u0}p0:e></></><{u5}p5:f></><{u39}p39:g></></>"),
            std::string::npos)
      << got;
}

// The W3C XML conformance suite's cases that need no DTD (chosen by xmlconf/select.py, listed
// in xmlconf/cases.txt): well-formed documents read, malformed ones are refused as malformed
// XML, and malformed ones holding a DTD are refused. One reading is the parser's own: a
// declaration of UTF-16 over single bytes is read as the UTF-8 its bytes are (as .NET writers
// send it, and gSOAP reads it), where the suite's E61 asks for a refusal.
TEST(XmlParser, W3cConformanceSuite) {
  const std::set<std::string> readByDesign = {"rmt-e2e-61"};
  const std::filesystem::path dir = KEVRA_XMLCONF_DIR;
  std::ifstream list(dir / "cases.txt");
  ASSERT_TRUE(list) << (dir / "cases.txt");
  struct Quiet final : soap::XmlHandler {
    void startElement(const soap::XmlName&, std::span<const soap::XmlAttribute>) override {}
    void endElement(const soap::XmlName&) override {}
    void characters(std::string_view, bool) override {}
  } quiet;
  soap::XmlParser p;
  std::size_t count = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, file, id;
    fields >> kind >> file >> id;
    std::ifstream in(dir / file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++count;
    try {
      p.parse(xml, quiet, 128);
      if (!readByDesign.count(id)) {
        EXPECT_EQ(kind, "wf") << id << " (" << file << "): read, but the suite calls it not well-formed";
      }
    } catch (const soap::Error& e) {
      if (kind == "wf" || readByDesign.count(id)) {
        ADD_FAILURE() << id << " (" << file << "): well-formed, refused: " << e.what();
      } else if (kind == "not-wf") {
        EXPECT_EQ(std::string(e.what()).rfind("malformed XML: ", 0), 0u) << id << " (" << file << "): " << e.what();
      }
    }
  }
  EXPECT_GT(count, 1000u);
}

class PeerStyles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fx::initialize(); }
};

const std::string kCarga = std::string(soap::ns::kDataContractRoot) + "Fixture.Carga";
const std::string kWeb = std::string(soap::ns::kDataContractRoot) + "Fixture.WebService";
const std::string kXsi = std::string(soap::ns::kXsi);

// The same envelope as the peers write it: a default namespace declared where it changes (the
// .NET form), or a prefix on every element (gSOAP's), with what else peers put in.
TEST_F(PeerStyles, MessagesReadTheSame) {
  fx::RetornoOfPaginacaoOfint2 expected;
  expected.setCodigoMensagem(7);
  expected.setMensagem("Ação & <ok>");
  auto page = std::make_unique<fx::PaginacaoOfint2>();
  page->setItens({1, -2});
  page->setNumeroTotalDeRegistro(2);
  expected.setObjeto(std::move(page));
  fx::ArrayOfItem items;
  items.push_back(std::make_unique<fx::Item2>());
  items.back()->setCodigo(1);
  items.back()->setNome("Maçã");
  items.back()->setExtra(soap::AnyValue::ofInt(42));
  items.back()->setSub(nullptr);
  items.push_back(std::make_unique<fx::Item2>());
  items.back()->setValor(soap::Decimal("1234.56"));
  expected.setItens(std::move(items));
  expected.setStatus(true);
  const std::string want = soap::writeObject(expected, "R", kWeb);

  const std::string arrays(soap::ns::kArrays);
  const std::string dotNet =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<RetornoOfPaginacaoOfint xmlns=\"" + kWeb + "\" xmlns:i=\"" + kXsi + "\">\r\n"
      "  <CodigoMensagem>7</CodigoMensagem>\r\n"
      "  <!-- the page -->\r\n"
      "  <Itens>\r\n"
      "    <Item xmlns=\"" + kCarga + "\"><Codigo>1</Codigo><Nome>Ma&#xE7;&#227;</Nome>"
      "<Extra i:type='b:int' xmlns:b='http://www.w3.org/2001/XMLSchema'>42</Extra><Sub i:nil='true'/></Item>\r\n"
      "    <Item xmlns=\"" + kCarga + "\"><Valor> 1234.56 </Valor></Item>\r\n"
      "  </Itens>\r\n"
      "  <Mensagem><![CDATA[Ação & <ok>]]></Mensagem>\r\n"
      "  <Novo xmlns=\"\"><CodigoMensagem>99</CodigoMensagem></Novo>\r\n"
      "  <?peer note?>\r\n"
      "  <Objeto><Itens xmlns:a=\"" + arrays + "\"><a:int>1</a:int><a:int>-2</a:int></Itens>"
      "<NumeroTotalDeRegistro>2</NumeroTotalDeRegistro></Objeto>\r\n"
      "  <Status>true</Status>\r\n"
      "</RetornoOfPaginacaoOfint>\r\n";
  const std::string gsoap =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<ns1:RetornoOfPaginacaoOfint xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsi=\"" + kXsi + "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns1=\"" + kWeb +
      "\" xmlns:ns2=\"" + kCarga + "\" xmlns:ns3=\"" + arrays + "\">"
      "<ns1:CodigoMensagem>7</ns1:CodigoMensagem><ns1:Mensagem>A&#xE7;&#xE3;o &amp; &lt;ok&gt;</ns1:Mensagem>"
      "<ns1:Objeto><ns1:Itens><ns3:int>1</ns3:int><ns3:int>-2</ns3:int></ns1:Itens>"
      "<ns1:NumeroTotalDeRegistro>2</ns1:NumeroTotalDeRegistro></ns1:Objeto>"
      "<ns1:Itens><ns2:Item><ns2:Codigo>1</ns2:Codigo><ns2:Nome>Maçã</ns2:Nome>"
      "<ns2:Extra xsi:type=\"xsd:int\">42</ns2:Extra><ns2:Sub xsi:nil=\"true\"></ns2:Sub></ns2:Item>"
      "<ns2:Item><ns2:Valor>1234.56</ns2:Valor></ns2:Item></ns1:Itens>"
      "<ns1:Status>1</ns1:Status></ns1:RetornoOfPaginacaoOfint>";
  auto latin = [](std::string s) {
    s.replace(s.find("utf-8"), 5, "ISO-8859-1");
    return latin1(s);
  };
  struct Case {
    std::string name, xml;
  } cases[] = {
      {"default namespace per element", dotNet},
      {"prefix on every element", gsoap},
      {"ISO-8859-1", latin(dotNet)},
      {"UTF-16LE", utf16(std::string(dotNet).replace(dotNet.find("utf-8"), 5, "utf-16"), false)},
      {"UTF-16BE", utf16(gsoap.substr(gsoap.find('\n') + 1), true)},
  };
  for (auto& c : cases) {
    fx::RetornoOfPaginacaoOfint2 back;
    try {
      soap::readObject(c.xml, back);
      EXPECT_EQ(soap::writeObject(back, "R", kWeb), want) << c.name;
    } catch (const soap::Error& e) {
      ADD_FAILURE() << c.name << ": " << e.what();
    }
  }
}

// A document member captured under many declarations takes along those it uses: in its names,
// attribute names, QName values and text, and the default namespace where its names use it.
TEST_F(PeerStyles, CapturedDocumentDeclaresWhatItUses) {
  std::string xml = "<ComDocumento xmlns='http://partner.example/ws'";
  for (int i = 0; i < 40; ++i) xml += " xmlns:p" + std::to_string(i) + "='u" + std::to_string(i) + "'";
  xml += " xmlns:xs='http://www.w3.org/2001/XMLSchema'><titulo>T</titulo>"
         "<xs:schema id='x' p3:a='1' xmlns:p9='inner'><xs:element type='p7:int'/>(p11:y, p12:z) a.p13:no"
         "<other/></xs:schema></ComDocumento>";
  fx::ComDocumento back;
  soap::readObject(xml, back);
  ASSERT_NE(back.schema(), nullptr);
  EXPECT_EQ(back.schema()->xml(),
            "<xs:schema xmlns=\"http://partner.example/ws\" xmlns:p3=\"u3\" xmlns:p7=\"u7\" xmlns:p11=\"u11\" "
            "xmlns:p12=\"u12\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"x\" p3:a=\"1\">"
            "<xs:element type=\"p7:int\"></xs:element>(p11:y, p12:z) a.p13:no<other></other></xs:schema>");
  EXPECT_EQ(back.schema()->rootNamespace(), "http://www.w3.org/2001/XMLSchema");
}

// Refusals through the reader give their line, and the reader's thread reads the next message.
TEST_F(PeerStyles, RefusalsCarryTheirLineAndTheNextReadWorks) {
  const std::string head = "<R xmlns='" + kWeb + "'>\n";
  struct Case {
    std::string xml, message;
  } cases[] = {
      {head + "<CodigoMensagem>1</CodigoMensagem>\n<Mensagem>&e;</Mensagem></R>", "undefined entity &e; (line 3)"},
      {head + "<CodigoMensagem>x</CodigoMensagem></R>", "CodigoMensagem: 'x' is not a valid int (line 2)"},
      {head + "<Mensagem>\xC0\xAF</Mensagem></R>", "invalid UTF-8 (line 2)"},
      {head + "\n\n<!DOCTYPE x></R>", "a DTD is not accepted (line 4)"},
  };
  for (auto& c : cases) {
    fx::RetornoOfPaginacaoOfint2 r;
    try {
      soap::readObject(c.xml, r);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const soap::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    fx::RetornoOfPaginacaoOfint2 ok;
    soap::readObject(head + "<Mensagem>a&amp;b</Mensagem></R>", ok);
    EXPECT_EQ(ok.Mensagem(), "a&b");
  }
}

}  // namespace
