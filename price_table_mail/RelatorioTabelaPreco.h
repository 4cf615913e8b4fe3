#pragma once
// The price-table report "Relatório de Tabela de Preço": its data query (the selection of the
// dialog read from KEVRA.CLAUSULA_IN keys 0 to 3), the company contact query and the banded
// layout with its column rules. The dialog previews and prints it; sending renders it to PDF.
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/report/QueryDataSource.h"
#include "platform/report/Report.h"

namespace kevra::db {
class Query;
}

namespace kevra::price {

// Q_RelatorioAux: one row per product price of a price table and payment condition; the
// parameter TIPO_PRECO ("UN" or "CA") chooses the price type of the per-line branch.
QStringList sqlRelatorioAux();
// Q_Contato: the company's address, contact and telephone; parameter pcodigo_empresa.
QStringList sqlContato();

// Price type of the radio group's index: 0 "UN", 1 "CA".
QString tipoPreco(int indice);

// The report's column count for its rows: 3 unless some row's QUANTIDADE_FAIXA (plus 1 when the
// average weight is listed) exceeds 3, then 2. Leaves the query on its first row.
int quantidadeColunas(kevra::db::Query& rows, bool pesoMedio);

class RelatorioTabelaPreco {
 public:
  RelatorioTabelaPreco();
  kevra::report::Report& report() { return report_; }

  // Header values (the dialog's summaries) and footer values (Q_Contato and the user).
  QString Representante, Linha, Tabela;
  QString endereco, contato, fone, usuario;

  // Rows come from `rows`; columns and average-weight column as the preview sets them.
  void preparar(kevra::db::Query& rows, bool pesoMedio);

 private:
  void cabecalhoGrupo(const kevra::report::DataSource& row);
  kevra::report::Report report_;
  std::unique_ptr<kevra::report::QueryDataSource> source_;
  bool pesoMedio_ = false;
  bool logoCarregado_ = false;
};

}  // namespace kevra::price
