#include "host/app/HostProgram.h"

#include "host/app/HostDatabase.h"
#include "host/app/HostOptions.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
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

// The database side of the start: the database opened (created and seeded on first use) and,
// for a company of its own, the session hand-over written for the plug-in. The connection is
// then handed to the window's thread, which uses it from DBSync on.
struct DatabaseStart {
  std::unique_ptr<HostDatabase> database;
  QList<Company> companies;
  bool companyKnown = false;
};

DatabaseStart startDatabase(const HostOptions& options, const QString& path, QThread* windowThread,
                            std::promise<void>& ready) {
  {
    // The window's thread goes on to load the plug-in once this is done, whatever happens here.
    struct Release {
      std::promise<void>& ready;
      ~Release() { ready.set_value(); }
    } release{ready};
    HostDatabase::prepareThread();
  }
  DatabaseStart start;
  start.database = std::make_unique<HostDatabase>(path);
  start.companies = start.database->companies();
  // A company that is not in the database would leave the CTRC list without a company and the
  // plug-in working for nobody: the host does not start for it, and writes no hand-over.
  start.companyKnown = std::any_of(start.companies.begin(), start.companies.end(),
                                   [&](const Company& c) { return c.code == options.company; });
  if (start.companyKnown) start.database->writeHandOver(options.language, options.company);
  start.database->moveToThread(windowThread);
  return start;
}

// The database's start, waited for on the window's thread. One that takes more than a moment
// (the check of a large database's files, another host's creation of it) shows a box that says
// what the program is doing, so that it is not taken for a program that did not start.
DatabaseStart waitForDatabase(std::future<DatabaseStart>& opening, const QString& path, bool showBox) {
  using namespace std::chrono_literals;
  if (showBox && opening.wait_for(500ms) != std::future_status::ready) {
    QProgressDialog box(QCoreApplication::translate("kevra::host::HostProgram",
                                                    "Abrindo o banco de dados %1 e verificando seus arquivos…")
                            .arg(QFileInfo(path).absoluteFilePath()),
                        QString(), 0, 0);
    box.setWindowTitle(QStringLiteral("KEVRA ERP"));
    box.setMinimumDuration(0);
    box.show();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (opening.wait_for(0s) == std::future_status::ready) loop.quit();
    });
    poll.start(20);
    loop.exec();
  }
  return opening.get();
}

}  // namespace

int runHost(const HostOptions& options, const std::function<void(MainWindow&)>& started) {
  // The host speaks the language it hands the plug-in.
  useHostLanguage(options.language);
  // The database opens on a thread of its own while the plug-in loads here: one waits on files
  // and their locks, the other on the dynamic loader and the plug-in's forms, and neither needs
  // the other before DBSync.
  const QString path = options.databasePath.isEmpty() ? defaultDatabasePath() : options.databasePath;
  std::promise<void> ready;
  std::future<DatabaseStart> opening = std::async(std::launch::async, startDatabase, std::cref(options),
                                                  std::cref(path), QThread::currentThread(), std::ref(ready));
  ready.get_future().wait();
  std::unique_ptr<PluginLibrary> plugin;
  std::exception_ptr pluginFailure;
  try {
    plugin = std::make_unique<PluginLibrary>(
        options.pluginPath.isEmpty() ? PluginLibrary::defaultPath() : options.pluginPath);
  } catch (...) {
    pluginFailure = std::current_exception();
  }
  // The database's verdict comes first: the plug-in is of no use without it.
  DatabaseStart start;
  try {
    start = waitForDatabase(opening, path, !options.smoke);
  } catch (const std::exception& e) {
    if (plugin) plugin->LibExit();
    return fail(QString::fromUtf8(e.what()), !options.smoke, 1);
  }
  std::unique_ptr<HostDatabase>& database = start.database;
  // A database that is not the one the host had at that path is told before anything is done
  // in it: the user may want to restore the one that was lost.
  if (!database->notice().isEmpty()) {
    std::fprintf(stderr, "kevra_host: %s\n", database->notice().toLocal8Bit().constData());
    if (!options.smoke) kevra::ui::MessageBox::warningTitled(QStringLiteral("KEVRA ERP"), database->notice());
  }
  if (!start.companyKnown) {
    if (plugin) plugin->LibExit();
    return fail(QCoreApplication::translate("kevra::host::HostProgram",
                                            "A empresa %1 não existe no banco de dados %2. Suas empresas: %3.")
                    .arg(options.company)
                    .arg(database->path(), companyList(start.companies)),
                !options.smoke, 2);
  }
  try {
    if (pluginFailure) std::rethrow_exception(pluginFailure);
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
        kevra::ui::MessageBox::errorTitled(QCoreApplication::translate("kevra::host::MainWindow", "Fretes CTRC"),
                                           QString::fromUtf8(e.what()));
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
