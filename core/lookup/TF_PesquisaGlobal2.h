#pragma once
// The record picker of the generation before TF_PesquisaGlobal5: the same statement slots, word
// search and title sort, with its own operator order ("Contendo" first), a search button that is
// always enabled, Enter in the search panel searching, no automatic accept of a single row, no
// order field, and a ROWID column shown like any other.
#include <QDialog>
#include <QVariant>

#include <memory>

#include "core/lookup/ComandoPesquisa.h"

class QMenu;

namespace Ui {
class TF_PesquisaGlobal2;
}
namespace kevra::db {
class Query;
}
namespace kevra::lookup {
class GradePesquisa;
}

class TF_PesquisaGlobal2 : public QDialog {
  Q_OBJECT
 public:
  enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

  explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
  ~TF_PesquisaGlobal2() override;

  // As TF_PesquisaGlobal5::Open without an order field; `DefaultOperator` counts in this
  // dialog's list: 1 "Contendo", 2 "Iniciado", 3 "Finalizado", 4 "=" ... 9 "<>".
  QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                pgStyle Style);

  static kevra::lookup::Comparacao Predicado(const QString& operador, const QString& valor);

  Ui::TF_PesquisaGlobal2* ui() const { return ui_.get(); }
  kevra::db::Query* Query() const;
  QMenu* PopupMenu1 = nullptr;
  QMenu* PopupMenu2 = nullptr;

 public slots:
  void B_OKClick();
  void B_CancelaClick();
  void DBGrid1DblClick();
  void OK1Click();
  void Cancela1Click();
  void Pesquisar1Click();
  void B_PesquisaClick();
  void Localizar1Click();
  void DBGrid1TitleClick(int column);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool tecla(QWidget* foco, int tecla);

  std::unique_ptr<Ui::TF_PesquisaGlobal2> ui_;
  std::unique_ptr<kevra::lookup::GradePesquisa> grade_;
};
