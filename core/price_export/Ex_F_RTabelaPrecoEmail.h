#pragma once
// Opens the price-table e-mail dialog for the export of the same name (modal or not).
namespace kevra::core {
void abrirTabelaPrecoEmailExport(bool modal);
}
