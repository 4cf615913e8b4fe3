// The price-table dialog as a user sees it on a real X server with a window manager, under the
// style and platform theme the test runs with (KEVRA_TEST_THEME names them in the screenshots):
// every tool-bar caption whole, descent and accelerator underline included, in the dialog and in
// its results form, in the three languages; and the sending's progress line naming the agent
// whose turn the bar counts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "platform/db/database.h"
#include "platform/i18n/language_dispatcher.h"
#include "platform/ui/application.h"
#include "platform/ui/window_placement.h"
#include "price_table_mail/Ex_F_RTabelaPrecoEmail.h"
#include "price_table_mail/TF_CheckTabelaPrecoEmail.h"
#include "price_table_mail/TF_RTabelaPrecoEmail.h"
#include "support/erp_fixture.h"
#include "support/modal_test.h"
#include "support/window_fit_check.h"
#include "ui_TF_RTabelaPrecoEmail.h"

namespace {

QString theme() { return qEnvironmentVariable("KEVRA_TEST_THEME", QStringLiteral("default")); }

// The parts of a plain tool button's style option that place its icon and caption, as its
// paint event fills them.
QStyleOptionToolButton optionOf(const QToolButton* b) {
  QStyleOptionToolButton opt;
  opt.initFrom(b);
  opt.subControls = QStyle::SC_ToolButton;
  opt.features = QStyleOptionToolButton::None;
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  opt.toolButtonStyle = b->toolButtonStyle();
  opt.font = b->font();
  if (b->autoRaise()) opt.state |= QStyle::State_AutoRaise;
  return opt;
}

// Where the style draws the caption of a text-under-icon tool button: the label area is the
// button's frame less the frame width; the caption is centred in what the icon (plus 4 pixels)
// leaves of it, one pixel off at top and bottom. The accelerator's underline lies under its
// letter, the font's underline position below the baseline.
struct Caption {
  QRect text;       // the caption's lines, ascent to descent
  QRect underline;  // the underline under the accelerator's letter
};

Caption captionOf(const QToolButton* b) {
  const QStyleOptionToolButton opt = optionOf(b);
  const QStyle* style = b->style();
  const int fw = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
  QRect label = style->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButton, b)
                    .adjusted(fw, fw, -fw, -fw);
  const QSize icon = b->icon().isNull() ? QSize() : b->iconSize();
  label.adjust(0, icon.height() + 4 - 1, 0, -1);
  const QFontMetrics fm = b->fontMetrics();
  Caption c;
  c.text = fm.boundingRect(label, Qt::AlignCenter | Qt::TextShowMnemonic, b->text());
  const int amp = b->text().indexOf(QLatin1Char('&'));
  if (amp >= 0 && amp + 1 < b->text().size()) {
    const QString before = b->text().left(amp);
    const int left = c.text.left() + fm.horizontalAdvance(before);
    const int baseline = c.text.top() + fm.ascent();
    c.underline = QRect(left, baseline + fm.underlinePos(), fm.horizontalAdvance(b->text().at(amp + 1)),
                        fm.lineWidth());
  }
  return c;
}

// Whether the button's picture has text-coloured pixels in the underline's rows under the
// accelerator's letter (which has no descender in any caption here).
bool underlineDrawn(QToolButton* b, const QRect& underline) {
  const QImage picture = b->grab().toImage();
  const qreal ratio = picture.devicePixelRatio();
  for (int y = underline.top() - 1; y <= underline.bottom() + 1; ++y)
    for (int x = underline.left() + 1; x < underline.right(); ++x) {
      const QPoint p(qRound(x * ratio), qRound(y * ratio));
      if (picture.valid(p) && qGray(picture.pixel(p)) < 150) return true;
    }
  return false;
}

// What is wrong with a tool-bar button's caption as the user sees it; empty when it is whole.
std::string captionFault(QToolButton* b) {
  const Caption c = captionOf(b);
  const QRegion seen = b->visibleRegion();
  const std::string name = b->objectName().toStdString() + " \"" + b->text().toStdString() + "\"";
  auto rect = [](const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
  };
  if (b->height() < b->sizeHint().height())
    return name + ": " + std::to_string(b->height()) + " px high, needs " + std::to_string(b->sizeHint().height());
  if (seen.intersected(c.text) != QRegion(c.text))
    return name + ": caption " + rect(c.text) + " not inside what shows of the button " + rect(seen.boundingRect());
  if (c.underline.isNull()) return name + ": no accelerator";
  if (seen.intersected(c.underline) != QRegion(c.underline))
    return name + ": underline " + rect(c.underline) + " not inside " + rect(seen.boundingRect());
  if (!underlineDrawn(b, c.underline)) return name + ": no underline drawn at " + rect(c.underline);
  return {};
}

class PriceTableScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plug-in's window rules, as its main block installs them: a screen too low for the
    // dialog's six conditions (a netbook's) gets it cut to the screen.
    kevra::ui::installWindowPlacement();
    erp_.adopt(db_);
    erp_.exec("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;");
    qputenv("TMPDIR", tmp_.path().toUtf8());
  }
  void TearDown() override {
    kevra::ui::removeWindowPlacement();
    idioma_.setActiveLanguage(1);
    qunsetenv("TMPDIR");
  }
  kevra::test::ErpFixture erp_;
  kevra::db::Database db_{QStringLiteral("Data_Base")};
  QTemporaryDir tmp_;
  kevra::i18n::LanguageDispatcher idioma_;
};

TEST_F(PriceTableScreen, EveryToolBarCaptionShowsWholeWithItsAccelerator) {
  kevra::ui::ScriptedMessageBoxes boxes;
  const char* sufixo[] = {"", "pt", "es", "en"};
  for (int language = 1; language <= 3; ++language) {
    SCOPED_TRACE(theme().toStdString() + " " + sufixo[language]);
    idioma_.setActiveLanguage(language);
    TF_RTabelaPrecoEmail f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::qWait(50);
    for (QToolButton* b : {f.B_Visualiza(), f.B_Imprime(), f.B_Envia(), f.B_Sair()})
      EXPECT_EQ(captionFault(b), "");
    kevra::test::saveScreenshot(&f, QStringLiteral("price_table_toolbar_%1_%2.png").arg(theme(), sufixo[language]));

    f.ui()->MemoAgente->setPlainText("102");
    bool shown = false;
    kevra::ui::whenModal([&](QWidget* r) {
      auto* check = qobject_cast<TF_CheckTabelaPrecoEmail*>(r);
      ASSERT_NE(check, nullptr);
      shown = true;
      QTest::qWait(50);
      EXPECT_EQ(captionFault(check->B_Sair()), "");
      kevra::test::saveScreenshot(check, QStringLiteral("price_table_results_%1_%2.png").arg(theme(), sufixo[language]));
      check->reject();
    });
    f.B_Envia()->click();
    EXPECT_TRUE(shown);
  }
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}

// Seven turns, more than the PDF writers keep under way: every time the screen could show, the
// line names the agent and number of the turn that the bar's next step counts, or of the one
// its last step counted (until the next agent is read), never one the bar has not come to.
TEST_F(PriceTableScreen, TheProgressLineNamesTheAgentTheBarCounts) {
  kevra::ui::ScriptedMessageBoxes boxes;
  const QStringList codes = {"102", "104", "102", "104", "102", "104", "102"};
  const QMap<QString, QString> names = {{"102", "Luciana Martins Rep. Comerciais"},
                                        {"104", "Gilberto Hammes Representações"}};
  TF_RTabelaPrecoEmail f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.ui()->MemoAgente->setPlainText(codes.join('\n'));
  const QRegularExpression line(QStringLiteral("^Enviando a tabela de preço ao agente (.+) \\((\\d+) de (\\d+)\\)$"));
  struct Seen {
    QString text;
    int value;
  };
  std::vector<Seen> seen;
  bool shot = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QProgressBar* bar = f.ui()->pbEnvio;
    if (!bar->isVisible() || f.ui()->lblEnvio->text().isEmpty()) return;
    if (seen.empty() || seen.back().text != f.ui()->lblEnvio->text() || seen.back().value != bar->value())
      seen.push_back({f.ui()->lblEnvio->text(), bar->value()});
    if (!shot && bar->value() >= 3) {
      shot = true;
      // The progress row takes its room below, not from the tool bar.
      for (QToolButton* b : {f.B_Visualiza(), f.B_Imprime(), f.B_Envia(), f.B_Sair()})
        EXPECT_EQ(captionFault(b), "");
      kevra::test::saveScreenshot(&f, QStringLiteral("price_table_progress_%1.png").arg(theme()));
    }
  });
  watch.start();
  kevra::ui::whenModal([](QWidget* r) { r->close(); });
  f.B_Envia()->click();
  watch.stop();
  ASSERT_FALSE(seen.empty());
  int last = 0;
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.text.toStdString() + " at " + std::to_string(s.value));
    const QRegularExpressionMatch m = line.match(s.text);
    ASSERT_TRUE(m.hasMatch());
    const int k = m.captured(2).toInt();
    EXPECT_EQ(m.captured(3).toInt(), codes.size());
    EXPECT_TRUE(k == s.value + 1 || k == s.value) << k;
    EXPECT_EQ(m.captured(1), names[codes[k - 1]]);
    EXPECT_GE(k, last);
    last = k;
  }
  EXPECT_EQ(last, codes.size());
  EXPECT_EQ(erp_.count("KEVRA.NOTIFICACAO"), codes.size());
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}

// On the screen the test runs with (1024 x 600 among them), in Spanish, placed towards the right
// as a user may leave it: a send to an agent whose name fills its column (100 characters) keeps
// the dialog's frame inside the screen while the progress line names that agent and after the
// send.
TEST_F(PriceTableScreen, ALongAgentNameKeepsTheDialogsFrameInsideTheScreen) {
  kevra::ui::ScriptedMessageBoxes boxes;
  const QString name = QStringLiteral("Distribuidora de Carnes y Alimentos Frigoríficos del Litoral S.A. ")
                           .leftJustified(100, QLatin1Char('M'));
  erp_.exec(QStringLiteral("UPDATE KEVRA_FIN.REPRESENTANTE SET RAZAO_SOCIAL = '%1' WHERE CODIGO_REPRESENTANTE = 102")
                .arg(name));
  idioma_.setActiveLanguage(2);
  TF_RTabelaPrecoEmail f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const QRect screen = f.screen()->availableGeometry();
  f.move(screen.left() + std::max(0, std::min(200, screen.width() - f.frameGeometry().width())), screen.top());
  QTest::qWait(100);
  const auto inside = [&](const char* when) {
    const QRect frame = kevra::test::frameOf(&f);
    EXPECT_TRUE(screen.contains(frame)) << when << ": frame " << frame.x() << "," << frame.y() << " "
                                        << frame.width() << "x" << frame.height() << " on " << screen.width()
                                        << "x" << screen.height();
  };
  inside("before the send");
  f.ui()->MemoAgente->setPlainText("102");
  int looked = 0;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!f.ui()->lblEnvio->text().contains(name) || looked++ > 0) return;
    QTest::qWait(100);  // the window manager has the frame as it is now
    inside("during the send");
    kevra::test::saveScreenScreenshot(QStringLiteral("price_table_long_agent_during_%1.png").arg(theme()));
  });
  watch.start();
  kevra::ui::whenModal([](QWidget* r) { r->close(); });
  f.B_Envia()->click();
  watch.stop();
  EXPECT_GT(looked, 0);
  QTest::qWait(100);
  inside("after the send");
  kevra::test::saveScreenScreenshot(QStringLiteral("price_table_long_agent_after_%1.png").arg(theme()));
  EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
}

}  // namespace
