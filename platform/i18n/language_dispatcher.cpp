/*
 * Swaps the application's set of translators whole whenever the language changes. The constructors
 * only store catalog paths, so nothing is installed until setActiveLanguage runs. That call
 * removes the old translators, loads the new ones into installed_, which owns them, and then tells
 * the widgets and the signal's receivers.
 */
#include "platform/i18n/language_dispatcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <utility>

namespace kevra::i18n {

namespace {
const char* suffixOf(int language) {
  switch (language) {
    case 2: return "_es";
    case 3: return "_en";
    // Null makes setActiveLanguage skip the catalog loop, since Portuguese is the language of the
    // source texts.
    default: return nullptr;
  }
}
// Qt's own texts (print, file and message dialogs, standard buttons) are English: Portuguese
// needs Qt's catalog as much as Spanish does. English needs none.
const char* qtLocaleOf(int language) {
  switch (language) {
    case 1: return "pt_BR";
    case 2: return "es";
    default: return nullptr;
  }
}
}  // namespace

void LanguageDispatcher::installQtCatalog(int number) {
  const char* name = qtLocaleOf(number);
  if (!name) return;
  auto qt = std::make_unique<QTranslator>();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (qt->load(QLocale(QLatin1String(name)), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    QCoreApplication::installTranslator(qt.get());
    // Qt keeps only a raw pointer to an installed translator, so installed_ must hold the object
    // until removeTranslators has taken it out.
    installed_.push_back(std::move(qt));
    return;
  }
  static bool warned[4] = {};
  // Only 1 and 2 get this far, so the index stays inside the array; exchange returns the old flag,
  // and being static it is shared by all dispatchers.
  if (!std::exchange(warned[number], true))
    qWarning("kevra: Qt's own catalog for %s is not installed in %s", name, qPrintable(folder));
}

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : LanguageDispatcher(QStringList{QStringLiteral(":/kevra/i18n/kevra")}, parent) {}

LanguageDispatcher::LanguageDispatcher(QStringList catalogs, QObject* parent)
    : QObject(parent), catalogs_(std::move(catalogs)) {}

LanguageDispatcher::~LanguageDispatcher() { removeTranslators(); }

QStringList LanguageDispatcher::languageNames() {
  return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void LanguageDispatcher::addCatalog(const QString& basePath) {
  if (catalogs_.contains(basePath)) return;
  catalogs_.append(basePath);
  // Reloads everything for Spanish or English, which also emits languageChanged again with the
  // same number; under Portuguese the path just waits for the next switch.
  if (active_ != 1) setActiveLanguage(active_);
}

void LanguageDispatcher::removeTranslators() {
  for (auto& translator : installed_) QCoreApplication::removeTranslator(translator.get());
  installed_.clear();
}

void LanguageDispatcher::setActiveLanguage(int number) {
  if (number < 1 || number > 3) number = 1;
  removeTranslators();
  installQtCatalog(number);
  if (const char* suffix = suffixOf(number)) {
    for (const QString& base : catalogs_) {
      auto translator = std::make_unique<QTranslator>();
      if (translator->load(base + QLatin1String(suffix) + QStringLiteral(".qm"))) {
        // Qt asks the translator installed last first, so where two catalogs translate the same
        // text, the later one in catalogs_ wins.
        QCoreApplication::installTranslator(translator.get());
        installed_.push_back(std::move(translator));
      } else {
        qWarning("kevra: translation catalog %s%s.qm not found", qPrintable(base), suffix);
      }
    }
  }
  // Set before the widgets and receivers are told, so a handler that calls activeLanguage() gets
  // the new number.
  active_ = number;
  retranslateAllWidgets();
  emit languageChanged(number);
}

void retranslateAllWidgets() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  // Qt posts its own LanguageChange events to the windows; deliver ours now instead, so every
  // form has its new texts when the call returns.
  QCoreApplication::removePostedEvents(nullptr, QEvent::LanguageChange);
  const QWidgetList widgets = QApplication::topLevelWidgets();
  for (QWidget* widget : widgets) {
    if (widget->windowType() == Qt::Desktop) continue;
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(widget, &event);
  }
}

}  // namespace kevra::i18n
