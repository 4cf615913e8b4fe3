/*
 * Builds and releases the five global lists that tie boleto data to JSON fields and their types.
 * MapaTitulo and MapaImpressao are keyed by dataset column and hold the JSON name in the object;
 * the other three are keyed by the JSON field itself and their objects add just the type.
 * UDeDadosParaJSON_Initialize has to run before a list is used, and after
 * UDeDadosParaJSON_Finalize the pointers are null again. Lookups go through TMapaJSON::Find, which
 * scans the entries in the order they were added.
 */
#include "core/json/UDeDadosParaJSON.h"

#include <initializer_list>

// These pointers own their lists: Initialize allocates them and libera deletes them.
TMapaJSON* MapaTitulo = nullptr;
TMapaJSON* MapaImpressao = nullptr;
TMapaJSON* MapaCedente = nullptr;
TMapaJSON* MapaConta = nullptr;
TMapaJSON* MapaConvenio = nullptr;

// Linear scan that stops at the first match, so later entries with a repeated key are reached just
// by position, through Strings and Objects. In MapaTitulo both "CEP" and "cep" give 9.
int TMapaJSON::IndexOf(const QString& key) const {
  for (int i = 0; i < Count(); ++i)
    if (QString::compare(entries_[i].first, key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The pointer still belongs to the list and dangles once the objects are freed. Null means an
// unknown key, or a known one whose object FreeObjects has already released.
TDeDadosParaJSON* TMapaJSON::Find(const QString& key) const {
  const int index = IndexOf(key);
  return index < 0 ? nullptr : Objects(index);
}

// Count and the keys stay as they were, so Objects(i) remains callable afterwards and returns
// null.
void TMapaJSON::FreeObjects() {
  for (auto& entry : entries_) {
    try {
      entry.second.reset();
    } catch (...) {
      // a failure while freeing one object does not keep the others
    }
  }
}

namespace {

using T = TJSONTipoCampo;

// Rows that leave out the third value are tpString.
struct Coluna {
  const char* coluna;  // dataset column and key; empty where no column feeds the field
  const char* campo;   // JSON field
  T tipo = T::tpString;
};

struct Campo {
  const char* campo;  // JSON field and key
  T tipo = T::tpString;
};

// Key and NomeColunaDataSet start out equal; a later SetNomeColunaDataSet changes the object but
// not the key that Find compares. The caller owns the returned list.
TMapaJSON* criaPorColuna(std::initializer_list<Coluna> colunas) {
  auto* mapa = new TMapaJSON;
  for (const Coluna& c : colunas) {
    const QString coluna = QString::fromLatin1(c.coluna);
    mapa->Add(coluna, std::make_unique<TDeDadosParaJSON>(coluna, QString::fromLatin1(c.campo), c.tipo));
  }
  return mapa;
}

// The objects carry neither a column nor a JSON name, so code walking such a list takes the field
// name from Strings(i) and the type from Objects(i).
TMapaJSON* criaPorCampo(std::initializer_list<Campo> campos) {
  auto* mapa = new TMapaJSON;
  for (const Campo& c : campos)
    mapa->Add(QString::fromLatin1(c.campo), std::make_unique<TDeDadosParaJSON>(QString(), QString(), c.tipo));
  return mapa;
}

// Takes the pointer by reference so that the global itself becomes null, and does so before the
// delete, so it never points at a destroyed list. The null check lets Finalize run without a load,
// or twice.
void libera(TMapaJSON*& mapa) {
  if (mapa == nullptr) return;
  mapa->FreeObjects();
  TMapaJSON* lista = mapa;
  mapa = nullptr;
  delete lista;
}

}  // namespace

void UDeDadosParaJSON_Initialize() {
  // MapaTitulo stands for all five lists here. Finalize sets it to null, so a later Initialize
  // builds them again.
  if (MapaTitulo != nullptr) return;  // built once per load
  // Find("valor") gives the entry whose JSON field is TituloValor, of type tpMoney. It is the one
  // money field: discount, interest and fine values are tpString, as are the dates. Case is
  // ignored in keys alone; the JSON name is kept exactly as spelled here, as in titulocodprotesto.
  MapaTitulo = criaPorColuna({
      {"LOCAL_PAGAMENTO", "TituloLocalPagamento"},
      {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero"},
      {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV"},
      {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero"},
      {"CODIGO_BANCO", "CedenteContaCodigoBanco"},
      {"CNPJ_CLIENTE", "SacadoCPFCNPJ"},
      {"EMAIL_FINANCEIRO", "SacadoEmail"},
      {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero"},
      {"BAIRRO", "SacadoEnderecoBairro"},
      {"CEP", "SacadoEnderecoCep"},
      {"CIDADE", "SacadoEnderecoCidade"},
      {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento"},
      {"ENDERECO", "SacadoEnderecoLogradouro"},
      {"SacadoEnderecoPais", "SacadoEnderecoPais"},
      {"UF", "SacadoEnderecoUf"},
      {"NOME_CLIENTE", "SacadoNome"},
      {"SacadoTelefone", "SacadoTelefone"},
      {"SacadoCelular", "SacadoCelular"},
      {"DATA_EMISSAO", "TituloDataEmissao"},
      {"DATA_VENCIMENTO", "TituloDataVencimento"},
      {"NUMERO_TITULO_BANCO", "TituloNossoNumero"},
      {"NUMERO_TITULO", "TituloNumeroDocumento"},
      {"VALOR", "TituloValor", T::tpMoney},
      {"ACEITE_COBRANCA", "TituloAceite"},
      {"TituloDocEspecie", "TituloDocEspecie"},
      {"", "TituloCodDesconto"},
      {"DATA_DESCONTO", "TituloDataDesconto"},
      {"DESCONTO", "TituloValorDescontoTaxa"},
      {"", "TituloCodDesconto2"},
      {"", "TituloDataDesconto2"},
      {"", "TituloValorDescontoTaxa2"},
      {"", "TituloCodigoJuros"},
      {"", "TituloDataJuros"},
      {"", "TituloValorJuros"},
      {"TituloCodigoMulta", "TituloCodigoMulta"},
      {"TituloDataMulta", "TituloDataMulta"},
      {"MULTA", "TituloValorMultaTaxa"},
      {"CODIGO_PROTESTO", "titulocodprotesto"},
      {"DIAS_PROTESTO", "TituloPrazoProtesto"},
      {"", "TituloCodBaixaDevolucao"},
      {"", "TituloPrazoBaixa"},
      {"", "TituloSacadorAvalista"},
      {"", "TituloSacadorAvalistaEndereco"},
      {"", "TituloSacadorAvalistaCidade"},
      {"", "TituloSacadorAvalistaCEP"},
      {"", "TituloSacadorAvalistaUF"},
      {"", "TituloInscricaoSacadorAvalista"},
      {"", "TituloEmissaoBoleto"},
      {"", "TituloCategoria"},
      {"", "TituloPostagemBoleto"},
      {"", "TituloCodEmissaoBloqueto"},
      {"", "TituloOutrosAcrescimos"},
      {"", "TituloInformacoesAdicionais"},
      {"", "TituloInstrucoes"},
      {"", "TituloParcela"},
      {"", "TituloVariacaoCarteira"},
      {"", "TituloCodigoReferencia"},
      {"", "TituloTipoCobranca"},
      {"hibrido", "hibrido", T::tpBoolean},
  });
  // A list of one entry, with the same layout as MapaTitulo: column as key, JSON name in the
  // object.
  MapaImpressao = criaPorColuna({{"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", T::tpInteger}});
  // Every field here is tpString, the numeric-looking ones included.
  MapaCedente = criaPorCampo({
      {"CedenteRazaoSocial"}, {"CedenteNomeFantasia"}, {"CedenteCPFCNPJ"},
      {"CedenteEnderecoLogradouro"}, {"CedenteEnderecoNumero"}, {"CedenteEnderecoComplemento"},
      {"CedenteEnderecoBairro"}, {"CedenteEnderecoCEP"}, {"CedenteEnderecoCidadeIBGE"},
      {"CedenteTelefone"}, {"CedenteEmail"},
  });
  MapaConta = criaPorCampo({
      {"ContaCodigoBanco"}, {"ContaAgencia"}, {"ContaAgenciaDV"}, {"ContaNumero"},
      {"ContaNumeroDV"}, {"ContaTipo"}, {"ContaCodigoBeneficiario"}, {"ContaCodigoEmpresa"},
      {"ContaValidacaoAtiva", T::tpBoolean}, {"ContaImpressaoAtualizada", T::tpBoolean},
  });
  // The type follows the row and not the look of the name: ConvenioNumeroRemessa is text, while
  // Conta and ConvenioDensidaDeRemessa are integers.
  MapaConvenio = criaPorCampo({
      {"ConvenioNumero"}, {"ConvenioDescricao"}, {"ConvenioCarteira"}, {"ConvenioEspecie"},
      {"ConvenioPadraoCNAB"}, {"ConvenioReiniciarDiariamente", T::tpBoolean},
      {"ConvenioNumeroRemessa"}, {"ConvenioUtilizaVan", T::tpBoolean}, {"Conta", T::tpInteger},
      {"ConvenioDensidaDeRemessa", T::tpInteger}, {"ConvenioApiId"}, {"ConvenioApiKey"},
      {"ConvenioApiSecret"}, {"ConvenioEstacao"}, {"ConvenioNossoNumeroBanco", T::tpBoolean},
  });
}

// Pointers obtained earlier from Find or Objects are invalid after this, so users of the lists
// must be done with them.
void UDeDadosParaJSON_Finalize() {
  libera(MapaTitulo);
  libera(MapaImpressao);
  libera(MapaCedente);
  libera(MapaConta);
  libera(MapaConvenio);
}
