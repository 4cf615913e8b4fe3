#pragma once
// Modal record picker over a caller's SELECT: a read-only grid, a word search on one column, a
// sort by column title, and the value of one column of the accepted row (Null on cancel).
// The caller's statement becomes the inline view of the dialog's query, whose WHERE and ORDER BY
// slots sit between marker lines, so a search keeps the sort and a sort keeps the search. A
// search that finds exactly one row accepts it at once; a ROWID column is hidden and left out of
// the field list.
#include <memory>

#include "core/lookup/DialogoPesquisa.h"

namespace Ui {
class TF_PesquisaGlobal5;
}
namespace kevra::db {
class QueryModel;
}

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal5 : public kevra::lookup::DialogoPesquisa {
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

  // Form components, as the design names them.
  Ui::TF_PesquisaGlobal5* ui() const { return ui_.get(); }
  kevra::db::QueryModel* modelo() const;

 public slots:
  void B_LocalizaClick();
  void QueryAfterOpen();

 protected:
  void pesquisa() override { B_LocalizaClick(); }
  void FormShow() override;

 private:
  std::unique_ptr<Ui::TF_PesquisaGlobal5> ui_;
};
