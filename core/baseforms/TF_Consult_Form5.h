#pragma once
// The consultation form: the single form plus B_Localiza, b_detalhe, b_imprime and the hidden
// b_grafico in the tool bar, a print dialog, and CliqueTitulo, which re-sorts a data grid's
// query by the clicked column through the statement's ORDER BY slot.
#include <memory>

#include "core/baseforms/TF_Single_Form5.h"

namespace Ui {
class TF_Consult_Form5;
}
namespace kevra::db {
class Query;
}

class QAbstractItemView;
class QPrintDialog;

class TF_Consult_Form5 : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_Consult_Form5(QWidget* parent = nullptr);
  ~TF_Consult_Form5() override;

  QToolButton* B_Localiza() const;
  QToolButton* b_detalhe() const;
  QToolButton* b_imprime() const;
  QToolButton* b_grafico() const;
  QPrintDialog* PrintDialog1();

  // The query behind a grid: the kevra::db::Query of its QueryModel (through any proxies), or
  // null when the grid does not show a query.
  static kevra::db::Query* queryOf(const QAbstractItemView* grid);

 public slots:
  // Takes the focus away from the active control (its exit handling runs); subclasses call it
  // first.
  virtual void B_LocalizaClick();

 public:
  // Title click on column `column` of `grid` (a grid over a query): orders the query by the
  // column's field and reopens it. Hourglass cursor meanwhile.
  void CliqueTitulo(QAbstractItemView* grid, int column);
  // Binds the title clicks of a table view's header to CliqueTitulo, inside the guard.
  void ligaCliqueTitulo(class QTableView* grid);

 private:
  std::unique_ptr<Ui::TF_Consult_Form5> ui_;
  QPrintDialog* printDialog_ = nullptr;
};
