/*
 * Runs a window whose tool bar views, prints and closes, and holds the routines that export a
 * query to a workbook or a report to PDF. View and print clicks go through two replaceable
 * handlers: the constructor sets them, and FormCreate wraps them in a guard that drops clicks
 * arriving while one is still being handled. A filter on the whole application sees the keys of
 * the window's controls first and turns Enter into a move to the next control or grid column. The
 * exports write their file first and report success only afterwards.
 */
#include "core/report/TF_Print_Form5.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "core/boundary/FormatSettings.h"
#include "core/report/Planilha.h"
#include "core/report/TF_Preview.h"
#include "core/report/TF_RelatorioExportar.h"
#include "platform/db/query.h"
#include "platform/report/Render.h"
#include "platform/ui/application.h"
#include "platform/ui/cursor.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/protected_files.h"
#include "platform/ui/message_box.h"
#include "platform/ui/own_icons.h"
#include "ui_TF_Print_Form5.h"

using kevra::ui::guarded;
using kevra::ui::MessageBox;

namespace {
// A printer for "Imprime" where the desktop theme has none: paper above, the body, paper out.
QIcon iconeImpressora() {
  QIcon icon;
  for (int size : {16, 24, 32}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are given on a 16-unit grid and scaled: u is 1, 1.5 and 2 for the three sizes, so the
    // 14-unit body is 21 pixels wide at size 24. Later shapes cover earlier ones, which puts the
    // outgoing sheet in front of the body.
    const double u = size / 16.0;
    p.setPen(QPen(QColor(60, 60, 60), u));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4 * u, 1 * u, 8 * u, 5 * u));  // paper in
    p.setBrush(QColor(110, 110, 120));
    p.drawRoundedRect(QRectF(1 * u, 6 * u, 14 * u, 6 * u), 1.5 * u, 1.5 * u);  // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4 * u, 10 * u, 8 * u, 5 * u));  // paper out
    p.setPen(QPen(QColor(90, 90, 90), u * 0.7));
    p.drawLine(QPointF(5.5 * u, 12.5 * u), QPointF(10.5 * u, 12.5 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 200, 80));
    p.drawEllipse(QPointF(12.8 * u, 7.9 * u), 0.8 * u, 0.8 * u);  // power light
    // The painter has to release the pixmap before the icon takes it.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

const QString kSucesso = QStringLiteral("Relatório exportado com sucesso");
// Also serves as the "not widened" mark in exportar_excel, which sets no width for columns still
// holding exactly this value.
constexpr double kLarguraPadrao = 8.43;  // a new worksheet's column width
}  // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent)
    : TF_Global_Form5(parent), ui_(std::make_unique<Ui::TF_Print_Form5>()) {
  setObjectName(QStringLiteral("F_Print_Form5"));
  auto* design = new QWidget;
  ui_->setupUi(design);
  mergeDesign(design);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(481, 199 + 37);
  retranslate();
  // Qt keeps theme icons by name for the whole process: the name is a copy of Qt's own, not a
  // literal of the plug-in's, which goes when the plug-in is unloaded.
  // Their renders are the plug-in's own (own_icons.h): none stays in Qt's pixmap cache.
  using kevra::ui::ownStandardIcon;
  const QIcon glyphs[] = {ownStandardIcon(this, QStyle::SP_FileDialogContentsView),
                          kevra::ui::ownIcon(QIcon::fromTheme(QString::fromLatin1("document-print"), iconeImpressora())),
                          ownStandardIcon(this, QStyle::SP_DialogOpenButton),
                          ownStandardIcon(this, QStyle::SP_ArrowForward),
                          ownStandardIcon(this, QStyle::SP_DialogCloseButton)};
  // Paired with glyphs by position: a change in one array needs the same change in the other and
  // in the loop's count.
  QToolButton* buttons[] = {ui_->B_Visualiza, ui_->B_Imprime, ui_->B_Exportar, ui_->B_Envia, ui_->B_Sair};
  for (int i = 0; i < 5; ++i) buttons[i]->setIcon(glyphs[i]);
  // The buttons take the size their icon and label need in the form's font, and the tool bar
  // grows to the tallest of them, so no label is cut.
  int altura = 0;
  for (QToolButton* b : buttons) {
    // Measured after the icons are set, since the size hint depends on them. The width of
    // "Visualiza" plus 12 is the least for each button, so short labels do not give narrow ones.
    b->setMinimumWidth(std::max(b->sizeHint().width(), b->fontMetrics().horizontalAdvance(QStringLiteral("Visualiza")) + 12));
    altura = std::max(altura, b->sizeHint().height());
  }
  // The bar only grows: a tallest button of 40 needs 47, which leaves a bar with a maximum of 50
  // alone.
  if (auto* barra = findChild<QFrame*>(QStringLiteral("Panel_ToolBar")); barra && altura + 7 > barra->maximumHeight())
    barra->setFixedHeight(altura + 7);

  // The connections below look these members up at click time, so FormCreate can replace them
  // without reconnecting anything.
  visualiza_ = [this](QObject* s) { B_VisualizaClick(s); };
  imprime_ = [this](QObject* s) { B_ImprimeClick(s); };
  connect(ui_->B_Visualiza, &QToolButton::clicked, this, guarded([this](bool) { visualiza_(ui_->B_Visualiza); }));
  connect(ui_->B_Imprime, &QToolButton::clicked, this, guarded([this](bool) { imprime_(ui_->B_Imprime); }));
  connect(ui_->B_Sair, &QToolButton::clicked, this, guarded([this](bool) { B_SairClick(ui_->B_Sair); }));
  // Key preview: the form sees every key of its controls first.
  qApp->installEventFilter(this);
}

// Removed first, so that no key event reaches this class's filter while its members are being
// destroyed.
TF_Print_Form5::~TF_Print_Form5() { qApp->removeEventFilter(this); }

QToolButton* TF_Print_Form5::B_Visualiza() const { return ui_->B_Visualiza; }
QToolButton* TF_Print_Form5::B_Imprime() const { return ui_->B_Imprime; }
QToolButton* TF_Print_Form5::B_Exportar() const { return ui_->B_Exportar; }
QToolButton* TF_Print_Form5::B_Envia() const { return ui_->B_Envia; }
QToolButton* TF_Print_Form5::B_Sair() const { return ui_->B_Sair; }

// Built on first use and then kept, so later calls get the same dialog with its settings. The form
// is its parent and frees it.
QPrintDialog* TF_Print_Form5::PrintDialog1() {
  if (!printDialog_) {
    printDialog_ = new QPrintDialog(this);
    printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
    printDialog_->setOption(QAbstractPrintDialog::PrintPageRange, true);
    kevra::ui::protectFileModels(printDialog_);
    kevra::report::refuseDatabaseOutputFile(*printDialog_);
  }
  return printDialog_;
}

void TF_Print_Form5::retranslate() {
  // The base's caption, unless the concrete form has set its own.
  if (tituloBase_.isNull() || windowTitle() == tituloBase_) {
    tituloBase_ = tr("Relatorio");
    setWindowTitle(tituloBase_);
  }
  ui_->retranslateUi(this);
}

void TF_Print_Form5::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  TF_Global_Form5::changeEvent(event);
}

void TF_Print_Form5::showEvent(QShowEvent* event) {
  TF_Global_Form5::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event) {
  // A plain Escape stops here, so the base class never gets the chance to act on it, as a QDialog
  // would by closing.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  TF_Global_Form5::keyPressEvent(event);
}

// Must run once, after the handlers to be protected are in place. A second run would store the
// wrapper as its own inner handler: the click would then enter clickProtegido twice, find the flag
// set and be dropped.
void TF_Print_Form5::FormCreate() {
  kevra::ui::Application::instance().processMessages();
  EventoVisualizaFilho = visualiza_;
  EventoImprimeFilho = imprime_;
  visualiza_ = [this](QObject* s) { VisualizaClickProtegido(s); };
  imprime_ = [this](QObject* s) { ImprimeClickProtegido(s); };
  BotaoClicado = false;
}

void TF_Print_Form5::VisualizaClickProtegido(QObject* sender) { clickProtegido(sender, EventoVisualizaFilho); }
void TF_Print_Form5::ImprimeClickProtegido(QObject* sender) { clickProtegido(sender, EventoImprimeFilho); }

void TF_Print_Form5::clickProtegido(QObject* sender, const ClickHandler& handler) {
  // Clicking a tool button does not take the focus from an edit field, so without this the handler
  // could run before the field's last input is dealt with.
  if (QWidget* active = focusWidget()) active->clearFocus();  // its exit handling runs
  // One flag serves both buttons, so a print click is also dropped while a preview is open.
  if (BotaoClicado) kevra::ui::abortSilently();
  BotaoClicado = true;
  // Clears the flag when the handler throws as well. It is created after the test above, so a
  // dropped click does not clear the flag of the one still running.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{BotaoClicado};
  if (handler) handler(sender);
}

void TF_Print_Form5::B_ConfiguraClick(QObject*) {
  const kevra::ui::Running running(PrintDialog1());
  PrintDialog1()->exec();
}

// The key is changed in place to answer the caller: set to null it is used up, left alone it goes
// on to the control.
void TF_Print_Form5::FormKeyPress(QObject*, QChar& key) {
  // Enter moves to the next control; in a data grid to the next column (wrapping to the first);
  // memos keep it. A grid of the richer kind is not excepted: Enter there (in its data area or in
  // a cell editor) takes what was typed into the cell and moves the focus on, out of the grid,
  // which posts the row through the grid's exit handling.
  if (key != QChar(13)) return;
  QWidget* active = QApplication::focusWidget();
  if (!active || active->window() != this) return;
  // The focus may lie in a cell editor inside the grid, so the search climbs from the focused
  // widget to the enclosing view.
  for (QWidget* p = active; p && !p->isWindow(); p = p->parentWidget()) {
    auto* view = qobject_cast<QAbstractItemView*>(p);
    if (!view || !view->model()) continue;
    if (view->property(kSelfHandlesEnter).toBool()) {
      // Climbs to the widget directly under the viewport, for example from the line edit inside a
      // combo box to the combo box. With the focus on the view itself the climb ends at null and
      // nothing is committed.
      QWidget* editor = active;  // a cell editor (or a part of one): its text goes into the cell
      while (editor && editor->parentWidget() != view->viewport()) editor = editor->parentWidget();
      if (editor) {
        if (QAbstractItemDelegate* delegate = view->itemDelegateForIndex(view->currentIndex())) {
          // Commit comes before close, because closing the editor first would lose the typed text.
          emit delegate->commitData(editor);
          emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
      }
      break;
    }
    // With 4 columns, column 1 leads to 2 and column 3 to (3 + 1) % 4 = 0, in the same row.
    // Without a current cell it starts at row 0, column 0, and an empty grid is left as it is.
    const QModelIndex root = view->rootIndex(), current = view->currentIndex();
    const int columns = view->model()->columnCount(root);
    const int row = current.isValid() ? current.row() : 0;
    if (columns > 0 && view->model()->rowCount(root) > row)
      view->setCurrentIndex(view->model()->index(row, current.isValid() ? (current.column() + 1) % columns : 0, root));
    return;
  }
  if (qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active)) return;
  key = QChar(0);
  focusNextChild();
}

bool TF_Print_Form5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TF_Global_Form5::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  // A key press that a control ignores travels on to its parents and passes this filter again.
  // Accepting only the focused widget handles each press once and leaves other windows alone.
  if (!widget || widget->window() != this || widget != QApplication::focusWidget()) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  QChar key = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                  ? QChar(13)
                  : (k->text().isEmpty() ? QChar() : k->text().at(0));
  // Keys without text, such as arrows, leave here. A null key after FormKeyPress can therefore
  // only mean that it was used up.
  if (key.isNull()) return false;
  // Stays false if FormKeyPress throws, so the key is then not swallowed.
  bool swallow = false;
  kevra::ui::runGuarded([&] {
    FormKeyPress(this, key);
    swallow = key.isNull();
  });
  return swallow;
}

void TF_Print_Form5::Preview(QObject*, kevra::report::Report& Report) {
  auto* F_Preview = kevra::ui::Application::instance().create<TF_Preview>();
  // Deletes the form on the way out, also when Execute throws.
  struct Release {
    TF_Preview* form;
    ~Release() { delete form; }
  } release{F_Preview};
  F_Preview->Execute(Report);
}

bool TF_Print_Form5::confirmaSobrescrever(const QString& arquivo) {
  if (!QFileInfo::exists(arquivo)) return true;
  return MessageBox::ask(MessageBox::Icon::Warning,
                         QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"),
                         MessageBox::Buttons(MessageBox::Yes | MessageBox::No)) == MessageBox::Yes;
}

namespace {

// A text that reads as a number (not one with leading zeros, which stays text: codes, tax
// numbers), else as a date in the short date format; else it stays text.
void writeGuessed(kevra::core::Planilha& book, int row, int column, const QString& text) {
  // Matches "007" and "-05" but not "0" or "0,5", where no digit follows the zero. A text like
  // "01/02/2024" matches too, skips the number attempt and is still tried as a date.
  static const QRegularExpression leadingZero(QStringLiteral("^\\s*[-+]?0\\d"));
  if (!leadingZero.match(text).hasMatch()) {
    if (const auto number = kevra::core::TryStrToFloat(text)) {
      book.writeNumber(0, row, column, *number);
      return;
    }
  }
  if (const auto date = kevra::core::TryStrToDate(text.trimmed())) {
    // The start of the day, normally midnight, makes the cell show the date without a time.
    book.writeDateTime(0, row, column, date->startOfDay());
    return;
  }
  book.writeText(0, row, column, text);
}

}  // namespace

void TF_Print_Form5::exportar_excel(kevra::db::Query& Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas) {
  kevra::ui::refuseProtectedFile(caminho);  // before the question whether to overwrite it
  if (!confirmaSobrescrever(caminho)) return;
  kevra::core::Planilha book(caminho);
  book.addSheet(QString());
  // Zero asks for all fields of the query; any other value limits the export to that many from the
  // left.
  const int columns = NumeroTotalColunas != 0 ? NumeroTotalColunas : Q_Registro.fieldCount();
  // A negative count is raised to 0, since converted to size_t it would become a huge one.
  std::vector<double> widths(size_t(std::max(0, columns)), kLarguraPadrao);
  {
    kevra::ui::SqlWaitCursor cursor(this);
    // The query may stand on any record when it arrives, so reading starts over from the first.
    Q_Registro.first();
    for (int r = 1; !Q_Registro.eof(); ++r, Q_Registro.next()) {
      for (int c = 1; c <= columns; ++c) {
        kevra::db::Field& field = Q_Registro.field(c - 1);
        double& width = widths[size_t(c - 1)];
        // Sheet row 0 takes the field names and record r goes to row r. The names are written
        // along with the first record, so a query without records yields an empty sheet.
        if (r == 1) {
          if (width < field.name().size()) width = field.name().size() + 3;
          book.writeText(0, 0, c - 1, field.name());
        }
        const QString text = field.asString();
        // Widths grow with some slack, so that similar values do not widen the column again: a
        // 12-character name gives 15, a 20-character text then 30, and a 25-character text changes
        // nothing.
        if (!field.isNull() && width < text.size()) width = text.size() + 10;
        writeGuessed(book, r, c - 1, text);
      }
    }
  }
  for (int c = 0; c < columns; ++c)
    if (widths[size_t(c)] != kLarguraPadrao) book.setColumnWidth(0, c, widths[size_t(c)]);
  // Nothing is at the target until this succeeds; a failure throws past the success message.
  book.save();
  MessageBox::information(kSucesso);
}

// Unlike exportar_excel, cells follow the type of the field rather than the look of the text, so a
// text field holding "123" stays text. Nulls leave their cell empty, and the names are written
// before the loop, so they appear even without records.
void TF_Print_Form5::exportar_excel2(kevra::db::Query& Q_Registro, const QString& caminho) {
  try {
    kevra::core::Planilha book(caminho);
    book.addSheet(QStringLiteral("Relatório"));
    book.addSheet(QString());  // the empty worksheet after the data sheet
    Q_Registro.first();
    for (int i = 0; i < Q_Registro.fieldCount(); ++i) book.writeText(0, 0, i, Q_Registro.field(i).name());
    for (int n = 0; !Q_Registro.eof(); ++n, Q_Registro.next()) {
      for (int i = 0; i < Q_Registro.fieldCount(); ++i) {
        kevra::db::Field& f = Q_Registro.field(i);
        if (f.isNull()) continue;
        switch (f.dataType()) {
          case kevra::db::FieldType::Float: book.writeNumber(0, n + 1, i, f.asFloat()); break;
          case kevra::db::FieldType::Integer: book.writeNumber(0, n + 1, i, double(f.asInteger())); break;
          case kevra::db::FieldType::DateTime: book.writeDateTime(0, n + 1, i, f.asDateTime()); break;
          default: book.writeText(0, n + 1, i, f.asString()); break;
        }
      }
    }
    book.save();
    if (MessageBox::questionTitled(QStringLiteral(".:: Processo Concluído ::."),
                                   QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?")) ==
        MessageBox::Yes)
      AbrirPlanilha(caminho);
  } catch (const std::exception& e) {
    // A standard exception ends here as a message instead of reaching the caller.
    MessageBox::information(QStringLiteral("Erro ao Gerar Arquivo! ") + QString::fromUtf8(e.what()));
  }
}

void TF_Print_Form5::AbrirPlanilha(const QString& arquivo) {
  // The path is made absolute because a file URL cannot carry a relative one. A true result only
  // means that the desktop accepted the request.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()))) return;
  MessageBox::warningTitled(QStringLiteral(".:: Advertência ::."),
                            QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                           "Verifique se algum destes softwares estão instalado!"));
}

void TF_Print_Form5::exportar_pdf(kevra::report::Report& Relatorio, const QString& caminho) {
  kevra::ui::refuseProtectedFile(caminho);  // before the question whether to overwrite it
  if (!confirmaSobrescrever(caminho)) return;
  kevra::report::writePdf(Relatorio, caminho);
  MessageBox::information(kSucesso);
}

// Query and report are only lent: the dialog gets the pointers as they come, null included, and is
// gone when this returns.
void TF_Print_Form5::exportar_relatorio(kevra::db::Query* Q_Registro, kevra::report::Report* Relatorio,
                                        int NumeroTotalColunas) {
  auto* F_RelatorioExportar = kevra::ui::Application::instance().create<TF_RelatorioExportar>();
  struct Release {
    TF_RelatorioExportar* form;
    ~Release() { delete form; }
  } release{F_RelatorioExportar};
  F_RelatorioExportar->Q_Registro = Q_Registro;
  F_RelatorioExportar->ppRelatorio = Relatorio;
  F_RelatorioExportar->NumeroTotalColunas = NumeroTotalColunas;
  // Declared after release, so it ends before the form it refers to is deleted.
  const kevra::ui::Running running(F_RelatorioExportar);
  F_RelatorioExportar->exec();
}
