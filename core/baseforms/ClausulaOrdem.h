#pragma once
// The ORDER BY slot of a consultation form's statement. The statement may hold a line with the
// WHERE marker before its filter and a line with the ORDER BY marker before its ordering;
// everything from the last ORDER BY marker line to the end is the ordering part.
#include <QString>
#include <QStringList>

namespace kevra::baseforms {

inline const QString kMarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// The statement ordered by `campo`, ascending: the ordering part (when the marker stands below
// the first line) is replaced by the marker and `ORDER BY "<campo>"` (inner quotes doubled);
// without such a marker, the WHERE marker, the ORDER BY marker and the ordering are appended.
QStringList ordenaPorCampo(QStringList linhas, const QString& campo);

}  // namespace kevra::baseforms
