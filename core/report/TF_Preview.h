#pragma once
// Report preview: the pages of a report on screen with page navigation, the page box, the zoom
// list, printing and closing. The caller creates the form, calls Execute with its report (the
// form lays it out and shows it modally) and frees the form when Execute returns.
#include <QDialog>
#include <QMenu>

#include <memory>

#include "platform/report/Document.h"
#include "platform/ui/guard.h"

namespace Ui {
class TF_Preview;
}

class QComboBox;
class QToolButton;
class QLabel;
class TNumEdit;
namespace kevra::report {
class PreviewWidget;
}

class TF_Preview : public kevra::ui::GuardedEvents<QDialog> {
  Q_OBJECT
 public:
  explicit TF_Preview(QWidget* parent = nullptr);
  ~TF_Preview() override;

  // Lays the report out and shows it modally, maximised; returns when the form closes.
  void Execute(kevra::report::Report& Report);
  void Execute(kevra::report::Document document);

  // Components of the design.
  TNumEdit* NumEdit1() const;
  QComboBox* AdrockComboBox1() const;
  kevra::report::PreviewWidget* ppViewer1() const;
  QLabel* L_Status() const;
  QToolButton* button(const char* name) const;
  QMenu* PopupMenu1() const { return popup_; }
  bool executed() const { return Executed; }

  // Handlers, bound by name in the constructor.
  void FormShow();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton6Click();
  void B_ImprimeClick();
  void B_SairClick();
  void Imprime1Click() { B_ImprimeClick(); }
  void Sair1Click() { B_SairClick(); }
  void SpeedButton1Click() { B_ImprimeClick(); }
  void SpeedButton2Click() { B_SairClick(); }
  void Irparapgina1Click();
  void Zoom1Click();
  void AdrockComboBox1Change();
  void NumEdit1Enter();
  void NumEdit1Exit();
  void NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void ppViewer1PageChange();
  void ppViewer1StatusChange();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void gotoTypedPage();
  std::unique_ptr<Ui::TF_Preview> ui_;
  QMenu* popup_;
  bool Executed = false;
};
