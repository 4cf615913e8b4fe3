#pragma once
// The record picker of the generation before TF_PesquisaGlobal5: the same statement slots, word
// search and title sort, with its own operator order ("Contendo" first), a search button that is
// always enabled, Enter in the search panel searching, no automatic accept of a single row, no
// order field, and a ROWID column shown like any other.
#include <memory>

#include "core/lookup/DialogoPesquisa.h"

namespace Ui {
class TF_PesquisaGlobal2;
}

class TF_PesquisaGlobal2 : public kevra::lookup::DialogoPesquisa {
  Q_OBJECT
 public:
  enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

  explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
  ~TF_PesquisaGlobal2() override;

  // As TF_PesquisaGlobal5::Open without an order field; `DefaultOperator` counts in this
  // dialog's list: 1 "Contendo", 2 "Iniciado", 3 "Finalizado", 4 "=" ... 9 "<>".
  QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                pgStyle Style);

  Ui::TF_PesquisaGlobal2* ui() const { return ui_.get(); }

 public slots:
  // A search that finds one row leaves the dialog open, on that row.
  void B_PesquisaClick() { pesquisaDoPainel(); }

 protected:
  void pesquisa() override { B_PesquisaClick(); }
  void FormShow() override;

 private:
  std::unique_ptr<Ui::TF_PesquisaGlobal2> ui_;
};
