#pragma once
// Column map between the boleto datasets and the JSON fields of the boleto registration service.
// Built once when the plug-in loads (UDeDadosParaJSON_Initialize, in the load-time unit order),
// released when it unloads (UDeDadosParaJSON_Finalize). Read-only in between.
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// JSON type of a field, in ordinal order.
enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One column correspondence.
class TDeDadosParaJSON {
 public:
  TDeDadosParaJSON(QString ANomeColunaDataSet, QString ANomeColunaAPI,
                   TJSONTipoCampo ATipoDoCampoJSon)
      : FNomeColunaDataSet(std::move(ANomeColunaDataSet)),
        FNomeColunaAPI(std::move(ANomeColunaAPI)),
        FTipoDoCampoJSON(ATipoDoCampoJSon) {}

  // The dataset column; empty when no column feeds the JSON field.
  const QString& NomeColunaDataSet() const { return FNomeColunaDataSet; }
  void SetNomeColunaDataSet(const QString& value) { FNomeColunaDataSet = value; }
  // The JSON field; empty in the lists whose key already is the JSON field.
  const QString& NomeColunaAPI() const { return FNomeColunaAPI; }
  void SetNomeColunaAPI(const QString& value) { FNomeColunaAPI = value; }
  TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
  void SetTipoDoCampoJSON(TJSONTipoCampo value) { FTipoDoCampoJSON = value; }

 private:
  QString FNomeColunaDataSet;
  QString FNomeColunaAPI;
  TJSONTipoCampo FTipoDoCampoJSON;
};

// A list of key texts, each with its object: entries in the order added, duplicate keys
// allowed, keys compared without regard to case. The list owns the objects.
class TMapaJSON {
 public:
  void Add(const QString& key, std::unique_ptr<TDeDadosParaJSON> object) {
    entries_.emplace_back(key, std::move(object));
  }
  int Count() const { return static_cast<int>(entries_.size()); }
  const QString& Strings(int index) const { return entries_.at(index).first; }
  TDeDadosParaJSON* Objects(int index) const { return entries_.at(index).second.get(); }
  // Index of the first entry with the key (case-insensitive), or -1.
  int IndexOf(const QString& key) const;
  // Object of the first entry with the key, or null.
  TDeDadosParaJSON* Find(const QString& key) const;
  // Frees every entry's object (the entries stay, without objects).
  void FreeObjects();

 private:
  std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> entries_;
};

// The five lists; null before the load and after the unload.
extern TMapaJSON* MapaTitulo;     // dataset column -> JSON field of the title
extern TMapaJSON* MapaImpressao;  // dataset column -> JSON field of the print type
extern TMapaJSON* MapaCedente;    // JSON field -> type
extern TMapaJSON* MapaConta;      // JSON field -> type
extern TMapaJSON* MapaConvenio;   // JSON field -> type

void UDeDadosParaJSON_Initialize();
void UDeDadosParaJSON_Finalize();
