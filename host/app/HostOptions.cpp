#include "host/app/HostOptions.h"

#include "platform/i18n/language_dispatcher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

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

  void addTo(QCommandLineParser& parser) const { parser.addOptions({smoke, database, plugin, language, company}); }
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
    hostDispatcher = new kevra::i18n::LanguageDispatcher({QStringLiteral(":/kevra_host/i18n/kevra_host")});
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
  parser.parse(arguments);  // a later error is told by parseHostOptions, in this language
  return languageNumber(parser.value(options.language)).value_or(1);
}

ParsedOptions parseHostOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      Text::tr("Host do plug-in KEVRA: abre o banco de dados ERP de demonstração e oferece as funções do plug-in."));
  const QCommandLineOption help = parser.addHelpOption();
  const Options options;
  options.addTo(parser);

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
