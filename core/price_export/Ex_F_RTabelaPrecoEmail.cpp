/*
 * Refuses each call by throwing std::runtime_error, whether modal or not.
 */
#include "core/price_export/Ex_F_RTabelaPrecoEmail.h"

#include <stdexcept>

namespace kevra::core {
void abrirTabelaPrecoEmailExport(bool) {
  throw std::runtime_error("Envio de tabela de preço ainda não disponível nesta versão.");
}
}
