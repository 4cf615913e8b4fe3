#pragma once
// Modal record picker over a caller's SELECT: a read-only grid, a word search on one column, a
// sort by column title, and the value of one column of the accepted row (Null on cancel).
// The caller's statement becomes the inline view of the dialog's query, whose WHERE and ORDER BY
// slots sit between marker lines, so a search keeps the sort and a sort keeps the search.
#include <QDialog>
#include <QVariant>

#include <memory>

#include "core/lookup/ComandoPesquisa.h"

class QMenu;
class QModelIndex;

namespace Ui {
class TF_PesquisaGlobal5;
}
namespace kevra::db {
class Query;
class QueryModel;
}  // namespace kevra::db
namespace kevra::lookup {
class GradePesquisa;
}

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal5 : public QDialog {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
  ~TF_PesquisaGlobal5() override;

  // Shows the rows of `SQL` and returns the value of column `ResultField` (1-based over the select
  // list) of the row the user accepts, or Null on cancel or with an empty list. `DefaultField`
  // and `DefaultOperator` (1-based) choose the field and operator at start; `OrderField`, when
  // not empty, orders the list at start. A failing statement raises kevra::db::DatabaseError.
  QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                pgStyle Style, const QString& OrderField);

  // The comparison for an operator text and the value bound to the search parameter.
  static kevra::lookup::Comparacao Predicado(const QString& operador, const QString& valor);

  // Form components, as the design names them.
  Ui::TF_PesquisaGlobal5* ui() const { return ui_.get(); }
  kevra::db::Query* Query() const;
  kevra::db::QueryModel* modelo() const;
  QMenu* PopupMenu1 = nullptr;
  QMenu* PopupMenu2 = nullptr;

 public slots:
  void B_OKClick();
  void B_CancelaClick();
  void DBGrid1DblClick();
  void OK1Click();
  void Cancela1Click();
  void Pesquisar1Click();
  void B_LocalizaClick();
  void Localizar1Click();
  void Word_SearchChange();
  void DBGrid1TitleClick(int column);
  void QueryAfterOpen();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  bool tecla(QWidget* foco, int tecla);

  std::unique_ptr<Ui::TF_PesquisaGlobal5> ui_;
  std::unique_ptr<kevra::lookup::GradePesquisa> grade_;
};
