#pragma once
// Root of the plug-in's form chain: the white tool-bar panel on top (Panel_ToolBar with
// Panel_TopToolBar, ToolBar1 and Bevel_Panel) and the client area below it. Every event the
// form receives runs inside the handler guard.
#include <QDialog>
#include <QFrame>
#include <QWidget>

#include <memory>

#include "platform/ui/guard.h"

namespace Ui {
class TF_Global_Form5;
}

class QAbstractButton;

class TF_Global_Form5 : public kevra::ui::GuardedEvents<QDialog> {
  Q_OBJECT
 public:
  explicit TF_Global_Form5(QWidget* parent = nullptr);
  ~TF_Global_Form5() override;

  QFrame* Panel_ToolBar() const;
  QFrame* ToolBar1() const;
  // The area under the tool bar that a subclass fills with its own components.
  QWidget* clientArea() const;

  // Dynamic property that marks a grid of the richer grid kind (its data area and cell editors);
  // other item views are data grids, whose column moves on Enter. The single forms leave Enter
  // to such a grid; the report forms move the focus on from it, as from any other control.
  static constexpr const char* kSelfHandlesEnter = "kevraHandlesEnter";

 protected:
  // Takes a subclass's design (a widget built by its setupUi): the widgets of its child
  // "ToolBarItems" go to the end of ToolBar1, in order; the design itself, when it holds
  // anything else, fills the client area. The design's actions move to the form.
  void mergeDesign(QWidget* design);
  // Appends a widget to the end of ToolBar1.
  void addToToolBar(QWidget* item);

 private:
  std::unique_ptr<Ui::TF_Global_Form5> ui_;
};
