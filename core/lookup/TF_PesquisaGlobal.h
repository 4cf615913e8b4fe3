#pragma once
// The oldest record picker: the caller writes the dialog's query itself (with the parameter
// WordSearch when a search is wanted), sets ResultField and WordSearch, and calls Open; after an
// accepted Open, GetResults gives every field of the chosen row. The search panel has a search
// mode and no field, operator or case choice. A title click cuts the statement at its first
// "where" and "order by" and orders by the clicked column, switching between ascending and
// descending.
#include <QVector>

#include <memory>

#include "core/lookup/DialogoPesquisa.h"

namespace Ui {
class TF_PesquisaGlobal;
}

class TF_PesquisaGlobal : public kevra::lookup::DialogoPesquisa {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
  ~TF_PesquisaGlobal() override;

  // The dialog's query, whose SQL the caller writes, is Query().
  int ResultField = 1;       // 1-based position of the returned field
  bool WordSearch = false;   // show the search panel
  QWidget* TableForm = nullptr;

  // Shows the dialog modally: the value of field ResultField of the accepted row, or Null.
  QVariant Open();
  // Field `index` (1-based) of the row accepted by the last Open; Null outside the fields.
  QVariant GetResults(int index) const;

  Ui::TF_PesquisaGlobal* ui() const { return ui_.get(); }

 public slots:
  void B_PesquisaClick();
  void Pesquisar2Click() { localiza(); }
  void DBGrid1TitleClick(int column) override;

 protected:
  void pesquisa() override { B_PesquisaClick(); }
  bool tecla(QWidget* foco, int tecla) override;
  void FormShow() override;

 private:
  void defineParametro();

  std::unique_ptr<Ui::TF_PesquisaGlobal> ui_;
  QVector<QVariant> Results;
};
