/*
 * Builds CTRC rows as maps from field name to value, plus a map of rural properties, for layout
 * code to read by name without a database. entityRow is the complete base row; the other two rows
 * copy it and override some fields, so a changed base value also reaches them and the golden dumps
 * made from them. The PROPRIEDADE_RURAL flags mark a party as rural, and the ID_PROPRIEDADE fields
 * beside them hold keys of properties(). Every call returns a fresh value, so a test can alter its
 * row without affecting another.
 */
#pragma once
// CTRC rows of the layout tests, as the host's CTRC list query returns them, and the rural
// properties they point at.
#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>

#include <vector>

namespace ctrc_fixture {

// A CTRC whose sender and recipient are plain entities, with a consignee, paid by the sender.
inline QVariantMap entityRow() {
  // Fields without a value are listed as null instead of left out, because the tests' field lookup
  // fails on a missing key. The recipient has two sets of address fields: the DESTIN ones are
  // filled, the DESTINATARIO ones null. The tax agrees with its base and rate: 1234.5 at 12
  // percent is 148.14. The observation has an inner break and trailing blanks and breaks, so both
  // the trimming and the replacing of breaks have something to do.
  return {
      {"NUMERO_CTRC", 1234},
      {"SEQUENCIAL_NOTA_SAIDA_FRETE", 501},
      {"CODIGO_NATUREZA_OPERACAO", "5353"},
      {"DATA_EMISSAO", QDate(2024, 3, 5)},
      {"QUEMPAGA", 0},
      {"NOME_REMETENTE", "Frigorífico Serra Azul Ltda"},
      {"END_REMETENTE", "Rodovia BR-163 km 12"},
      {"CID_REMETENTE", "Campo Verde"},
      {"UF_REMETENTE", "MT"},
      {"CPF_CNPJ_REMETENTE", "12.345.678/0001-90"},
      {"RG_INSC_REMETENTE", "13.123.456-7"},
      {"PROPRIEDADE_RURAL_REMETENTE", 0},
      {"ID_PROPRIEDADE_REMETENTE", QVariant()},
      {"NOME_DESTINATARIO", "Distribuidora Boa Mesa S.A."},
      {"END_DESTIN", "Av. das Indústrias 450"},
      {"CID_DESTIN", "Cuiabá"},
      {"UF_DESTIN", "MT"},
      {"CPF_CNPJ_DESTINATARIO", "98.765.432/0001-10"},
      {"RG_INSC_DESTINATARIO", "13.987.654-3"},
      {"PROPRIEDADE_RURAL_DESTINATARIO", 0},
      {"ID_PROPRIEDADE_DESTINATARIO", QVariant()},
      {"ENDERECO_DESTINATARIO", QVariant()},
      {"CIDADE_DESTINATARIO", QVariant()},
      {"UF_DESTINATARIO", QVariant()},
      {"NOME_CONSIGNATARIO", "Armazéns Gerais Centro-Oeste"},
      {"ENDERECO_CONSIGNATARIO", "Rua do Porto 88"},
      {"CIDADE_CONSIGNATARIO", "Várzea Grande"},
      {"UF_CONSIGNATARIO", "MT"},
      {"PESO_FRETE", 12500.0},
      {"VALOR_SUBTOTAL", 1100.0},
      {"VALOR_SEC_CAT", 15.5},
      {"VALOR_DESPESAS", 34.5},
      {"VALOR_PEDAGIO", 42.0},
      {"VALOR_OUTROS", 58.0},
      {"VALOR_TOTAL", 1234.5},
      {"BASE_CALCULO", 1234.5},
      {"ALIQUOTA", 12.0},
      {"VALOR_ICMS", 148.14},
      {"DESCRICAO_NATUREZA", "Carne bovina resfriada"},
      {"QTDE_VOLUMES", 420},
      {"ESPECIE", "Caixas"},
      {"PESO_FATURA", 12480.75},
      {"M3_LITROS", 38.5},
      {"TOTAL_FATURA", 187650.4},
      {"NOTA_SAIDA_TRANSPORTADA", 77881},
      {"OBSERVACAO", "Entregar pela manhã.\r\nMercadoria refrigerada.  \r\n"},
      {"RAZAO_SOCIAL_TRANSPORTADORA", "Transportes Rota Norte Ltda"},
      {"ENDERECO_TRANSPORTADORA", "Rua Goiás 1020"},
      {"CIDADE_TRANSPORTADORA", "Rondonópolis"},
      {"CGC_TRANSPORTADORA", "45.678.901/0001-23"},
      {"TELEFONE_TRANSPORTADORA", "(66) 3421-1000"},
      {"NOME_MOTORISTA", "João Batista Ferreira"},
      {"CNH_MOTORISTA", "01234567890"},
      {"CPF_MOTORISTA", "123.456.789-09"},
      {"RG_MOTORISTA", "1234567-8"},
      {"FONE_MOTORISTA", "(66) 99988-7766"},
      {"PLACA", "QBA-1A23"},
      {"PLACA_CARRETA", "QBB-4B56"},
      {"CIDADE_PLACA", "Rondonópolis"},
  };
}

// Rural sender, and a rural recipient with the CTRC's own delivery address; no consignee;
// paid by the recipient.
inline QVariantMap ruralWithOwnAddressRow() {
  QVariantMap r = entityRow();
  r["NUMERO_CTRC"] = 1235;
  r["SEQUENCIAL_NOTA_SAIDA_FRETE"] = 502;
  // Has a decimal part, where the base row's code 5353 has none.
  r["CODIGO_NATUREZA_OPERACAO"] = "6353.1";
  r["DATA_EMISSAO"] = QDate(2024, 11, 28);
  r["QUEMPAGA"] = 1;
  r["PROPRIEDADE_RURAL_REMETENTE"] = 1;
  // Must be a key of properties(); the fake query would answer null for every field of an unknown
  // id.
  r["ID_PROPRIEDADE_REMETENTE"] = 10;
  // Only the name changes: the sender's own address and documents stay those of the base row and
  // differ from property 10's, so a dump shows which source was printed.
  r["NOME_REMETENTE"] = "José Carlos Menezes";
  r["PROPRIEDADE_RURAL_DESTINATARIO"] = 1;
  r["ID_PROPRIEDADE_DESTINATARIO"] = 20;
  r["NOME_DESTINATARIO"] = "Agropecuária Três Irmãos";
  // Differs from property 20's address, Linha 5 lote 12 in Lucas do Rio Verde, so the two cannot
  // be confused in a dump.
  r["ENDERECO_DESTINATARIO"] = "Estrada Vicinal 7 s/n";
  r["CIDADE_DESTINATARIO"] = "Sorriso";
  r["UF_DESTINATARIO"] = "MT";
  // Set to null, not removed, so that reading them is still valid.
  for (const char* c : {"NOME_CONSIGNATARIO", "ENDERECO_CONSIGNATARIO", "CIDADE_CONSIGNATARIO",
                        "UF_CONSIGNATARIO"})
    r[c] = QVariant();
  r["OBSERVACAO"] = "Gado em pé";
  return r;
}

// A rural recipient without the CTRC's own address, paid by a third party, with Null numbers
// and texts.
inline QVariantMap ruralAndNullsRow() {
  QVariantMap r = entityRow();
  // A single digit exercises the zero padding: 7 under the format 000000 becomes 000007.
  r["NUMERO_CTRC"] = 7;
  r["SEQUENCIAL_NOTA_SAIDA_FRETE"] = QVariant();
  // Neither 0 nor 1; the Varnisco layout marks it in the same column as 1, which is 30 for payment
  // type AV.
  r["QUEMPAGA"] = 3;
  // The recipient's own address fields are already null in the base row, so they need no override
  // here, and the sender keeps flag 0.
  r["PROPRIEDADE_RURAL_DESTINATARIO"] = 1;
  r["ID_PROPRIEDADE_DESTINATARIO"] = 20;
  // Mixes numbers and texts on purpose: a null number prints as zero in its format, such as 0,00,
  // while a null text prints as nothing.
  for (const char* c : {"PESO_FRETE", "VALOR_SUBTOTAL", "VALOR_SEC_CAT", "VALOR_DESPESAS",
                        "VALOR_PEDAGIO", "VALOR_OUTROS", "VALOR_TOTAL", "BASE_CALCULO",
                        "ALIQUOTA", "VALOR_ICMS", "QTDE_VOLUMES", "PESO_FATURA", "M3_LITROS",
                        "TOTAL_FATURA", "NOTA_SAIDA_TRANSPORTADA", "OBSERVACAO", "ESPECIE",
                        "NOME_CONSIGNATARIO", "ENDERECO_CONSIGNATARIO", "CIDADE_CONSIGNATARIO",
                        "UF_CONSIGNATARIO", "PLACA_CARRETA", "NOME_MOTORISTA", "CNH_MOTORISTA",
                        "RG_MOTORISTA", "CPF_MOTORISTA", "FONE_MOTORISTA"})
    r[c] = QVariant();
  return r;
}

// The rural properties, by id, under the names the property query returns.
inline QMap<int, QVariantMap> properties() {
  // These keys are in mixed case, unlike those of the rows, and are matched without regard to
  // case. Property 20 serves the recipients of two rows, so changing it affects both of their
  // pages.
  return {
      {10, {{"Propriedade", "Fazenda Santa Luzia"}, {"Cidade", "Primavera do Leste"},
            {"UF", "MT"}, {"Endereco", "Rodovia MT-130 km 40"}, {"Inscricao", "13.555.111-0"},
            {"CPF", "321.654.987-00"}}},
      {20, {{"Propriedade", "Sítio Boa Esperança"}, {"Cidade", "Lucas do Rio Verde"},
            {"UF", "MT"}, {"Endereco", "Linha 5 lote 12"}, {"Inscricao", "13.777.222-9"},
            {"CPF", "111.222.333-44"}}},
  };
}

}  // namespace ctrc_fixture
