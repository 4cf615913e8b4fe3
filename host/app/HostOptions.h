#pragma once
// Command line of kevra_host. New options go into HostOptions and parseHostOptions.
#include <QString>
#include <QStringList>
#include <optional>

namespace kevra::host {

struct HostOptions {
  bool smoke = false;          // open the window, DBSync, one turn of the event loop, exit 0
  QString databasePath;        // the demo database file (empty: the default in the data folder)
  QString pluginPath;          // --library: libP52816_TK40377.so (empty: beside the executable)
                               // (not --plugin: QGuiApplication takes that one for itself)
  int language = 1;            // "LANGUAGE" handed to the plug-in: 1 Portuguese, 2 Spanish, 3 English
  int company = 1;             // "DEFAULT COMPANY" handed to the plug-in
};

struct ParsedOptions {
  std::optional<HostOptions> options;  // empty when the program should stop
  QString message;                     // help or error text to print
  int exitCode = 0;
};

// Parses the arguments (the first is the program name). Its help and error texts are in the
// host's language (useHostLanguage).
ParsedOptions parseHostOptions(const QStringList& arguments);

// The language that the arguments ask for with --language: 1 Portuguese, 2 Spanish, 3 English;
// 1 when they ask for none or for one that is not among these.
int languageArgument(const QStringList& arguments);

// Makes `language` (1 Portuguese, 2 Spanish, 3 English; any other number is Portuguese) the
// language of the host's own texts: its messages, its command-line help and its window. The
// host's catalog is its own; the plug-in's texts follow the language that DBSync hands it.
void useHostLanguage(int language);

// The default database file: demo.db in the "database" folder of kevra_host's data folder
// (~/.local/share/KEVRA/kevra_host/database), a folder of the database files alone.
QString defaultDatabasePath();

}  // namespace kevra::host
