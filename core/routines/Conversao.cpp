/*
 * Turns typed text into an int through TryStrToInt, and turns its empty result into a translated
 * runtime_error that quotes the text.
 */
#include "core/routines/Conversao.h"

#include <QCoreApplication>

#include <stdexcept>

#include "core/boundary/FormatSettings.h"

namespace kevra::core {

void ErroInteiroInvalido(const QString& texto) {
  throw std::runtime_error(
      QCoreApplication::translate("kevra::core", "'%1' não é um valor inteiro válido").arg(texto).toStdString());
}

int StrToInt(const QString& texto) {
  if (const auto n = TryStrToInt(texto)) return *n;
  // Needs no return after it, since the function is declared noreturn.
  ErroInteiroInvalido(texto);
}

}  // namespace kevra::core
