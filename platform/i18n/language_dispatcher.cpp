#include "platform/i18n/language_dispatcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>
#include <QWidget>

namespace kevra::i18n {

namespace {
const char* suffixOf(int language) {
  switch (language) {
    case 2: return "_es";
    case 3: return "_en";
    default: return nullptr;
  }
}
}  // namespace

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent), catalogs_{QStringLiteral(":/kevra/i18n/kevra")} {}

LanguageDispatcher::~LanguageDispatcher() { removeTranslators(); }

QStringList LanguageDispatcher::languageNames() {
  return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void LanguageDispatcher::addCatalog(const QString& basePath) {
  if (catalogs_.contains(basePath)) return;
  catalogs_.append(basePath);
  if (active_ != 1) setActiveLanguage(active_);
}

void LanguageDispatcher::removeTranslators() {
  for (auto& translator : installed_) QCoreApplication::removeTranslator(translator.get());
  installed_.clear();
}

void LanguageDispatcher::setActiveLanguage(int number) {
  if (number < 1 || number > 3) number = 1;
  removeTranslators();
  if (const char* suffix = suffixOf(number)) {
    for (const QString& base : catalogs_) {
      auto translator = std::make_unique<QTranslator>();
      if (translator->load(base + QLatin1String(suffix) + QStringLiteral(".qm"))) {
        QCoreApplication::installTranslator(translator.get());
        installed_.push_back(std::move(translator));
      } else {
        qWarning("kevra: translation catalog %s%s.qm not found", qPrintable(base), suffix);
      }
    }
  }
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
