/*
 * Checks the global field maps built by UDeDadosParaJSON_Initialize: their sizes, entry order, key
 * lookup and JSON types. Each map is read two ways, by position through Strings and Objects, or by
 * key through Find and IndexOf. The maps exist only between Initialize and Finalize, so the
 * fixture tests run inside that pair, while the lifecycle test makes the calls itself.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include "core/json/UDeDadosParaJSON.h"

using T = TJSONTipoCampo;

namespace {
// The maps are globals, so each test gets freshly built ones, and a pointer taken from them must
// not outlive the test body.
class JsonMap : public ::testing::Test {
 protected:
  void SetUp() override { UDeDadosParaJSON_Initialize(); }
  void TearDown() override { UDeDadosParaJSON_Finalize(); }
};

// Keeps the map's order, so a position in the result is also the entry's index in the map.
QStringList apiFields(const TMapaJSON& mapa) {
  QStringList fields;
  for (int i = 0; i < mapa.Count(); ++i) fields << mapa.Objects(i)->NomeColunaAPI();
  return fields;
}
}  // namespace

TEST_F(JsonMap, ListsHoldTheirEntriesInOrder) {
  // Ends the test here on a null map, before the counts below dereference it.
  ASSERT_NE(MapaTitulo, nullptr);
  EXPECT_EQ(MapaTitulo->Count(), 59);
  EXPECT_EQ(MapaImpressao->Count(), 1);
  EXPECT_EQ(MapaCedente->Count(), 11);
  EXPECT_EQ(MapaConta->Count(), 10);
  EXPECT_EQ(MapaConvenio->Count(), 15);

  const QStringList titulo = apiFields(*MapaTitulo);
  EXPECT_EQ(titulo.first(), "TituloLocalPagamento");
  EXPECT_EQ(titulo.last(), "hibrido");
  EXPECT_EQ(titulo.mid(25, 4), QStringList({"TituloCodDesconto", "TituloDataDesconto",
                                            "TituloValorDescontoTaxa", "TituloCodDesconto2"}));
  EXPECT_EQ(titulo.at(37), "titulocodprotesto");
  EXPECT_EQ(titulo.at(57), "TituloTipoCobranca");

  int semColuna = 0;
  for (int i = 0; i < MapaTitulo->Count(); ++i) {
    const TDeDadosParaJSON* o = MapaTitulo->Objects(i);
    EXPECT_EQ(MapaTitulo->Strings(i), o->NomeColunaDataSet()) << i;
    // Entries without a dataset column have the empty string as key: 26 of the 59, leaving 33 with
    // a column name.
    if (o->NomeColunaDataSet().isEmpty()) ++semColuna;
  }
  EXPECT_EQ(semColuna, 26);

  EXPECT_EQ(MapaImpressao->Strings(0), "TIPO_IMPRESSAO_PLUGBOLETO");
  EXPECT_EQ(MapaImpressao->Objects(0)->NomeColunaAPI(), "TipoImpressao");
  EXPECT_EQ(MapaImpressao->Objects(0)->TipoDoCampoJSON(), T::tpInteger);

  // In these three maps the key is held by the list alone; the entry objects leave both names
  // empty.
  for (const TMapaJSON* mapa : {MapaCedente, MapaConta, MapaConvenio})
    for (int i = 0; i < mapa->Count(); ++i) {
      EXPECT_TRUE(mapa->Objects(i)->NomeColunaDataSet().isEmpty());
      EXPECT_TRUE(mapa->Objects(i)->NomeColunaAPI().isEmpty());
    }
  EXPECT_EQ(MapaCedente->Strings(0), "CedenteRazaoSocial");
  EXPECT_EQ(MapaConvenio->Strings(14), "ConvenioNossoNumeroBanco");
}

TEST_F(JsonMap, TypesOfTheFields) {
  struct Case {
    const TMapaJSON* mapa;
    const char* chave;
    T tipo;
  };
  // Must stay a non-static local: it copies the map pointers, which are set only once SetUp has
  // run.
  const Case cases[] = {
      {MapaTitulo, "VALOR", T::tpMoney},
      {MapaTitulo, "hibrido", T::tpBoolean},
      {MapaTitulo, "DATA_EMISSAO", T::tpString},
      {MapaTitulo, "DATA_VENCIMENTO", T::tpString},
      {MapaTitulo, "DATA_DESCONTO", T::tpString},
      {MapaConta, "ContaValidacaoAtiva", T::tpBoolean},
      {MapaConta, "ContaImpressaoAtualizada", T::tpBoolean},
      {MapaConta, "ContaNumero", T::tpString},
      {MapaConvenio, "ConvenioReiniciarDiariamente", T::tpBoolean},
      {MapaConvenio, "ConvenioUtilizaVan", T::tpBoolean},
      {MapaConvenio, "Conta", T::tpInteger},
      {MapaConvenio, "ConvenioDensidaDeRemessa", T::tpInteger},
      {MapaConvenio, "ConvenioNossoNumeroBanco", T::tpBoolean},
      {MapaCedente, "CedenteEmail", T::tpString},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chave);
    const TDeDadosParaJSON* o = c.mapa->Find(c.chave);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->TipoDoCampoJSON(), c.tipo);
  }
  // The table above checks chosen keys only; this count also catches a second money field anywhere
  // in the map.
  int money = 0;
  for (int i = 0; i < MapaTitulo->Count(); ++i)
    if (MapaTitulo->Objects(i)->TipoDoCampoJSON() == T::tpMoney) ++money;
  EXPECT_EQ(money, 1);
}

TEST_F(JsonMap, LookupIgnoresCaseAndFindsTheFirstEmptyKey) {
  EXPECT_EQ(MapaTitulo->Find("valor")->NomeColunaAPI(), "TituloValor");
  EXPECT_EQ(MapaTitulo->IndexOf("Cnpj_Cliente"), 5);
  // Many entries share the empty key, so lookup reaches just the first; the others need their
  // index.
  EXPECT_EQ(MapaTitulo->Find("")->NomeColunaAPI(), "TituloCodDesconto");
  EXPECT_EQ(MapaTitulo->IndexOf("NAO_EXISTE"), -1);
  EXPECT_EQ(MapaConvenio->Find("convenioapikey"), MapaConvenio->Objects(11));
}

TEST(JsonMapLifecycle, FinalizeReleasesEveryListAndInitializeBuildsOnce) {
  UDeDadosParaJSON_Initialize();
  TMapaJSON* first = MapaTitulo;
  UDeDadosParaJSON_Initialize();
  // The same pointer shows the second call kept the list, and the count of 59 that it appended
  // nothing.
  EXPECT_EQ(MapaTitulo, first);
  EXPECT_EQ(MapaTitulo->Count(), 59);
  UDeDadosParaJSON_Finalize();
  // The braced list copies the pointers at this point, so it has to come after Finalize.
  for (TMapaJSON* mapa : {MapaTitulo, MapaImpressao, MapaCedente, MapaConta, MapaConvenio})
    EXPECT_EQ(mapa, nullptr);
  UDeDadosParaJSON_Finalize();  // nothing left to free
}
