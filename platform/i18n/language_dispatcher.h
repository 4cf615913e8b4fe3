#pragma once
// Language dispatcher: the plug-in's languages 1 Portuguese (the source texts), 2 Spanish and
// 3 English. Making a language active installs Qt's own catalog for it (Portuguese and Spanish)
// and its translator (the Spanish or English catalog
// compiled from translations/*.ts) and sends QEvent::LanguageChange to every top-level widget,
// synchronously, so forms retranslate before setActiveLanguage returns. A form retranslates in
// its changeEvent:
//
//   void changeEvent(QEvent* e) override {
//     if (e->type() == QEvent::LanguageChange) ui.retranslateUi(this);
//     Base::changeEvent(e);
//   }
//
// Texts are written in Portuguese and marked where Qt's lupdate finds them: tr() in a class with
// Q_OBJECT or Q_DECLARE_TR_FUNCTIONS, the form designs through uic, else
// QCoreApplication::translate with a literal context. The catalogs translations/kevra_es.ts and
// translations/kevra_en.ts are kept by lupdate (target kevra_i18n_lupdate, or update_translations
// for the host's too); the Spanish and English texts are then written into their new entries.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTranslator;

namespace kevra::i18n {

enum class Language { Portuguese = 1, Spanish = 2, English = 3 };

class LanguageDispatcher : public QObject {
  Q_OBJECT
 public:
  explicit LanguageDispatcher(QObject* parent = nullptr);
  // A dispatcher of other catalogs than the plug-in's (resource or file base paths, as for
  // addCatalog), e.g. a host's own, which leaves the plug-in's texts to the plug-in's dispatcher.
  explicit LanguageDispatcher(QStringList catalogs, QObject* parent = nullptr);
  ~LanguageDispatcher() override;

  // "Portuguese", "Spanish", "English", in the dispatcher's order (language n is entry n - 1).
  static QStringList languageNames();

  int activeLanguage() const { return active_; }
  // Makes language `number` (1 to 3) active; any other number makes Portuguese active.
  void setActiveLanguage(int number);
  void setActiveLanguage(Language language) { setActiveLanguage(static_cast<int>(language)); }

  // Extra catalogs (resource or file base paths without the suffix; "_es"/"_en" and ".qm" are
  // appended) that load beside the plug-in's own, e.g. a test's catalog.
  void addCatalog(const QString& basePath);

  // The translators this dispatcher has installed into the application, and their removal (the
  // active language stays as it is; the destructor removes them too).
  bool hasInstalledTranslators() const { return !installed_.empty(); }
  void removeTranslators();

 signals:
  void languageChanged(int number);

 private:
  // Qt's own catalog of the language (qtbase, from Qt's translations folder), installed before
  // the plug-in's so the plug-in's texts win; missing, it is warned about once and skipped.
  void installQtCatalog(int number);
  int active_ = 1;
  QStringList catalogs_;
  std::vector<std::unique_ptr<QTranslator>> installed_;
};

// Sends QEvent::LanguageChange to every top-level widget now (QWidget forwards it to children).
void retranslateAllWidgets();

}  // namespace kevra::i18n
