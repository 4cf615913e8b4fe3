#include "core/baseforms/TF_Global_Form5.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLayout>

#include "ui_TF_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : GuardedEvents<QDialog>(parent), ui_(std::make_unique<Ui::TF_Global_Form5>()) {
  ui_->setupUi(this);
}

TF_Global_Form5::~TF_Global_Form5() = default;

QFrame* TF_Global_Form5::Panel_ToolBar() const { return ui_->Panel_ToolBar; }
QFrame* TF_Global_Form5::ToolBar1() const { return ui_->ToolBar1; }
QWidget* TF_Global_Form5::clientArea() const { return ui_->ClientArea; }

void TF_Global_Form5::addToToolBar(QWidget* item) {
  const bool hidden = item->isHidden();
  // Before the trailing spacer, after what is already there.
  ui_->ToolBar1Layout->insertWidget(ui_->ToolBar1Layout->count() - 1, item);
  item->setVisible(!hidden);
}

void TF_Global_Form5::mergeDesign(QWidget* design) {
  if (auto* items = design->findChild<QWidget*>(QStringLiteral("ToolBarItems"),
                                                Qt::FindDirectChildrenOnly)) {
    QList<QWidget*> widgets;
    if (QLayout* layout = items->layout()) {
      for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) widgets.append(w);
    }
    for (QWidget* w : widgets) addToToolBar(w);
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
