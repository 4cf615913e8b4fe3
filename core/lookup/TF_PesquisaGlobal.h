#pragma once
// The oldest record picker: the caller writes the dialog's query itself (with the parameter
// WordSearch when a search is wanted), sets ResultField and WordSearch, and calls Open; after an
// accepted Open, GetResults gives every field of the chosen row. A title click cuts the statement
// at its first "where" and "order by" and orders by the clicked column, switching between
// ascending and descending.
#include <QDialog>
#include <QVariant>
#include <QVector>

#include <memory>

class QMenu;

namespace Ui {
class TF_PesquisaGlobal;
}
namespace kevra::db {
class Query;
}
namespace kevra::lookup {
class GradePesquisa;
}

class TF_PesquisaGlobal : public QDialog {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
  ~TF_PesquisaGlobal() override;

  // The dialog's query, whose SQL the caller writes.
  kevra::db::Query* Query() const;
  int ResultField = 1;       // 1-based position of the returned field
  bool WordSearch = false;   // show the search panel
  QWidget* TableForm = nullptr;

  // Shows the dialog modally: the value of field ResultField of the accepted row, or Null.
  QVariant Open();
  // Field `index` (1-based) of the row accepted by the last Open; Null outside the fields.
  QVariant GetResults(int index) const;

  Ui::TF_PesquisaGlobal* ui() const { return ui_.get(); }
  QMenu* PopupMenu1 = nullptr;
  QMenu* PopupMenu2 = nullptr;

 public slots:
  void B_OKClick();
  void B_CancelaClick();
  void DBGrid1DblClick();
  void OK1Click();
  void Cancela1Click();
  void B_PesquisaClick();
  void Pesquisar1Click();
  void Pesquisar2Click();
  void DBGrid1TitleClick(int column);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void defineParametro();
  bool tecla(QWidget* foco, int tecla);

  std::unique_ptr<Ui::TF_PesquisaGlobal> ui_;
  std::unique_ptr<kevra::lookup::GradePesquisa> grade_;
  QVector<QVariant> Results;
};
