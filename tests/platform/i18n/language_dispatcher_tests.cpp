/*
 * Runs a language dispatcher through valid and out-of-range numbers and checks that the embedded
 * catalogs, an open form and the message box's titles follow each switch. The form looks its texts
 * up again on every LanguageChange event and counts them, while the test counts the dispatcher's
 * signals.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

#include "platform/i18n/language_dispatcher.h"
#include "platform/ui/message_box.h"

using kevra::i18n::LanguageDispatcher;
using kevra::ui::MessageBox;

namespace {
// A form whose caption comes from the catalog and follows the active language.
struct Form : QWidget {
  Form() { retranslate(); }
  void retranslate() {
    setWindowTitle(QCoreApplication::translate("kevra::ui::MessageBox", "Confirm"));
    label.setText(QCoreApplication::translate("kevra::ui::MessageBox", "&Yes"));
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::LanguageChange) {
      retranslate();
      ++changes;
    }
    QWidget::changeEvent(e);
  }
  // Built before the constructor's body runs, so retranslate() can set its text there. As a member
  // it is destroyed before the QWidget base, which therefore doesn't delete it as a child.
  QLabel label{this};
  int changes = 0;
};
}  // namespace

TEST(LanguageDispatcherTest, CatalogsAreEmbedded) {
  EXPECT_TRUE(QFile::exists(":/kevra/i18n/kevra_es.qm"));
  EXPECT_TRUE(QFile::exists(":/kevra/i18n/kevra_en.qm"));
}

TEST(LanguageDispatcherTest, SwitchingLanguageRetranslatesOpenFormsAtOnce) {
  LanguageDispatcher dispatcher;
  EXPECT_EQ(dispatcher.languageNames(), QStringList({"Portuguese", "Spanish", "English"}));
  EXPECT_EQ(dispatcher.activeLanguage(), 1);
  Form form;  // never shown: hidden forms retranslate too
  int signalled = 0;
  QObject::connect(&dispatcher, &LanguageDispatcher::languageChanged, [&](int) { ++signalled; });

  struct Case {
    int number;
    int active;
    const char* title;
    const char* yes;
    const char* warning;
  };
  // Languages 1 and 3 expect the same texts, so Spanish stands between them: a switch that did
  // nothing would leave "Confirmar" behind.
  const Case cases[] = {
      {2, 2, "Confirmar", "&Sí", "Advertencia"},
      {3, 3, "Confirm", "&Yes", "Warning"},
      {2, 2, "Confirmar", "&Sí", "Advertencia"},
      {1, 1, "Confirm", "&Yes", "Warning"},
      {2, 2, "Confirmar", "&Sí", "Advertencia"},
      {0, 1, "Confirm", "&Yes", "Warning"},  // out of range: Portuguese
      {4, 1, "Confirm", "&Yes", "Warning"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    dispatcher.setActiveLanguage(c.number);
    EXPECT_EQ(dispatcher.activeLanguage(), c.active);
    // No events are processed since the switch, so the form must have been retranslated before
    // setActiveLanguage() returned.
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(form.label.text(), QString::fromUtf8(c.yes));
    EXPECT_EQ(MessageBox::standardTitle(MessageBox::Icon::Warning), QString::fromUtf8(c.warning));
  }
  // One signal per case, even for the last, where 4 falls back to 1 and 1 was already active.
  EXPECT_EQ(signalled, 7);
  QCoreApplication::processEvents();
  EXPECT_GE(form.changes, 7);
}
