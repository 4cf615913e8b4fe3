#include "host/app/HostOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace kevra::host {

ParsedOptions parseHostOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Host of the KEVRA plug-in: opens the demo ERP database and offers the plug-in's features."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption smoke(QStringLiteral("smoke"),
      QStringLiteral("Open the window, hand the session over, run the event loop once and exit."));
  const QCommandLineOption database(QStringLiteral("database"),
      QStringLiteral("Demo database file (created and seeded when missing)."), QStringLiteral("PATH"));
  const QCommandLineOption plugin(QStringLiteral("library"),
      QStringLiteral("Plug-in library to load (default: libP52816_TK40377.so of this build)."),
      QStringLiteral("PATH"));
  const QCommandLineOption language(QStringLiteral("language"),
      QStringLiteral("Language handed to the plug-in: 1 Portuguese, 2 Spanish, 3 English."),
      QStringLiteral("N"), QStringLiteral("1"));
  const QCommandLineOption company(QStringLiteral("company"),
      QStringLiteral("Company handed to the plug-in as its default company."), QStringLiteral("CODE"),
      QStringLiteral("1"));
  parser.addOptions({smoke, database, plugin, language, company});

  ParsedOptions result;
  if (!parser.parse(arguments)) {
    result.message = parser.errorText() + QLatin1Char('\n') + parser.helpText();
    result.exitCode = 2;
    return result;
  }
  if (parser.isSet(help)) {
    result.message = parser.helpText();
    return result;
  }
  if (!parser.positionalArguments().isEmpty()) {
    result.message = QStringLiteral("Unexpected argument: %1\n").arg(parser.positionalArguments().first()) +
                     parser.helpText();
    result.exitCode = 2;
    return result;
  }
  HostOptions o;
  o.smoke = parser.isSet(smoke);
  o.databasePath = parser.value(database);
  o.pluginPath = parser.value(plugin);
  bool ok = false;
  o.language = parser.value(language).toInt(&ok);
  if (!ok || o.language < 1 || o.language > 3) {
    result.message = QStringLiteral("--language takes 1, 2 or 3, not \"%1\".").arg(parser.value(language));
    result.exitCode = 2;
    return result;
  }
  o.company = parser.value(company).toInt(&ok);
  if (!ok || o.company < 1) {
    result.message = QStringLiteral("--company takes a positive company code, not \"%1\".").arg(parser.value(company));
    result.exitCode = 2;
    return result;
  }
  result.options = o;
  return result;
}

QString defaultDatabasePath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.local/share/kevra_host");
  return QDir(folder).filePath(QStringLiteral("demo.db"));
}

}  // namespace kevra::host
