#pragma once
// Conversions of typed text that fail with the plug-in's own message, in the session's language
// (the Portuguese text, or its Spanish or English translation).
#include <QString>

namespace kevra::core {

// The error of a text that is no 32-bit whole number: "'<texto>' não é um valor inteiro válido".
[[noreturn]] void ErroInteiroInvalido(const QString& texto);

// A decimal whole number (surrounding blanks allowed); any other text raises ErroInteiroInvalido.
int StrToInt(const QString& texto);

}  // namespace kevra::core
