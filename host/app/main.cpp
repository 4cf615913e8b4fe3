// kevra_host: opens (or creates and seeds) the demo ERP database, leaves the session hand-over
// rows for the plug-in, loads the plug-in, hands it the session through DBSync and shows the
// window from which the plug-in's features open. LibExit runs before the program ends, and the
// library is unloaded after it.
#include "host/app/HostOptions.h"
#include "host/app/HostProgram.h"
#include "host/app/RegionalSettings.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/window_placement.h"

#include <QApplication>

#include <cstdio>

namespace {

void nameTheProgram() {
  QCoreApplication::setOrganizationName(QStringLiteral("KEVRA"));
  QCoreApplication::setApplicationName(QStringLiteral("kevra_host"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KEVRA_HOST_VERSION));
}

// Reads the command line before the GUI application exists, so that the help, the version and an
// option's error are told on a machine without a display too. The host's messages, its help
// included, are in the language it will hand the plug-in.
kevra::host::ParsedOptions readCommandLine(int argc, char** argv) {
  QCoreApplication reading(argc, argv);
  nameTheProgram();
  kevra::host::useHostLanguage(kevra::host::languageArgument(QCoreApplication::arguments()));
  return kevra::host::parseHostOptions(QCoreApplication::arguments());
}

}  // namespace

int main(int argc, char** argv) {
  // Brazilian regional settings unless the environment names a locale: set before Qt reads
  // the locale, in the process the plug-in is loaded into.
  kevra::host::handOverBrazilianSettings();
  const kevra::host::ParsedOptions parsed = readCommandLine(argc, argv);
  if (!parsed.options) {
    std::fprintf(parsed.exitCode == 0 ? stdout : stderr, "%s\n", parsed.message.toLocal8Bit().constData());
    return parsed.exitCode;
  }
  QApplication app(argc, argv);
  kevra::host::keepCLibraryNumbers();
  nameTheProgram();
  // The host's windows fit the screen and cascade over their kind (the plug-in places its own).
  kevra::ui::installWindowPlacement();
  // The host holds the database's files and their locks: its file and print dialogs are Qt's own
  // (no desktop dialog reading the folder inside this process) and never open the files they list.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
  kevra::ui::installFileDialogGuard();
  return kevra::host::runHost(*parsed.options);
}
