#include "host/app/HostOptions.h"

#include "platform/i18n/language_dispatcher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace kevra::host {

namespace {

// The host's texts on its command line, in the host's catalog under this context.
class Text {
  Q_DECLARE_TR_FUNCTIONS(kevra::host::HostOptions)
};

struct Options {
  QCommandLineOption smoke{QStringLiteral("smoke"),
                           Text::tr("Abre a janela, entrega a sessão, roda o laço de eventos uma vez e sai.")};
  QCommandLineOption database{
      QStringLiteral("database"),
      Text::tr("Arquivo do banco de dados de demonstração (criado e populado quando não existe), de "
               "preferência numa pasta só dele."),
      QStringLiteral("PATH")};
  QCommandLineOption plugin{QStringLiteral("library"),
                            Text::tr("Plug-in a carregar (padrão: o libP52816_TK40377.so desta compilação)."),
                            QStringLiteral("PATH")};
  QCommandLineOption language{QStringLiteral("language"),
                              Text::tr("Idioma entregue ao plug-in: 1 português, 2 espanhol, 3 inglês."),
                              QStringLiteral("N"), QStringLiteral("1")};
  QCommandLineOption company{QStringLiteral("company"), Text::tr("Empresa entregue ao plug-in como sua empresa padrão."),
                             QStringLiteral("CODE"), QStringLiteral("1")};

  // The options that Qt's GUI application takes for itself (it removes them from the arguments
  // when it starts). The command line is read before that application exists, so they are
  // accepted here and left to it; the help lists them only with --help-all.
  QList<QCommandLineOption> qt = qtOptions();

  void addTo(QCommandLineParser& parser) const {
    parser.addOptions({smoke, database, plugin, language, company});
    parser.addOptions(qt);
  }

  static QList<QCommandLineOption> qtOptions() {
    QList<QCommandLineOption> list;
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session", "display",
                             "name", "visual", "style", "stylesheet", "qmljsdebugger"})
      list << QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"})
      list << QCommandLineOption(QString::fromLatin1(name), QString());
    for (QCommandLineOption& o : list) o.setFlags(QCommandLineOption::HiddenFromHelp);
    return list;
  }

  // Qt's options are written with one dash ("-platform xcb"), which the parser would read as
  // single-letter options: they are given the second dash it expects.
  QStringList withQtOptionsLong(const QStringList& arguments) const {
    QStringList result;
    for (const QString& argument : arguments) {
      const bool oneDash = argument.size() > 2 && argument.startsWith(QLatin1Char('-')) &&
                           argument.at(1) != QLatin1Char('-');
      const QString name = argument.mid(1).section(QLatin1Char('='), 0, 0);
      const bool isQt = std::any_of(qt.begin(), qt.end(), [&](const QCommandLineOption& o) {
        return o.names().constFirst() == name;
      });
      result << (oneDash && isQt && result.size() > 0 ? QLatin1Char('-') + argument : argument);
    }
    return result;
  }
};

std::optional<int> languageNumber(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok || n < 1 || n > 3) return std::nullopt;
  return n;
}

// The host's dispatcher lives while the application does: it goes first when the application
// ends, taking its translators with it while there still is an application to remove them from.
kevra::i18n::LanguageDispatcher* hostDispatcher = nullptr;

void removeHostDispatcher() {
  delete hostDispatcher;
  hostDispatcher = nullptr;
}

}  // namespace

void useHostLanguage(int language) {
  if (!hostDispatcher) {
    // The plug-in's catalogs (those of the layers the host shares with it), and the host's own.
    hostDispatcher = new kevra::i18n::LanguageDispatcher();
    hostDispatcher->addCatalog(QStringLiteral(":/kevra_host/i18n/kevra_host"));
    qAddPostRoutine(&removeHostDispatcher);
  } else if (hostDispatcher->activeLanguage() == language) {
    return;
  }
  hostDispatcher->setActiveLanguage(language);
}

int languageArgument(const QStringList& arguments) {
  QCommandLineParser parser;
  const Options options;
  options.addTo(parser);
  parser.addHelpOption();
  parser.parse(options.withQtOptionsLong(arguments));  // a later error is told by parseHostOptions
  return languageNumber(parser.value(options.language)).value_or(1);
}

ParsedOptions parseHostOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      Text::tr("Host do plug-in KEVRA: abre o banco de dados ERP de demonstração e oferece as funções do plug-in."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const Options options;
  options.addTo(parser);

  ParsedOptions result;
  if (!parser.parse(options.withQtOptionsLong(arguments))) {
    result.message = parser.errorText() + QLatin1Char('\n') + parser.helpText();
    result.exitCode = 2;
    return result;
  }
  if (parser.isSet(QStringLiteral("help-all"))) {
    QStringList names;
    for (const QCommandLineOption& o : options.qt) names << QLatin1Char('-') + o.names().constFirst();
    result.message = parser.helpText() + QLatin1Char('\n') +
                     Text::tr("Opções do Qt, tomadas pela aplicação gráfica: %1").arg(names.join(QStringLiteral(", ")));
    return result;
  }
  if (parser.isSet(help)) {
    result.message = parser.helpText();
    return result;
  }
  if (parser.isSet(version)) {
    result.message = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
    return result;
  }
  if (!parser.positionalArguments().isEmpty()) {
    result.message = Text::tr("Argumento inesperado: %1").arg(parser.positionalArguments().first()) +
                     QLatin1Char('\n') + parser.helpText();
    result.exitCode = 2;
    return result;
  }
  HostOptions o;
  o.smoke = parser.isSet(options.smoke);
  o.databasePath = parser.value(options.database);
  o.pluginPath = parser.value(options.plugin);
  const std::optional<int> language = languageNumber(parser.value(options.language));
  if (!language) {
    result.message = Text::tr("--language aceita 1, 2 ou 3, não \"%1\".").arg(parser.value(options.language));
    result.exitCode = 2;
    return result;
  }
  o.language = *language;
  bool ok = false;
  o.company = parser.value(options.company).toInt(&ok);
  if (!ok || o.company < 1) {
    result.message =
        Text::tr("--company aceita um código de empresa positivo, não \"%1\".").arg(parser.value(options.company));
    result.exitCode = 2;
    return result;
  }
  result.options = o;
  return result;
}

QString defaultDatabasePath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.local/share/kevra_host");
  // A folder of the database files alone: no file dialog starts there, and no other program of
  // the user's keeps files beside them.
  return QDir(folder).filePath(QStringLiteral("database/demo.db"));
}

}  // namespace kevra::host
