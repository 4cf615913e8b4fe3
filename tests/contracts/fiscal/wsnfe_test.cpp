// The NF-e document service module: its whole registration sequence, the lookups it leaves
// behind beside the transport module's, its own contracts' presence flags and ownership, and
// requests of INFe written and read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "contract_values.h"
#include "contracts/WSCargas.h"
#include "contracts/WSNFe.h"
#include "contracts/unit_order.h"
#include "fiscal_support.h"
#include "soap/message.h"
#include "soap/registry.h"

namespace soap = kevra::soap;
namespace wn = kevra::contracts::WSNFe;
namespace wc = kevra::contracts::WSCargas;
namespace cv = kevra::contract_values;
namespace ft = kevra::fiscal_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Fixture without state of its own: the tests share the process-wide call log and type registries
// that the suite setup fills, and they read them without clearing them. Within this namespace the
// plain name WSNFe means this class, so the contract module has to be reached through the alias
// wn.
class WSNFe : public ::testing::Test {
 protected:
  // GoogleTest runs this once, before the first test of the suite. It initialises the contract
  // units together rather than this module alone, because the lookup tests depend on the transport
  // module having registered its shared types ahead of this one. Without it the call log would
  // hold nothing from the module for the tests to compare.
  static void SetUpTestSuite() { kevra::contracts::initializeUnits(); }
};

// The first three calls logged for the module must be the ones for the interface itself. The next
// test relies on this, as it starts reading operations at index 3.
TEST_F(WSNFe, InterfaceRegistrationComesFirst) {
  auto calls = ft::moduleCalls("WSNFe");
  // Fatal on purpose: with fewer than three calls the indexing below would run past the end of the
  // vector. It is a lower bound because the operations and the types are logged under the same
  // module name.
  ASSERT_GE(calls.size(), 3u);
  // A logged call is compared as text, with its arguments separated by commas. An argument that
  // was passed empty shows up as nothing between two commas, which is why this string ends in two
  // blanks.
  EXPECT_EQ(calls[0].str(), "RegisterInterface(INFe, http://tempuri.org/, utf-8, , )");
  EXPECT_EQ(calls[1].str(), "RegisterDefaultSOAPAction(INFe, http://tempuri.org/INFe/%operationName%)");
  EXPECT_EQ(calls[2].str(), "RegisterInvokeOptions(INFe, ioDocument)");
  EXPECT_EQ(std::string(wn::interfaces::INFe.guid), "{962A44B6-80C1-3A54-84D7-09A893F36BCC}");
  // The default action registered above is a template. For BuscarCanhoto the registry replaces the
  // operationName placeholder with the operation's name, and this checks the result of that
  // replacement and not just the stored pattern.
  EXPECT_EQ(soap::invokableRegistry().soapAction(wn::interfaces::INFe, "BuscarCanhoto"),
            "http://tempuri.org/INFe/BuscarCanhoto");
}

// Each operation in method order with the parameters it registers, in registration order (its
// result element always last). Integers and the decimal taraContainer are never registered.
TEST_F(WSNFe, MethodAndParameterRegistrations) {
  // One row of the table: the operation's name and the parameters that appear in the log for it.
  // The result element is left out because the loop below adds it to every row, and parameters
  // that are not registered must be left out too.
  struct Op {
    const char* name;
    std::vector<std::string> registered;
  };
  // The row order matters twice: it gives the order of the expected calls, and row i is later
  // compared with entry i of the interface's operation table. An operation added here also changes
  // the totals of 34 and 82 checked further down.
  const Op ops[] = {
      {"BuscarNotasFiscaisVinculadas", {"chaveCTe"}},
      {"EnviarStreamImagemCanhoto", {"imagem"}},
      {"EnviarImagemCanhotoLeituraOCR", {"tokenImagem"}},
      {"EnviarImagemCanhoto",
       {"latitude", "longitude", "tokenImagem", "dataEntregaNotaCliente", "chaveNFe", "cnpjCpfEmissor"}},
      {"BuscarCargasAguardandoNotasFiscais", {"codigoTipoOperacao"}},
      {"ConfirmarRecebimentoCargaAguardandoNotasFiscais", {"protocolo"}},
      {"EnviarArquivoXMLNFe", {"arquivo"}},
      {"IntegrarNotasFiscais", {"protocolo", "TokensXMLNotasFiscais"}},
      {"IntegrarNotasFiscaisComAverbacaoeValePedagio", {"protocolo", "TokensXMLNotasFiscais", "Averbacao", "ValePedagio"}},
      {"IntegrarNotaFiscal", {"tokenXML"}},
      {"InformarCancelamentoNotaFiscal", {}},
      {"IntegrarNotaFiscalPorPedido", {"Pedido", "TokenXMLNotaFiscal"}},
      {"SolicitarNotasFiscais", {}},
      {"BuscarCanhotosAvulsos", {}},
      {"BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario", {}},
      {"ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario", {}},
      {"ExcluirNotaFiscalPorChave", {"protocolo", "chaveNFe"}},
      {"ExcluirNotaFiscal", {"protocolo"}},
      {"RemoverNotaFiscal", {"notaFiscal"}},
      {"InformarNotasFiscaisPorNumeroControle", {"notasFiscais", "NumeroControle"}},
      {"InformarDadosContabeisNotaFiscal", {"notasFiscais"}},
      {"IntegrarDadosNotasFiscais", {"protocolo", "notasFiscais"}},
      {"EnviarStreamImagemOcorrencia", {"imagem"}},
      {"EnviarDigitalizacaoCanhoto", {"canhotoIntegracao"}},
      {"EnviarImagemOcorrencia", {"tokenImagem"}},
      {"BuscarCanhotosNotasFiscaisDigitalizados", {}},
      {"ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais", {}},
      {"BuscarCanhoto", {}},
      {"BuscarCanhotoPorChaveNFe", {"chaveNFe"}},
      {"SolicitarCancelamentoDoPedido", {"motivoDoCancelamento"}},
      {"EnvioNFeColeta", {"numeroOS", "numeroContainer", "listaLacres", "listaChaves"}},
      {"BuscarNotasPorNumeroCarga",
       {"numerosCarga", "dataCriacaoCargaInicial", "dataCriacaoCargaFinal", "codigoIntegracaoFilial", "destinatario",
        "codigoTipoOperacao"}},
      {"EnviarXMLNotaFiscal", {"arquivo"}},
      {"VincularNotaFiscal", {"protocolo", "listaNotasFiscaisChaves"}},
  };
  // Namespace and item name of the registered parameters that are not strings or date-times.
  const std::string nfe = ft::ns("Dominio.ObjetosDeValor.Embarcador.NFe");
  // Kept in a variable, like the NFe one, because several entries of the table below share it.
  const std::string carga = ft::ns("Dominio.ObjetosDeValor.WebService.Carga");
  // The first string is the namespace, the second the item name, which is left empty for anything
  // that is not an array. The key is the parameter name alone, so a name used by several
  // operations, such as protocolo or notasFiscais, has to have the same type in all of them. A
  // second type under the same name would need a key that includes the operation.
  const std::map<std::string, std::pair<std::string, std::string>> typed = {
      {"protocolo", {carga, ""}},
      {"TokensXMLNotasFiscais", {nfe, "TokenNF"}},
      {"Averbacao", {ft::ns("Dominio.ObjetosDeValor.Embarcador.Carga"), ""}},
      {"ValePedagio", {ft::ns("Dominio.ObjetosDeValor.MDFe"), ""}},
      {"tokenXML", {nfe, ""}},
      {"TokenXMLNotaFiscal", {nfe, ""}},
      {"Pedido", {carga, ""}},
      {"notaFiscal", {carga, ""}},
      {"notasFiscais", {nfe, "NotaFiscal"}},
      {"canhotoIntegracao", {nfe, ""}},
      {"listaLacres", {ft::ns("@arrays"), "string"}},
      {"listaChaves", {ft::ns("@arrays"), "string"}},
      {"numerosCarga", {ft::ns("@arrays"), "string"}},
      {"listaNotasFiscaisChaves", {nfe, "NotaFiscalChave"}},
      {"imagem", {ft::ns("@message"), ""}},
      {"arquivo", {ft::ns("@message"), ""}},
  };
  // Builds the options text of a call. An empty namespace gives an empty text, a namespace alone
  // gives a bracket with just the Namespace entry, and an array adds its item name: for
  // TokensXMLNotasFiscais the bracket holds the NFe namespace followed by ArrayItemName with
  // TokenNF.
  auto info = [](const std::string& ns, const std::string& item) {
    // An explicit std::string is returned so that this branch and the last one deduce the same
    // return type; a lambda with two different deduced types does not compile.
    if (ns.empty()) return std::string();
    std::string s = "[Namespace=\"" + ns + "\"";
    if (!item.empty()) s += ", ArrayItemName=\"" + item + "\"";
    return s + "]";
  };
  // Each operation contributes one method call, one call for each registered parameter and one for
  // its result. BuscarNotasFiscaisVinculadas therefore gives three lines: the method, chaveCTe and
  // the result. An operation with an empty list, such as BuscarCanhoto, gives two.
  std::vector<std::string> expected;
  for (const Op& op : ops) {
    std::string n = op.name;
    // The return name is the operation's name with Result appended, and the same composed name
    // must come back as the last parameter registered for the operation.
    expected.push_back("RegisterMethodInfo(INFe, " + n + ", , [ReturnName=\"" + n + "Result\"], 5)");
    for (const std::string& p : op.registered) {
      // A name that is missing from the table is a string or a date-time. Those are registered
      // with an empty options text, so a mistyped key in the table would show up here as a
      // mismatch in the options.
      auto t = typed.find(p);
      std::string i = t == typed.end() ? "" : info(t->second.first, t->second.second);
      // The two upload parameters, which belong to the message namespace, are registered with
      // flags 0, and every other parameter with 4. The test goes by name, so a new upload
      // parameter with another name would have to be added to this condition.
      int flags = p == "imagem" || p == "arquivo" ? 0 : 4;
      expected.push_back("RegisterParamInfo(INFe, " + n + ", " + p + ", , " + i + ", " + std::to_string(flags) + ")");
    }
    // All 34 results carry the same service namespace and no item name, whatever the operation
    // returns, because the envelopes are classes and not arrays.
    expected.push_back("RegisterParamInfo(INFe, " + n + ", " + n + "Result, , " + info(ft::ns("VAV.WebService"), "") + ", 4)");
  }
  auto calls = ft::moduleCalls("WSNFe");
  // The slice read below runs from index 3 over the 116 expected calls, so at least 119 must be
  // present. More are normal, since the module's type registrations are in the same log; those are
  // checked by the next test.
  ASSERT_GE(calls.size(), 3 + expected.size());
  // The slice is turned to text before the comparison so that a mismatch prints the two calls in
  // readable form.
  std::vector<std::string> got;
  for (std::size_t i = 3; i < 3 + expected.size(); ++i) got.push_back(calls[i].str());
  EXPECT_THAT(got, ElementsAreArray(expected));
  // Guards the table itself: 34 method calls, and 82 parameter calls made up of 48 listed
  // parameters and 34 results. Without it, a row dropped from the table could go unnoticed if the
  // module dropped the same operation at the end.
  EXPECT_EQ(expected.size(), 34u + 82u);
  // The operations' signatures: every parameter a constant input.
  ASSERT_EQ(wn::interfaces::INFe.opCount, 34);
  // The operation count was asserted fatally just before, which keeps the index inside the
  // interface's table. Names are compared position by position, so both tables must have the same
  // order.
  for (std::uint16_t i = 0; i < 34; ++i) {
    EXPECT_EQ(std::string(wn::interfaces::INFe.ops[i].name), ops[i].name);
    // This walks the full signature, including the integers and the decimal that have no
    // registration call and so do not occur in the table above. EnviarImagemCanhoto, for instance,
    // lists six registered parameters but takes ten. The operation's name is printed on failure
    // because the index alone says little.
    for (std::uint16_t p = 0; p < wn::interfaces::INFe.ops[i].paramCount; ++p)
      EXPECT_EQ(wn::interfaces::INFe.ops[i].params[p].mode, soap::ParamMode::Const) << ops[i].name;
  }
}

// The 286 type registrations in the order of the module's three procedures.
TEST_F(WSNFe, TypeRegistrationsCallByCall) {
  const std::vector<ft::TypeCall> expected = {
      // first procedure (107)
      {'I', "ArrayOfNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe", "ArrayOfNotaFiscal"},
      {'I', "ArrayOfNotaFiscalChave", "Dominio.ObjetosDeValor.Embarcador.NFe", "ArrayOfNotaFiscalChave"},
      {'I', "ArrayOfCanhoto", "Dominio.ObjetosDeValor.Embarcador.NFe", "ArrayOfCanhoto"},
      {'I', "ArrayOfVolume", "Dominio.ObjetosDeValor.Embarcador.NFe", "ArrayOfVolume"},
      {'I', "ArrayOfCanhotoAvulso", "Dominio.ObjetosDeValor.Embarcador.NFe", "ArrayOfCanhotoAvulso"},
      {'I', "ArrayOfTokenNF", "Dominio.ObjetosDeValor.Embarcador.NFe", "ArrayOfTokenNF"},
      {'I', "ArrayOfProtocolos", "Dominio.ObjetosDeValor.WebService.Carga", "ArrayOfProtocolos"},
      {'I', "ArrayOfNotaFiscal2", "Dominio.ObjetosDeValor.WebService.Carga", "ArrayOfNotaFiscal"},
      {'I', "ArrayOfComponenteAdicional", "Dominio.ObjetosDeValor.Embarcador.Frete", "ArrayOfComponenteAdicional"},
      {'I', "ArrayOfDadosNotaFiscal", "Dominio.ObjetosDeValor.WebService.NFe", "ArrayOfDadosNotaFiscal"},
      {'I', "TipoTomador", "Dominio.Enumeradores", "TipoTomador"},
      {'I', "TipoPropostaFeeder", "Dominio.Enumeradores", "TipoPropostaFeeder"},
      {'I', "UnidadeMedida", "Dominio.Enumeradores", "UnidadeMedida"},
      {'I', "TipoPessoa", "Dominio.Enumeradores", "TipoPessoa"},
      {'I', "StatusNfe", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "StatusNfe"},
      {'I', "TipoComponenteFrete", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoComponenteFrete"},
      {'I', "RetornoSolicitacaoCancelamento", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "RetornoSolicitacaoCancelamento"},
      {'I', "TipoDocumentoAverbacao", "Dominio.Enumeradores", "TipoDocumentoAverbacao"},
      {'I', "TipoPagamento", "Dominio.Enumeradores", "TipoPagamento"},
      {'I', "FormaAverbacaoCTE", "Dominio.Enumeradores", "FormaAverbacaoCTE"},
      {'I', "TipoProprietarioVeiculo", "Dominio.Enumeradores", "TipoProprietarioVeiculo"},
      {'I', "TipoCompraValePedagio", "Dominio.Enumeradores", "TipoCompraValePedagio"},
      {'I', "ArrayOfDadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "ArrayOfDadosBancarios"},
      {'I', "ArrayOfTipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfTipoOperacao"},
      {'I', "ArrayOfModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfModeloVeicular"},
      {'I', "DirecaoViagemMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "DirecaoViagemMultimodal"},
      {'I', "TipoCobrancaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCobrancaMultimodal"},
      {'I', "TipoPropostaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPropostaMultimodal"},
      {'I', "ModalPropostaMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ModalPropostaMultimodal"},
      {'I', "TipoContaBanco", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoContaBanco"},
      {'I', "TipoModeloVeicularCarga", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoModeloVeicularCarga"},
      {'I', "RegimeTributario", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "RegimeTributario"},
      {'I', "TipoEmissaoCTeDocumentos", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoEmissaoCTeDocumentos"},
      {'I', "ParametroRateioFormula", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ParametroRateioFormula"},
      {'I', "TipoServicoMultimodal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoServicoMultimodal"},
      {'I', "IndicadorIE", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "IndicadorIE"},
      {'I', "TipoPropriedadeContainer", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPropriedadeContainer"},
      {'C', "Certificado2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Certificado"},
      {'C', "Certificado", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Certificado"},
      {'I', "StreamBody", "@message", "StreamBody"},
      {'C', "PaginacaoOfProtocolosVQbIXuKl2", "VAV.WebService", "PaginacaoOfProtocolosVQbIXuKl"},
      {'P', "PaginacaoOfProtocolosVQbIXuKl2", "Itens", "Protocolos"},
      {'C', "PaginacaoOfProtocolosVQbIXuKl", "VAV.WebService", "PaginacaoOfProtocolosVQbIXuKl"},
      {'C', "PaginacaoOfNotaFiscal6G1AQy_Sx2", "VAV.WebService", "PaginacaoOfNotaFiscal6G1AQy_Sx"},
      {'P', "PaginacaoOfNotaFiscal6G1AQy_Sx2", "Itens", "NotaFiscal"},
      {'C', "PaginacaoOfNotaFiscal6G1AQy_Sx", "VAV.WebService", "PaginacaoOfNotaFiscal6G1AQy_Sx"},
      {'C', "PaginacaoOfCanhoto6G1AQy_Sx2", "VAV.WebService", "PaginacaoOfCanhoto6G1AQy_Sx"},
      {'P', "PaginacaoOfCanhoto6G1AQy_Sx2", "Itens", "Canhoto"},
      {'C', "PaginacaoOfCanhoto6G1AQy_Sx", "VAV.WebService", "PaginacaoOfCanhoto6G1AQy_Sx"},
      {'C', "PaginacaoOfCanhotoAvulso6G1AQy_Sx2", "VAV.WebService", "PaginacaoOfCanhotoAvulso6G1AQy_Sx"},
      {'P', "PaginacaoOfCanhotoAvulso6G1AQy_Sx2", "Itens", "CanhotoAvulso"},
      {'C', "PaginacaoOfCanhotoAvulso6G1AQy_Sx", "VAV.WebService", "PaginacaoOfCanhotoAvulso6G1AQy_Sx"},
      {'C', "PaginacaoOfDadosNotaFiscalgj5B5PAD2", "VAV.WebService", "PaginacaoOfDadosNotaFiscalgj5B5PAD"},
      {'P', "PaginacaoOfDadosNotaFiscalgj5B5PAD2", "Itens", "DadosNotaFiscal"},
      {'C', "PaginacaoOfDadosNotaFiscalgj5B5PAD", "VAV.WebService", "PaginacaoOfDadosNotaFiscalgj5B5PAD"},
      {'C', "DadosBancarios2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "DadosBancarios"},
      {'C', "DadosBancarios", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "DadosBancarios"},
      {'C', "Banco2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Banco"},
      {'C', "Banco", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Banco"},
      {'C', "GrupoPessoa2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "GrupoPessoa"},
      {'P', "GrupoPessoa2", "ModelosVeiculares", "ModeloVeicular"},
      {'P', "GrupoPessoa2", "TiposOperacaoes", "TipoOperacao"},
      {'C', "GrupoPessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "GrupoPessoa"},
      {'C', "MesoRegiao2", "Dominio.ObjetosDeValor.WebService", "MesoRegiao"},
      {'C', "MesoRegiao", "Dominio.ObjetosDeValor.WebService", "MesoRegiao"},
      {'C', "Empresa3", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa"},
      {'C', "Empresa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa"},
      {'C', "EnderecoDadosComplementares2", "Dominio.ObjetosDeValor.Embarcador.Localidade", "EnderecoDadosComplementares"},
      {'C', "EnderecoDadosComplementares", "Dominio.ObjetosDeValor.Embarcador.Localidade", "EnderecoDadosComplementares"},
      {'C', "Endereco2", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Endereco"},
      {'C', "Endereco", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Endereco"},
      {'I', "ArrayOfstring", "@arrays", "ArrayOfstring"},
      {'C', "Localidade2", "Dominio.ObjetosDeValor", "Localidade"},
      {'C', "Localidade", "Dominio.ObjetosDeValor", "Localidade"},
      {'C', "Regiao2", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Regiao"},
      {'C', "Regiao", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Regiao"},
      {'C', "Pais2", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Pais"},
      {'C', "Pais", "Dominio.ObjetosDeValor.Embarcador.Localidade", "Pais"},
      {'C', "TipoComunicacaoRastreador2", "Dominio.ObjetosDeValor.Embarcador.Frota", "TipoComunicacaoRastreador"},
      {'C', "TipoComunicacaoRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota", "TipoComunicacaoRastreador"},
      {'C', "DadosNotaFiscal2", "Dominio.ObjetosDeValor.WebService.NFe", "DadosNotaFiscal"},
      {'C', "DadosNotaFiscal", "Dominio.ObjetosDeValor.WebService.NFe", "DadosNotaFiscal"},
      {'C', "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2", "VAV.WebService", "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU"},
      {'C', "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU", "VAV.WebService", "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU"},
      {'C', "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", "VAV.WebService", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU"},
      {'C', "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU", "VAV.WebService", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU"},
      {'C', "RetornoOfint2", "VAV.WebService", "RetornoOfint"},
      {'C', "RetornoOfint", "VAV.WebService", "RetornoOfint"},
      {'C', "RetornoOfstring2", "VAV.WebService", "RetornoOfstring"},
      {'C', "RetornoOfstring", "VAV.WebService", "RetornoOfstring"},
      {'C', "RetornoOfboolean2", "VAV.WebService", "RetornoOfboolean"},
      {'C', "RetornoOfboolean", "VAV.WebService", "RetornoOfboolean"},
      {'C', "Componente2", "Dominio.ObjetosDeValor.Embarcador.Frete", "Componente"},
      {'C', "Componente", "Dominio.ObjetosDeValor.Embarcador.Frete", "Componente"},
      {'C', "Protocolos4", "Dominio.ObjetosDeValor.WebService.Carga", "Protocolos"},
      {'C', "Protocolos", "Dominio.ObjetosDeValor.WebService.Carga", "Protocolos"},
      {'C', "RetornoOfCanhotoNotaFiscal6G1AQy_Sx2", "VAV.WebService", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx"},
      {'C', "RetornoOfCanhotoNotaFiscal6G1AQy_Sx", "VAV.WebService", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx"},
      {'C', "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", "VAV.WebService", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX"},
      {'C', "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", "VAV.WebService", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX"},
      {'C', "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2", "VAV.WebService", "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU"},
      {'C', "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU", "VAV.WebService", "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU"},
      {'C', "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU2", "VAV.WebService", "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU"},
      {'C', "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU", "VAV.WebService", "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU"},
      {'C', "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU2", "VAV.WebService", "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU"},
      {'C', "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU", "VAV.WebService", "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU"},
      {'C', "CanhotoNotaFiscal2", "Dominio.ObjetosDeValor.Embarcador.NFe", "CanhotoNotaFiscal"},
      // second procedure (106)
      {'C', "CanhotoNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.NFe", "CanhotoNotaFiscal"},
      {'C', "NotaFiscalContabilizacao2", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscalContabilizacao"},
      {'C', "NotaFiscalContabilizacao", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscalContabilizacao"},
      {'I', "TipoCanhoto", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCanhoto"},
      {'I', "ClassificacaoNFe", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ClassificacaoNFe"},
      {'I', "SituacaoDigitalizacaoCanhoto", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoDigitalizacaoCanhoto"},
      {'C', "ComponenteAdicional2", "Dominio.ObjetosDeValor.Embarcador.Frete", "ComponenteAdicional"},
      {'C', "ComponenteAdicional", "Dominio.ObjetosDeValor.Embarcador.Frete", "ComponenteAdicional"},
      {'C', "FreteValor2", "Dominio.ObjetosDeValor.Embarcador.Frete", "FreteValor"},
      {'P', "FreteValor2", "ComponentesAdicionais", "ComponenteAdicional"},
      {'C', "FreteValor", "Dominio.ObjetosDeValor.Embarcador.Frete", "FreteValor"},
      {'C', "ValePedagio2", "Dominio.ObjetosDeValor.MDFe", "ValePedagio"},
      {'C', "ValePedagio", "Dominio.ObjetosDeValor.MDFe", "ValePedagio"},
      {'C', "ISS2", "Dominio.ObjetosDeValor.Embarcador.ISS", "ISS"},
      {'C', "ISS", "Dominio.ObjetosDeValor.Embarcador.ISS", "ISS"},
      {'C', "Lote2", "Dominio.ObjetosDeValor.Embarcador.NFe", "Lote"},
      {'C', "Lote", "Dominio.ObjetosDeValor.Embarcador.NFe", "Lote"},
      {'C', "Volume2", "Dominio.ObjetosDeValor.Embarcador.NFe", "Volume"},
      {'C', "Volume", "Dominio.ObjetosDeValor.Embarcador.NFe", "Volume"},
      {'C', "Equipamento2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Equipamento"},
      {'C', "Equipamento", "Dominio.ObjetosDeValor.Embarcador.Frota", "Equipamento"},
      {'C', "ICMS2", "Dominio.ObjetosDeValor.Embarcador.ICMS", "ICMS"},
      {'C', "ICMS", "Dominio.ObjetosDeValor.Embarcador.ICMS", "ICMS"},
      {'I', "SituacaoCanhoto", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoCanhoto"},
      {'C', "CanhotoAvulso2", "Dominio.ObjetosDeValor.Embarcador.NFe", "CanhotoAvulso"},
      {'C', "CanhotoAvulso", "Dominio.ObjetosDeValor.Embarcador.NFe", "CanhotoAvulso"},
      {'C', "Canhoto2", "Dominio.ObjetosDeValor.Embarcador.NFe", "Canhoto"},
      {'C', "Canhoto", "Dominio.ObjetosDeValor.Embarcador.NFe", "Canhoto"},
      {'I', "TipoPropriedadeVeiculo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPropriedadeVeiculo"},
      {'I', "TipoRodado", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoRodado"},
      {'I', "TipoCarroceria", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoCarroceria"},
      {'I', "TipoParentesco", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoParentesco"},
      {'I', "TipoMotorista", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoMotorista"},
      {'I', "TipoServicoCarga", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoServicoCarga"},
      {'I', "TipoEmbarcacao", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoEmbarcacao"},
      {'I', "TipoInclusaoPedagioBaseCalculoICMS", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoInclusaoPedagioBaseCalculoICMS"},
      {'C', "Empresa4", "Dominio.ObjetosDeValor", "Empresa"},
      {'C', "Empresa2", "Dominio.ObjetosDeValor", "Empresa"},
      {'I', "ModoCompraValePedagioTarget", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ModoCompraValePedagioTarget"},
      {'I', "TipoNotaFiscalIntegrada", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoNotaFiscalIntegrada"},
      {'C', "TokenNF2", "Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF"},
      {'C', "TokenNF", "Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF"},
      {'C', "NotaFiscalChave2", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscalChave"},
      {'C', "NotaFiscalChave", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscalChave"},
      {'I', "EstadoCivil", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "EstadoCivil"},
      {'I', "TipoFilial", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoFilial"},
      {'I', "SituacaoFilial", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoFilial"},
      {'I', "ModalidadePagamentoFrete", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ModalidadePagamentoFrete"},
      {'I', "TipoFavorecidoCIOT", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoFavorecidoCIOT"},
      {'I', "TipoPagamentoCIOT", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoPagamentoCIOT"},
      {'C', "Pessoa2", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Pessoa"},
      {'C', "Pessoa", "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Pessoa"},
      {'I', "TipoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoVeiculo"},
      {'C', "Marca2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Marca"},
      {'C', "Marca", "Dominio.ObjetosDeValor.Embarcador.Frota", "Marca"},
      {'I', "Escolaridade", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "Escolaridade"},
      {'I', "TipoOperacaoNotaFiscal", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoOperacaoNotaFiscal"},
      {'I', "UsoMaterial", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "UsoMaterial"},
      {'I', "SituacaoNFeSefaz", "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "SituacaoNFeSefaz"},
      {'C', "Organizacao2", "Dominio.ObjetosDeValor.WebService.Pedido", "Organizacao"},
      {'C', "Organizacao", "Dominio.ObjetosDeValor.WebService.Pedido", "Organizacao"},
      {'C', "Filiais2", "Dominio.ObjetosDeValor.WebService.Pedido", "Filiais"},
      {'C', "Filiais", "Dominio.ObjetosDeValor.WebService.Pedido", "Filiais"},
      {'I', "ArrayOfOrganizacao", "Dominio.ObjetosDeValor.WebService.Pedido", "ArrayOfOrganizacao"},
      {'I', "ArrayOfProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido", "ArrayOfProduto"},
      {'C', "NotaFiscal3", "Dominio.ObjetosDeValor.WebService.Carga", "NotaFiscal"},
      {'P', "NotaFiscal3", "Produtos", "Produto"},
      {'C', "NotaFiscal", "Dominio.ObjetosDeValor.WebService.Carga", "NotaFiscal"},
      {'C', "PlanoDeConta2", "Dominio.ObjetosDeValor.Embarcador.Financeiro", "PlanoDeConta"},
      {'C', "PlanoDeConta", "Dominio.ObjetosDeValor.Embarcador.Financeiro", "PlanoDeConta"},
      {'C', "CentroResultado2", "Dominio.ObjetosDeValor.Embarcador.Financeiro", "CentroResultado"},
      {'C', "CentroResultado", "Dominio.ObjetosDeValor.Embarcador.Financeiro", "CentroResultado"},
      {'I', "ArrayOfFiliais", "Dominio.ObjetosDeValor.WebService.Pedido", "ArrayOfFiliais"},
      {'C', "EnderecoProduto2", "Dominio.ObjetosDeValor.Embarcador.Produtos", "EnderecoProduto"},
      {'C', "EnderecoProduto", "Dominio.ObjetosDeValor.Embarcador.Produtos", "EnderecoProduto"},
      {'C', "Filial2", "Dominio.ObjetosDeValor.Embarcador.Filial", "Filial"},
      {'C', "Filial", "Dominio.ObjetosDeValor.Embarcador.Filial", "Filial"},
      {'I', "ArrayOfEquipamento", "Dominio.ObjetosDeValor.Embarcador.Frota", "ArrayOfEquipamento"},
      {'C', "SegmentoVeiculo2", "Dominio.ObjetosDeValor.Embarcador.Frota", "SegmentoVeiculo"},
      {'C', "SegmentoVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", "SegmentoVeiculo"},
      {'C', "TecnologiaRastreador2", "Dominio.ObjetosDeValor.Embarcador.Frota", "TecnologiaRastreador"},
      {'C', "TecnologiaRastreador", "Dominio.ObjetosDeValor.Embarcador.Frota", "TecnologiaRastreador"},
      {'I', "ArrayOfVeiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", "ArrayOfVeiculo"},
      {'C', "Modelo2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Modelo"},
      {'C', "Modelo", "Dominio.ObjetosDeValor.Embarcador.Frota", "Modelo"},
      {'C', "Proprietario2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Proprietario"},
      {'C', "Proprietario", "Dominio.ObjetosDeValor.Embarcador.Frota", "Proprietario"},
      {'C', "MarcaProduto2", "Dominio.ObjetosDeValor.Embarcador.Pedido", "MarcaProduto"},
      {'C', "MarcaProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido", "MarcaProduto"},
      {'I', "ArrayOfProdutoDivisaoCapacidade", "Dominio.ObjetosDeValor.Embarcador.Pedido", "ArrayOfProdutoDivisaoCapacidade"},
      {'C', "LinhaSeparacao2", "Dominio.ObjetosDeValor.Embarcador.Pedido", "LinhaSeparacao"},
      {'C', "LinhaSeparacao", "Dominio.ObjetosDeValor.Embarcador.Pedido", "LinhaSeparacao"},
      {'C', "FinalidadeProduto2", "Dominio.ObjetosDeValor.Embarcador.Pedido", "FinalidadeProduto"},
      {'C', "FinalidadeProduto", "Dominio.ObjetosDeValor.Embarcador.Pedido", "FinalidadeProduto"},
      {'C', "ProdutoDivisaoCapacidade2", "Dominio.ObjetosDeValor.Embarcador.Pedido", "ProdutoDivisaoCapacidade"},
      {'C', "ProdutoDivisaoCapacidade", "Dominio.ObjetosDeValor.Embarcador.Pedido", "ProdutoDivisaoCapacidade"},
      {'I', "ArrayOfLote", "Dominio.ObjetosDeValor.Embarcador.NFe", "ArrayOfLote"},
      {'C', "Produto2", "Dominio.ObjetosDeValor.Embarcador.Pedido", "Produto"},
      {'P', "Produto2", "Filiais", "Filiais"},
      {'P', "Produto2", "Organizacao", "Organizacao"},
      {'P', "Produto2", "ProdutoDivisoesCapacidade", "ProdutoDivisaoCapacidade"},
      {'P', "Produto2", "ProdutoLotes", "Lote"},
      {'C', "Produto", "Dominio.ObjetosDeValor.Embarcador.Pedido", "Produto"},
      {'C', "TipoEmbalagem2", "Dominio.ObjetosDeValor.Embarcador.Pedido", "TipoEmbalagem"},
      {'C', "TipoEmbalagem", "Dominio.ObjetosDeValor.Embarcador.Pedido", "TipoEmbalagem"},
      {'I', "ArrayOfMotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfMotoristaContato"},
      // third procedure (73)
      {'C', "MotoristaContato2", "Dominio.ObjetosDeValor.Embarcador.Carga", "MotoristaContato"},
      {'C', "Anexo2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Anexo"},
      {'I', "ArrayOfMotorista", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfMotorista"},
      {'I', "ArrayOfCargaPedidoProduto", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfCargaPedidoProduto"},
      {'C', "CargaPedidoProduto2", "Dominio.ObjetosDeValor.Embarcador.Carga", "CargaPedidoProduto"},
      {'C', "CargaPedidoProduto", "Dominio.ObjetosDeValor.Embarcador.Carga", "CargaPedidoProduto"},
      {'C', "Porto2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Porto"},
      {'C', "Averbacao2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Averbacao"},
      {'C', "CentroCusto2", "Dominio.ObjetosDeValor.Embarcador.Carga", "CentroCusto"},
      {'I', "ArrayOfAnexo", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfAnexo"},
      {'C', "Veiculo2", "Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo"},
      {'P', "Veiculo2", "Anexos", "Anexo"},
      {'P', "Veiculo2", "Equipamentos", "Equipamento"},
      {'P', "Veiculo2", "Motoristas", "Motorista"},
      {'P', "Veiculo2", "Reboques", "Veiculo"},
      {'C', "Veiculo", "Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo"},
      {'C', "TipoContainer2", "Dominio.ObjetosDeValor.Embarcador.Carga", "TipoContainer"},
      {'C', "Container2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Container"},
      {'I', "OrgaoEmissorRG", "Dominio.ObjetosDeValor.Enumerador", "OrgaoEmissorRG"},
      {'C', "Motorista2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Motorista"},
      {'P', "Motorista2", "ListaContatos", "MotoristaContato"},
      {'P', "Motorista2", "ListaDadosBancarios", "DadosBancarios"},
      {'I', "ArrayOfContainer", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfContainer"},
      {'C', "NotaFiscal4", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal"},
      {'P', "NotaFiscal4", "Containeres", "Container"},
      {'P', "NotaFiscal4", "Produtos", "Produto"},
      {'P', "NotaFiscal4", "Volumes", "Volume"},
      {'C', "NotaFiscal2", "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal"},
      {'C', "TipoOperacao2", "Dominio.ObjetosDeValor.Embarcador.Carga", "TipoOperacao"},
      {'P', "TipoOperacao2", "CNPJsDaOperacao", "string"},
      {'P', "TipoOperacao2", "CNPJsDestinatariosNaoAutorizados", "string"},
      {'C', "TipoCargaEmbarcador2", "Dominio.ObjetosDeValor.Embarcador.Carga", "TipoCargaEmbarcador"},
      {'P', "TipoCargaEmbarcador2", "CNPJsDoTipoCargaNoEmbarcador", "string"},
      {'C', "UnidadeDeMedida2", "Dominio.ObjetosDeValor.Embarcador.Carga", "UnidadeDeMedida"},
      {'I', "ArrayOfDivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfDivisaoCapacidadeModeloVeicular"},
      {'C', "ModeloVeicular2", "Dominio.ObjetosDeValor.Embarcador.Carga", "ModeloVeicular"},
      {'P', "ModeloVeicular2", "DivisaoCapacidade", "DivisaoCapacidadeModeloVeicular"},
      {'C', "DivisaoCapacidadeModeloVeicular2", "Dominio.ObjetosDeValor.Embarcador.Carga", "DivisaoCapacidadeModeloVeicular"},
      {'C', "TipoCargaEmbarcador", "Dominio.ObjetosDeValor.Embarcador.Carga", "TipoCargaEmbarcador"},
      {'C', "Anexo", "Dominio.ObjetosDeValor.Embarcador.Carga", "Anexo"},
      {'C', "TipoOperacao", "Dominio.ObjetosDeValor.Embarcador.Carga", "TipoOperacao"},
      {'C', "DivisaoCapacidadeModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", "DivisaoCapacidadeModeloVeicular"},
      {'C', "UnidadeDeMedida", "Dominio.ObjetosDeValor.Embarcador.Carga", "UnidadeDeMedida"},
      {'C', "CentroCusto", "Dominio.ObjetosDeValor.Embarcador.Carga", "CentroCusto"},
      {'C', "Porto", "Dominio.ObjetosDeValor.Embarcador.Carga", "Porto"},
      {'C', "Averbacao", "Dominio.ObjetosDeValor.Embarcador.Carga", "Averbacao"},
      {'C', "Motorista", "Dominio.ObjetosDeValor.Embarcador.Carga", "Motorista"},
      {'C', "MotoristaContato", "Dominio.ObjetosDeValor.Embarcador.Carga", "MotoristaContato"},
      {'C', "ModeloVeicular", "Dominio.ObjetosDeValor.Embarcador.Carga", "ModeloVeicular"},
      {'C', "Transbordo2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Transbordo"},
      {'C', "Transbordo", "Dominio.ObjetosDeValor.Embarcador.Carga", "Transbordo"},
      {'C', "Navio2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Navio"},
      {'C', "Navio", "Dominio.ObjetosDeValor.Embarcador.Carga", "Navio"},
      {'I', "ArrayOfTransbordo", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfTransbordo"},
      {'C', "Pedido2", "Dominio.ObjetosDeValor.WebService.Carga", "Pedido"},
      {'P', "Pedido2", "CNPJsDestinatariosNaoAutorizados", "string"},
      {'P', "Pedido2", "NotasFiscais", "NotaFiscal"},
      {'P', "Pedido2", "Produtos", "CargaPedidoProduto"},
      {'P', "Pedido2", "ProdutosPedido", "Produto"},
      {'P', "Pedido2", "Transbordo", "Transbordo"},
      {'C', "Pedido", "Dominio.ObjetosDeValor.WebService.Carga", "Pedido"},
      {'C', "PropostaComercial2", "Dominio.ObjetosDeValor.Embarcador.Carga", "PropostaComercial"},
      {'C', "PropostaComercial", "Dominio.ObjetosDeValor.Embarcador.Carga", "PropostaComercial"},
      {'C', "TerminalPorto2", "Dominio.ObjetosDeValor.Embarcador.Carga", "TerminalPorto"},
      {'C', "TerminalPorto", "Dominio.ObjetosDeValor.Embarcador.Carga", "TerminalPorto"},
      {'C', "Container", "Dominio.ObjetosDeValor.Embarcador.Carga", "Container"},
      {'C', "TipoContainer", "Dominio.ObjetosDeValor.Embarcador.Carga", "TipoContainer"},
      {'C', "Schedule2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Schedule"},
      {'C', "Schedule", "Dominio.ObjetosDeValor.Embarcador.Carga", "Schedule"},
      {'I', "ArrayOfSchedule", "Dominio.ObjetosDeValor.Embarcador.Carga", "ArrayOfSchedule"},
      {'C', "Viagem2", "Dominio.ObjetosDeValor.Embarcador.Carga", "Viagem"},
      {'P', "Viagem2", "Schedules", "Schedule"},
      {'C', "Viagem", "Dominio.ObjetosDeValor.Embarcador.Carga", "Viagem"},
  };
  // Order counts here because a lookup by XML name returns the first registrant, so moving a row
  // can change which type a lookup finds.
  EXPECT_THAT(ft::typeCalls("WSNFe"), ElementsAreArray(expected));
  // The flat list above does not show where one procedure ends, so the boundaries are checked
  // separately. They can separate two related classes: CanhotoNotaFiscal2 is the last call of the
  // first procedure and CanhotoNotaFiscal the first of the second.
  EXPECT_THAT(ft::procedureSizes(wn::moduleInfo()), ElementsAre(107, 106, 73));
  int typeClasses = 0, elementClasses = 0, enums = 0, arrays = 0, bytes = 0, props = 0;
  // The registry is shared by all contract modules, so entries of the others are skipped. Counting
  // here shows that the logged calls really left entries behind, with the right kinds.
  for (auto& e : soap::remotableTypes().entries()) {
    if (e.module != "WSNFe") continue;
    switch (e.type->kind) {
      case soap::TypeKind::Class:
        // The cast to ClassInfo is valid only inside this case, where the kind has just been
        // established. The flag then splits the classes into the two groups, which must be equal
        // in size.
        ++(static_cast<const soap::ClassInfo*>(e.type)->isElementClass ? elementClasses : typeClasses);
        break;
      case soap::TypeKind::Enum: ++enums; break;
      case soap::TypeKind::Array: ++arrays; break;
      case soap::TypeKind::Bytes: ++bytes; break;
      // A kind outside these four would otherwise drop out of every total. Failing here with the
      // entry's name points straight at it.
      default: ADD_FAILURE() << e.name;
    }
  }
  // Property names are taken from the call log, since they attach to a member of a class and do
  // not appear among the kinds counted above. The comparison yields a bool, which adds 1 for each
  // matching call.
  for (auto& c : ft::moduleCalls("WSNFe")) props += c.op == "RegisterExternalPropName";
  EXPECT_EQ(typeClasses, 87);
  EXPECT_EQ(elementClasses, 87);
  EXPECT_EQ(enums, 50);
  EXPECT_EQ(arrays, 29);
  EXPECT_EQ(bytes, 1);
  EXPECT_EQ(props, 32);
}

// The suite setup has already initialised the module, so the call made here is the second one. It
// must return without logging anything; a repeated registration would lengthen the log and break
// the fixed positions that the other tests index.
TEST_F(WSNFe, SecondInitializationRegistersNothing) {
  // The size of the whole log is compared, not that of this module's part, so calls logged under
  // another module's name would be noticed too.
  std::size_t before = soap::callLogSize();
  wn::initialize();
  EXPECT_EQ(soap::callLogSize(), before);
}

// A lookup by namespace and XML name answers with the first registrant: the transport module for
// the shared contracts, this module for its own (the later fiscal modules register some again).
TEST_F(WSNFe, LookupsAnswerWithTheFirstRegistrant) {
  auto& types = soap::remotableTypes();
  // The expected pointer tells the modules apart, since the XML names are equal. The numbering can
  // run in opposite directions: in the transport module ArrayOfNotaFiscal belongs to the Carga
  // namespace and ArrayOfNotaFiscal2 to the NFe one, while in this module it is the other way
  // round. The two ValePedagio rows show that the namespace is part of the key: MDFe leads to this
  // module's class, Carga to the transport module's.
  const ft::Lookup cases[] = {
      {"VAV.WebService", "RetornoOfboolean", &wc::RetornoOfboolean2::soapInfo},
      {"VAV.WebService", "RetornoOfstring", &wc::RetornoOfstring2::soapInfo},
      {"Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa", &wc::Empresa3::soapInfo},
      {"Dominio.ObjetosDeValor", "Empresa", &wc::Empresa4::soapInfo},
      {"Dominio.ObjetosDeValor.WebService.Carga", "ArrayOfNotaFiscal", &wc::info::ArrayOfNotaFiscal},
      {"Dominio.ObjetosDeValor.Embarcador.NFe", "ArrayOfNotaFiscal", &wc::info::ArrayOfNotaFiscal2},
      {"Dominio.Enumeradores", "UnidadeMedida", &wc::info::UnidadeMedida2},
      {"@message", "StreamBody", &wn::info::StreamBody},
      {"Dominio.ObjetosDeValor.MDFe", "ValePedagio", &wn::ValePedagio2::soapInfo},
      {"Dominio.Enumeradores", "TipoCompraValePedagio", &wn::info::TipoCompraValePedagio},
      {"Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF", &wn::TokenNF2::soapInfo},
      {"Dominio.ObjetosDeValor.WebService.Carga", "ValePedagio", &wc::ValePedagio2::soapInfo},
  };
  ft::expectLookups(cases);
  // Makes sure the two ValePedagio rows really expect different objects; if both names led to the
  // same description, those rows would prove nothing about the namespace.
  EXPECT_NE(&wn::ValePedagio2::soapInfo, &wc::ValePedagio2::soapInfo);

  // This module's own classes still map to the shared XML names and namespaces.
  const ft::OwnRegistration own[] = {
      {&wn::RetornoOfboolean2::soapInfo, "VAV.WebService", "RetornoOfboolean2", "RetornoOfboolean"},
      {&wn::Empresa2::soapInfo, "Dominio.ObjetosDeValor", "Empresa2", "Empresa"},
      {&wn::NotaFiscal2::soapInfo, "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal2", "NotaFiscal"},
      {&wn::NotaFiscal3::soapInfo, "Dominio.ObjetosDeValor.WebService.Carga", "NotaFiscal3", "NotaFiscal"},
      {&wn::info::ArrayOfNotaFiscal2, "Dominio.ObjetosDeValor.WebService.Carga", "ArrayOfNotaFiscal2",
       "ArrayOfNotaFiscal"},
      {&wn::info::UnidadeMedida, "Dominio.Enumeradores", "UnidadeMedida", "UnidadeMedida"},
  };
  // Each row gives the type description, its namespace, the name it has in this module and its XML
  // name. UnidadeMedida shows why this is needed: a lookup returns the transport module's type,
  // yet this module's own must still be registered with the same namespace and XML name.
  ft::expectOwnRegistrations("WSNFe", own);
  // The shared copies carry the transport module's members, flags and item names.
  const soap::ClassInfo& a = wn::Pedido2::soapInfo;
  // The same contract has a different number in each module: Pedido2 here corresponds to Pedido7
  // there. The pairing must be kept by hand if the numbering of either module changes.
  const soap::ClassInfo& b = wc::Pedido7::soapInfo;
  // Fatal because the loop uses one count to index both member arrays.
  ASSERT_EQ(a.memberCount, b.memberCount);
  for (std::uint16_t i = 0; i < a.memberCount; ++i) {
    // Members are compared by position, so a difference in order fails as well as a difference in
    // name. The names are C strings, hence the comparison by content and not by address.
    EXPECT_STREQ(a.members[i].name, b.members[i].name);
    EXPECT_EQ(a.members[i].flags, b.members[i].flags) << a.members[i].name;
  }
  // The item name is not among the member fields compared above; it is kept by the registry as
  // external property information, so it is asked for there. One array member is checked as a
  // sample.
  EXPECT_EQ(types.externalPropName(a, "Transbordo"), "[ArrayItemName=\"Transbordo\"]");
}

// ---- the module's own contracts

std::string write(const soap::Remotable& obj, const char* name) {
  // The root element gets the name passed in and the service namespace, whichever class is
  // written. The tests look at members or read the object back, so an arbitrary root name such as
  // X is enough for them.
  return soap::writeObject(obj, name, ft::ns("VAV.WebService"));
}

// A fresh object must distinguish a member that was not set from one that holds a default value.
// The first half asks the presence flags, the second half checks the effect on the written XML.
TEST_F(WSNFe, NewObjectsHaveNoMemberSet) {
  wn::TokenNF2 token;
  EXPECT_FALSE(token.AverbacaoNF_Specified());
  EXPECT_FALSE(token.TipoNotaFiscalIntegrada_Specified());
  EXPECT_FALSE(token.Token_Specified());
  // A contract-typed member is held by pointer and is null until it is set, so code reading a
  // received object has to check before following it.
  EXPECT_EQ(token.AverbacaoNF(), nullptr);
  // Nothing set, nothing written.
  wn::ValePedagio2 vale;
  // The pattern ends after the beginning of a name, so Tipo covers TipoCompra and Valor covers
  // ValorValePedagio, with or without a prefix. The root element ValePedagio does not match,
  // because it continues with e where Valor has an o.
  EXPECT_FALSE(std::regex_search(write(vale, "ValePedagio"), std::regex("<(?:\\w+:)?(CNPJ|Tipo|Valor|Quantidade)")));
}

// False, zero, the first enumeration value and an empty array are values: setting them marks the
// member as set and it is written.
TEST_F(WSNFe, FalseZeroAndEmptyValuesAreSetAndWritten) {
  wn::RetornoOfCanhotoNotaFiscal6G1AQy_Sx2 envelope;
  envelope.setStatus(false);
  envelope.setCodigoMensagem(0);
  wn::ValePedagio2 vale;
  vale.setTipoCompra(wn::TipoCompraValePedagio::Nenhum);
  vale.setQuantidadeEixos(0);
  vale.setCNPJFornecedor("");
  wn::PaginacaoOfCanhotoAvulso6G1AQy_Sx2 page;
  // The braces make an empty array, which is a different state from no array at all: it is marked
  // as set and its element is written without items.
  page.setItens({});
  // The presence flag is read when the table is built, after all the setters have run. The object
  // is kept as a plain pointer, as it outlives the table.
  struct Case {
    bool specified;
    const soap::Remotable* obj;
    const char* element;
    const char* written;
  } cases[] = {
      {envelope.Status_Specified(), &envelope, "Status", "false"},
      {envelope.CodigoMensagem_Specified(), &envelope, "CodigoMensagem", "0"},
      {vale.TipoCompra_Specified(), &vale, "TipoCompra", "Nenhum"},
      {vale.QuantidadeEixos_Specified(), &vale, "QuantidadeEixos", "0"},
      {vale.CNPJFornecedor_Specified(), &vale, "CNPJFornecedor", ""},
      {page.Itens_Specified(), &page, "Itens", ""},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.specified) << c.element;
    // The pattern captures the prefix, or an empty text if there is none, and requires the same
    // prefix in the closing tag. An empty value may be written as an opening and closing pair or
    // as a single closed element; the rows for CNPJFornecedor and Itens accept both. The XML is
    // printed on failure because the pattern does not show what was written instead.
    std::string xml = write(*c.obj, "X");
    EXPECT_TRUE(std::regex_search(xml, std::regex(std::string("<(\\w+:|)") + c.element + "(>" + c.written +
                                                  "</\\1" + c.element + ">|/>)")))
        << c.element << ": " << xml;
  }
  // Setting some members must not mark their neighbours. Mensagem and ValorValePedagio belong to
  // the objects filled above but were not assigned.
  EXPECT_FALSE(envelope.Mensagem_Specified());
  EXPECT_FALSE(vale.ValorValePedagio_Specified());
}

// Objects that count their own destruction, put where the contracts own them.
int freedRecipients = 0, freedItems = 0;
// Works because the destructor of the contract class is virtual, which the override keyword makes
// the compiler confirm: the object is deleted through a pointer to its base and still reaches this
// counter. The counters are globals, so each test using them has to reset them first.
struct CountedPessoa : wn::Pessoa2 {
  ~CountedPessoa() override { ++freedRecipients; }
};
// The item type carries its own counter so that a leaked recipient can be told from a leaked item.
struct CountedCanhotoAvulso : wn::CanhotoAvulso2 {
  ~CountedCanhotoAvulso() override { ++freedItems; }
};

// Builds a payload with the given number of items, each owning one recipient, so after everything
// is freed both counters must equal that number. With emptySlot a null entry is put after the
// first item: two items then give three slots, in the order item, null, item. With no items no
// empty slot is added.
std::unique_ptr<wn::PaginacaoOfCanhotoAvulso6G1AQy_Sx2> pageOf(int items, bool emptySlot) {
  wn::ArrayOfCanhotoAvulso array;
  for (int i = 0; i < items; ++i) {
    auto item = std::make_unique<CountedCanhotoAvulso>();
    item->setDestinatario(std::make_unique<CountedPessoa>());
    item->setNumero(i);
    // The array holds unique pointers, so the item is moved in and the local pointer is null from
    // here on; anything to be set on the item has to be set before this.
    array.push_back(std::move(item));
    if (emptySlot && i == 0) array.push_back(nullptr);
  }
  auto page = std::make_unique<wn::PaginacaoOfCanhotoAvulso6G1AQy_Sx2>();
  // Handing over the array makes the page the owner of all items. A copy is not possible, since
  // the elements are unique pointers.
  page->setItens(std::move(array));
  return page;
}

// Ownership runs from the envelope to the page, to the items and to their recipients, so
// destroying the envelope must free each object exactly once. A leak gives too low a count, a
// double deletion one that is too high.
TEST_F(WSNFe, EnvelopeFreesTheWholeAnswer) {
  // The three cases are a plain list, a list with a null slot, which must be passed over while
  // freeing, and a page with no items at all. The null slot adds nothing to the counts: the second
  // case expects two, not three.
  struct Case {
    int items;
    bool emptySlot;
  } cases[] = {{3, false}, {2, true}, {0, false}};
  for (const Case& c : cases) {
    // Reset for every case, as the counters would otherwise carry over the three from the first
    // one.
    freedRecipients = freedItems = 0;
    {
      // The inner block exists to end the envelope's life before the counts are checked.
      wn::RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2 envelope;
      envelope.setObjeto(pageOf(c.items, c.emptySlot));
      // Handing the page over must move it. If the setter destroyed or rebuilt items on the way,
      // the counter would already have changed here.
      EXPECT_EQ(freedItems, 0);
    }
    EXPECT_EQ(freedItems, c.items) << c.items;
    EXPECT_EQ(freedRecipients, c.items) << c.items;
  }
}

// Setting a payload a second time returns the old one instead of destroying it, so the caller
// decides how long it lives. The counts are followed through: two items go with the envelope, and
// the third only when the caller lets go of the first page.
TEST_F(WSNFe, ReplacedPayloadStaysWithTheCaller) {
  freedRecipients = freedItems = 0;
  // Declared outside the block so that it outlives the envelope, which is what the test is about.
  std::unique_ptr<wn::PaginacaoOfCanhotoAvulso6G1AQy_Sx2> first;
  {
    wn::RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2 envelope;
    envelope.setObjeto(pageOf(1, false));
    // The page with one item comes back and the page with two items takes its place. Ignoring the
    // returned pointer, as the line above does, destroys whatever it holds.
    first = envelope.setObjeto(pageOf(2, false));
    // Fatal because the page is dereferenced after the block.
    ASSERT_NE(first, nullptr);
  }
  EXPECT_EQ(freedItems, 2);  // only the second payload
  // Reading the page after the envelope is gone shows that it is still intact and not merely
  // uncounted.
  EXPECT_EQ(first->Itens().size(), 1u);
  first.reset();
  // Two from the envelope plus the one item of the first page make three; the recipients follow
  // their items, so they reach the same number.
  EXPECT_EQ(freedItems, 3);
  EXPECT_EQ(freedRecipients, 3);
}

// A round trip through XML for a selection of the module's own classes: fill an object, write it,
// read it into a fresh one and compare. Working from the class descriptions lets one loop serve
// all of them; a further class needs only its entry in the list.
TEST_F(WSNFe, FilledContractsReadBackEqual) {
  const soap::ClassInfo* classes[] = {
      &wn::RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2::soapInfo,
      &wn::RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2::soapInfo,
      &wn::RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU2::soapInfo,
      &wn::RetornoOfCanhotoNotaFiscal6G1AQy_Sx2::soapInfo,
      &wn::TokenNF2::soapInfo,
      &wn::NotaFiscalChave2::soapInfo,
      &wn::ValePedagio2::soapInfo,
  };
  for (const soap::ClassInfo* cls : classes) {
    // The description's factory returns a new object as a bare pointer, which the unique pointer
    // takes over at once. Two separate objects are needed, so that a member lost on the way is
    // still unset in the second one.
    std::unique_ptr<soap::Remotable> sent(cls->create()), back(cls->create());
    cv::fill(*sent, 3);
    std::string xml = write(*sent, "X");
    soap::readObject(xml, *back);
    // The helper returns a list of the differences, so a failure prints what differs, and the
    // class name says where, instead of a bare false.
    EXPECT_THAT(cv::differences(*sent, *back), IsEmpty()) << cls->name;
  }
}

// ---- requests of INFe

template <class T>
const void* object(const std::unique_ptr<T>& p) {
  // The pointer is converted to the Remotable base before its type is lost. Request arguments
  // travel as untyped pointers, and from an untyped pointer no later conversion could find the
  // base part again. Ownership stays with the caller, so the object must live until the request is
  // written.
  return static_cast<const soap::Remotable*>(p.get());
}

// The text of element `name` in `xml` (any prefix); "<absent>" when there is none.
std::string text(const std::string& xml, const std::string& name) {
  // The three groups are the prefix, the attributes and the content. After the name there must be
  // a blank or the end of the tag, so asking for latitude cannot hit a longer name that starts the
  // same way.
  std::smatch m;
  // The first matching element wins. The content may not contain a child element, so the helper
  // suits simple values; an element with children counts as absent. The text is returned as it
  // stands in the XML, without resolving entities.
  if (!std::regex_search(xml, m, std::regex("<(\\w+:|)" + name + "(\\s[^>]*)?>([^<]*)</"))) return "<absent>";
  return m[3].str();
}

// The name must be one of INFe's operations, because the result is dereferenced. GoogleTest's
// fatal assertions need a function that returns void, so the check here is a non-fatal one that
// reports the name. The reference points into the interface's operation table and is not owned by
// the caller.
const soap::OperationInfo& op(const char* name) {
  const soap::OperationInfo* o = wn::interfaces::INFe.find(name);
  EXPECT_NE(o, nullptr) << name;
  return *o;
}

// Covers strings, integers and an optional date-time in one operation, checking both the values
// and the order of the elements. Integers have no registration call of their own, so this is where
// they are seen to be written.
TEST_F(WSNFe, RequestOfScalarParametersReadsBack) {
  std::string latitude = "-27.59", longitude = "-48.54", token = "tk", chave = "4219", cnpj = "07.001/0001";
  // The value 0 for canhoto is deliberate test data: a plain integer parameter must be written
  // even when it is zero.
  std::int32_t usuario = 7, canhoto = 0, numero = 1234, serie = 1;
  std::optional<soap::DateTime> entrega = soap::DateTime("2026-12-15T10:20:30-03:00");
  // The pointers are untyped, so the compiler cannot check them. Their order and the types they
  // point to must match the operation's signature, here all ten parameters including the four
  // integers.
  const void* args[] = {&latitude, &longitude, &usuario, &canhoto, &token, &entrega, &chave, &numero, &serie, &cnpj};
  soap::Request r = soap::writeRequest(wn::interfaces::INFe, op("EnviarImagemCanhoto"), args);
  EXPECT_EQ(r.action, "http://tempuri.org/INFe/EnviarImagemCanhoto");
  const std::pair<const char*, std::string> expected[] = {
      {"latitude", latitude}, {"longitude", longitude}, {"usuario", "7"}, {"canhoto", "0"},
      {"tokenImagem", token}, {"dataEntregaNotaCliente", entrega->text.str()}, {"chaveNFe", chave},
      {"numeroNota", "1234"}, {"serieNota", "1"}, {"cnpjCpfEmissor", cnpj},
  };
  // Position of the previous element in the body. Each parameter must be found further on than the
  // one before it, which makes the order of the table the required order in the request.
  std::size_t at = 0;
  for (auto& [name, value] : expected) {
    EXPECT_EQ(text(r.body, name), value) << name;
    // The search text has neither prefix nor attributes, so it is stricter than the helper used
    // for the value: the parameter elements are expected as bare names.
    std::size_t pos = r.body.find(std::string("<") + name + ">");
    EXPECT_GT(pos, at) << name << " out of order";
    at = pos;
  }
}

// The request is read back in two ways: element by element as separate objects, and as a whole
// with the reader a service would use. The operation was chosen because it takes three contracts
// and an array of contracts together.
TEST_F(WSNFe, RequestOfContractParametersReadsBack) {
  auto protocolo = std::make_unique<wn::Protocolos4>();
  cv::fill(*protocolo, 1, 11);
  wn::ArrayOfTokenNF tokens;
  for (int i = 0; i < 2; ++i) {
    tokens.push_back(std::make_unique<wn::TokenNF2>());
    cv::fill(*tokens.back(), 2, 20 + i);
  }
  auto averbacao = std::make_unique<wn::Averbacao2>();
  cv::fill(*averbacao, 2, 30);
  auto vale = std::make_unique<wn::ValePedagio2>();
  cv::fill(*vale, 1, 40);
  // The contracts go through the helper that converts them to their base, while the array is
  // passed by its own address. The order is that of the operation's parameters.
  const void* args[] = {object(protocolo), &tokens, object(averbacao), object(vale)};
  soap::Request r = soap::writeRequest(wn::interfaces::INFe, op("IntegrarNotasFiscaisComAverbacaoeValePedagio"), args);

  // The token array is not in this table, as it is not a contract object; it is checked after the
  // full request has been read.
  struct Case {
    const char* element;
    const soap::Remotable* sent;
  } cases[] = {{"protocolo", protocolo.get()}, {"Averbacao", averbacao.get()}, {"ValePedagio", vale.get()}};
  for (const Case& c : cases) {
    // The helper cuts one parameter out of the body as XML that can be read alone. An empty result
    // means the element was not found, and the test stops there.
    std::string xml = ft::standaloneElement(r.body, c.element);
    ASSERT_FALSE(xml.empty()) << c.element;
    // The object to read into is created from the class of the one that was sent, so the loop
    // needs no knowledge of the concrete types.
    std::unique_ptr<soap::Remotable> back(c.sent->soapClass().create());
    soap::readObject(xml, *back);
    EXPECT_THAT(cv::differences(*c.sent, *back), IsEmpty()) << c.element;
  }
  // Read back as the service would.
  std::unique_ptr<wn::Protocolos4> protocoloBack;
  wn::ArrayOfTokenNF tokensBack;
  std::unique_ptr<wn::Averbacao2> averbacaoBack;
  std::unique_ptr<wn::ValePedagio2> valeBack;
  // When reading, the addresses of the owning pointers are passed and not those of objects: they
  // start out null and are expected to own new objects afterwards. This differs from writing,
  // where the address of the object itself is given.
  void* back[] = {&protocoloBack, &tokensBack, &averbacaoBack, &valeBack};
  soap::readRequest(r.body, wn::interfaces::INFe, op("IntegrarNotasFiscaisComAverbacaoeValePedagio"), back);
  // Fatal, since the next three comparisons dereference these pointers.
  ASSERT_TRUE(protocoloBack && averbacaoBack && valeBack);
  EXPECT_THAT(cv::differences(*protocolo, *protocoloBack), IsEmpty());
  EXPECT_THAT(cv::differences(*averbacao, *averbacaoBack), IsEmpty());
  EXPECT_THAT(cv::differences(*vale, *valeBack), IsEmpty());
  // Fatal as well, because the loop indexes both arrays by the sent count. Comparing by position
  // also checks that the order of the tokens is kept.
  ASSERT_EQ(tokensBack.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_THAT(cv::differences(*tokens[i], *tokensBack[i]), IsEmpty());
  // The array's items are written as TokenNF elements of the NF-e namespace (the default one
  // inside the array element).
  std::smatch m;
  // Looks for an element that declares the NFe namespace as its default and is directly followed
  // by an item. The items can then go without a prefix and still belong to that namespace; with
  // any other default in force the bare name would mean a different element.
  ASSERT_TRUE(std::regex_search(r.body, m, std::regex("<(\\w+:)?\\w+ xmlns=\"" + ft::ns("Dominio.ObjetosDeValor.Embarcador.NFe") +
                                                     "\"[^>]*><TokenNF>"))) << r.body;
  std::regex item("<TokenNF>");
  // Opening tags are counted, one for each of the two tokens. The closing bracket in the pattern
  // keeps longer names that start with TokenNF out of the count.
  EXPECT_EQ(std::distance(std::sregex_iterator(r.body.begin(), r.body.end(), item), std::sregex_iterator()), 2);
}

// Covers the parameter kinds the other two requests leave out: raw bytes, an optional decimal and
// arrays of plain strings.
TEST_F(WSNFe, RequestOfUploadBodyAndDecimalReadsBack) {
  // The content includes a zero byte and 0xff, so it would be damaged if it were handled as a
  // terminated string or as UTF-8 text anywhere between writing and reading.
  soap::Bytes body = {0x3c, 0x3f, 0x78, 0x00, 0xff, 0x10};
  const void* upload[] = {&body};
  soap::Request r = soap::writeRequest(wn::interfaces::INFe, op("EnviarXMLNotaFiscal"), upload);
  // The bytes are carried as base64, whose alphabet has no angle bracket, so the simple text
  // helper returns the content in full. Decoding it here checks the written form independently of
  // the reader used next.
  EXPECT_EQ(soap::base64Decode(text(r.body, "arquivo")), body);
  soap::Bytes bodyBack;
  void* uploadBack[] = {&bodyBack};
  soap::readRequest(r.body, wn::interfaces::INFe, op("EnviarXMLNotaFiscal"), uploadBack);
  EXPECT_EQ(bodyBack, body);

  std::string os = "OS-1", container = "MSCU1234567";
  // The decimal is made from text, and its trailing zero has to survive: a detour through a
  // floating-point number would typically yield 2200.5 and fail the comparison below.
  std::optional<soap::Decimal> tara = soap::Decimal("2200.50");
  wn::ArrayOfstring lacres = {"L1", "L2"}, chaves = {"42191111"};
  // Five arguments although four are registered: the decimal taraContainer takes its place in the
  // order of the signature, between the container number and the lists.
  const void* coleta[] = {&os, &container, &tara, &lacres, &chaves};
  r = soap::writeRequest(wn::interfaces::INFe, op("EnvioNFeColeta"), coleta);
  EXPECT_EQ(text(r.body, "taraContainer"), "2200.50");
  // The list is cut out first so that the searches below cannot be satisfied by an element
  // elsewhere in the request.
  std::string lista = ft::standaloneElement(r.body, "listaLacres");
  EXPECT_THAT(lista, ::testing::HasSubstr(">L1</"));
  EXPECT_THAT(lista, ::testing::HasSubstr(">L2</"));
  // The values were found above whatever their element was called. This adds that the item element
  // is named string and closes with the same prefix it opened with, the prefix itself being free.
  EXPECT_TRUE(std::regex_search(lista, std::regex("<(\\w+:|)string>L1</\\1string>"))) << lista;
}

}  // namespace
