// The load-service interface ICargas: its registration, the SOAP action, and every operation's
// request and response built from C++ values and read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "contract_values.h"
#include "contracts/WSCargas.h"
#include "soap/message.h"
#include "soap/registry.h"

namespace soap = kevra::soap;
namespace wc = kevra::contracts::WSCargas;
namespace cv = kevra::contract_values;
using ::testing::IsEmpty;

namespace {

// Held as a std::string so that the tests can append literals to it with +.
const std::string kTempuri(soap::ns::kTempuri);
// Data contract namespaces are one common root followed by the CLR namespace.
std::string dc(const std::string& clrNamespace) {
  return std::string(soap::ns::kDataContractRoot) + clrNamespace;
}

class ICargas : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; the tests then read the registry and the call
  // log that initialization has filled.
  static void SetUpTestSuite() { wc::initialize(); }
  static const soap::InterfaceInfo& intf() { return wc::interfaces::ICargas; }
  // Hands out a copy of the registry's record. The check is an EXPECT because ASSERT macros cannot
  // be used in a function that returns a value; after a failed lookup the caller still receives a
  // registration object.
  static soap::InterfaceRegistration registration() {
    soap::InterfaceRegistration r;
    EXPECT_TRUE(soap::invokableRegistry().find(intf(), r));
    return r;
  }
};

// Storage of one parameter or result value of its C++ type.
struct Slot {
  // Slots are destroyed through std::unique_ptr<Slot>, which needs the virtual destructor.
  virtual ~Slot() = default;
  // The address that fillValue, valueDifferences and the read functions work on. For a class value
  // it is the address of the owning pointer, not of the object.
  virtual void* storage() = 0;
  // What writeRequest takes: the object itself for a class value, else the storage.
  virtual const void* argument() = 0;
};
template <class V>
struct ValueSlot : Slot {
  // The braces value-initialize it, so numbers start at 0 and a bool at false before anything is
  // read into them.
  V value{};
  void* storage() override { return &value; }
  const void* argument() override { return &value; }
};
template <class T>
struct ObjectSlot : Slot {
  std::unique_ptr<T> value;
  // The Class case of fillValue puts a new object into this pointer through the descriptor's owned
  // operations, so it may be empty at first.
  void* storage() override { return &value; }
  // Converted to Remotable before it becomes a void*, since a void* may only be cast back to the
  // type it was made from. Null until the slot has been filled.
  const void* argument() override { return static_cast<const soap::Remotable*>(value.get()); }
};

using SlotFactory = std::function<std::unique_ptr<Slot>()>;

// The array and class types that ICargas takes and answers with.
const std::map<const soap::TypeInfo*, SlotFactory>& compositeSlots() {
  // Built once, on the first call, and keyed by descriptor address, so a lookup needs the very
  // descriptor that the operation table refers to.
  static const std::map<const soap::TypeInfo*, SlotFactory> slots = [] {
    std::map<const soap::TypeInfo*, SlotFactory> m;
// A class type is found under its own soapInfo and lives behind a std::unique_ptr.
#define KEVRA_CLASS(T) m[&wc::T::soapInfo] = [] { return std::make_unique<ObjectSlot<wc::T>>(); };
// An array type is found under its descriptor in wc::info and is held by value, so storage and
// argument are the same address.
#define KEVRA_ARRAY(T) m[&wc::info::T] = [] { return std::make_unique<ValueSlot<wc::T>>(); };
    // A class or array type that an operation uses but this list lacks makes makeSlot record a
    // failure, so a new operation may need its types added here.
    KEVRA_ARRAY(ArrayOfAtualizacaoStatusEtapa) KEVRA_ARRAY(ArrayOfPedido) KEVRA_ARRAY(ArrayOfPostagemCorreios)
    KEVRA_ARRAY(ArrayOfProtocolos2) KEVRA_ARRAY(ArrayOfint)
    KEVRA_CLASS(Agrupador2) KEVRA_CLASS(AjusteDatasPedido2) KEVRA_CLASS(AlteracaoPedido2) KEVRA_CLASS(Booking2)
    KEVRA_CLASS(CargaAtualizacaoRolagem2) KEVRA_CLASS(CargaDocumentos2) KEVRA_CLASS(CargaIntegracao2)
    KEVRA_CLASS(CargaIntegracaoCompleta2) KEVRA_CLASS(CargaPreCalculoFrete2) KEVRA_CLASS(CargaRotaFrete2)
    KEVRA_CLASS(Carregamento3) KEVRA_CLASS(Carregamento4) KEVRA_CLASS(CodigosIntegracao2)
    KEVRA_CLASS(DadosTransporte2) KEVRA_CLASS(DocumentoTransporte2) KEVRA_CLASS(EmbarqueContainer2)
    KEVRA_CLASS(EnvioCancelamentoCarga2) KEVRA_CLASS(FreteValor2) KEVRA_CLASS(ModeloVeicular2)
    KEVRA_CLASS(Produto3) KEVRA_CLASS(Protocolos3) KEVRA_CLASS(Protocolos4) KEVRA_CLASS(RetornoBooking2)
    KEVRA_CLASS(ValePedagio2) KEVRA_CLASS(Viagem2)
    KEVRA_CLASS(RetornoOfAgrupamentoCargaYCIsJlsP2)
    KEVRA_CLASS(RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl2)
    KEVRA_CLASS(RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2) KEVRA_CLASS(RetornoOfArrayOfCargaIntegracaoVQbIXuKl2)
    KEVRA_CLASS(RetornoOfArrayOfCargaSituacaoVQbIXuKl2) KEVRA_CLASS(RetornoOfArrayOfCargaVQbIXuKl2)
    KEVRA_CLASS(RetornoOfArrayOfDocumentacaooGuvdyq52) KEVRA_CLASS(RetornoOfArrayOfEDINotfisYCIsJlsP2)
    KEVRA_CLASS(RetornoOfArrayOfProtocolosVQbIXuKl2) KEVRA_CLASS(RetornoOfArrayOfRateioFreteProdutoknUzgH842)
    KEVRA_CLASS(RetornoOfArrayOfstringuHEDJ7Dj2) KEVRA_CLASS(RetornoOfCargaCancelamentoVQbIXuKl2)
    KEVRA_CLASS(RetornoOfCargaVQbIXuKl2) KEVRA_CLASS(RetornoOfCargapqvO6z3K2)
    KEVRA_CLASS(RetornoOfCarregamentoPreCargaYCIsJlsP2) KEVRA_CLASS(RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2)
    KEVRA_CLASS(RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU2)
    KEVRA_CLASS(RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2)
    KEVRA_CLASS(RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU2)
    KEVRA_CLASS(RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU2)
    KEVRA_CLASS(RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU2)
    KEVRA_CLASS(RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU2)
    KEVRA_CLASS(RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU2) KEVRA_CLASS(RetornoOfPaginacaoOfint51p1vPsU2)
    KEVRA_CLASS(RetornoOfProtocolosVQbIXuKl2) KEVRA_CLASS(RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2)
    KEVRA_CLASS(RetornoOfboolean2) KEVRA_CLASS(RetornoOfint2) KEVRA_CLASS(RetornoOfstring2)
#undef KEVRA_CLASS
#undef KEVRA_ARRAY
    return m;
  }();
  return slots;
}

// Picks storage whose C++ type matches the casts in fillValue and valueDiff for the same kind.
// Scalars are chosen by kind alone, enumerations, classes and arrays by their descriptor. Where
// nothing fits, it records a test failure and returns null, so callers check the slot before using
// it.
std::unique_ptr<Slot> makeSlot(soap::ValueKind kind, const soap::TypeInfo* type) {
  using K = soap::ValueKind;
  switch (kind) {
    case K::String: return std::make_unique<ValueSlot<std::string>>();
    case K::Integer: return std::make_unique<ValueSlot<std::int32_t>>();
    case K::Boolean: return std::make_unique<ValueSlot<bool>>();
    case K::Decimal: return std::make_unique<ValueSlot<std::optional<soap::Decimal>>>();
    case K::Enum:
      // Other enumerations leave the switch and end in the failure below. fillValue writes this
      // value as a single byte.
      if (type == &wc::info::FormaAverbacaoCTE) return std::make_unique<ValueSlot<wc::FormaAverbacaoCTE>>();
      break;
    default:
      // Classes and arrays arrive here, and so do scalar kinds without a case above; those are not
      // in the map and fall through to the failure.
      if (auto it = compositeSlots().find(type); it != compositeSlots().end()) return it->second();
  }
  ADD_FAILURE() << "no storage for a value of type " << (type ? type->name : "?");
  return nullptr;
}

// Copies this module's calls in log order. The log can hold calls of other modules, so positions
// in the result are positions within the module.
std::vector<soap::LoggedCall> moduleCalls() {
  std::vector<soap::LoggedCall> out;
  for (auto& c : soap::callLog())
    if (c.module == "WSCargas") out.push_back(c);
  return out;
}

TEST_F(ICargas, RegistrationLog) {
  auto calls = moduleCalls();
  // Stops the test here if the three calls indexed below are not all there.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].op, "RegisterInterface");
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"ICargas", kTempuri, "utf-8", "", ""}));
  EXPECT_EQ(calls[1].op, "RegisterDefaultSOAPAction");
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"ICargas", kTempuri + "ICargas/%operationName%"}));
  EXPECT_EQ(calls[2].op, "RegisterInvokeOptions");
  EXPECT_EQ(calls[2].args, (std::vector<std::string>{"ICargas", "ioDocument"}));

  // Per operation in interface order: its method information, then its parameters, then the
  // result element; all of it before the first type registration.
  std::vector<std::string> methods;
  int params = 0, results = 0;
  // Turns true at the first call that is neither method nor parameter information and never goes
  // back, so any such information logged later fails its check.
  bool typesStarted = false;
  for (std::size_t i = 3; i < calls.size(); ++i) {
    const auto& c = calls[i];
    if (c.op == "RegisterMethodInfo") {
      EXPECT_FALSE(typesStarted);
      methods.push_back(c.args[1]);
      EXPECT_EQ(c.args[2], "");
      // The result element is named after the method: AdicionarCarga returns AdicionarCargaResult.
      EXPECT_EQ(c.args[3], "[ReturnName=\"" + c.args[1] + "Result\"]");
      EXPECT_EQ(c.args[4], "5");
    } else if (c.op == "RegisterParamInfo") {
      EXPECT_FALSE(typesStarted);
      ASSERT_FALSE(methods.empty());
      // Parameter calls carry their method's name, which has to be the method registered last;
      // this is what proves the grouping by operation.
      EXPECT_EQ(c.args[1], methods.back());
      // A result element is logged with the same call as a parameter and is told apart only by its
      // name, the method name plus Result.
      if (c.args[2] == methods.back() + "Result") {
        ++results;
        EXPECT_EQ(c.args[4], "[Namespace=\"" + dc("VAV.WebService") + "\"]");
        EXPECT_EQ(c.args[5], "4");
      } else {
        ++params;
      }
    } else {
      typesStarted = true;
    }
  }
  // Asserted together with opCount before the loop, which indexes both lists with the same i.
  ASSERT_EQ(methods.size(), 101u);
  const soap::InterfaceInfo& itf = intf();
  ASSERT_EQ(itf.opCount, 101);
  for (std::uint16_t i = 0; i < itf.opCount; ++i) EXPECT_EQ(methods[i], itf.ops[i].name) << i;
  EXPECT_EQ(methods[0], "GerarEncaixeRetira");
  EXPECT_EQ(methods[28], "AdicionarCarga");
  EXPECT_EQ(methods[100], "AtualizarPrevisaoEntrega");
  // Counts only parameters that have a registration of their own. Results are counted apart, one
  // for each of the 101 operations.
  EXPECT_EQ(params, 86);
  EXPECT_EQ(results, 101);
}

// Parameter registrations, one operation of each parameter kind, and the parameters that carry
// no parameter information.
TEST_F(ICargas, ParameterRegistrations) {
  // Whole name lists are compared, so a missing, extra or reordered registration fails. An
  // operation whose parameters carry no information lists just its result element.
  struct Case {
    const char* op;
    std::vector<std::string> registered;  // in order, the result element last
  } cases[] = {
      {"EncerrarCarga", {"ObservacaoEncerramento", "EncerrarCargaResult"}},
      {"InformarSeparacaoMercadoria", {"InformarSeparacaoMercadoriaResult"}},
      {"AverbarCarga", {"numeroBooking", "numeroOrgemServico", "forma", "AverbarCargaResult"}},
      {"CriarFaixaTemperatura", {"codigoIntegracao", "descricao", "CriarFaixaTemperaturaResult"}},
      {"AtualizarFaixaTemperatura",
       {"codigoIntegracao", "descricao", "faixaInicial", "faixaFinal", "AtualizarFaixaTemperaturaResult"}},
      {"BuscarCargasPorTransportador", {"BuscarCargasPorTransportadorResult"}},
      {"BuscarCargasPorTransportadorV2",
       {"naoRetornarCargasComplementares", "BuscarCargasPorTransportadorV2Result"}},
      {"AtualizarCarga", {"cargaIntegracao", "protocolo", "AtualizarCargaResult"}},
  };
  auto reg = registration();
  for (const Case& c : cases) {
    const soap::MethodRegistration* m = reg.method(c.op);
    ASSERT_NE(m, nullptr) << c.op;
    std::vector<std::string> names;
    for (auto& p : m->params) names.push_back(p.name);
    EXPECT_EQ(names, c.registered) << c.op;
  }
}

TEST_F(ICargas, OptionTexts) {
  const std::string carga = dc("Dominio.ObjetosDeValor.WebService.Carga");
  // Each case pins the option text and flags of one registration. Plain scalars have an empty
  // text, classes and enumerations name their namespace, and arrays add the name of their item
  // element. Among these cases only the enumeration has flags of 0.
  struct Case {
    const char* op;
    const char* param;
    std::string info;
    std::uint32_t flags;
  } cases[] = {
      {"EncerrarCarga", "ObservacaoEncerramento", "", 4},                          // string
      {"AdicionarCarga", "cargaIntegracao", "[Namespace=\"" + carga + "\"]", 4},   // complex type
      {"SalvarDocumentoTransporte", "documentoTransporte",
       "[Namespace=\"" + dc("Dominio.ObjetosDeValor.WebService.Rest") + "\"]", 4},
      {"DisponibilizarCargaPedidosDestinadoParaSeparacao", "pedidos",              // array
       "[Namespace=\"" + carga + "\", ArrayItemName=\"Pedido\"]", 4},
      {"AgruparCargas", "ProtocoloCargas",
       "[Namespace=\"" + std::string(soap::ns::kArrays) + "\", ArrayItemName=\"int\"]", 4},
      {"AtualizarStatusPreCarga", "etapas",
       "[Namespace=\"" + dc("Dominio.ObjetosDeValor.WebService.GestaoPatio") +
           "\", ArrayItemName=\"AtualizacaoStatusEtapa\"]",
       4},
      {"AverbarCarga", "forma", "[Namespace=\"" + dc("Dominio.Enumeradores") + "\"]", 0},  // enumeration
      {"BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", "", 4},       // Boolean
      {"AtualizarFaixaTemperatura", "faixaInicial", "", 4},                                // decimal
      {"AdicionarCarga", "AdicionarCargaResult", "[Namespace=\"" + dc("VAV.WebService") + "\"]", 4},
  };
  auto reg = registration();
  for (const Case& c : cases) {
    const soap::MethodRegistration* m = reg.method(c.op);
    ASSERT_NE(m, nullptr) << c.op;
    // Stays null when no parameter has the name, which the assertion after the loop catches before
    // the pointer is used.
    const soap::ParamRegistration* found = nullptr;
    for (auto& p : m->params)
      if (p.name == c.param) found = &p;
    ASSERT_NE(found, nullptr) << c.op << "." << c.param;
    EXPECT_EQ(found->externalName, "") << c.param;
    EXPECT_EQ(found->info, c.info) << c.op << "." << c.param;
    EXPECT_EQ(found->flags, c.flags) << c.op << "." << c.param;
  }
  // The remaining checks concern the method and the interface as a whole rather than a single
  // parameter.
  const soap::MethodRegistration* m = reg.method("AdicionarCarga");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->info, "[ReturnName=\"AdicionarCargaResult\"]");
  EXPECT_EQ(m->flags, 5u);
  EXPECT_EQ(reg.ns, kTempuri);
  EXPECT_EQ(reg.encoding, "utf-8");
  EXPECT_TRUE(reg.documentStyle());
  EXPECT_EQ(std::string(intf().guid), "{84AE44A1-D31A-3469-0250-07F89224BC94}");
}

// The registered default action contains %operationName%; the registry lookup and a written
// request must both give it with the operation's name filled in.
TEST_F(ICargas, SoapActionOfAdicionarCarga) {
  EXPECT_EQ(soap::invokableRegistry().soapAction(intf(), "AdicionarCarga"), kTempuri + "ICargas/AdicionarCarga");
  const soap::OperationInfo* op = intf().find("AdicionarCarga");
  ASSERT_NE(op, nullptr);
  // Left unfilled, since only the action of the request is examined.
  wc::CargaIntegracao2 carga;
  // The same conversion as in ObjectSlot::argument: to Remotable first, then to void*.
  const void* args[] = {static_cast<const soap::Remotable*>(&carga)};
  EXPECT_EQ(soap::writeRequest(intf(), *op, args).action, kTempuri + "ICargas/AdicionarCarga");
}

// For each operation, fills one slot per parameter, writes the request, checks the element order
// in its text, reads it back into fresh slots and compares the two sets. Failures carry the
// operation's name through the trace.
TEST_F(ICargas, EveryRequestReadsBackEqual) {
  const soap::InterfaceInfo& itf = intf();
  for (std::uint16_t i = 0; i < itf.opCount; ++i) {
    const soap::OperationInfo& op = itf.ops[i];
    SCOPED_TRACE(op.name);
    // Owns the values that args points into, so it has to live until the comparison at the end of
    // the loop body.
    std::vector<std::unique_ptr<Slot>> sent;
    std::vector<const void*> args;
    for (std::uint16_t p = 0; p < op.paramCount; ++p) {
      sent.push_back(makeSlot(op.params[p].kind, op.params[p].type));
      ASSERT_TRUE(sent.back());
      // The seed combines operation and parameter: operation 28, parameter 1 gets 281. Depth 2
      // fills a class parameter and the objects directly inside it.
      cv::fillValue(op.params[p].kind, op.params[p].type, sent.back()->storage(), 2, i * 10 + p);
      args.push_back(sent.back()->argument());
    }
    soap::Request request = soap::writeRequest(itf, op, args);
    EXPECT_EQ(request.action, kTempuri + "ICargas/" + op.name);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(request.body, m, std::regex(std::string("<s:Body><") + op.name + " xmlns=\"" + kTempuri + "\">")))
        << request.body.substr(0, 600);
    // Each parameter element stands in parameter order, and the server side reads each back equal.
    std::size_t at = std::size_t(m.position(0));
    // Separate slots for the values read back, so that nothing written earlier can make the
    // comparison succeed.
    std::vector<std::unique_ptr<Slot>> read;
    std::vector<void*> into;
    for (std::uint16_t p = 0; p < op.paramCount; ++p) {
      const soap::ParamInfo& param = op.params[p];
      // A named copy, because the match results keep iterators into the searched string.
      std::string rest = request.body.substr(at);
      // Accepts an optional namespace prefix. The character class at the end requires the name to
      // stop there, so a longer name that merely begins the same way does not match.
      ASSERT_TRUE(std::regex_search(rest, m, std::regex(std::string("<(\\w+:|)") + param.name + "[ >/]"))) << param.name;
      // The position is relative to rest, so it is added to the running offset; the extra 1 steps
      // past the opening bracket. From offset 100, a match at 20 moves on to 121, and the next
      // parameter must be found after that.
      at += std::size_t(m.position(0)) + 1;
      // Not checked for null: the same kind and type already produced a slot in the loop above.
      read.push_back(makeSlot(param.kind, param.type));
      into.push_back(read.back()->storage());
    }
    soap::readRequest(request.body, itf, op, into);
    for (std::uint16_t p = 0; p < op.paramCount; ++p) {
      const soap::ParamInfo& param = op.params[p];
      // valueDifferences returns one line per mismatch, so a failure prints the path of every
      // member that differs.
      EXPECT_THAT(cv::valueDifferences(param.kind, param.type, sent[p]->storage(), read[p]->storage(), param.name),
                  IsEmpty());
    }
  }
}

TEST_F(ICargas, SampleResponseOfEachEnvelopeType) {
  const soap::InterfaceInfo& itf = intf();
  std::set<const soap::TypeInfo*> seen;
  for (std::uint16_t i = 0; i < itf.opCount; ++i) {
    const soap::OperationInfo& op = itf.ops[i];
    ASSERT_TRUE(op.hasResult);
    ASSERT_EQ(op.resultKind, soap::ValueKind::Class);
    // insert reports false for a type already in the set, so the first operation that returns an
    // envelope type stands for all others returning it.
    if (!seen.insert(op.resultType).second) continue;
    SCOPED_TRACE(op.name);
    auto sent = makeSlot(op.resultKind, op.resultType);
    auto read = makeSlot(op.resultKind, op.resultType);
    ASSERT_TRUE(sent && read);
    // One level deeper than for requests, because the envelope object uses up a level itself; its
    // contents are then filled as deep as a request parameter.
    cv::fillValue(op.resultKind, op.resultType, sent->storage(), 3, i);
    // Takes the storage, the address of the owning pointer, where writeRequest takes the object
    // itself.
    std::string xml = soap::writeResponse(itf, op, sent->storage());
    EXPECT_NE(xml.find(std::string(op.name) + "Result"), std::string::npos);
    soap::readResponse(xml, itf, op, read->storage());
    EXPECT_THAT(cv::valueDifferences(op.resultKind, op.resultType, sent->storage(), read->storage(), op.name),
                IsEmpty());
  }
  // The 101 operations share 29 result types between them.
  EXPECT_EQ(seen.size(), 29u);
}

TEST_F(ICargas, RegistryListingShowsTheInterfaceAndItsOperations) {
  int interfaces = 0;
  std::set<std::string> operations;
  for (const std::string& line : soap::registryListing()) {
    // rfind with position 0 matches only at the start of the line, so this is a prefix test. The
    // closing tab keeps a longer namespace from matching.
    if (line.rfind("WSCargas\tinterface\tICargas\t" + kTempuri + "\t", 0) == 0) ++interfaces;
    std::string prefix = "WSCargas\toperation\tICargas\t" + kTempuri + "\t";
    // The operation name is the field between the prefix and the next tab. Without a further tab
    // the length becomes huge and substr stops at the end of the line.
    if (line.rfind(prefix, 0) == 0) operations.insert(line.substr(prefix.size(), line.find('\t', prefix.size()) - prefix.size()));
  }
  EXPECT_EQ(interfaces, 1);
  // A set holds each name once, so this counts distinct operations, not lines.
  EXPECT_EQ(operations.size(), 101u);
  // The names are spelled here exactly as they are registered.
  EXPECT_TRUE(operations.count("AtualizarPLPeObejtoPostalCorreios"));
  EXPECT_TRUE(operations.count("InformarSinitroAvariaCarga"));
}

}  // namespace
