// TF_Print_Form5 and TF_RelatorioExportar: the click guards, the translations, the workbook
// exports read back from the written files with unzip, the PDF export and the export dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include "core/boundary/FormatSettings.h"
#include "core/report/TF_Preview.h"
#include "core/report/TF_Print_Form5.h"
#include "platform/report/PreviewWidget.h"
#include "support/modal_test.h"
#include "core/report/TF_RelatorioExportar.h"
#include "platform/db/query.h"
#include "platform/i18n/language_dispatcher.h"
#include "platform/report/Report.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"

using kevra::db::FieldType;
using kevra::db::Query;
using kevra::ui::MessageBox;
using kevra::ui::ScriptedMessageBoxes;

namespace {

// The `-p` switch makes the external unzip tool write the member's bytes to standard output, which
// is read back as UTF-8. A missing archive or member gives an empty string instead of an error.
QString unzip(const QString& file, const QString& member) {
  QProcess p;
  p.start("unzip", {"-p", file, member});
  // The output is read only once the process has ended, with at most 30 seconds allowed for it.
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Opens of finished files land here instead of the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Qt finds the handler by its slot name, so `open` must stay a slot of a Q_OBJECT class; the moc
  // include at the end of this file supplies its meta-object.
  UrlCatcher() { QDesktopServices::setUrlHandler("file", this, "open"); }
  // URL handlers are registered for the whole process, so the entry must go when this object does.
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

// Gives each export test a fresh in-memory query of two rows and an empty temporary directory. The
// rows differ where the exports make decisions: a price against a null, a midnight date against
// one with a time, and digits with leading zeros against digits without.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The field texts depend on these global formats: with them the price reads "59,9" and the
    // date "07/03/2026". Changes are published after they are made, and TearDown resets and
    // publishes again so that no later test inherits them.
    kevra::core::formatSettings().DecimalSeparator = ',';
    kevra::core::formatSettings().ShortDateFormat = "dd/mm/yyyy";
    kevra::core::publishFormatSettings();
    query_ = Query::inMemory();
    query_->addFieldDef("CODIGO", FieldType::Integer);
    query_->addFieldDef("NOME", FieldType::String);
    query_->addFieldDef("PRECO", FieldType::Float);
    query_->addFieldDef("DATA", FieldType::DateTime);
    query_->addFieldDef("CNPJ", FieldType::String);
    query_->createDataSet();
    addRow(1, "Picanha maturada", 59.9, QDateTime(QDate(2026, 3, 7), QTime()), "00123");
    addRow(22, "Alcatra", QVariant(), QDateTime(QDate(2026, 3, 8), QTime(10, 30)), "4567");
  }
  void TearDown() override { kevra::core::resetFormatSettings(); kevra::core::publishFormatSettings(); }
  // The price is a QVariant so that a row can carry a null one; setValue passes it on, while the
  // other fields use typed setters. Nothing belongs to the row until post() closes the append.
  void addRow(int code, const QString& name, const QVariant& price, const QDateTime& date, const QString& cnpj) {
    query_->append();
    query_->fieldByName("CODIGO").setAsInteger(code);
    query_->fieldByName("NOME").setAsString(name);
    query_->fieldByName("PRECO").setValue(price);
    query_->fieldByName("DATA").setAsDateTime(date);
    query_->fieldByName("CNPJ").setAsString(cnpj);
    query_->post();
  }
  std::unique_ptr<Query> query_;
  // The directory and whatever the exports wrote there are deleted with the fixture.
  QTemporaryDir dir_;
};

// The cell at `ref` of a worksheet's XML: its type attribute and value.
std::pair<QString, QString> cell(const QString& sheet, const QString& ref) {
  // The closing quote after the reference keeps "A1" from matching "A10". The lazy group stops at
  // the first closing tag, so the match stays within one cell that has content.
  const QRegularExpression re(QStringLiteral("<c r=\"%1\"([^>]*)>(.*?)</c>").arg(ref));
  const auto m = re.match(sheet);
  if (!m.hasMatch()) return {"none", ""};
  const QString attrs = m.captured(1);
  const auto t = QRegularExpression("t=\"(\\w+)\"").match(attrs);
  const auto v = QRegularExpression("<v>(.*?)</v>").match(m.captured(2));
  // An explicit type attribute wins, such as "s" for a shared string, whose value is then an index
  // into the string table. Without one, a cell with a style reports "styled" and a bare one "n":
  // `<c r="A2"><v>1</v></c>` gives ("n", "1").
  return {t.hasMatch() ? t.captured(1) : (attrs.contains("s=") ? "styled" : "n"), v.captured(1)};
}

// Lists the workbook's string table in file order, so that the index held by a cell of type "s" is
// a position in this list. That holds while every entry has a single text element.
QStringList sharedStrings(const QString& file) {
  QStringList out;
  auto it = QRegularExpression("<t[^>]*>(.*?)</t>").globalMatch(unzip(file, "xl/sharedStrings.xml"));
  while (it.hasNext()) out << it.next().captured(1);
  return out;
}

// A report form with an edit, a memo, a data grid and a grid of the richer kind, as the report
// dialogs lay them out.
class RelatorioTeste : public TF_Print_Form5 {
 public:
  RelatorioTeste() {
    // The widgets are created without a parent by the member initialisers below, which run before
    // this body; adding them to the layout hands them to the form. Their order matters, since
    // `depois` comes right after `rica` and is where Enter is expected to land.
    for (QWidget* w : std::initializer_list<QWidget*>{edt, memo, dados, rica, depois}) clientArea()->layout()->addWidget(w);
    dados->setModel(new QStandardItemModel(2, 3, this));
    // Without edit triggers no key or click opens a cell editor here, so Enter reaches the grid
    // itself.
    dados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rica->setModel(new QStandardItemModel(2, 2, this));
    // This property marks the grid as the richer kind, which Enter leaves; `dados` lacks it and
    // keeps the focus. It is set before FormCreate runs.
    rica->setProperty(kSelfHandlesEnter, true);
    FormCreate();
  }
  QLineEdit* edt = new QLineEdit;
  QPlainTextEdit* memo = new QPlainTextEdit;
  QTableView* dados = new QTableView;
  QTableView* rica = new QTableView;
  QLineEdit* depois = new QLineEdit;
};

// Events are processed so that focus handling finishes before the check. A failed ASSERT returns
// from this helper only, and the calling test goes on.
void focar(QWidget* w) {
  w->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), w);
}

// Esc closes no report form, wherever it is pressed; Enter moves on from every control but a
// memo and a data grid, a cell editor of the richer grid included, which gives its text to the
// cell first.
TEST(PrintForm, EscKeepsTheFormAndEnterLeavesTheRicherGrid) {
  RelatorioTeste form;
  form.show();
  // QApplication::focusWidget() reports a widget only within the active window, so the form has to
  // be active before any focus check.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  for (QWidget* w : std::initializer_list<QWidget*>{form.edt, form.memo, form.dados, form.rica}) {
    // Names the failing control by class; both grids show up as QTableView.
    SCOPED_TRACE(w->metaObject()->className());
    focar(w);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
  }
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());

  focar(form.memo);
  QTest::keyClick(form.memo, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.memo);
  focar(form.dados);
  // Starts in the last of the three columns, 2, so that moving on has to wrap to column 0.
  form.dados->setCurrentIndex(form.dados->model()->index(0, 2));
  QTest::keyClick(form.dados, Qt::Key_Return);
  EXPECT_EQ(form.dados->currentIndex().column(), 0) << "a data grid wraps to its first column";
  EXPECT_EQ(QApplication::focusWidget(), form.dados);

  focar(form.rica);
  // Starts in the last cell of the two by two grid, with no editor open.
  form.rica->setCurrentIndex(form.rica->model()->index(1, 1));
  QTest::keyClick(form.rica, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.depois) << "Enter in the data area moves on";
  focar(form.rica);
  form.rica->setCurrentIndex(form.rica->model()->index(1, 0));
  // Opening the editor moves the focus into it, which is how the next line gets hold of it.
  form.rica->edit(form.rica->currentIndex());
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "2835");
  // The order inside this one key press matters: the text must reach the model before the focus
  // goes to `depois`, and the two checks below cover both halves.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(form.rica->model()->index(1, 0).data().toString(), "2835");
  EXPECT_EQ(QApplication::focusWidget(), form.depois);
  // Esc in a cell editor drops what was typed there and nothing else.
  focar(form.rica);
  // The current cell is still (1, 0), now holding "2835", so a discarded edit can be told from an
  // empty cell.
  form.rica->edit(form.rica->currentIndex());
  editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "99");
  QTest::keyClick(editor, Qt::Key_Escape);
  // Lets the closing of the editor finish before the focus is checked.
  QApplication::processEvents();
  EXPECT_EQ(form.rica->model()->index(1, 0).data().toString(), "2835");
  EXPECT_EQ(QApplication::focusWidget(), form.rica);
  EXPECT_TRUE(form.isVisible());
}

// A concrete report form keeps its own caption when the language changes; the base's follows.
TEST(PrintForm, AConcreteFormsCaptionOutlivesALanguageChange) {
  kevra::i18n::LanguageDispatcher dispatcher;
  TF_Print_Form5 form;
  // Set after construction, so it replaces the base caption "Relatorio", which would otherwise be
  // translated.
  form.setWindowTitle("Envio Tabela de Preço");
  dispatcher.setActiveLanguage(3);
  EXPECT_EQ(form.windowTitle(), "Envio Tabela de Preço");
  // The translated button proves that the language change reached this form, so the unchanged
  // caption is not just a missed notification.
  EXPECT_EQ(form.B_Sair()->text(), "E&xit");
  dispatcher.setActiveLanguage(1);
}

}  // namespace


// The handler clicks its own button while it is still running, which stands for an impatient
// second click. Counting the runs shows whether that inner click got through: two runs without the
// guard, one with it.
TEST(PrintForm, GuardDropsASecondClickWhileTheFirstRunsAndClearsAfterAFailure) {
  struct Form : TF_Print_Form5 {
    int runs = 0;
    bool fail = false;
    void B_VisualizaClick(QObject*) override {
      ++runs;
      // The `runs == 1` condition stops the recursion when no guard is installed: run 1 clicks,
      // run 2 does not, and the count ends at 2. In the failing case the guard alone stops it.
      if (runs == 1 || fail) B_Visualiza()->click();  // a second click while the first runs
      if (fail) throw std::runtime_error("falhou");
    }
  };
  QStringList errors;
  // An exception thrown in a click handler ends up here instead of in the test, so its text is
  // collected for the checks below.
  kevra::ui::Application::instance().setExceptionHandler([&](const std::exception& e) { errors << e.what(); });
  {
    Form unguarded;  // no FormCreate: no guard, the second click runs again
    unguarded.B_Visualiza()->click();
    EXPECT_EQ(unguarded.runs, 2);
  }
  Form form;
  form.FormCreate();
  form.B_Visualiza()->click();
  EXPECT_EQ(form.runs, 1);
  EXPECT_TRUE(errors.isEmpty());  // dropped silently
  form.fail = true;
  // Run 2 clicks again before it throws. That inner click is dropped, so the count stays at 2 and
  // "falhou" is recorded once.
  form.B_Visualiza()->click();
  EXPECT_EQ(form.runs, 2);
  EXPECT_EQ(errors, QStringList({"falhou"}));
  form.fail = false;
  form.B_Visualiza()->click();  // the failure cleared the guard
  EXPECT_EQ(form.runs, 3);
  // The handler captures the local `errors` by reference, so it must be removed before the test
  // returns.
  kevra::ui::Application::instance().clearExceptionHandler();
}

TEST(PrintForm, PreviewShowsTheReportModallyAndFreesThePreviewForm) {
  // The report is given only the address of its rows, so they are declared first and outlive it.
  kevra::report::MemoryDataSource rows({"NOME"});
  rows.addRow({"Picanha"});
  kevra::report::Report report;
  report.detail().setHeight(5);
  report.detail().add<kevra::report::Text>("nome", QRectF(0, 0, 50, 5)).setField("NOME");
  report.setDataSource(&rows);
  TF_Print_Form5 form;
  // Taken before the preview opens; the same count afterwards shows that the application no longer
  // owns a preview form.
  const int owned = kevra::ui::Application::instance().ownedCount();
  int pages = 0;
  // Scheduled beforehand because Preview() blocks in its modal loop. The callback runs inside that
  // loop and must close the form, or the call below would not return.
  kevra::ui::whenModal([&](QWidget* modal) {
    auto* preview = qobject_cast<TF_Preview*>(modal);
    ASSERT_NE(preview, nullptr);
    pages = preview->ppViewer1()->pageCount();
    preview->B_SairClick();
  });
  form.Preview(&form, report);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(kevra::ui::Application::instance().ownedCount(), owned);
}

TEST(PrintForm, ButtonsAndCaptionFollowTheLanguage) {
  kevra::i18n::LanguageDispatcher dispatcher;
  TF_Print_Form5 form;
  EXPECT_EQ(form.windowTitle(), "Relatorio");
  // The form is never shown, so isVisible() would be false for every button. isVisibleTo() tells
  // whether the button would appear if the form did, which singles out the hidden ones.
  EXPECT_FALSE(form.B_Exportar()->isVisibleTo(&form));
  EXPECT_FALSE(form.B_Envia()->isVisibleTo(&form));
  // Going by the texts expected here, language 2 is Spanish, 3 English and 1 Portuguese.
  dispatcher.setActiveLanguage(2);
  EXPECT_EQ(form.windowTitle(), "Reporte");
  EXPECT_EQ(form.B_Visualiza()->text(), "&Ver");
  EXPECT_EQ(form.B_Sair()->toolTip(), "Cierre la ventana");
  dispatcher.setActiveLanguage(3);
  EXPECT_EQ(form.windowTitle(), "Report");
  EXPECT_EQ(form.B_Sair()->text(), "E&xit");
  EXPECT_EQ(form.B_Visualiza()->toolTip(), "View the report on video");
  dispatcher.setActiveLanguage(1);
  EXPECT_EQ(form.B_Imprime()->text(), "&Imprime");
}

TEST_F(ExportTest, WorkbookByFieldTypeIntoRelatorioWithAnEmptySheetAfterIt) {
  const QString file = dir_.filePath("consulta.xlsx");
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // The null price and the 10:30 time belong to this second row, which lands in row 3 of the
  // sheets because row 1 holds the headers.
  old.write("old");
  old.close();
  ScriptedMessageBoxes boxes;
  // Answers are queued before the export because it asks in the middle of the call. Yes makes it
  // open the file, which the catcher receives.
  boxes.answer(MessageBox::Yes);
  UrlCatcher catcher;
  TF_Print_Form5 form;
  form.exportar_excel2(*query_, file);

  ASSERT_EQ(boxes.count(), 1);  // no overwrite question, only the closing one
  EXPECT_EQ(boxes.last().title, ".:: Processo Concluído ::.");
  EXPECT_EQ(boxes.last().text, "Exportação concluída! \r\nDeseja visualizar a planilha?");
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0].toLocalFile(), file);

  const QString workbook = unzip(file, "xl/workbook.xml");
  EXPECT_TRUE(workbook.contains(QRegularExpression("<sheet name=\"Relatório\" sheetId=\"1\"")));
  EXPECT_EQ(workbook.count("<sheet "), 2);
  const QString sheet = unzip(file, "xl/worksheets/sheet1.xml");
  const QStringList strings = sharedStrings(file);
  auto text = [&](const QString& ref) {
    // Resolves a shared string to its text. Other cell types come back as the type in angle
    // brackets, such as "<n>", so a number stored where text belongs shows up in the failure
    // message.
    const auto [t, v] = cell(sheet, ref);
    return t == "s" ? strings.value(v.toInt()) : "<" + t + ">";
  };
  EXPECT_EQ(QStringList({text("A1"), text("B1"), text("C1"), text("D1"), text("E1")}),
            QStringList({"CODIGO", "NOME", "PRECO", "DATA", "CNPJ"}));
  EXPECT_EQ(cell(sheet, "A2"), std::make_pair(QString("n"), QString("1")));
  EXPECT_EQ(text("B2"), "Picanha maturada");
  // Sheet XML writes numbers with a point, whatever decimal separator the format settings hold.
  EXPECT_EQ(cell(sheet, "C2"), std::make_pair(QString("n"), QString("59.9")));
  EXPECT_EQ(cell(sheet, "D2"), std::make_pair(QString("styled"), QString("46088")));  // 07/03/2026
  // Day 46089 plus 10.5 / 24 = 0.4375. Comparing nine characters leaves out the last decimals,
  // where the stored fraction may differ.
  EXPECT_EQ(cell(sheet, "D3").second.left(9), "46089.437");  // 10:30
  EXPECT_EQ(text("E2"), "00123");
  EXPECT_EQ(cell(sheet, "C3").first, "none");  // a null price is an empty cell
  EXPECT_EQ(unzip(file, "xl/worksheets/sheet2.xml").contains("<sheetData/>"), true);
}

TEST_F(ExportTest, FailingWorkbookSaysWhyAndLeavesNothing) {
  ScriptedMessageBoxes boxes;
  TF_Print_Form5 form;
  const QString file = dir_.filePath("nao-existe/consulta.xlsx");
  form.exportar_excel2(*query_, file);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().icon, MessageBox::Icon::Information);
  EXPECT_EQ(boxes.last().text, "Erro ao Gerar Arquivo! Não foi possível gravar o arquivo " + file + ": a pasta não existe");
  EXPECT_FALSE(QFile::exists(file));
  // Hidden files are counted too, so a temporary file left in the directory would also fail the
  // test.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(ExportTest, WorkbookFromTheFieldTextsWithColumnsWidthsAndOverwriteQuestion) {
  const QString file = dir_.filePath("texto.xlsx");
  ScriptedMessageBoxes boxes;
  TF_Print_Form5 form;
  // The last argument limits the columns: 0 exports all five, while the 2 used further down
  // exports CODIGO and NOME only.
  form.exportar_excel(*query_, file, 0);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Relatório exportado com sucesso");
  const QString sheet = unzip(file, "xl/worksheets/sheet1.xml");
  const QStringList strings = sharedStrings(file);
  EXPECT_EQ(cell(sheet, "A2"), std::make_pair(QString("n"), QString("1")));
  EXPECT_EQ(cell(sheet, "C2"), std::make_pair(QString("n"), QString("59.9")));   // "59,9"
  EXPECT_EQ(cell(sheet, "D2"), std::make_pair(QString("styled"), QString("46088")));  // "07/03/2026"
  EXPECT_EQ(strings.value(cell(sheet, "E2").second.toInt()), "00123");  // leading zeros stay text
  // The same column gives a number here and text one row above, because each cell is judged by its
  // own text.
  EXPECT_EQ(cell(sheet, "E3"), std::make_pair(QString("n"), QString("4567")));
  EXPECT_EQ(strings.value(cell(sheet, "D3").second.toInt()), "08/03/2026 10:30:00");  // not a short date
  // widths: NOME 4 < 16 chars -> 26 (stored as 26.7109375); CODIGO header 6 < 8.43 stays default
  EXPECT_TRUE(sheet.contains(QRegularExpression("<col min=\"2\" max=\"2\" width=\"26\\.7")));
  EXPECT_FALSE(sheet.contains("<col min=\"1\" max=\"1\""));

  // An existing file: No leaves it as it was; two columns only when asked.
  const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  // Clearing the recorded boxes restarts the count, so the single box expected below is the
  // overwrite question, with no success message after a No.
  boxes.clear();
  boxes.answer(MessageBox::No);
  form.exportar_excel(*query_, file, 2);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
  EXPECT_EQ([&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }(), before);
  boxes.answer(MessageBox::Yes);
  form.exportar_excel(*query_, file, 2);
  const QString two = unzip(file, "xl/worksheets/sheet1.xml");
  EXPECT_NE(cell(two, "B2").first, "none");
  EXPECT_EQ(cell(two, "C2").first, "none");

  // No rows: no header either.
  auto empty = Query::inMemory();
  empty->addFieldDef("X", FieldType::String);
  empty->createDataSet();
  form.exportar_excel(*empty, dir_.filePath("vazio.xlsx"), 0);
  EXPECT_EQ(cell(unzip(dir_.filePath("vazio.xlsx"), "xl/worksheets/sheet1.xml"), "A1").first, "none");
}

TEST_F(ExportTest, ExportDialogWritesPdfOnceSuffixedAndWorkbooksUnderThePathGiven) {
  kevra::report::MemoryDataSource rows({"NOME"});
  rows.addRow({"Picanha"});
  kevra::report::Report report;
  report.detail().setHeight(5);
  report.detail().add<kevra::report::Text>("nome", QRectF(0, 0, 50, 5)).setField("NOME");
  report.setDataSource(&rows);

  ScriptedMessageBoxes boxes;
  UrlCatcher catcher;
  TF_RelatorioExportar dialog;
  // The dialog gets plain pointers to the query and the report; both are declared before it and so
  // outlive it.
  dialog.Q_Registro = query_.get();
  dialog.ppRelatorio = &report;
  dialog.show();
  EXPECT_EQ(dialog.cxComboFormaExportar()->currentText(), "Excel");
  EXPECT_EQ(dialog.B_Localiza()->text(), "&Salvar");
  EXPECT_FALSE(dialog.b_imprime()->isVisible());

  dialog.B_LocalizaClick();  // empty path
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());

  dialog.cxComboFormaExportar()->setCurrentText("PDF");
  // A name without the suffix gains ".pdf", and one that has it in either case is left alone: "a"
  // becomes "a.pdf", while "c.PDF" stays as typed.
  for (const QString name : {"a", "b.pdf", "c.PDF"}) {
    dialog.caminho()->setText(dir_.filePath(name));
    dialog.B_LocalizaClick();
  }
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList({"a.pdf", "b.pdf", "c.PDF"}));
  EXPECT_EQ(boxes.last().text, "Relatório exportado com sucesso");

  dialog.cxComboFormaExportar()->setCurrentText("Excel");
  dialog.caminho()->setText(dir_.filePath("planilha"));
  // Declines the offer to view the workbook, so no URL may reach the catcher.
  boxes.answer(MessageBox::No);
  dialog.B_LocalizaClick();
  EXPECT_TRUE(QFile::exists(dir_.filePath("planilha")));
  EXPECT_TRUE(catcher.urls.isEmpty());

  // A PDF that cannot be written raises, saying why.
  dialog.cxComboFormaExportar()->setCurrentText("PDF");
  dialog.caminho()->setText(dir_.filePath("nao-existe/x"));
  // The handler is called directly, not through a button click, so that the exception reaches the
  // test.
  EXPECT_THROW(dialog.B_LocalizaClick(), kevra::report::ReportError);
}

#include "print_form_test.moc"
