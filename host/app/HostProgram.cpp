#include "host/app/HostProgram.h"

#include "host/app/HostDatabase.h"
#include "host/app/HostOptions.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

namespace kevra::host {
namespace {

int fail(const QString& message, bool showBox, int exitCode) {
  std::fprintf(stderr, "kevra_host: %s\n", message.toLocal8Bit().constData());
  if (showBox) kevra::ui::MessageBox::errorTitled(QStringLiteral("KEVRA ERP"), message);
  return exitCode;
}

// The companies of the database, for the message that names an unknown one.
QString companyList(const QList<Company>& companies) {
  QStringList names;
  for (const Company& c : companies) names << QStringLiteral("%1 (%2)").arg(c.code).arg(c.name);
  return names.join(QStringLiteral(", "));
}

}  // namespace

int runHost(const HostOptions& options, const std::function<void(MainWindow&)>& started) {
  std::unique_ptr<HostDatabase> database;
  std::unique_ptr<PluginLibrary> plugin;
  try {
    const QString path = options.databasePath.isEmpty() ? defaultDatabasePath() : options.databasePath;
    database = std::make_unique<HostDatabase>(path);
    // A company that is not in the database would leave the CTRC list without a company and the
    // plug-in working for nobody: the host does not start for it.
    const QList<Company> companies = database->companies();
    const bool known = std::any_of(companies.begin(), companies.end(),
                                   [&](const Company& c) { return c.code == options.company; });
    if (!known)
      return fail(QStringLiteral("Company %1 does not exist in the database %2. Its companies: %3.")
                      .arg(options.company)
                      .arg(database->path(), companyList(companies)),
                  !options.smoke, 2);
    database->writeHandOver(options.language, options.company);
    plugin = std::make_unique<PluginLibrary>(
        options.pluginPath.isEmpty() ? PluginLibrary::defaultPath() : options.pluginPath);
    plugin->DBSync(database->session());
  } catch (const std::exception& e) {
    if (plugin) plugin->LibExit();
    return fail(QString::fromUtf8(e.what()), !options.smoke, 1);
  }

  int rc = 0;
  {
    MainWindow window(*plugin, database->description());
    try {
      window.abrirFretesCtrcDoMes(database->session(), options.company);
    } catch (const std::exception& e) {
      if (options.smoke)
        std::fprintf(stderr, "Fretes CTRC: %s\n", e.what());
      else
        kevra::ui::MessageBox::errorTitled(QStringLiteral("Fretes CTRC"), QString::fromUtf8(e.what()));
    }
    // Closing the window ends the program: the plug-in's windows have closed with it.
    QObject::connect(&window, &MainWindow::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    if (started) QTimer::singleShot(0, &window, [&window, &started] { started(window); });
    if (options.smoke) {
      QApplication::processEvents();
    } else {
      rc = QApplication::exec();
    }
  }
  // The plug-in's shared objects go; what its application object still owns (the non-modal
  // dialogs, hidden by now) is freed when the application object ends, as at unload.
  plugin->LibExit();
  return rc;
}

}  // namespace kevra::host
