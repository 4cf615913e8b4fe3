/*
 * Rewrites the end of a statement's list of lines so that it orders by a given field.
 */
#include "core/baseforms/ClausulaOrdem.h"

namespace kevra::baseforms {

QStringList ordenaPorCampo(QStringList linhas, const QString& campo) {
  qsizetype marcador = -1;
  for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
    if (linhas.at(i).contains(kMarcadorOrderBy)) {
      marcador = i;
      break;
    }
  }
  if (marcador > 0) {
    linhas.erase(linhas.begin() + marcador, linhas.end());
  } else {
    linhas.append(kMarcadorWhere);
  }
  QString nome = campo;
  nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  linhas.append(kMarcadorOrderBy);
  linhas.append(QStringLiteral("ORDER BY \"") + nome + QLatin1Char('"'));
  return linhas;
}

}  // namespace kevra::baseforms
