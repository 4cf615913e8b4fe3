#pragma once
// "Envio de Tabela de Preço": the results of a sending run, one row per agent served or not,
// with the technical message of the current row below the grid.
#include <memory>

#include "core/baseforms/TF_Single_Form5.h"

namespace Ui {
class TF_CheckTabelaPrecoEmail;
}
namespace kevra::db {
class Query;
}
class QStandardItemModel;

class TF_CheckTabelaPrecoEmail : public TF_Single_Form5 {
  Q_OBJECT
 public:
  // Shows the rows of the sending dialog's warning list (representante, msg_usuario,
  // msg_sistema), read when the form is made.
  TF_CheckTabelaPrecoEmail(kevra::db::Query& aviso, QWidget* parent = nullptr);
  ~TF_CheckTabelaPrecoEmail() override;
  Ui::TF_CheckTabelaPrecoEmail* ui() const { return ui_.get(); }

 private:
  std::unique_ptr<Ui::TF_CheckTabelaPrecoEmail> ui_;
  QStandardItemModel* modelo_;
};
