#pragma once
// The regional settings the host hands the plug-in. The ERP runs on machines set up for Brazil
// (decimal comma, day/month/year dates), and the plug-in takes its number format from the
// process's locale. A Linux session often runs under the C locale, which would print "2406.10"
// beside the pre-printed "0,00" of a CTRC: unless the environment names a locale of its own,
// the host starts under Brazilian settings.
#include <QByteArray>

namespace kevra::host {

// The locale the host hands the plug-in when the environment names none.
inline constexpr const char kBrazilianLocale[] = "pt_BR.UTF-8";

// Whether the locale that decides how numbers print (LC_ALL, else LC_NUMERIC, else LANG) is
// one of the environment's own choice: set, and neither C nor POSIX (C.UTF-8 counts as C).
bool namesOwnLocale(const QByteArray& lcAll, const QByteArray& lcNumeric, const QByteArray& lang);

// Before the application object exists: when the environment names no locale of its own, sets
// the Brazilian locale for numbers, money and dates (LC_ALL when it is set, else LC_NUMERIC,
// LC_MONETARY and LC_TIME). Returns whether it did.
bool handOverBrazilianSettings();

// After the application object exists: the C library keeps the C locale's numbers, so that
// text written and read by C and C++ routines keeps its decimal point.
void keepCLibraryNumbers();

}  // namespace kevra::host
