/*
 * Builds the white tool-bar panel and the client area that the derived forms share, and lets a
 * subclass add its own design to them. mergeDesign moves the tool-bar widgets first, then the
 * actions, and last decides whether what remains of the design is shown or deleted. That order
 * matters, because anything the design still owns is deleted with it.
 */
#include "core/baseforms/TF_Global_Form5.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLayout>
#include <QToolButton>

#include "platform/ui/design_font.h"
#include "ui_TF_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : GuardedEvents<QDialog>(parent), ui_(std::make_unique<Ui::TF_Global_Form5>()) {
  ui_->setupUi(this);
  for (QWidget* white : {static_cast<QWidget*>(ui_->Panel_ToolBar), static_cast<QWidget*>(ui_->Panel_TopToolBar),
                         static_cast<QWidget*>(ui_->ToolBar1), static_cast<QWidget*>(ui_->Panel_Separator_1)}) {
    QPalette p = white->palette();
    p.setColor(QPalette::Window, Qt::white);
    white->setPalette(p);
    white->setAutoFillBackground(true);
  }
  kevra::ui::useDesignFont(this);
}

TF_Global_Form5::~TF_Global_Form5() = default;

QFrame* TF_Global_Form5::Panel_ToolBar() const { return ui_->Panel_ToolBar; }
QFrame* TF_Global_Form5::ToolBar1() const { return ui_->ToolBar1; }
QWidget* TF_Global_Form5::clientArea() const { return ui_->ClientArea; }

void TF_Global_Form5::addToToolBar(QWidget* item) {
  // Changing a widget's parent hides it, so its own hidden state is read before the move and
  // restored after it.
  const bool hidden = item->isHidden();
  // Tool-bar buttons: bold navy captions, 26 pixels high with a small glyph above the caption.
  if (auto* button = qobject_cast<QToolButton*>(item)) {
    button->setIconSize(QSize(12, 12));
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    QPalette navy = button->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 0x80));
    button->setPalette(navy);
  }
  // Before the trailing spacer, after what is already there.
  ui_->ToolBar1Layout->insertWidget(ui_->ToolBar1Layout->count() - 1, item);
  item->setVisible(!hidden);
}

void TF_Global_Form5::mergeDesign(QWidget* design) {
  if (auto* items = design->findChild<QWidget*>(QStringLiteral("ToolBarItems"),
                                                Qt::FindDirectChildrenOnly)) {
    // The widgets are collected first, since moving one takes it out of this layout and would
    // shift the indexes of the rest.
    QList<QWidget*> widgets;
    if (QLayout* layout = items->layout()) {
      for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) widgets.append(w);
    }
    for (QWidget* w : widgets) addToToolBar(w);
    // By now its widgets belong to the tool bar and survive; the emptied container must go before
    // the content check below, which would count it.
    delete items;
  }
  for (QAction* action : design->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    design->removeAction(action);
    action->setParent(this);
    addAction(action);
  }
  const bool hasContent = !design->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                               .isEmpty();
  if (hasContent) {
    clientArea()->layout()->addWidget(design);
  } else {
    delete design;
  }
}
