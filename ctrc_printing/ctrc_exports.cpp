#include "ctrc_printing/ctrc_exports.h"

#include <stdexcept>

namespace kevra::ctrc {
void imprimeFreteCtrcVarnisco(void*) {
  throw std::runtime_error("Impressão de CTRC ainda não disponível nesta versão.");
}
void imprimeFreteCtrcDornefa(void*) {
  throw std::runtime_error("Impressão de CTRC ainda não disponível nesta versão.");
}
}
