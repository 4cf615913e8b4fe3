#pragma once
// The single form: the root frame plus the close button B_Sair at the left of the tool bar, the
// popup menu PopupMenu3 whose item Sair1 (shortcut Esc) clicks B_Sair, and Enter navigation:
// the form sees every key before the focused control (key preview), and Enter moves the focus to
// the next control, or, in a data grid, moves the grid's column one to the right (wrapping).
//
// A subclass replaces a handler by overriding the virtual (B_SairClick, FormShow...), or calls
// the inherited one first. Click and key handlers run inside the guard. The creation handler is
// the concrete form's to call: its constructor ends with FormCreate() (its override calls
// TF_Single_Form5::FormCreate() first), so a failure there reaches whoever creates the form.
// FormShow runs on every show; FormDestroy is called by the concrete form's destructor.
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <memory>

#include "core/baseforms/TF_Global_Form5.h"

namespace Ui {
class TF_Single_Form5;
}

class QAbstractItemView;
class QAction;

class TF_Single_Form5 : public TF_Global_Form5 {
  Q_OBJECT
 public:
  explicit TF_Single_Form5(QWidget* parent = nullptr);
  ~TF_Single_Form5() override;

  QToolButton* B_Sair() const;
  QAction* Sair1() const;
  QMenu* PopupMenu3() const { return popupMenu3_; }

 public slots:
  virtual void B_SairClick();
  virtual void Sair1Click();
  virtual void FormCreate();
  virtual void FormShow();
  virtual void FormDestroy();

 public:
  // Enter navigation for one key that reaches the form; `key` is set to 0 to swallow it.
  virtual void FormKeyPress(QObject* sender, QChar& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  std::unique_ptr<Ui::TF_Single_Form5> ui_;
  QMenu* popupMenu3_ = nullptr;
};
