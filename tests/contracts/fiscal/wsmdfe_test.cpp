// The MDF-e document service module and the NF-e lookup service module: their registration
// sequences call by call, lookups beside the earlier modules, round trips of the waterway MDF-e
// request and of an MDF-e envelope, and the order in which the MDF-e requests free what they own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "contract_values.h"
#include "contracts/InvoiceCareServices1.h"
#include "contracts/WSCTe.h"
#include "contracts/WSCargas.h"
#include "contracts/WSMDFe.h"
#include "contracts/WSNFe.h"
#include "contracts/unit_order.h"
#include "fiscal_support.h"
#include "soap/message.h"
#include "soap/registry.h"

namespace soap = kevra::soap;
namespace wm = kevra::contracts::WSMDFe;
namespace wn = kevra::contracts::WSNFe;
namespace wt = kevra::contracts::WSCTe;
namespace wc = kevra::contracts::WSCargas;
namespace ic = kevra::contracts::InvoiceCareServices1;
namespace cv = kevra::contract_values;
namespace ft = kevra::fiscal_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Fixture with no members of its own: what the tests examine is the process-wide call log and the
// two registries. Tests must therefore leave that state as they find it, because the exact call
// counts below are taken from the same log.
class WSMDFe : public ::testing::Test {
 protected:
  // GoogleTest calls this once, before the first test of the suite, so the registrations are in
  // the log by the time a test body runs. The lookup tests also depend on the order in which the
  // units register here, since a name shared by several modules is answered by the first.
  static void SetUpTestSuite() { kevra::contracts::initializeUnits(); }
};

// Builds the namespace part of an expected parameter registration. A null key gives an empty
// string, so the field is still present in the log line but blank; otherwise the key is turned
// into the full namespace by ft::ns.
std::string nsInfo(const char* ns) { return ns ? "[Namespace=\"" + ft::ns(ns) + "\"]" : std::string(); }

// The 42 interface registrations: interface, default action, invoke option, then each operation's
// method registration and its parameter registrations. Integers and the date-time dataEvento are
// left unregistered.
TEST_F(WSMDFe, InterfaceRegistrationsCallByCall) {
  const char* kEnums = "Dominio.ObjetosDeValor.Embarcador.Enumeradores";
  const char* kMdfe = "Dominio.ObjetosDeValor.WebService.MDFe";
  const char* kVav = "VAV.WebService";
  struct Param {
    const char* op;
    // A result counts as a parameter too: its row carries the operation name followed by Result,
    // for example BuscarMDFesResult.
    const char* param;
    const char* ns;  // null: no namespace
    int flags;
  };
  // Rows stand in registration order, and all rows of one operation must stay together, because
  // the loop below starts a new method whenever the operation name changes. Enumeration parameters
  // and arquivo carry flags 0; the remaining rows carry 4.
  const Param params[] = {
      {"BuscarMDFes", "tipoDocumentoRetorno", kEnums, 0},
      {"BuscarMDFes", "BuscarMDFesResult", kVav, 4},
      {"BuscarMDFesPorCarga", "tipoDocumentoRetorno", kEnums, 0},
      {"BuscarMDFesPorCarga", "BuscarMDFesPorCargaResult", kVav, 4},
      {"BuscarMDFesPorPeriodo", "dataInicial", nullptr, 4},
      {"BuscarMDFesPorPeriodo", "dataFinal", nullptr, 4},
      {"BuscarMDFesPorPeriodo", "tipoDocumentoRetorno", kEnums, 0},
      {"BuscarMDFesPorPeriodo", "BuscarMDFesPorPeriodoResult", kVav, 4},
      {"BuscarMDFePorProtocolo", "tipoDocumentoRetorno", kEnums, 0},
      {"BuscarMDFePorProtocolo", "BuscarMDFePorProtocoloResult", kVav, 4},
      {"SolicitarEncerramentoMDFePorChaveCTe", "chaveCTe", nullptr, 4},
      {"SolicitarEncerramentoMDFePorChaveCTe", "SolicitarEncerramentoMDFePorChaveCTeResult", kVav, 4},
      {"EnviarArquivoXMLMDFe", "arquivo", "@message", 0},
      {"EnviarArquivoXMLMDFe", "EnviarArquivoXMLMDFeResult", kVav, 4},
      {"ConsultaStatusMDFePorChaveCTe", "chaveCTe", nullptr, 4},
      {"ConsultaStatusMDFePorChaveCTe", "ConsultaStatusMDFePorChaveCTeResult", kVav, 4},
      {"SolicitarEmissaoMDFe", "mdfeManual", kMdfe, 4},
      {"SolicitarEmissaoMDFe", "SolicitarEmissaoMDFeResult", kVav, 4},
      {"BuscarMDFesPorMDFeManual", "tipoDocumentoRetorno", kEnums, 0},
      {"BuscarMDFesPorMDFeManual", "BuscarMDFesPorMDFeManualResult", kVav, 4},
      {"EnviarMDFeAquaviario", "mdfeAquaviario", kMdfe, 4},
      {"EnviarMDFeAquaviario", "EnviarMDFeAquaviarioResult", kVav, 4},
      {"AtualizarSituacaoMDFeAquaviario", "chaveMDFe", nullptr, 4},
      {"AtualizarSituacaoMDFeAquaviario", "statusMDFe", "Dominio.Enumeradores", 0},
      {"AtualizarSituacaoMDFeAquaviario", "protocolo", nullptr, 4},
      {"AtualizarSituacaoMDFeAquaviario", "mensagemRetornoSefaz", nullptr, 4},
      {"AtualizarSituacaoMDFeAquaviario", "motivo", nullptr, 4},
      {"AtualizarSituacaoMDFeAquaviario", "AtualizarSituacaoMDFeAquaviarioResult", kVav, 4},
  };
  // The three calls made once for the interface come before those of any operation. They are the
  // fixed part of the total: 3 here, 11 methods and 28 parameter rows give the 42 checked below.
  std::vector<std::string> expected = {
      "RegisterInterface(IMDFe, http://tempuri.org/, utf-8, , )",
      "RegisterDefaultSOAPAction(IMDFe, http://tempuri.org/IMDFe/%operationName%)",
      "RegisterInvokeOptions(IMDFe, ioDocument)",
  };
  // Operation of the previous row. It starts empty, so the first row of the table also produces a
  // method registration.
  std::string op;
  for (const Param& p : params) {
    // The method line is derived from the table instead of being listed in it. The two BuscarMDFes
    // rows give one method line with ReturnName BuscarMDFesResult and then two parameter lines; a
    // row moved away from its group would add a second method line and break the count.
    if (op != p.op) {
      op = p.op;
      expected.push_back("RegisterMethodInfo(IMDFe, " + op + ", , [ReturnName=\"" + op + "Result\"], 5)");
    }
    // A row without a namespace leaves two blank fields in a row: dataInicial becomes
    // RegisterParamInfo(IMDFe, BuscarMDFesPorPeriodo, dataInicial, , , 4). The text has to match
    // the logged form exactly, spaces included.
    expected.push_back("RegisterParamInfo(IMDFe, " + op + ", " + p.param + ", , " + nsInfo(p.ns) + ", " +
                       std::to_string(p.flags) + ")");
  }
  // Checks the table itself before it is compared, so a row lost or added while editing shows up
  // here and not as a long list mismatch.
  ASSERT_EQ(expected.size(), 42u);
  auto calls = ft::moduleCalls("WSMDFe");
  // The module's whole log is 42 interface calls followed by 164 type calls. This has to be an
  // ASSERT, since the loop below indexes the first 42 entries without a further bounds check.
  ASSERT_EQ(calls.size(), 206u);
  std::vector<std::string> got;
  for (std::size_t i = 0; i < 42; ++i) got.push_back(calls[i].str());
  EXPECT_THAT(got, ElementsAreArray(expected));

  // The parameters left unregistered, by operation.
  const std::pair<const char*, std::vector<std::string>> unregistered[] = {
      {"BuscarMDFes", {"protocoloIntegracaoCarga", "inicio", "limite"}},
      {"BuscarMDFesPorPeriodo", {"inicio", "limite"}},
      {"BuscarMDFePorProtocolo", {"protocoloMDFe"}},
      {"BuscarMDFesPorMDFeManual", {"protocoloIntegracaoMDFeManual", "inicio", "limite"}},
      {"AtualizarSituacaoMDFeAquaviario", {"dataEvento"}},
  };
  // Two views are compared from here on: the static description in wm::interfaces::IMDFe, which
  // lists the declared parameters, and the registration record r, which holds what was actually
  // registered.
  soap::InterfaceRegistration r;
  ASSERT_TRUE(soap::invokableRegistry().find(wm::interfaces::IMDFe, r));
  for (auto& [name, left] : unregistered) {
    // The operation is looked up by name, and the ASSERT after it stops the test before a null
    // result could be dereferenced.
    const soap::OperationInfo* o = wm::interfaces::IMDFe.find(name);
    ASSERT_NE(o, nullptr) << name;
    for (const std::string& p : left) {
      bool declared = false;
      // The comparison binds tighter than the compound assignment, so each step adds one name
      // match to the flag. As p is a std::string, the characters are compared, not the pointers.
      for (std::uint16_t i = 0; i < o->paramCount; ++i) declared |= p == o->params[i].name;
      // Without this check a misspelled name in the table would pass unnoticed, because a
      // parameter that does not exist is never found among the registered ones either.
      EXPECT_TRUE(declared) << name << "." << p;
      // The other half of the rule: inicio, for instance, must be declared for BuscarMDFes and yet
      // appear in none of its parameter registrations.
      for (auto& pr : r.method(name)->params) EXPECT_NE(pr.name, p) << name;
    }
  }
  // Walks the full description, including parameters that have no registration, so an input-output
  // or output parameter added to any operation is noticed.
  for (std::uint16_t i = 0; i < wm::interfaces::IMDFe.opCount; ++i)
    for (std::uint16_t p = 0; p < wm::interfaces::IMDFe.ops[i].paramCount; ++p)
      EXPECT_EQ(wm::interfaces::IMDFe.ops[i].params[p].mode, soap::ParamMode::In);
  EXPECT_EQ(soap::invokableRegistry().soapAction(wm::interfaces::IMDFe, "BuscarMDFesPorCarga"),
            "http://tempuri.org/IMDFe/BuscarMDFesPorCarga");
}

// The 164 type registrations in their order.
TEST_F(WSMDFe, TypeRegistrationsCallByCall) {
  const std::vector<ft::TypeCall> expected = {
      {'I', "ArrayOfValePedagio", "Dominio.ObjetosDeValor.MDFe", "ArrayOfValePedagio"},
      {'I', "ArrayOfVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", "ArrayOfVeiculo"},
      {'I', "ArrayOfEquipamento", "Dominio.ObjetosDeValor.Embarcador.Frota", "ArrayOfEquipamento"},
      {'I', "ArrayOfCIOT", "Dominio.ObjetosDeValor.MDFe", "ArrayOfCIOT"},
      {'I', "ArrayOfMDFe", "Dominio.ObjetosDeValor.WebService.MDFe", "ArrayOfMDFe"},
      {'I', "TipoInclusaoPedagioBaseCalculoICMS", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoInclusaoPedagioBaseCalculoICMS"},
      {'I', "TipoModalMDFe", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoModalMDFe"},
      {'I', "DirecaoViagemMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "DirecaoViagemMultimodal"},
      {'I', "TipoEmbarcacao", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoEmbarcacao"},
      {'I', "ModoCompraValePedagioTarget", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ModoCompraValePedagioTarget"},
      {'I', "TipoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoVeiculo"},
      {'I', "TipoMotorista", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoMotorista"},
      {'I', "TipoCarroceria", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCarroceria"},
      {'I', "TipoRodado", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoRodado"},
      {'I', "TipoPropriedadeVeiculo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPropriedadeVeiculo"},
      {'I', "TipoProprietarioVeiculo", "Dominio.Enumeradores", "TipoProprietarioVeiculo"},
      {'I', "StatusMDFe", "Dominio.Enumeradores", "StatusMDFe"},
      {'I', "UnidadeMedida", "Dominio.Enumeradores", "UnidadeMedida"},
      {'I', "TipoCompraValePedagio", "Dominio.Enumeradores", "TipoCompraValePedagio"},
      {'I', "TipoPessoa", "Dominio.Enumeradores", "TipoPessoa"},
      {'I', "TipoModeloVeicularCarga", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoModeloVeicularCarga"},
      {'I', "TipoDocumentoRetorno", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoDocumentoRetorno"},
      {'I', "ModalPropostaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ModalPropostaMultimodal"},
      {'I', "TipoPropostaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPropostaMultimodal"},
      {'I', "TipoCobrancaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCobrancaMultimodal"},
      {'I', "ArrayOfstring", "@arrays", "ArrayOfstring"},
      {'C', "TipoComunicacaoRastreador2", "Dominio.ObjetosDeValor.Embarcador.Frota", "TipoComunicacaoRastreador"},
      {'C', "TipoComunicacaoRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota", "TipoComunicacaoRastreador"},
      {'C', "CIOT2", "Dominio.ObjetosDeValor.MDFe", "CIOT"},
      {'C', "CIOT", "Dominio.ObjetosDeValor.MDFe", "CIOT"},
      {'C', "Banco2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Banco"},
      {'C', "Banco", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Banco"},
      {'C', "Proprietario2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Proprietario"},
      {'C', "Proprietario", "Dominio.ObjetosDeValor.Embarcador.Frota", "Proprietario"},
      {'I', "ArrayOfint", "@arrays", "ArrayOfint"},
      {'C', "Regiao2", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Regiao"},
      {'C', "Pais2", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Pais"},
      {'C', "SegmentoVeiculo2", "Dominio.ObjetosDeValor.Embarcador.Frota", "SegmentoVeiculo"},
      {'C', "SegmentoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", "SegmentoVeiculo"},
      {'C', "TecnologiaRastreador2", "Dominio.ObjetosDeValor.Embarcador.Frota", "TecnologiaRastreador"},
      {'C', "TecnologiaRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota", "TecnologiaRastreador"},
      {'C', "PaginacaoOfMDFeUBGeyIFJ2", "VAV.WebService", "PaginacaoOfMDFeUBGeyIFJ"},
      {'P', "PaginacaoOfMDFeUBGeyIFJ2", "Itens", "MDFe"},
      {'C', "PaginacaoOfMDFeUBGeyIFJ", "VAV.WebService", "PaginacaoOfMDFeUBGeyIFJ"},
      {'C', "ProtocoloMDFeManual2", "Dominio.ObjetosDeValor.WebService.MDFe", "ProtocoloMDFeManual"},
      {'C', "ProtocoloMDFeManual", "Dominio.ObjetosDeValor.WebService.MDFe", "ProtocoloMDFeManual"},
      {'C', "CentroResultado2", "Dominio.ObjetosDeValor.Embarcador.Financeiro", "CentroResultado"},
      {'C', "CentroResultado", "Dominio.ObjetosDeValor.Embarcador.Financeiro", "CentroResultado"},
      {'C', "ValePedagio2", "Dominio.ObjetosDeValor.MDFe", "ValePedagio"},
      {'C', "ValePedagio", "Dominio.ObjetosDeValor.MDFe", "ValePedagio"},
      {'I', "StreamBody", "@message", "StreamBody"},
      {'C', "MDFe2", "Dominio.ObjetosDeValor.WebService.MDFe", "MDFe"},
      {'P', "MDFe2", "ChavesDeCTe", "string"},
      {'P', "MDFe2", "ProtocolosDeCTe", "int"},
      {'C', "MDFe", "Dominio.ObjetosDeValor.WebService.MDFe", "MDFe"},
      {'C', "Empresa3", "Dominio.ObjetosDeValor", "Empresa"},
      {'C', "Localidade2", "Dominio.ObjetosDeValor", "Localidade"},
      {'C', "Localidade", "Dominio.ObjetosDeValor", "Localidade"},
      {'C', "Equipamento2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Equipamento"},
      {'C', "Equipamento", "Dominio.ObjetosDeValor.Embarcador.Frota", "Equipamento"},
      {'C', "Marca2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Marca"},
      {'C', "Marca", "Dominio.ObjetosDeValor.Embarcador.Frota", "Marca"},
      {'C', "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2", "VAV.WebService", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
      {'C', "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU", "VAV.WebService", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
      {'C', "RetornoOfStatusMDFeCgwIm_SdB2", "VAV.WebService", "RetornoOfStatusMDFeCgwIm_SdB"},
      {'C', "RetornoOfStatusMDFeCgwIm_SdB", "VAV.WebService", "RetornoOfStatusMDFeCgwIm_SdB"},
      {'C', "RetornoOfboolean2", "VAV.WebService", "RetornoOfboolean"},
      {'C', "RetornoOfboolean", "VAV.WebService", "RetornoOfboolean"},
      {'C', "RetornoOfstring2", "VAV.WebService", "RetornoOfstring"},
      {'C', "RetornoOfstring", "VAV.WebService", "RetornoOfstring"},
      {'C', "RetornoOfMDFeUBGeyIFJ2", "VAV.WebService", "RetornoOfMDFeUBGeyIFJ"},
      {'C', "RetornoOfMDFeUBGeyIFJ", "VAV.WebService", "RetornoOfMDFeUBGeyIFJ"},
      {'C', "RetornoOfProtocoloMDFeManualUBGeyIFJ2", "VAV.WebService", "RetornoOfProtocoloMDFeManualUBGeyIFJ"},
      {'C', "RetornoOfProtocoloMDFeManualUBGeyIFJ", "VAV.WebService", "RetornoOfProtocoloMDFeManualUBGeyIFJ"},
      {'C', "Certificado2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Certificado"},
      {'C', "Certificado", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Certificado"},
      {'C', "Modelo2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Modelo"},
      {'C', "Modelo", "Dominio.ObjetosDeValor.Embarcador.Frota", "Modelo"},
      {'I', "TipoContaBanco", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoContaBanco"},
      {'I', "TipoPagamentoCIOT", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPagamentoCIOT"},
      {'I', "Escolaridade", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "Escolaridade"},
      {'I', "TipoParentesco", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoParentesco"},
      {'I', "EstadoCivil", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "EstadoCivil"},
      {'I', "TipoFavorecidoCIOT", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoFavorecidoCIOT"},
      {'I', "IndicadorIE", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "IndicadorIE"},
      {'I', "TipoServicoMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoServicoMultimodal"},
      {'I', "ParametroRateioFormula", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ParametroRateioFormula"},
      {'I', "TipoEmissaoCTeDocumentos", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoEmissaoCTeDocumentos"},
      {'I', "RegimeTributario", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "RegimeTributario"},
      {'C', "Empresa", "Dominio.ObjetosDeValor", "Empresa"},
      {'C', "Pessoa2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Pessoa"},
      {'C', "Pessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Pessoa"},
      {'C', "Navio2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Navio"},
      {'C', "Schedule2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Schedule"},
      {'C', "Schedule", "Dominio.ObjetosDeValor.Embarcador.Carga", "Schedule"},
      {'I', "ArrayOfSchedule", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfSchedule"},
      {'C', "Viagem2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Viagem"},
      {'P', "Viagem2", "Schedules", "Schedule"},
      {'C', "TerminalPorto2", "Dominio.ObjetosDeValor.Embarcador.Carga", "TerminalPorto"},
      {'I', "ArrayOfAnexo", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfAnexo"},
      {'C', "MotoristaContato2", "Dominio.ObjetosDeValor.Embarcador.Carga", "MotoristaContato"},
      {'C', "Anexo2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Anexo"},
      {'I', "ArrayOfTerminalPorto", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfTerminalPorto"},
      {'C', "MDFeAquaviario2", "Dominio.ObjetosDeValor.WebService.MDFe", "MDFeAquaviario"},
      {'P', "MDFeAquaviario2", "TerminaisDestino", "TerminalPorto"},
      {'P', "MDFeAquaviario2", "TerminaisOrigem", "TerminalPorto"},
      {'C', "MDFeAquaviario", "Dominio.ObjetosDeValor.WebService.MDFe", "MDFeAquaviario"},
      {'C', "Porto2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Porto"},
      {'C', "Porto", "Dominio.ObjetosDeValor.Embarcador.Carga", "Porto"},
      {'C', "Anexo", "Dominio.ObjetosDeValor.Embarcador.Carga", "Anexo"},
      {'C', "TerminalPorto", "Dominio.ObjetosDeValor.Embarcador.Carga", "TerminalPorto"},
      {'C', "Navio", "Dominio.ObjetosDeValor.Embarcador.Carga", "Navio"},
      {'C', "Viagem", "Dominio.ObjetosDeValor.Embarcador.Carga", "Viagem"},
      {'C', "MotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga", "MotoristaContato"},
      {'C', "MesoRegiao2", "Dominio.ObjetosDeValor.WebService", "MesoRegiao"},
      {'C', "MesoRegiao", "Dominio.ObjetosDeValor.WebService", "MesoRegiao"},
      {'I', "OrgaoEmissorRG", "Dominio.ObjetosDeValor.Enumerador", "OrgaoEmissorRG"},
      {'I', "ArrayOfModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfModeloVeicular"},
      {'C', "EnderecoDadosComplementares2", "Dominio.ObjetosDeValor.Embarcador.Localidade", "EnderecoDadosComplementares"},
      {'C', "EnderecoDadosComplementares", "Dominio.ObjetosDeValor.Embarcador.Localidade", "EnderecoDadosComplementares"},
      {'C', "Endereco2", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Endereco"},
      {'C', "Endereco", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Endereco"},
      {'C', "Regiao", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Regiao"},
      {'C', "Pais", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Pais"},
      {'C', "DadosBancarios2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "DadosBancarios"},
      {'C', "DadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "DadosBancarios"},
      {'I', "ArrayOfMotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfMotoristaContato"},
      {'C', "Empresa4", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa"},
      {'C', "Empresa2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa"},
      {'I', "ArrayOfDadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "ArrayOfDadosBancarios"},
      {'C', "Motorista2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Motorista"},
      {'P', "Motorista2", "ListaContatos", "MotoristaContato"},
      {'P', "Motorista2", "ListaDadosBancarios", "DadosBancarios"},
      {'C', "Motorista", "Dominio.ObjetosDeValor.Embarcador.Carga", "Motorista"},
      {'I', "ArrayOfMotorista", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfMotorista"},
      {'C', "MDFeManual2", "Dominio.ObjetosDeValor.WebService.MDFe", "MDFeManual"},
      {'P', "MDFeManual2", "ListaCIOT", "CIOT"},
      {'P', "MDFeManual2", "ListaValePedagio", "ValePedagio"},
      {'P', "MDFeManual2", "Motoristas", "Motorista"},
      {'P', "MDFeManual2", "ProtocolosDasCargas", "int"},
      {'C', "MDFeManual", "Dominio.ObjetosDeValor.WebService.MDFe", "MDFeManual"},
      {'C', "Veiculo2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo"},
      {'P', "Veiculo2", "Anexos", "Anexo"},
      {'P', "Veiculo2", "Equipamentos", "Equipamento"},
      {'P', "Veiculo2", "Motoristas", "Motorista"},
      {'P', "Veiculo2", "Reboques", "Veiculo"},
      {'C', "Veiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo"},
      {'C', "DivisaoCapacidadeModeloVeicular2", "Dominio.ObjetosDeValor.Embarcador.Carga", "DivisaoCapacidadeModeloVeicular"},
      {'C', "DivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", "DivisaoCapacidadeModeloVeicular"},
      {'I', "ArrayOfDivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfDivisaoCapacidadeModeloVeicular"},
      {'C', "ModeloVeicular2", "Dominio.ObjetosDeValor.Embarcador.Carga", "ModeloVeicular"},
      {'P', "ModeloVeicular2", "DivisaoCapacidade", "DivisaoCapacidadeModeloVeicular"},
      {'C', "ModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", "ModeloVeicular"},
      {'C', "UnidadeDeMedida2", "Dominio.ObjetosDeValor.Embarcador.Carga", "UnidadeDeMedida"},
      {'C', "UnidadeDeMedida", "Dominio.ObjetosDeValor.Embarcador.Carga", "UnidadeDeMedida"},
      {'C', "TipoOperacao2", "Dominio.ObjetosDeValor.Embarcador.Carga", "TipoOperacao"},
      {'P', "TipoOperacao2", "CNPJsDaOperacao", "string"},
      {'P', "TipoOperacao2", "CNPJsDestinatariosNaoAutorizados", "string"},
      {'C', "TipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga", "TipoOperacao"},
      {'I', "ArrayOfTipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfTipoOperacao"},
      {'C', "GrupoPessoa2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "GrupoPessoa"},
      {'P', "GrupoPessoa2", "ModelosVeiculares", "ModeloVeicular"},
      {'P', "GrupoPessoa2", "TiposOperacaoes", "TipoOperacao"},
      {'C', "GrupoPessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "GrupoPessoa"}

  };
  // Compares length, order and all row fields at once, so a registration that merely moves to
  // another place also fails.
  EXPECT_THAT(ft::typeCalls("WSMDFe"), ElementsAreArray(expected));
  // A single element means that all 164 type calls belong to one registration procedure; splitting
  // it into several would fail here even if the calls and their order stayed the same.
  EXPECT_THAT(ft::procedureSizes(wm::moduleInfo()), ElementsAre(164));
}

// One XML name is used in two namespaces, and in each of them two types register under it. The
// numeric suffixes follow neither the namespace nor the order, so they cannot be used to tell
// which contract a type belongs to.
TEST_F(WSMDFe, EmpresaIsRegisteredFourTimes) {
  std::vector<std::string> empresa;
  // Filters on the XML name and keeps the type and its namespace. Only an exact match counts, and
  // the calls stay in log order.
  for (auto& c : ft::typeCalls("WSMDFe"))
    if (c.xml == "Empresa") empresa.push_back(c.subject + " " + c.detail);
  EXPECT_THAT(empresa, ElementsAre("Empresa3 Dominio.ObjetosDeValor", "Empresa Dominio.ObjetosDeValor",
                                   "Empresa4 Dominio.ObjetosDeValor.Embarcador.Pessoas",
                                   "Empresa2 Dominio.ObjetosDeValor.Embarcador.Pessoas"));
  // The two TransportadoraEmitente members are of the two contracts.
  EXPECT_EQ(wm::MDFe2::soapInfo.members[11].type, &wm::Empresa4::soapInfo);
  // Types are compared by address because both carry the XML name Empresa and a comparison by name
  // could not tell them apart. The indexes 11 and 8 are positions in the member tables, so a
  // member inserted before them shifts what is checked here.
  EXPECT_EQ(wm::MDFeAquaviario2::soapInfo.members[8].type, &wm::Empresa3::soapInfo);
}

// Several modules register the same namespace and name, and a lookup returns the type of whichever
// came first. A reordering of the units changes these answers although each module's own log stays
// the same.
TEST_F(WSMDFe, LookupsAnswerWithTheFirstRegistrant) {
  auto& types = soap::remotableTypes();
  // The first seven cases expect a type of another module even though this one registers the same
  // name as well; the last four are names for which this module's own type is the answer. Suffixes
  // differ between modules: the Empresa found here is wc::Empresa4, while this module registers
  // Empresa3 under that same namespace and name.
  const ft::Lookup cases[] = {
      {"Dominio.ObjetosDeValor.MDFe", "ValePedagio", &wn::ValePedagio2::soapInfo},
      {"Dominio.Enumeradores", "TipoCompraValePedagio", &wn::info::TipoCompraValePedagio},
      {"@message", "StreamBody", &wn::info::StreamBody},
      {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoDocumentoRetorno", &wt::info::TipoDocumentoRetorno},
      {"Dominio.ObjetosDeValor", "Empresa", &wc::Empresa4::soapInfo},
      {"Dominio.Enumeradores", "StatusMDFe", &wc::info::StatusMDFe},
      {"VAV.WebService", "RetornoOfboolean", &wc::RetornoOfboolean2::soapInfo},
      {"Dominio.ObjetosDeValor.MDFe", "CIOT", &wm::CIOT2::soapInfo},
      {"Dominio.ObjetosDeValor.WebService.MDFe", "MDFe", &wm::MDFe2::soapInfo},
      {"Dominio.ObjetosDeValor.MDFe", "ArrayOfValePedagio", &wm::info::ArrayOfValePedagio},
      {"Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfTerminalPorto", &wm::info::ArrayOfTerminalPorto},
  };
  ft::expectLookups(cases);
  // The load service's array of the same name is another type.
  EXPECT_NE(types.find(ft::ns("Dominio.ObjetosDeValor.WebService.Carga"), "ArrayOfValePedagio"),
            &wm::info::ArrayOfValePedagio);

  // The copies declared again match the first registrant's members, flags and values.
  const soap::ClassInfo& a = wm::ValePedagio2::soapInfo;
  // The lookup above answers with the type from wn, so data resolved by name is described by b
  // while code in this module uses a. The two tables have to agree for both to describe the same
  // XML.
  const soap::ClassInfo& b = wn::ValePedagio2::soapInfo;
  // The counts must be known to be equal first, since the loop indexes both member tables with the
  // count of one of them.
  ASSERT_EQ(a.memberCount, b.memberCount);
  for (std::uint16_t i = 0; i < a.memberCount; ++i) {
    EXPECT_STREQ(a.members[i].name, b.members[i].name);
    EXPECT_EQ(a.members[i].flags, b.members[i].flags);
  }
  ASSERT_EQ(wm::info::TipoDocumentoRetorno.count, wt::info::TipoDocumentoRetorno.count);
  // Enumeration values are compared position by position, so the same names in a different order
  // fail as well.
  for (std::uint16_t i = 0; i < wm::info::TipoDocumentoRetorno.count; ++i)
    EXPECT_STREQ(wm::info::TipoDocumentoRetorno.values[i], wt::info::TipoDocumentoRetorno.values[i]);
}

// The copies that the later modules declare again register exactly as the first one did.
TEST_F(WSMDFe, CopiesRegisterLikeTheFirstRegistrant) {
  // The first entry of each group is the registrant that came first and serves as the reference;
  // the others are later copies. StreamBody is the one declared by three modules.
  const std::vector<const soap::TypeInfo*> groups[] = {
      {&wn::info::StreamBody, &wt::info::StreamBody, &wm::info::StreamBody},
      {&wn::ValePedagio2::soapInfo, &wm::ValePedagio2::soapInfo},
      {&wn::ValePedagio::soapInfo, &wm::ValePedagio::soapInfo},
      {&wn::info::TipoCompraValePedagio, &wm::info::TipoCompraValePedagio},
      {&wt::info::TipoDocumentoRetorno, &wm::info::TipoDocumentoRetorno},
  };
  for (const auto& group : groups) {
    soap::TypeRegistration first;
    // Searches by type instead of by name. A lookup by name would return the first registrant for
    // every entry of the group, and the copies could not be seen at all.
    ASSERT_TRUE(soap::remotableTypes().findByType(*group[0], first));
    // Starts at 1 because entry 0 is the reference. The last value of i is the group size minus
    // one, so a group of two compares one copy.
    for (std::size_t i = 1; i < group.size(); ++i) {
      soap::TypeRegistration copy;
      ASSERT_TRUE(soap::remotableTypes().findByType(*group[i], copy)) << first.name;
      // Establishes that the record found really comes from another module; otherwise the
      // equalities below would compare a registration with itself.
      EXPECT_NE(copy.module, first.module);
      EXPECT_EQ(copy.ns, first.ns) << first.name;
      EXPECT_EQ(copy.name, first.name);
      EXPECT_EQ(copy.externalName, first.externalName) << first.name;
      // The kind is read through the type pointer, so a copy described as a class where the first
      // one is an enumeration fails even when the names agree.
      EXPECT_EQ(copy.type->kind, first.type->kind) << first.name;
    }
  }
}

// Initialization has to be repeatable, since a second run that registered again would lengthen the
// log and upset the fixed counts of 206 and 5 calls elsewhere in this suite.
TEST_F(WSMDFe, SecondInitializationRegistersNothing) {
  // The size covers the log of all modules, so a registration that one of these calls triggered in
  // some other unit would be noticed too.
  std::size_t before = soap::callLogSize();
  wm::initialize();
  ic::initialize();
  EXPECT_EQ(soap::callLogSize(), before);
}

// ---- data

std::string write(const soap::Remotable& obj, const char* name) {
  return soap::writeObject(obj, name, ft::ns("Dominio.ObjetosDeValor.WebService.MDFe"));
}

TEST_F(WSMDFe, MDFeAquaviarioRoundTrip) {
  wm::MDFeAquaviario2 sent;
  // Fills the object first; the two setters after it then fix the values that the text searches
  // look for. With the order turned round, fill could overwrite them.
  cv::fill(sent, 4);
  sent.setTipoModalMDFe(wm::TipoModalMDFe::Todos);
  // False is chosen on purpose: the search further down shows that the value is written out and
  // not left off as if it were unset.
  sent.setUsarSeguroCTe(false);
  std::string xml = write(sent, "mdfeAquaviario");
  wm::MDFeAquaviario2 back;
  soap::readObject(xml, back);
  // Compares the two objects member by member, so a value lost or altered on the way through the
  // XML is reported.
  EXPECT_THAT(cv::differences(sent, back), IsEmpty());
  // Writing the object that was read must give the identical text. This also covers what a
  // comparison of values may not show, such as the order of elements.
  EXPECT_EQ(write(back, "mdfeAquaviario"), xml);
  // Group 1 takes the namespace prefix with its colon, or nothing through the empty alternative,
  // and the back reference requires the same prefix on the closing tag. Both the prefixed and the
  // plain form of the element match, but a mixed pair does not.
  EXPECT_TRUE(std::regex_search(xml, std::regex("<(\\w+:|)TipoModalMDFe>Todos</\\1TipoModalMDFe>")));
  EXPECT_TRUE(std::regex_search(xml, std::regex("<(\\w+:|)UsarSeguroCTe>false</\\1UsarSeguroCTe>")));
  // Terminals as TerminalPorto items; the embedded MDF-e's keys as string items.
  EXPECT_TRUE(std::regex_search(xml, std::regex("<(?:\\w+:)?TerminaisDestino[^>]*><(?:\\w+:)?TerminalPorto>")));
  // The part before the first closing bracket skips any attributes of the array element, and the
  // item must follow at once, without white space. This is the item name given by the P row for
  // MDFe2 and ChavesDeCTe.
  EXPECT_TRUE(std::regex_search(xml, std::regex("<(?:\\w+:)?ChavesDeCTe[^>]*><(?:\\w+:)?string>")));
}

// The envelope nests three levels: the return object holds a page, the page holds an array, and
// its items are MDF-e objects with arrays of their own.
TEST_F(WSMDFe, MDFeEnvelopeRoundTrip) {
  wm::RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2 sent;
  cv::fill(sent, 4);
  // Guards the value of the test: with no page or an empty one the round trip would succeed
  // without a single MDF-e in it. The pointer check must come before the next line dereferences
  // it.
  ASSERT_NE(sent.Objeto(), nullptr);
  ASSERT_FALSE(sent.Objeto()->Itens().empty());
  // The root element lies in the service's namespace, not in the MDF-e contract's, which is why
  // the helper above is not used.
  std::string xml = soap::writeObject(sent, "BuscarMDFesResult", ft::ns("VAV.WebService"));
  wm::RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2 back;
  soap::readObject(xml, back);
  EXPECT_THAT(cv::differences(sent, back), IsEmpty());
  EXPECT_TRUE(std::regex_search(xml, std::regex("<(?:\\w+:)?Itens[^>]*><(?:\\w+:)?MDFe>")));
  // The same member kind as ChavesDeCTe but with numbers: its items are named int, as registered
  // for MDFe2 and ProtocolosDeCTe.
  EXPECT_TRUE(std::regex_search(xml, std::regex("<(?:\\w+:)?ProtocolosDeCTe[^>]*><(?:\\w+:)?int>")));

  // The status envelope holds an enumeration: optional, not nillable.
  wm::RetornoOfStatusMDFeCgwIm_SdB2 status;
  status.setObjeto(wm::StatusMDFe::Todos);
  // An exact comparison of the flags, so any further flag next to kOptional fails. Index 3 is the
  // position of the member in the table and moves if one is inserted before it.
  EXPECT_EQ(wm::RetornoOfStatusMDFeCgwIm_SdB2::soapInfo.members[3].flags, soap::kOptional);
  // The enumeration is written as the text of its value name. The root name X is arbitrary here
  // because only the content between the tags is searched for.
  EXPECT_NE(soap::writeObject(status, "X", ft::ns("VAV.WebService")).find(">Todos<"), std::string::npos);
}

// What an MDF-e request frees, in order: the arrays of objects item by item, then the single
// objects in member order.
TEST_F(WSMDFe, RequestsFreeWhatTheyOwnInOrder) {
  // The log outlives the individual tests and blocks, so it is cleared before each scenario;
  // otherwise entries of an earlier one would be compared as well.
  ft::freedLog().clear();
  {
    // The inner braces are what triggers the release: the request is destroyed at the closing one,
    // and the log is read only after that.
    wm::MDFeAquaviario2 aquaviario;
    wm::ArrayOfTerminalPorto destino, origem;
    // The object made by logged enters its label in the log when it is destroyed, so the labels
    // show the order of destruction and not that of creation.
    destino.push_back(ft::logged<wm::TerminalPorto2>("TerminaisDestino[0]"));
    destino.push_back(ft::logged<wm::TerminalPorto2>("TerminaisDestino[1]"));
    origem.push_back(ft::logged<wm::TerminalPorto2>("TerminaisOrigem[0]"));
    // set in another order than the members stand
    aquaviario.setViagem(ft::logged<wm::Viagem2>("Viagem"));
    aquaviario.setTransportadoraEmitente(ft::logged<wm::Empresa3>("TransportadoraEmitente"));
    // The move hands the items over to the request. The local arrays are declared after it and
    // therefore destroyed before it, so an item left behind in origem would be logged ahead of
    // everything else.
    aquaviario.setTerminaisOrigem(std::move(origem));
    aquaviario.setPortoEmbarque(ft::logged<wm::Porto2>("PortoEmbarque"));
    aquaviario.setPortoDesembarque(ft::logged<wm::Porto2>("PortoDesembarque"));
    aquaviario.setOrigem(ft::logged<wm::Localidade2>("Origem"));
    aquaviario.setMDFe(ft::logged<wm::MDFe2>("MDFe"));
    aquaviario.setDestino(ft::logged<wm::Localidade2>("Destino"));
    aquaviario.setTerminaisDestino(std::move(destino));
  }
  // The sequence is not simply the reverse of the setter calls: that would put TerminaisOrigem[0]
  // between PortoEmbarque and TransportadoraEmitente. Both arrays come first, and then Destino,
  // set eighth, precedes Viagem, set first. ElementsAre also demands that each object appears
  // exactly once, so a double release or a leak fails.
  EXPECT_THAT(ft::freedLog(), ElementsAre("TerminaisDestino[0]", "TerminaisDestino[1]", "TerminaisOrigem[0]", "Destino", "MDFe",
                                 "Origem", "PortoDesembarque", "PortoEmbarque", "TransportadoraEmitente", "Viagem"));

  ft::freedLog().clear();
  {
    // The same rule for a request with three arrays of objects and one single object. The vehicle
    // is set first and freed last.
    wm::MDFeManual2 manual;
    manual.setVeiculo(ft::logged<wm::Veiculo2>("Veiculo"));
    wm::ArrayOfMotorista motoristas;
    motoristas.push_back(ft::logged<wm::Motorista2>("Motoristas[0]"));
    manual.setMotoristas(std::move(motoristas));
    wm::ArrayOfValePedagio vales;
    vales.push_back(ft::logged<wm::ValePedagio2>("ListaValePedagio[0]"));
    vales.push_back(nullptr);  // an empty slot frees nothing
    manual.setListaValePedagio(std::move(vales));
    wm::ArrayOfCIOT ciot;
    ciot.push_back(ft::logged<wm::CIOT2>("ListaCIOT[0]"));
    manual.setListaCIOT(std::move(ciot));
    // An array of plain integers owns no objects, so it leaves no trace in the log.
    manual.setProtocolosDasCargas({1, 2});
  }
  // Four entries for four objects: the null second slot of ListaValePedagio adds none and does not
  // stop the release of the members after it.
  EXPECT_THAT(ft::freedLog(), ElementsAre("ListaCIOT[0]", "ListaValePedagio[0]", "Motoristas[0]", "Veiculo"));

  // Empty arrays: only the vehicle is freed.
  ft::freedLog().clear();
  {
    wm::MDFeManual2 manual;
    // Here the array is set but has no items, which is a different case from ListaValePedagio and
    // ProtocolosDasCargas, never set in this block; both must leave the log untouched.
    manual.setListaCIOT({});
    manual.setMotoristas({});
    manual.setVeiculo(ft::logged<wm::Veiculo2>("Veiculo"));
  }
  EXPECT_THAT(ft::freedLog(), ElementsAre("Veiculo"));
}

// ---- the NF-e lookup service

TEST_F(WSMDFe, InvoiceCareServicesRegistersFiveCalls) {
  std::vector<std::string> got;
  // Collects the whole log of the module, so the comparison below also proves that nothing beyond
  // the five calls is registered.
  for (auto& c : ft::moduleCalls("InvoiceCareServices1")) got.push_back(c.str());
  EXPECT_THAT(got, ElementsAre("RegisterInterface(InvoiceCareServicesSoap, http://tempuri.org/, utf-8, , )",
                               "RegisterDefaultSOAPAction(InvoiceCareServicesSoap, http://tempuri.org/%operationName%)",
                               "RegisterInvokeOptions(InvoiceCareServicesSoap, ioDocument)",
                               "RegisterXSInfo(ObterDadosNFeResult, http://tempuri.org/, ObterDadosNFeResult, )",
                               "RegisterXSInfo(ObterListagemNFeResult, http://tempuri.org/, ObterListagemNFeResult, )"));
  const soap::InterfaceInfo& intf = ic::interfaces::InvoiceCareServicesSoap;
  // Converting to std::string makes this a comparison of the characters; two plain character
  // pointers would be compared by address.
  EXPECT_EQ(std::string(intf.guid), "{FD8528D2-28B5-6B58-DB7B-2B480F856475}");
  EXPECT_EQ(soap::invokableRegistry().soapAction(intf, "ObterListagemNFe"), "http://tempuri.org/ObterListagemNFe");
  EXPECT_EQ(soap::invokableRegistry().soapAction(intf, "ObterDadosNFe"), "http://tempuri.org/ObterDadosNFe");
  // The result types are found under the bare tempuri namespace, given by the library constant,
  // because they belong to the service itself and not to a data contract.
  EXPECT_EQ(soap::remotableTypes().find(std::string(soap::ns::kTempuri), "ObterListagemNFeResult"),
            &ic::info::ObterListagemNFeResult);

  // tipoNfe travels as an integer, the rest as text, under the declared names.
  std::string user = "u", password = "p", periodo = "12/2026";
  // The variable's type has to fit the operation's declared parameter, since the argument array
  // passes only an untyped address.
  std::int32_t tipo = 2;
  // One pointer per parameter, in the order the operation declares them; the names play no part in
  // the assignment. The variables have to stay alive until writeRequest has read them.
  const void* args[] = {&user, &password, &tipo, &periodo};
  soap::Request r = soap::writeRequest(intf, *intf.find("ObterListagemNFe"), args);
  EXPECT_EQ(r.action, "http://tempuri.org/ObterListagemNFe");
  // Each fragment runs from the opening tag to the next opening bracket, so it fixes the complete
  // value: 2 matches, 20 would not. Upper and lower case matter as well, as userName and Password
  // show.
  for (const char* wire : {"<userName>u<", "<Password>p<", "<tipoNfe>2<", "<PeriodoMesAno>12/2026<"})
    EXPECT_NE(r.body.find(wire), std::string::npos) << wire << r.body;
  // The value is itself markup, which is the difficult case for a text result: it has to come back
  // as characters and must not be taken for child elements of the response.
  std::string text = "<nfe/>";
  std::string response = soap::writeResponse(intf, *intf.find("ObterDadosNFe"), &text);
  std::string read;
  // The read direction also works through an untyped address: the result is stored in the
  // std::string passed here, which therefore has to match the operation's result type.
  soap::readResponse(response, intf, *intf.find("ObterDadosNFe"), &read);
  EXPECT_EQ(read, text);
}

}  // namespace
