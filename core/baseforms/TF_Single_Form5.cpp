/*
 * Gives a form its close button, popup menu and Enter navigation. An application-wide event filter
 * receives key presses before the controls do, picks those meant for this form's focused control,
 * and passes them as a character to FormKeyPress, which swallows a key by setting it to 0. The
 * button and the menu item both end in B_SairClick, so a subclass that overrides it covers both.
 */
#include "core/baseforms/TF_Single_Form5.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>

#include "platform/ui/application.h"
#include "platform/ui/own_icons.h"
#include "ui_TF_Single_Form5.h"

using kevra::ui::guarded;

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent), ui_(std::make_unique<Ui::TF_Single_Form5>()) {
  auto* design = new QWidget;
  ui_->setupUi(design);
  mergeDesign(design);
  // This replaces the whole set of flags and leaves out maximizing, which TF_Consult_Form5 adds
  // back.
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  QPalette texto = palette();
  texto.setColor(QPalette::WindowText, Qt::black);
  setPalette(texto);
  ui_->B_Sair->setIcon(kevra::ui::ownStandardIcon(this, QStyle::SP_DialogCloseButton));

  popupMenu3_ = new QMenu(this);
  popupMenu3_->setObjectName(QStringLiteral("PopupMenu3"));
  popupMenu3_->addAction(ui_->Sair1);
  ui_->Sair1->setShortcutContext(Qt::WindowShortcut);

  connect(ui_->B_Sair, &QToolButton::clicked, this, guarded(this, &TF_Single_Form5::B_SairClick));
  connect(ui_->Sair1, &QAction::triggered, this, guarded(this, &TF_Single_Form5::Sair1Click));
  // Key preview: the form sees every key of its controls first.
  qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5() {
  qApp->removeEventFilter(this);
}

QToolButton* TF_Single_Form5::B_Sair() const { return ui_->B_Sair; }
QAction* TF_Single_Form5::Sair1() const { return ui_->Sair1; }

void TF_Single_Form5::B_SairClick() { close(); }

// Going through the button means that a disabled B_Sair also blocks the menu item and its
// shortcut.
void TF_Single_Form5::Sair1Click() { ui_->B_Sair->click(); }

void TF_Single_Form5::FormCreate() { kevra::ui::Application::instance().processMessages(); }

void TF_Single_Form5::FormShow() {}

void TF_Single_Form5::FormDestroy() {}

namespace {

bool isMemo(const QWidget* w) {
  return qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
         qobject_cast<const QTextEdit*>(w) != nullptr;
}

// The item view that `w` belongs to (the view itself, its viewport or an open editor inside it).
QAbstractItemView* viewOf(QWidget* w) {
  for (QWidget* p = w; p != nullptr && !p->isWindow(); p = p->parentWidget())
    if (auto* view = qobject_cast<QAbstractItemView*>(p)) return view;
  return nullptr;
}

}  // namespace

void TF_Single_Form5::FormKeyPress(QObject* sender, QChar& key) {
  if (key != QChar(13)) return;
  QWidget* active = QApplication::focusWidget();
  if (active == nullptr || active->window() != this) return;
  if (QAbstractItemView* view = viewOf(active)) {
    if (view->property(kSelfHandlesEnter).toBool()) return;
    QAbstractItemModel* model = view->model();
    // A view with no columns must stop here, or the remainder below would divide by zero.
    if (model == nullptr || model->columnCount(view->rootIndex()) == 0) return;
    const QModelIndex current = view->currentIndex();
    const int columns = model->columnCount(view->rootIndex());
    // The row stays the same: with 4 columns, column 1 leads to 2, and column 3 to (3 + 1) % 4 =
    // 0. Without a current cell the move goes to row 0, column 0.
    const int column = current.isValid() ? (current.column() + 1) % columns : 0;
    const int row = current.isValid() ? current.row() : 0;
    if (model->rowCount(view->rootIndex()) > row)
      view->setCurrentIndex(model->index(row, column, view->rootIndex()));
    return;  // the key reaches the grid as well
  }
  if (isMemo(active)) return;
  key = QChar(0);
  focusNextChild();
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TF_Global_Form5::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees the events of the whole application, so keys for other windows or unfocused
  // widgets are let through; a key event passed up to a parent is thus not handled twice.
  if (widget == nullptr || widget->window() != this || widget != QApplication::focusWidget())
    return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  QChar key = (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
                  ? QChar(13)
                  : (keyEvent->text().isEmpty() ? QChar(0) : keyEvent->text().at(0));
  // Keys that carry no text, such as the arrows, do not reach FormKeyPress.
  if (key.isNull()) return false;
  const QChar before = key;
  bool swallow = false;
  kevra::ui::runGuarded([&] {
    FormKeyPress(this, key);
    swallow = before != QChar(0) && key == QChar(0);
  });
  return swallow;
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
  TF_Global_Form5::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window, and do not count as a new show.
  if (!event->spontaneous()) FormShow();
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* event) {
  popupMenu3_->popup(event->globalPos());
}
