#pragma once
// ESC/P, the command language of Epson-compatible dot-matrix printers.
#include "platform/textprint/textprint.h"

#include <QByteArray>

namespace kevra::textprint {

// The byte stream that prints `pages`: printer reset, code page 850, line spacing and page
// length from the settings, then per page its lines top to bottom (each run placed at its
// column with an absolute horizontal position, in its pitch and emphasis), CR LF after every
// line up to the last one used, and a form feed.
QByteArray escpStream(const QList<Page>& pages, const PageSettings& settings);

// Text in code page 850; characters it lacks become '?'.
QByteArray toCodePage850(const QString& text);

}  // namespace kevra::textprint
