/*
 * Chooses the locale variables the process starts with and later pins the C library's number
 * format, the environment's own locale taking precedence.
 */
#include "host/app/RegionalSettings.h"

#include <QtGlobal>

#include <clocale>

namespace kevra::host {

bool namesOwnLocale(const QByteArray& lcAll, const QByteArray& lcNumeric, const QByteArray& lang) {
  const QByteArray& chosen = !lcAll.isEmpty() ? lcAll : !lcNumeric.isEmpty() ? lcNumeric : lang;
  if (chosen.isEmpty() || chosen == "C" || chosen == "POSIX") return false;
  return !chosen.startsWith("C.");  // C.UTF-8, C.utf8
}

bool handOverBrazilianSettings() {
  const QByteArray lcAll = qgetenv("LC_ALL");
  if (namesOwnLocale(lcAll, qgetenv("LC_NUMERIC"), qgetenv("LANG"))) return false;
  // LC_ALL overrides the single categories: under LC_ALL=C, setting LC_NUMERIC would change
  // nothing.
  if (!lcAll.isEmpty()) {
    qputenv("LC_ALL", kBrazilianLocale);
  } else {
    for (const char* category : {"LC_NUMERIC", "LC_MONETARY", "LC_TIME"})
      qputenv(category, kBrazilianLocale);
  }
  return true;
}

void keepCLibraryNumbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace kevra::host
