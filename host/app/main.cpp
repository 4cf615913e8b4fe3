// kevra_host: opens (or creates and seeds) the demo ERP database, leaves the session hand-over
// rows for the plug-in, loads the plug-in, hands it the session through DBSync and shows the
// window from which the plug-in's features open. LibExit runs before the program ends; the
// library stays loaded (Qt is still in use).
#include "host/app/HostDatabase.h"
#include "host/app/HostOptions.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "host/app/RegionalSettings.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

int fail(const QString& message, bool showBox) {
  std::fprintf(stderr, "kevra_host: %s\n", message.toLocal8Bit().constData());
  if (showBox) QMessageBox::critical(nullptr, QStringLiteral("KEVRA ERP"), message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Brazilian regional settings unless the environment names a locale: set before Qt reads
  // the locale, in the process the plug-in is loaded into.
  kevra::host::handOverBrazilianSettings();
  QApplication app(argc, argv);
  kevra::host::keepCLibraryNumbers();
  QApplication::setOrganizationName(QStringLiteral("KEVRA"));
  QApplication::setApplicationName(QStringLiteral("kevra_host"));

  const kevra::host::ParsedOptions parsed = kevra::host::parseHostOptions(QApplication::arguments());
  if (!parsed.options) {
    std::fprintf(parsed.exitCode == 0 ? stdout : stderr, "%s\n", parsed.message.toLocal8Bit().constData());
    return parsed.exitCode;
  }
  const kevra::host::HostOptions& options = *parsed.options;

  std::unique_ptr<kevra::host::HostDatabase> database;
  std::unique_ptr<kevra::host::PluginLibrary> plugin;
  try {
    const QString path =
        options.databasePath.isEmpty() ? kevra::host::defaultDatabasePath() : options.databasePath;
    database = std::make_unique<kevra::host::HostDatabase>(path);
    database->writeHandOver(options.language, options.company);
    plugin = std::make_unique<kevra::host::PluginLibrary>(
        options.pluginPath.isEmpty() ? kevra::host::PluginLibrary::defaultPath() : options.pluginPath);
    plugin->DBSync(database->session());
  } catch (const std::exception& e) {
    if (plugin) plugin->LibExit();
    return fail(QString::fromUtf8(e.what()), !options.smoke);
  }

  int rc = 0;
  {
    kevra::host::MainWindow window(*plugin, database->description());
    try {
      window.abrirFretesCtrcDoMes(database->session(), options.company);
    } catch (const std::exception& e) {
      if (options.smoke)
        std::fprintf(stderr, "Fretes CTRC: %s\n", e.what());
      else
        kevra::ui::MessageBox::errorTitled(QStringLiteral("Fretes CTRC"), QString::fromUtf8(e.what()));
    }
    window.show();
    if (options.smoke) {
      QApplication::processEvents();
    } else {
      rc = app.exec();
    }
  }
  plugin->LibExit();
  return rc;
}
