#pragma once
// The host's CTRC form: the list of CTRC documents of a company and period, its rural-property
// query and its dot-matrix printing component.
//
// The host and the plug-in each compile this class; the plug-in reaches the host's object
// through plain member access and virtual calls only (its own copy of the class's run-time
// type information is not the host's, so no qobject_cast or dynamic_cast on it).
#include "platform/db/query.h"
#include "platform/textprint/textprint.h"

#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTableView;
namespace kevra::db {
class QueryModel;
}
namespace Ui {
class TF_Fretes_CTRC;
}

class TF_Fretes_CTRC : public QDialog {
  Q_OBJECT
 public:
  explicit TF_Fretes_CTRC(QWidget* owner = nullptr);
  ~TF_Fretes_CTRC() override;

  // Loads the companies of the lookup, selects `empresa` (when listed) and the period, and
  // opens the list.
  virtual void Abrir(int empresa, const QDate& inicio, const QDate& fim);

  // Refreshes the CTRC list with the form's current filters: the situations of the three
  // check boxes ("P", "I", "C", or a blank each), the company of the lookup as a number
  // (an empty choice is a conversion error) and the period's two dates.
  virtual void AtualizarConsultaCTRC();
  // The bookmarks of the rows selected in the grid, in the grid's order.
  virtual QList<kevra::db::Bookmark> SelectedRows();
  // The text with every carriage return and line feed turned into one blank.
  static QString RemoverQuebrasLinha(const QString& texto);

  // Components, under their design names.
  kevra::db::Query Q_Fretes;
  kevra::db::Query Q_PropriedadeRural;
  kevra::db::Query Q_Empresas;
  kevra::textprint::TextPrinter RDprint1;
  kevra::db::QueryModel* DS_Fretes = nullptr;
  QTableView* DBGrid1 = nullptr;
  QComboBox* DBLookupComboBox1 = nullptr;
  QCheckBox* cbPendentes = nullptr;
  QCheckBox* cbImpressos = nullptr;
  QCheckBox* cbCancelados = nullptr;
  QDateEdit* AdrockDateTimeEdit1 = nullptr;
  QDateEdit* AdrockDateTimeEdit2 = nullptr;
  QPushButton* B_Atualizar = nullptr;
  QPushButton* B_ImprimeVarnisco = nullptr;
  QPushButton* B_ImprimeDornefa = nullptr;
  QPushButton* B_Fechar = nullptr;

 private:
  std::unique_ptr<Ui::TF_Fretes_CTRC> ui_;
};
