/*
 * Shows a laid-out document in a modal window and ties its buttons, menu, page box and zoom list
 * to one viewer. The viewer holds the current page: handlers ask it to move, and its signals write
 * the page number and status text back to the window. Keys pressed in the page box pass an event
 * filter that turns them into scrolling and page changes, which is why several handlers return the
 * focus there. Execute hands over the document before the window opens.
 */
#include "core/report/TF_Preview.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <cmath>
#include <limits>

#include "core/numedit/TNumEdit.h"
#include "core/routines/Conversao.h"
#include "platform/report/PreviewWidget.h"
#include "platform/ui/application.h"
#include "ui_TF_Preview.h"

using kevra::report::PreviewWidget;
using kevra::ui::guarded;

TF_Preview::TF_Preview(QWidget* parent)
    : GuardedEvents<QDialog>(parent), ui_(std::make_unique<Ui::TF_Preview>()), popup_(new QMenu(this)) {
  ui_->setupUi(this);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  popup_->setObjectName("PopupMenu1");
  popup_->addAction(ui_->Imprime1);
  popup_->addSeparator();
  popup_->addAction(ui_->Irparapgina1);
  popup_->addAction(ui_->Zoom1);
  popup_->addSeparator();
  popup_->addAction(ui_->Sair1);
  // The form gets the actions as well as the menu, so that their shortcuts work while the menu is
  // closed.
  addActions({ui_->Imprime1, ui_->Irparapgina1, ui_->Zoom1, ui_->Sair1});

  TNumEdit* box = ui_->NumEdit1;
  box->setAlignment(Qt::AlignHCenter);
  box->setDecimals(0);
  box->setShowSeparator(true);
  box->setValue(1);
  box->installEventFilter(this);

  ui_->AdrockComboBox1->setEditable(false);
  PreviewWidget* viewer = ui_->ppViewer1;
  // Has to agree with item 0 of the zoom list, which FormShow selects without applying it.
  viewer->setZoomSetting(PreviewWidget::ZoomSetting::PageWidth);

  connect(ui_->SpeedButton3, &QToolButton::clicked, this, guarded(this, &TF_Preview::SpeedButton3Click));
  connect(ui_->SpeedButton4, &QToolButton::clicked, this, guarded(this, &TF_Preview::SpeedButton4Click));
  connect(ui_->SpeedButton5, &QToolButton::clicked, this, guarded(this, &TF_Preview::SpeedButton5Click));
  connect(ui_->SpeedButton6, &QToolButton::clicked, this, guarded(this, &TF_Preview::SpeedButton6Click));
  connect(ui_->B_Imprime, &QToolButton::clicked, this, guarded(this, &TF_Preview::B_ImprimeClick));
  connect(ui_->B_Sair, &QToolButton::clicked, this, guarded(this, &TF_Preview::B_SairClick));
  connect(ui_->Imprime1, &QAction::triggered, this, guarded(this, &TF_Preview::Imprime1Click));
  connect(ui_->Sair1, &QAction::triggered, this, guarded(this, &TF_Preview::Sair1Click));
  connect(ui_->Irparapgina1, &QAction::triggered, this, guarded(this, &TF_Preview::Irparapgina1Click));
  connect(ui_->Zoom1, &QAction::triggered, this, guarded(this, &TF_Preview::Zoom1Click));
  // The signal's index is dropped because the handler reads the list itself.
  connect(ui_->AdrockComboBox1, &QComboBox::activated, this, guarded([this](int) { AdrockComboBox1Change(); }));
  connect(box, &TNumEdit::entered, this, guarded(this, &TF_Preview::NumEdit1Enter));
  connect(box, &TNumEdit::exited, this, guarded(this, &TF_Preview::NumEdit1Exit));
  connect(viewer, &PreviewWidget::pageChanged, this, guarded([this](int) { ppViewer1PageChange(); }));
  connect(viewer, &PreviewWidget::statusChanged, this, guarded([this](const QString&) { ppViewer1StatusChange(); }));
}

// Defined here, where Ui::TF_Preview is a complete type; the header only declares it, and
// unique_ptr could not delete it there.
TF_Preview::~TF_Preview() = default;

TNumEdit* TF_Preview::NumEdit1() const { return ui_->NumEdit1; }
QComboBox* TF_Preview::AdrockComboBox1() const { return ui_->AdrockComboBox1; }
PreviewWidget* TF_Preview::ppViewer1() const { return ui_->ppViewer1; }
QLabel* TF_Preview::L_Status() const { return ui_->L_Status; }
// Returns null when the form has no tool button of that name.
QToolButton* TF_Preview::button(const char* name) const { return findChild<QToolButton*>(name); }

// An exception during layout leaves before the window is shown.
void TF_Preview::Execute(kevra::report::Report& Report) { Execute(kevra::report::layout(Report)); }

void TF_Preview::Execute(kevra::report::Document document) {
  ui_->ppViewer1->setDocument(std::move(document));
  setWindowState(windowState() | Qt::WindowMaximized);
  // A named object, so it lasts until exec returns; a temporary would be gone before the window
  // opened.
  const kevra::ui::Running running(this);
  exec();
}

void TF_Preview::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    // Kept by index, since the item texts change with the language. Signals are blocked while it
    // is set back, so the zoom is not touched.
    const int zoom = ui_->AdrockComboBox1->currentIndex();
    ui_->retranslateUi(this);
    QSignalBlocker block(ui_->AdrockComboBox1);
    ui_->AdrockComboBox1->setCurrentIndex(zoom);
  }
  GuardedEvents<QDialog>::changeEvent(event);
}

void TF_Preview::showEvent(QShowEvent* event) {
  GuardedEvents<QDialog>::showEvent(event);
  // Spontaneous show events come from the window system, such as a restore after minimising, and
  // must not reset the form.
  if (!event->spontaneous()) FormShow();
}

void TF_Preview::FormShow() {
  Executed = false;
  // the viewer already starts at page width: select the item without applying it
  QSignalBlocker block(ui_->AdrockComboBox1);
  ui_->AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::contextMenuEvent(QContextMenuEvent* event) { popup_->popup(event->globalPos()); }

void TF_Preview::SpeedButton3Click() { ui_->ppViewer1->firstPage(); }
void TF_Preview::SpeedButton4Click() { ui_->ppViewer1->priorPage(); }
void TF_Preview::SpeedButton5Click() { ui_->ppViewer1->nextPage(); }
void TF_Preview::SpeedButton6Click() { ui_->ppViewer1->lastPage(); }
void TF_Preview::B_ImprimeClick() { ui_->ppViewer1->print(); }
void TF_Preview::B_SairClick() { close(); }
// Only moves the focus: the page changes when Enter is pressed in the box or the box is left.
void TF_Preview::Irparapgina1Click() { ui_->NumEdit1->setFocus(Qt::ShortcutFocusReason); }
void TF_Preview::Zoom1Click() { ui_->AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }

void TF_Preview::AdrockComboBox1Change() {
  PreviewWidget* viewer = ui_->ppViewer1;
  // The items by their place in the list: their texts follow the session's language.
  switch (const int item = ui_->AdrockComboBox1->currentIndex()) {
    case 0: viewer->setZoomSetting(PreviewWidget::ZoomSetting::PageWidth); break;
    case 1: viewer->setZoomSetting(PreviewWidget::ZoomSetting::WholePage); break;
    case 2: viewer->setZoomPercentage(100); break;
    // Further items carry their percentage in the text, so "75%" gives 75. With nothing selected
    // the index is -1 and the zoom stays as it is.
    default:
      if (item > 2) viewer->setZoomPercentage(ui_->AdrockComboBox1->itemText(item).remove(QLatin1Char('%')).toInt());
  }
  ui_->NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::NumEdit1Enter() {
  // The whole report is laid out before the form shows, so every page is there already; the
  // flag records that the page box asked for it during this showing.
  if (!Executed) Executed = true;
}

void TF_Preview::NumEdit1Exit() { gotoTypedPage(); }

// Serves both Enter and leaving the box. The range is tested before the cast because converting a
// double that does not fit an int is undefined: 3000000000 is above 2147483647 and is reported as
// text instead. This relies on ErroInteiroInvalido not returning. A fraction within range is cut
// off, so 2.7 asks for page 2.
void TF_Preview::gotoTypedPage() {
  const double value = double(ui_->NumEdit1->Value());
  if (!std::isfinite(value) || value > std::numeric_limits<qint32>::max() ||
      value < std::numeric_limits<qint32>::min())
    kevra::core::ErroInteiroInvalido(QString::number(value, 'g', 15).replace('.', TNumEdit::decimalSeparator()));
  ui_->ppViewer1->gotoPage(int(value));
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->NumEdit1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    kevra::ui::runGuarded([&] { NumEdit1KeyDown(key->key(), key->modifiers()); });
  }
  return GuardedEvents<QDialog>::eventFilter(watched, event);  // the page box gets the key too
}

void TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  PreviewWidget* viewer = ui_->ppViewer1;
  QScrollBar* v = viewer->verticalScrollBar();
  QScrollBar* h = viewer->horizontalScrollBar();
  // Other modifier bits are masked out, so Ctrl+Home on the numeric keypad counts too, while
  // Ctrl+Shift+Home only scrolls to the top of the page.
  const bool ctrlAlone = (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      gotoTypedPage();
      break;
    case Qt::Key_PageUp:
      // At the top edge the key turns to the page before and shows its bottom, so reading goes on
      // without a gap. Elsewhere it scrolls ten steps, and the bar clamps the result: from 50 with
      // a step of 20, 50 - 200 stops at 0, and the next press changes the page.
      if (v->value() == 0) {
        viewer->priorPage();
        v->setValue(v->maximum());
      } else {
        v->setValue(v->value() - 10 * v->singleStep());
      }
      break;
    case Qt::Key_PageDown:
      // The mirror case. A page that fits the window has a maximum of 0, so value and maximum are
      // equal and each press turns the page at once.
      if (v->value() == v->maximum()) {
        viewer->nextPage();
        v->setValue(0);
      } else {
        v->setValue(v->value() + 10 * v->singleStep());
      }
      break;
    case Qt::Key_Home:
      if (ctrlAlone) viewer->firstPage();
      else v->setValue(0);
      break;
    case Qt::Key_End:
      if (ctrlAlone) viewer->lastPage();
      else v->setValue(v->maximum());
      break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
    default: break;
  }
}

// The way back from viewer to box: whichever control caused the move, the box shows the page the
// viewer reports.
void TF_Preview::ppViewer1PageChange() { ui_->NumEdit1->setValue(ui_->ppViewer1->currentPage()); }

void TF_Preview::ppViewer1StatusChange() { ui_->L_Status->setText(ui_->ppViewer1->statusText()); }
