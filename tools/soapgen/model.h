#pragma once
// In-memory form of the contract description files (see FORMAT.md).
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace soapgen {

struct Loc {
  std::string file;
  int line = 0;
  std::string str() const { return file + ":" + std::to_string(line); }
};

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Kind { Enum, Array, Bytes, Alias, Class };

struct EnumValue {
  std::string wire;  // the XML text, exactly as given
  std::string id;    // the C++ identifier
};

struct Member {
  std::string name;  // XML element name
  std::string id;    // C++ identifier
  std::string type;  // type name as written (scalar or module type name)
  unsigned flags = 0;
  std::string item;  // item element name of an array member
  bool noItemName = false;  // `item=-`: no item name registered (the runtime's default applies)
  Loc loc;
};

struct Type {
  Kind kind = Kind::Class;
  std::string name;  // C++ / registered name
  std::string xml;   // XML name (== name unless xml= given)
  std::string regName; // name passed to the registry when it is not the C++ name (`regname=`)
  std::string nsRef; // namespace reference as written
  std::string ns;    // resolved URI
  Loc loc;
  std::vector<EnumValue> values;  // enum
  std::string item;               // array: item type
  std::string aliasOf;            // alias: base scalar
  std::string element;            // class: element class name ("" = none)
  std::string elementExt;         // class: explicit external name of the element class
  std::string base;               // class: parent type class
  std::vector<Member> members;    // class: own members
  // `use`: the contract comes from another module's description
  std::string useModule, useName;
  bool elementGiven = false;
};

struct Param {
  std::string name, id, type, mode = "in";
};

struct ParamReg {
  std::string name, ext, info;
  unsigned flags = 0;
};

struct Operation {
  std::string name, returns;
  std::vector<Param> params;
  bool hasMethod = false;
  std::string methodExt, methodInfo;
  unsigned methodFlags = 0;
  std::vector<ParamReg> regs;
  Loc loc;
};

struct Interface {
  std::string name, guid, nsRef, ns, encoding, doc, ext, action;
  std::string binding = "soap";  // how the typed proxy carries calls: soap, httpget, httppost
  bool hasAction = false;
  std::vector<std::string> options;
  std::vector<Operation> ops;
  Loc loc;
};

struct OrderEntry {
  enum What { All, TypeOnly, ElementOnly, Iface, Procedure } what = All;
  std::string name;
  Loc loc;
};

struct Module {
  std::string name;
  std::vector<std::string> files;
  std::map<std::string, std::string> namespaces;  // @NAME -> URI
  std::vector<Type> types;                        // declaration order
  std::map<std::string, size_t> byName;
  std::vector<Interface> interfaces;
  bool hasOrder = false;
  std::vector<OrderEntry> order;
  Loc orderLoc;

  const Type* find(const std::string& n) const {
    auto it = byName.find(n);
    return it == byName.end() ? nullptr : &types[it->second];
  }
  // The class whose element class is named `n`, or null.
  const Type* findElementOf(const std::string& n) const {
    for (auto& t : types)
      if (t.kind == Kind::Class && t.element == n) return &t;
    return nullptr;
  }
};

// Scalar type names of the format and their properties.
bool isScalar(const std::string& t);
bool isCppIdentifier(const std::string& s);
bool isCppKeyword(const std::string& s);
std::string cppId(const std::string& s);  // appends '_' to keywords

struct Project {
  std::map<std::string, Module> modules;
  std::vector<std::string> moduleOrder;
};

// Parses files into modules (grouped by their `module` line), resolves `use`s, namespaces and
// quoted-text expansions, and checks every cross reference. Throws Error with all problems.
Project load(const std::vector<std::string>& files);

}  // namespace soapgen
