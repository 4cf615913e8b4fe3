// Writes the C++ of one contract module: plain classes with named fields and presence flags,
// out-of-line special members and setters, descriptor tables and the registration table.
#include "generator.h"

#include "soap/name_hash.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace soapgen {

namespace {

std::string lit(const std::string& s) {
  std::string o = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') o += '\\';
    if (c == '\n') {
      o += "\\n";
      continue;
    }
    o += c;
  }
  return o + "\"";
}

struct Gen {
  const Module& m;
  std::string q;  // ::kevra::contracts::<Module>::

  explicit Gen(const Module& mod) : m(mod), q("::kevra::contracts::" + mod.name + "::") {}

  const Type& type(const std::string& n) const { return *m.find(n); }

  // C++ type of a value of format type `t`, and its ValueKind.
  std::string cppType(const std::string& t) const {
    if (t == "string") return "std::string";
    if (t == "Integer") return "std::int32_t";
    if (t == "Int64") return "std::int64_t";
    if (t == "Boolean") return "bool";
    if (t == "Double") return "double";
    if (t == "SmallInt") return "std::int16_t";
    if (t == "Byte") return "std::uint8_t";
    if (t == "decimal") return "std::optional<::kevra::soap::Decimal>";
    if (t == "dateTime") return "std::optional<::kevra::soap::DateTime>";
    if (t == "anyType" || t == "Variant") return "::kevra::soap::AnyValue";
    if (t == "XMLDocument") return "std::unique_ptr<::kevra::soap::XmlDocument>";
    const Type& ty = type(t);
    if (ty.kind == Kind::Class) return "std::unique_ptr<" + q + t + ">";
    return q + t;
  }
  std::string kind(const std::string& t) const {
    static const std::map<std::string, std::string> k = {
        {"string", "String"}, {"Integer", "Integer"}, {"Int64", "Int64"}, {"Boolean", "Boolean"},
        {"Double", "Double"}, {"SmallInt", "SmallInt"}, {"Byte", "Byte"}, {"decimal", "Decimal"},
        {"dateTime", "DateTime"}, {"anyType", "AnyType"}, {"Variant", "AnyType"}, {"XMLDocument", "XmlDocument"}};
    std::string r;
    if (auto it = k.find(t); it != k.end()) r = it->second;
    else switch (type(t).kind) {
        case Kind::Enum: r = "Enum"; break;
        case Kind::Array: r = "Array"; break;
        case Kind::Class: r = "Class"; break;
        case Kind::Bytes: r = "Bytes"; break;
        case Kind::Alias: r = "WideString"; break;
      }
    return "::kevra::soap::ValueKind::" + r;
  }
  std::string typeInfo(const std::string& t) const {
    if (isScalar(t)) return "nullptr";
    const Type& ty = type(t);
    if (ty.kind == Kind::Class) return "&" + q + t + "::soapInfo";
    return "&" + q + "info::" + t;
  }
  // A result may also be an element class: its object is made as that class.
  bool elementResult(const std::string& t) const { return !isScalar(t) && !m.find(t) && m.findElementOf(t); }
  std::string resultKind(const std::string& t) const {
    return elementResult(t) ? "::kevra::soap::ValueKind::Class" : kind(t);
  }
  std::string resultInfo(const std::string& t) const {
    return elementResult(t) ? "&" + q + t + "::soapInfo" : typeInfo(t);
  }
  bool byValue(const std::string& t) const {  // returned by value from getters
    if (t == "Integer" || t == "Int64" || t == "Boolean" || t == "Double" || t == "SmallInt" || t == "Byte") return true;
    return !isScalar(t) && type(t).kind == Kind::Enum;
  }
  bool owned(const std::string& t) const {  // held in a std::unique_ptr
    if (t == "XMLDocument") return true;
    return !isScalar(t) && type(t).kind == Kind::Class;
  }
  bool inPlace(const std::string& t) const {  // held in a std::optional: nil, or the value in place
    return t == "decimal" || t == "dateTime";
  }
  std::string ownedTarget(const std::string& t) const {
    if (t == "decimal") return "::kevra::soap::Decimal";
    if (t == "dateTime") return "::kevra::soap::DateTime";
    if (t == "XMLDocument") return "::kevra::soap::XmlDocument";
    return q + t;
  }
  bool objectArray(const std::string& t) const {
    if (isScalar(t)) return false;
    const Type& ty = type(t);
    return ty.kind == Kind::Array && !isScalar(ty.item) && type(ty.item).kind == Kind::Class;
  }
  std::string getterName(const Type& c, const Member& mem) const {
    return mem.id == c.name || mem.id == c.element ? mem.id + "_" : mem.id;
  }
  std::string xmlExt(const std::string& name, const std::string& xml) const {
    return xml == name ? "" : xml;
  }

  // ---- typed interfaces and proxies ----

  std::string resultCpp(const Operation& op) const {
    if (op.returns.empty()) return "void";
    if (elementResult(op.returns)) return "std::unique_ptr<" + q + op.returns + ">";
    return cppType(op.returns);
  }
  bool classType(const std::string& t) const { return !isScalar(t) && type(t).kind == Kind::Class; }
  // in: simple values by value, the rest by const reference; const: by const reference; var and
  // out: by reference to their storage. Objects, decimals, date-times and documents go in as
  // const references to the value itself.
  std::string paramCpp(const Param& p) const {
    if (p.mode == "var" || p.mode == "out") return cppType(p.type) + "&";
    if (owned(p.type) || inPlace(p.type)) return "const " + ownedTarget(p.type) + "&";
    if (p.mode == "in" && byValue(p.type)) return cppType(p.type);
    return "const " + cppType(p.type) + "&";
  }
  std::string signature(const Operation& op, const std::string& scope) const {
    std::string o = resultCpp(op) + " " + scope + cppId(op.name) + "(";
    for (size_t i = 0; i < op.params.size(); ++i)
      o += (i ? ", " : "") + paramCpp(op.params[i]) + " " + cppId(op.params[i].name);
    return o + ")";
  }

  void interfaceClasses(std::ostringstream& h) const {
    if (m.interfaces.empty()) return;
    h << "// Typed interfaces, one pure virtual function per operation in method order, and their\n"
         "// proxies, which carry each call through the transport the caller gives. A var parameter\n"
         "// is sent and read back where the answer holds it (left as sent where it does not); an out\n"
         "// parameter is emptied before the answer is read (0, false, \"\", null, no items), so that\n"
         "// one the answer leaves out reads empty, whatever the variable held before the call.\n";
    for (auto& itf : m.interfaces) {
      h << "class " << itf.name << " : public ::kevra::soap::IInvokable {\n public:\n";
      for (auto& op : itf.ops) h << "  virtual " << signature(op, "") << " = 0;\n";
      h << "};\nclass " << itf.name << "Proxy final : public " << q << itf.name << " {\n public:\n  explicit "
        << itf.name
        << "Proxy(::kevra::soap::Transport transport, std::string target = {}, const ::kevra::soap::ReadLimits& "
           "limits = {});\n";
      for (auto& op : itf.ops) h << "  " << signature(op, "") << " override;\n";
      h << "\n private:\n  ::kevra::soap::Proxy soap_;\n};\n\n";
    }
  }

  // The proxies' functions of one part: the constructors in part 0, operation j in part j % parts.
  void proxyCode(std::ostringstream& o, int part, int parts) const {
    for (auto& itf : m.interfaces) {
      const std::string cls = itf.name + "Proxy";
      if (part == 0) {
        std::string binding = itf.binding == "httpget" ? "HttpGet" : itf.binding == "httppost" ? "HttpPost" : "Soap";
        o << cls << "::" << cls
          << "(::kevra::soap::Transport transport, std::string target, const ::kevra::soap::ReadLimits& limits)\n"
             "    : soap_(interfaces::"
          << itf.name << ", ::kevra::soap::Binding::" << binding
          << ", std::move(transport), std::move(target), limits) {}\n";
      }
      for (size_t j = 0; j < itf.ops.size(); ++j) {
        if (int(j % size_t(parts)) != part) continue;
        const Operation& op = itf.ops[j];
        o << signature(op, cls + "::") << " {\n";
        std::string args;
        for (size_t i = 0; i < op.params.size(); ++i) {
          const Param& p = op.params[i];
          std::string id = cppId(p.name), a;
          const bool out = p.mode == "var" || p.mode == "out";
          if (!out && classType(p.type)) {
            a = "::kevra::soap::obj(" + id + ")";
          } else if (!out && owned(p.type)) {  // the runtime reads these through a std::unique_ptr
            o << "  const auto held" << i << "_ = std::make_unique<" << ownedTarget(p.type) << ">(" << id << ");\n";
            a = "::kevra::soap::arg(held" + std::to_string(i) + "_)";
          } else if (!out && inPlace(p.type)) {  // and these through a std::optional
            o << "  const " << cppType(p.type) << " held" << i << "_(" << id << ");\n";
            a = "::kevra::soap::arg(held" + std::to_string(i) + "_)";
          } else {
            a = "::kevra::soap::arg(" + id + ")";
          }
          args += (i ? ", " : "") + a;
        }
        if (!op.params.empty()) o << "  void* const soapArgs_[] = {" << args << "};\n";
        const std::string argSpan = op.params.empty() ? "{}" : "soapArgs_";
        if (op.returns.empty()) {
          o << "  soap_.invoke(" << j << ", " << argSpan << ", nullptr);\n}\n";
        } else {
          o << "  " << resultCpp(op) << " soapResult_{};\n  soap_.invoke(" << j << ", " << argSpan
            << ", &soapResult_);\n  return soapResult_;\n}\n";
        }
      }
    }
  }

  std::vector<const Type*> classesInOrder() const {
    std::vector<const Type*> out;
    std::set<std::string> done;
    std::function<void(const Type&)> visit = [&](const Type& t) {
      if (done.count(t.name)) return;
      done.insert(t.name);
      if (!t.base.empty()) visit(type(t.base));
      out.push_back(&t);
    };
    for (auto& t : m.types)
      if (t.kind == Kind::Class) visit(t);
    return out;
  }

  std::string header(const std::vector<std::string>& files) {
    std::ostringstream h;
    h << "#pragma once\n// Generated by soapgen from the contract descriptions of module " << m.name
      << ". Do not edit.\n#include <cstdint>\n#include <memory>\n#include <optional>\n#include <string>\n#include <vector>\n\n"
         "#include \"soap/proxy.h\"\n#include \"soap/registry.h\"\n#include \"soap/types.h\"\n\nnamespace kevra::contracts::"
      << m.name << " {\n\n";
    for (auto& t : m.types)
      if (t.kind == Kind::Enum) {
        h << "enum class " << t.name << " : std::uint8_t {";
        for (size_t i = 0; i < t.values.size(); ++i)
          h << (i ? ", " : " ") << cppId(t.values[i].id);
        h << " };\n";
      }
    for (auto& t : m.types)
      if (t.kind == Kind::Class) {
        h << "class " << t.name << ";\n";
        if (!t.element.empty()) h << "class " << t.element << ";\n";
      }
    for (auto& t : m.types) {
      if (t.kind == Kind::Array) {
        std::string it = isScalar(t.item) || type(t.item).kind != Kind::Class
                             ? cppType(t.item)
                             : "std::unique_ptr<" + q + t.item + ">";
        h << "using " << t.name << " = std::vector<" << it << ">;\n";
      } else if (t.kind == Kind::Bytes) {
        h << "using " << t.name << " = ::kevra::soap::Bytes;\n";
      } else if (t.kind == Kind::Alias) {
        h << "using " << t.name << " = std::string;\n";
      }
    }
    h << "\nnamespace info {\n";
    for (auto& t : m.types) {
      if (t.kind == Kind::Enum) h << "extern const ::kevra::soap::EnumInfo " << t.name << ";\n";
      if (t.kind == Kind::Array) h << "extern const ::kevra::soap::ArrayInfo " << t.name << ";\n";
      if (t.kind == Kind::Bytes || t.kind == Kind::Alias)
        h << "extern const ::kevra::soap::TypeInfo " << t.name << ";\n";
    }
    h << "}  // namespace info\n\n";
    for (const Type* c : classesInOrder()) {
      std::string base = c->base.empty() ? "::kevra::soap::Remotable" : q + c->base;
      h << "class " << c->name << " : public " << base << " {\n public:\n  " << c->name << "();\n  ~"
        << c->name << "() override;\n  const ::kevra::soap::ClassInfo& soapClass() const override;\n"
        << "  static const ::kevra::soap::ClassInfo soapInfo;\n";
      if (!c->members.empty()) h << "  static const ::kevra::soap::MemberInfo soapMembers[];\n";
      for (auto& mem : c->members) {
        std::string T = cppType(mem.type), g = getterName(*c, mem), F = "F" + mem.id;
        h << "\n  // " << mem.name << ": " << mem.type << (mem.flags ? ", flags " + std::to_string(mem.flags) : "") << "\n";
        if (owned(mem.type)) h << "  " << ownedTarget(mem.type) << "* " << g << "() const { return " << F << ".get(); }\n";
        else if (inPlace(mem.type))
          h << "  const " << ownedTarget(mem.type) << "* " << g << "() const { return " << F << " ? &*" << F
            << " : nullptr; }\n";
        else if (byValue(mem.type)) h << "  " << T << " " << g << "() const { return " << F << "; }\n";
        else h << "  const " << T << "& " << g << "() const { return " << F << "; }\n";
        h << "  " << T << " set" << mem.id << "(" << T << " value);\n";
        if (mem.flags & 1) h << "  bool " << mem.id << "_Specified() const { return " << F << "_Specified; }\n";
      }
      h << "\n protected:\n";
      for (auto& mem : c->members) {
        h << "  " << cppType(mem.type) << " F" << mem.id << "{};\n";
        if (mem.flags & 1) h << "  bool F" << mem.id << "_Specified = false;\n";
      }
      h << "};\n";
      if (!c->element.empty())
        h << "class " << c->element << " : public " << q << c->name << " {\n public:\n  " << c->element
          << "();\n  ~" << c->element << "() override;\n  const ::kevra::soap::ClassInfo& soapClass() const override;\n"
          << "  static const ::kevra::soap::ClassInfo soapInfo;\n};\n";
      h << "\n";
    }
    h << "namespace interfaces {\n";
    for (auto& i : m.interfaces) h << "extern const ::kevra::soap::InterfaceInfo " << i.name << ";\n";
    h << "}  // namespace interfaces\n\n";
    interfaceClasses(h);
    h << "// The module's registration table, and how many initializations are in force.\n"
      << "extern const ::kevra::soap::ModuleInfo kRegistration;\nextern int registrationCount;\n\n"
      << "// Registers the module's interfaces and types, once per load; a second call does nothing.\n"
      << "// Inline, so that registering every module at load runs (and pages in) no code of theirs.\n"
      << "inline void initialize() {\n  if (registrationCount++ > 0) return;\n"
      << "  ::kevra::soap::runRegistration(kRegistration);\n}\n"
      << "inline void finalize() {\n  if (registrationCount > 0) --registrationCount;\n}\n"
      << "inline const ::kevra::soap::ModuleInfo& moduleInfo() { return kRegistration; }\n\n"
      << "}  // namespace kevra::contracts::"
      << m.name << "\n";
    (void)files;
    return h.str();
  }

  void classCode(std::ostringstream& o, const Type& c) {
    const std::string& n = c.name;
    o << n << "::" << n << "() = default;\n" << n << "::~" << n << "() {\n";
    for (auto& mem : c.members)
      if (objectArray(mem.type)) o << "  ::kevra::soap::freeItems(F" << mem.id << ");\n";
    for (auto& mem : c.members)
      if (owned(mem.type)) o << "  F" << mem.id << ".reset();\n";
    o << "}\nconst ::kevra::soap::ClassInfo& " << n << "::soapClass() const { return soapInfo; }\n";
    for (auto& mem : c.members) {
      std::string T = cppType(mem.type);
      o << T << " " << n << "::set" << mem.id << "(" << T << " value) {\n  std::swap(F" << mem.id << ", value);\n";
      if (mem.flags & 1) o << "  F" << mem.id << "_Specified = true;\n";
      o << "  return value;\n}\n";
    }
    if (!c.members.empty()) {
      o << "const ::kevra::soap::MemberInfo " << n << "::soapMembers[] = {\n";
      for (auto& mem : c.members) {
        o << "  {" << lit(mem.name) << ", " << kind(mem.type) << ", " << (mem.flags & 0xFF) << ", offsetof("
          << n << ", F" << mem.id << "), ";
        if (mem.flags & 1) o << "std::int32_t(offsetof(" << n << ", F" << mem.id << "_Specified))";
        else o << "-1";
        o << ", " << typeInfo(mem.type) << ", " << (mem.item.empty() ? "nullptr" : lit(mem.item)) << "},\n";
      }
      o << "};\n";
    }
    o << "const ::kevra::soap::ClassInfo " << n << "::soapInfo = {{::kevra::soap::TypeKind::Class, " << lit(n)
      << ", " << lit(c.xml) << ", " << lit(c.ns) << ", " << lit(m.name) << "}, "
      << (c.base.empty() ? "nullptr" : "&" + q + c.base + "::soapInfo") << ", "
      << (c.members.empty() ? "nullptr" : n + "::soapMembers") << ", " << c.members.size()
      << ", false, []() -> ::kevra::soap::Remotable* { return new " << n << "; }, &::kevra::soap::kOwnedOps<" << n
      << ">};\n";
    if (!c.element.empty()) {
      const std::string& e = c.element;
      o << e << "::" << e << "() = default;\n" << e << "::~" << e << "() = default;\n"
        << "const ::kevra::soap::ClassInfo& " << e << "::soapClass() const { return soapInfo; }\n"
        << "const ::kevra::soap::ClassInfo " << e << "::soapInfo = {{::kevra::soap::TypeKind::Class, " << lit(e)
        << ", " << lit(c.xml) << ", " << lit(c.ns) << ", " << lit(m.name) << "}, &" << q << n
        << "::soapInfo, nullptr, 0, true, []() -> ::kevra::soap::Remotable* { return new " << e
        << "; }, &::kevra::soap::kOwnedOps<" << e << ">};\n";
    }
    o << "\n";
  }

  void infos(std::ostringstream& o) {
    o << "namespace info {\n";
    for (auto& t : m.types) {
      std::string head = "{::kevra::soap::TypeKind::";
      if (t.kind == Kind::Enum) {
        o << "static const char* const kValues_" << t.name << "[] = {";
        for (size_t i = 0; i < t.values.size(); ++i) o << (i ? ", " : "") << lit(t.values[i].wire);
        o << "};\nconst ::kevra::soap::EnumInfo " << t.name << " = {" << head << "Enum, " << lit(t.name) << ", "
          << lit(t.xml) << ", " << lit(t.ns) << ", " << lit(m.name) << "}, kValues_" << t.name << ", "
          << t.values.size() << "};\n";
      } else if (t.kind == Kind::Array) {
        std::string ops = objectArray(t.name) ? "&::kevra::soap::kObjectVectorOps<" + q + t.item + ">"
                                              : "&::kevra::soap::kVectorOps<" + q + t.name + ">";
        o << "const ::kevra::soap::ArrayInfo " << t.name << " = {" << head << "Array, " << lit(t.name) << ", "
          << lit(t.xml) << ", " << lit(t.ns) << ", " << lit(m.name) << "}, " << kind(t.item) << ", "
          << typeInfo(t.item) << ", " << ops << "};\n";
      } else if (t.kind == Kind::Bytes || t.kind == Kind::Alias) {
        o << "const ::kevra::soap::TypeInfo " << t.name << " = " << head
          << (t.kind == Kind::Bytes ? "Bytes" : "Alias") << ", " << lit(t.name) << ", " << lit(t.xml) << ", "
          << lit(t.ns) << ", " << lit(m.name) << "};\n";
      }
    }
    o << "}  // namespace info\n\n";
  }

  void interfacesCode(std::ostringstream& o) {
    for (auto& itf : m.interfaces) {
      for (auto& op : itf.ops)
        if (!op.params.empty()) {
          o << "static const ::kevra::soap::ParamInfo kParams_" << itf.name << "_" << op.name << "[] = {\n";
          for (auto& p : op.params) {
            std::string mode = p.mode == "in" ? "In" : p.mode == "const" ? "Const" : p.mode == "var" ? "Var" : "Out";
            o << "  {" << lit(p.name) << ", " << kind(p.type) << ", " << typeInfo(p.type)
              << ", ::kevra::soap::ParamMode::" << mode << "},\n";
          }
          o << "};\n";
        }
      if (!itf.ops.empty()) {
        o << "static const ::kevra::soap::OperationInfo kOps_" << itf.name << "[] = {\n";
        for (auto& op : itf.ops) {
          o << "  {" << lit(op.name) << ", "
            << (op.params.empty() ? "nullptr" : "kParams_" + itf.name + "_" + op.name) << ", " << op.params.size()
            << ", " << (op.returns.empty() ? "false" : "true") << ", "
            << (op.returns.empty() ? "::kevra::soap::ValueKind::String" : resultKind(op.returns)) << ", "
            << (op.returns.empty() ? "nullptr" : resultInfo(op.returns)) << "},\n";
        }
        o << "};\n";
      }
      o << "const ::kevra::soap::InterfaceInfo interfaces::" << itf.name << " = {" << lit(itf.name) << ", "
        << lit(itf.guid) << ", " << lit(m.name) << ", " << (itf.ops.empty() ? "nullptr" : "kOps_" + itf.name)
        << ", " << itf.ops.size() << "};\n\n";
    }
  }

  std::string step(const std::string& op, const std::string& subject, const std::vector<std::string>& args,
                   unsigned flags) {
    std::string s = "  {::kevra::soap::RegOp::" + op + ", " + subject;
    for (size_t i = 0; i < 4; ++i) s += ", " + (i < args.size() ? lit(args[i]) : std::string("nullptr"));
    // The name hash the registries index the step by, so that loading computes none.
    std::uint32_t hash = 0;
    if (op == "XSClass" || op == "XSInfo")
      hash = ::kevra::soap::namehash::xmlKey(args[0], args[2].empty() ? args[1] : args[2]);
    else if (op == "ExternalPropName" || op == "MethodInfo" || op == "ParamInfo")
      hash = ::kevra::soap::namehash::text(args[0]);
    return s + ", " + std::to_string(flags) + "u, " + std::to_string(hash) + "u},\n";
  }

  void interfaceSteps(std::ostringstream& o, const Interface& itf) {
    std::string subj = "&interfaces::" + itf.name;
    o << step("Interface", subj, {itf.ns, itf.encoding, itf.doc, itf.ext}, 0);
    if (itf.hasAction) o << step("DefaultSOAPAction", subj, {itf.action}, 0);
    for (auto& opt : itf.options)
      o << "  {::kevra::soap::RegOp::InvokeOption, " << subj
        << ", nullptr, nullptr, nullptr, nullptr, unsigned(::kevra::soap::InvokeOption::" << opt << ")},\n";
    for (auto& op : itf.ops) {
      if (op.hasMethod) o << step("MethodInfo", subj, {op.name, op.methodExt, op.methodInfo}, op.methodFlags);
      for (auto& r : op.regs) o << step("ParamInfo", subj, {op.name, r.name, r.ext, r.info}, r.flags);
    }
  }

  void typeSteps(std::ostringstream& o, const Type& t, bool typePart, bool elementPart) {
    if (t.kind != Kind::Class) {
      std::string name = t.regName.empty() ? t.name : t.regName;
      o << step("XSInfo", "&info::" + t.name, {t.ns, name, xmlExt(name, t.xml)}, 0);
      return;
    }
    if (typePart) {
      std::string name = t.regName.empty() ? t.name : t.regName;
      o << step("XSClass", "&" + t.name + "::soapInfo", {t.ns, name, xmlExt(name, t.xml)}, 0);
      for (auto& mem : t.members)
        if (!isScalar(mem.type) && type(mem.type).kind == Kind::Array && !mem.noItemName)
          o << step("ExternalPropName", "&" + t.name + "::soapInfo",
                    {mem.name, "[ArrayItemName=\"" + mem.item + "\"]"}, 0);
    }
    if (elementPart && !t.element.empty()) {
      std::string ext = !t.elementExt.empty() ? t.elementExt : xmlExt(t.element, t.xml);
      o << step("XSClass", "&" + t.element + "::soapInfo", {t.ns, t.element, ext}, 0);
    }
  }

  void registration(std::ostringstream& o) {
    o << "namespace {\nconst ::kevra::soap::RegStep kSteps[] = {\n";
    std::set<std::string> placedIfaces;
    for (auto& e : m.order)
      if (e.what == OrderEntry::Iface) placedIfaces.insert(e.name);
    for (auto& itf : m.interfaces)
      if (!placedIfaces.count(itf.name)) interfaceSteps(o, itf);
    if (m.hasOrder) {
      for (auto& e : m.order) {
        switch (e.what) {
          case OrderEntry::Procedure: o << step("Procedure", "nullptr", {}, 0); break;
          case OrderEntry::Iface:
            for (auto& itf : m.interfaces)
              if (itf.name == e.name) interfaceSteps(o, itf);
            break;
          case OrderEntry::All: typeSteps(o, type(e.name), true, true); break;
          case OrderEntry::TypeOnly: typeSteps(o, type(e.name), true, false); break;
          case OrderEntry::ElementOnly: typeSteps(o, type(e.name), false, true); break;
        }
      }
    } else {
      for (auto& t : m.types) typeSteps(o, t, true, true);
    }
    o << "  {::kevra::soap::RegOp::Procedure, nullptr, nullptr, nullptr, nullptr, nullptr, 0u},\n};\n"
      << "}  // namespace\n\nconst ::kevra::soap::ModuleInfo kRegistration = {" << lit(m.name)
      << ", kSteps, sizeof kSteps / sizeof kSteps[0]};\nint registrationCount = 0;\n";
  }
};

void writeIfChanged(const std::filesystem::path& p, const std::string& text) {
  {
    std::ifstream in(p, std::ios::binary);
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      if (ss.str() == text) return;
    }
  }
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) throw Error("cannot write " + p.string() + "\n");
  out << text;
}

}  // namespace

void generate(const Project&, const Module& m, const std::string& outDir, int parts) {
  Gen g(m);
  std::filesystem::path dir = std::filesystem::path(outDir) / "contracts";
  std::filesystem::create_directories(dir);
  writeIfChanged(dir / (m.name + ".h"), g.header(m.files));
  auto classes = g.classesInOrder();
  for (int k = 0; k < parts; ++k) {
    std::ostringstream o;
    o << "// Generated by soapgen. Do not edit.\n#include <cstddef>\n\n#include \"contracts/" << m.name
      << ".h\"\n\n#pragma GCC diagnostic ignored \"-Winvalid-offsetof\"\n\nnamespace kevra::contracts::" << m.name
      << " {\n\n";
    for (size_t i = 0; i < classes.size(); ++i)
      if (int(i % size_t(parts)) == k) g.classCode(o, *classes[i]);
    if (k == 0) {
      g.infos(o);
      g.interfacesCode(o);
      g.registration(o);
    }
    g.proxyCode(o, k, parts);
    o << "\n}  // namespace kevra::contracts::" << m.name << "\n";
    writeIfChanged(dir / (m.name + "_" + std::to_string(k) + ".cpp"), o.str());
  }
}

}  // namespace soapgen
