#include "soap/registry.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace kevra::soap {

Remotable::~Remotable() = default;

bool derivesFrom(const ClassInfo* cls, const ClassInfo* base) {
  for (; cls; cls = cls->base)
    if (cls == base) return true;
  return false;
}

const char* defaultItemName(const ArrayInfo& a) {
  if (a.itemType) return a.itemType->xmlName;
  switch (a.itemKind) {
    case ValueKind::String: case ValueKind::WideString: return "string";
    case ValueKind::Integer: return "int";
    case ValueKind::Int64: return "long";
    case ValueKind::Boolean: return "boolean";
    case ValueKind::Double: return "double";
    case ValueKind::Decimal: return "decimal";
    case ValueKind::DateTime: return "dateTime";
    case ValueKind::SmallInt: return "short";
    case ValueKind::Byte: return "unsignedByte";
    default: return "anyType";
  }
}

const OperationInfo* InterfaceInfo::find(std::string_view op) const {
  for (std::uint16_t i = 0; i < opCount; ++i)
    if (op == ops[i].name) return &ops[i];
  return nullptr;
}

const char* invokeOptionName(InvokeOption o) {
  switch (o) {
    case InvokeOption::ioDocument: return "ioDocument";
    case InvokeOption::ioLiteral: return "ioLiteral";
    case InvokeOption::ioHasDefaultSOAPAction: return "ioHasDefaultSOAPAction";
    case InvokeOption::ioHasReturnParamNames: return "ioHasReturnParamNames";
    case InvokeOption::ioHasNamespace: return "ioHasNamespace";
    case InvokeOption::ioSOAP12: return "ioSOAP12";
  }
  return "?";
}

namespace {

const char* multiRefName(MultiRefOption o) {
  switch (o) {
    case MultiRefOption::ocDefault: return "ocDefault";
    case MultiRefOption::ocMultiRef: return "ocMultiRef";
    case MultiRefOption::ocNoMultiRef: return "ocNoMultiRef";
  }
  return "?";
}

struct PairHash {
  std::size_t operator()(const std::pair<std::string, std::string>& p) const {
    return std::hash<std::string>()(p.first) * 31 + std::hash<std::string>()(p.second);
  }
};

struct State {
  std::mutex mu;
  std::vector<LoggedCall> log;
  // invokable interfaces
  std::vector<InterfaceRegistration> interfaces;
  std::unordered_map<const InterfaceInfo*, std::size_t> interfaceIndex;
  // remotable types
  std::vector<TypeRegistration> types;
  std::unordered_map<const TypeInfo*, std::size_t> typeIndex;
  std::unordered_map<std::pair<std::string, std::string>, const TypeInfo*, PairHash> byXmlName;
  std::map<std::pair<const ClassInfo*, std::string>, std::string> propNames;
  std::vector<std::pair<const ClassInfo*, std::string>> propOrder;
  std::map<std::pair<const ClassInfo*, std::string>, std::string> propModule;

  void logCall(std::string op, std::vector<std::string> args);
  InterfaceRegistration* intf(const InterfaceInfo& i) {
    auto it = interfaceIndex.find(&i);
    return it == interfaceIndex.end() ? nullptr : &interfaces[it->second];
  }
};

State& state() {
  static State s;
  return s;
}

thread_local std::string currentModule;

void State::logCall(std::string op, std::vector<std::string> args) {
  log.push_back({currentModule, std::move(op), std::move(args)});
}

std::string s(std::string_view v) { return std::string(v); }

}  // namespace

std::string LoggedCall::str() const {
  std::string out = op + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += args[i];
  }
  return out + ")";
}

std::vector<LoggedCall> callLog() {
  std::lock_guard lock(state().mu);
  return state().log;
}
std::size_t callLogSize() {
  std::lock_guard lock(state().mu);
  return state().log.size();
}

bool InterfaceRegistration::has(InvokeOption o) const {
  for (auto x : options)
    if (x == o) return true;
  return false;
}
const MethodRegistration* InterfaceRegistration::method(std::string_view name) const {
  for (auto& m : methods)
    if (m.name == name) return &m;
  return nullptr;
}

// ---- invokable registry ----

void InvokableRegistry::registerInterface(const InterfaceInfo& intf, std::string_view ns,
                                          std::string_view encoding, std::string_view doc,
                                          std::string_view ext) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.logCall("RegisterInterface", {intf.name, s(ns), s(encoding), s(doc), s(ext)});
  if (st.intf(intf)) return;  // one entry per interface type; a repeat changes nothing
  InterfaceRegistration r;
  r.intf = &intf;
  r.module = currentModule.empty() ? intf.module : currentModule;
  r.ns = ns;
  r.encoding = encoding;
  r.documentation = doc;
  r.externalName = ext;
  st.interfaceIndex[&intf] = st.interfaces.size();
  st.interfaces.push_back(std::move(r));
}

void InvokableRegistry::registerDefaultSOAPAction(const InterfaceInfo& intf, std::string_view action) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.logCall("RegisterDefaultSOAPAction", {intf.name, s(action)});
  if (auto* r = st.intf(intf)) {
    r->soapAction = action;
    r->hasSoapAction = true;
    // A default action is itself an invoke option of the interface, as if registered with it;
    // an empty action (the HTTP bindings register one) is none.
    if (!action.empty() && !r->has(InvokeOption::ioHasDefaultSOAPAction))
      r->options.push_back(InvokeOption::ioHasDefaultSOAPAction);
  }
}

void InvokableRegistry::registerInvokeOptions(const InterfaceInfo& intf, InvokeOption option) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.logCall("RegisterInvokeOptions", {intf.name, invokeOptionName(option)});
  if (auto* r = st.intf(intf))
    if (!r->has(option)) r->options.push_back(option);
}

void InvokableRegistry::registerMethodInfo(const InterfaceInfo& intf, std::string_view name,
                                           std::string_view ext, std::string_view info,
                                           std::uint32_t flags) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.logCall("RegisterMethodInfo", {intf.name, s(name), s(ext), s(info), std::to_string(flags)});
  auto* r = st.intf(intf);
  if (!r) return;
  for (auto& m : r->methods)
    if (m.name == name) {
      if (!m.hasMethodInfo) {
        m.externalName = ext, m.info = info, m.flags = flags, m.hasMethodInfo = true;
      }
      return;
    }
  MethodRegistration m;
  m.name = name;
  m.externalName = ext;
  m.info = info;
  m.flags = flags;
  m.hasMethodInfo = true;
  r->methods.push_back(std::move(m));
}

void InvokableRegistry::registerParamInfo(const InterfaceInfo& intf, std::string_view method,
                                          std::string_view param, std::string_view ext,
                                          std::string_view info, std::uint32_t flags) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.logCall("RegisterParamInfo",
             {intf.name, s(method), s(param), s(ext), s(info), std::to_string(flags)});
  auto* r = st.intf(intf);
  if (!r) return;
  MethodRegistration* m = nullptr;
  for (auto& x : r->methods)
    if (x.name == method) m = &x;
  if (!m) {
    r->methods.push_back({});
    m = &r->methods.back();
    m->name = method;
  }
  for (auto& p : m->params)
    if (p.name == param) return;
  m->params.push_back({s(param), s(ext), s(info), flags});
}

bool InvokableRegistry::find(const InterfaceInfo& intf, InterfaceRegistration& out) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  if (auto* r = st.intf(intf)) {
    out = *r;
    return true;
  }
  return false;
}

bool InvokableRegistry::findByGuid(std::string_view guid, InterfaceRegistration& out) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  for (auto& r : st.interfaces)
    if (guid == r.intf->guid) {
      out = r;
      return true;
    }
  return false;
}

std::vector<InterfaceRegistration> InvokableRegistry::entries() const {
  std::lock_guard lock(state().mu);
  return state().interfaces;
}

std::string InvokableRegistry::soapAction(const InterfaceInfo& intf, std::string_view op) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  auto* r = st.intf(intf);
  if (!r || !r->hasSoapAction) return {};
  std::string a = r->soapAction;
  static constexpr std::string_view kPlaceholder = "%operationName%";
  for (auto pos = a.find(kPlaceholder); pos != std::string::npos;
       pos = a.find(kPlaceholder, pos + op.size()))
    a.replace(pos, kPlaceholder.size(), op);
  return a;
}

// ---- remotable types ----

namespace {
// Adds a type's entry unless the type has one: a repeated registration changes nothing.
void addType(State& st, const TypeInfo& type, std::string_view ns, std::string_view name,
             std::string_view ext, bool isClass, bool scalar, MultiRefOption multiRef) {
  if (st.typeIndex.count(&type)) return;
  TypeRegistration r;
  r.type = &type;
  r.module = currentModule.empty() ? type.module : currentModule;
  r.ns = ns;
  r.name = name;
  r.externalName = ext;
  r.isClass = isClass;
  r.scalar = scalar;
  r.multiRef = multiRef;
  st.byXmlName.try_emplace({r.ns, std::string(r.xmlName())}, &type);
  st.typeIndex[&type] = st.types.size();
  st.types.push_back(std::move(r));
}
}  // namespace

void RemotableTypeRegistry::registerXSClass(const ClassInfo& cls, std::string_view ns,
                                            std::string_view name, std::string_view ext,
                                            bool scalar, MultiRefOption multiRef) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.logCall("RegisterXSClass", {cls.name, s(ns), s(name), s(ext), scalar ? "true" : "false",
                                 multiRefName(multiRef)});
  addType(st, cls, ns, name, ext, true, scalar, multiRef);
}

void RemotableTypeRegistry::registerXSInfo(const TypeInfo& type, std::string_view ns,
                                           std::string_view name, std::string_view ext) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.logCall("RegisterXSInfo", {type.name, s(ns), s(name), s(ext)});
  addType(st, type, ns, name, ext, false, false, MultiRefOption::ocDefault);
}

void RemotableTypeRegistry::registerExternalPropName(const ClassInfo& cls, std::string_view member,
                                                     std::string_view ext) {
  State& st = state();
  std::lock_guard lock(st.mu);
  st.logCall("RegisterExternalPropName", {cls.name, s(member), s(ext)});
  auto key = std::make_pair(&cls, s(member));
  if (st.propNames.try_emplace(key, s(ext)).second) {
    st.propOrder.push_back(key);
    st.propModule[key] = currentModule.empty() ? cls.module : currentModule;
  }
}

const TypeInfo* RemotableTypeRegistry::find(std::string_view ns, std::string_view xmlName) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  auto it = st.byXmlName.find({s(ns), s(xmlName)});
  return it == st.byXmlName.end() ? nullptr : it->second;
}

bool RemotableTypeRegistry::findByType(const TypeInfo& type, TypeRegistration& out) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  auto it = st.typeIndex.find(&type);
  if (it == st.typeIndex.end()) return false;
  out = st.types[it->second];
  return true;
}

std::string RemotableTypeRegistry::externalPropName(const ClassInfo& cls, std::string_view member) const {
  State& st = state();
  std::lock_guard lock(st.mu);
  auto it = st.propNames.find({&cls, s(member)});
  return it == st.propNames.end() ? std::string() : it->second;
}

std::vector<TypeRegistration> RemotableTypeRegistry::entries() const {
  std::lock_guard lock(state().mu);
  return state().types;
}

std::size_t RemotableTypeRegistry::size() const {
  std::lock_guard lock(state().mu);
  return state().types.size();
}

InvokableRegistry& invokableRegistry() {
  static InvokableRegistry r;
  return r;
}
RemotableTypeRegistry& remotableTypes() {
  static RemotableTypeRegistry r;
  return r;
}

std::string optionValue(std::string_view text, std::string_view key) {
  std::string pat = std::string(key) + "=\"";
  auto pos = text.find(pat);
  if (pos == std::string_view::npos) return {};
  pos += pat.size();
  auto end = text.find('"', pos);
  if (end == std::string_view::npos) return {};
  return std::string(text.substr(pos, end - pos));
}

void runRegistration(const ModuleInfo& module) {
  struct ModuleScope {
    std::string saved;
    explicit ModuleScope(const char* name) : saved(currentModule) { currentModule = name; }
    ~ModuleScope() { currentModule = saved; }
  } scope(module.name);
  auto& inv = invokableRegistry();
  auto& types = remotableTypes();
  for (std::size_t i = 0; i < module.stepCount; ++i) {
    const RegStep& st = module.steps[i];
    const auto* intf = static_cast<const InterfaceInfo*>(st.subject);
    switch (st.op) {
      case RegOp::Interface: inv.registerInterface(*intf, st.a, st.b, st.c, st.d); break;
      case RegOp::DefaultSOAPAction: inv.registerDefaultSOAPAction(*intf, st.a); break;
      case RegOp::InvokeOption: inv.registerInvokeOptions(*intf, InvokeOption(st.flags)); break;
      case RegOp::MethodInfo: inv.registerMethodInfo(*intf, st.a, st.b, st.c, st.flags); break;
      case RegOp::ParamInfo: inv.registerParamInfo(*intf, st.a, st.b, st.c, st.d, st.flags); break;
      case RegOp::XSClass:
        types.registerXSClass(*static_cast<const ClassInfo*>(st.subject), st.a, st.b, st.c);
        break;
      case RegOp::XSInfo:
        types.registerXSInfo(*static_cast<const TypeInfo*>(st.subject), st.a, st.b, st.c);
        break;
      case RegOp::ExternalPropName:
        types.registerExternalPropName(*static_cast<const ClassInfo*>(st.subject), st.a, st.b);
        break;
      case RegOp::Procedure: break;
    }
  }
}

std::vector<std::string> registryListing() {
  State& st = state();
  std::lock_guard lock(st.mu);
  std::vector<std::string> out;
  auto line = [&](std::initializer_list<std::string_view> cols) {
    std::string l;
    bool first = true;
    for (auto c : cols) {
      if (!first) l += '\t';
      first = false;
      for (char ch : c) l += (ch == '\t' || ch == '\n') ? ' ' : ch;
    }
    out.push_back(std::move(l));
  };
  for (auto& r : st.interfaces) {
    std::string opts = "encoding=" + r.encoding;
    if (r.hasSoapAction) opts += " action=" + r.soapAction;
    for (auto o : r.options) opts += std::string(" ") + invokeOptionName(o);
    if (!r.documentation.empty()) opts += " doc=" + r.documentation;
    opts += std::string(" guid=") + r.intf->guid;
    line({r.module, "interface", r.intf->name, r.ns, r.intf->name, r.externalName, opts});
    for (auto& m : r.methods) {
      if (m.hasMethodInfo)
        line({r.module, "operation", r.intf->name, r.ns, m.name, m.externalName,
              m.info + " flags=" + std::to_string(m.flags)});
      for (auto& p : m.params)
        line({r.module, "parameter", r.intf->name, r.ns, m.name + "." + p.name, p.externalName,
              p.info + " flags=" + std::to_string(p.flags)});
    }
  }
  for (auto& t : st.types) {
    const char* kind = "class";
    switch (t.type->kind) {
      case TypeKind::Class:
        kind = static_cast<const ClassInfo*>(t.type)->isElementClass ? "element" : "class";
        break;
      case TypeKind::Enum: kind = "enum"; break;
      case TypeKind::Array: kind = "array"; break;
      case TypeKind::Bytes: kind = "bytes"; break;
      case TypeKind::Alias: kind = "alias"; break;
    }
    std::string opts;
    if (t.isClass) opts = std::string(t.scalar ? "scalar " : "") + multiRefName(t.multiRef);
    line({t.module, kind, t.type->name, t.ns, t.xmlName(), t.externalName, opts});
    if (t.isClass)
      for (auto& key : st.propOrder)
        if (key.first == t.type)
          line({st.propModule[key], "prop", std::string(t.type->name) + "." + key.second, t.ns,
                key.second, st.propNames[key], ""});
  }
  return out;
}

}  // namespace kevra::soap
