#pragma once
// The export dialog ("Exportar"): the format (Excel or PDF) and the path of the file; "&Salvar"
// exports the query as a workbook or the report as a PDF through a hidden report base form.
#include <memory>

#include "core/baseforms/TF_Consult_Form5.h"

namespace Ui {
class TF_RelatorioExportar;
}
namespace kevra::db {
class Query;
}
namespace kevra::report {
class Report;
}
class QComboBox;
class QFileDialog;
class QLineEdit;
class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Consult_Form5 {
  Q_OBJECT
 public:
  explicit TF_RelatorioExportar(QWidget* parent = nullptr);
  ~TF_RelatorioExportar() override;

  kevra::db::Query* Q_Registro = nullptr;
  kevra::report::Report* ppRelatorio = nullptr;
  int NumeroTotalColunas = 0;

  QComboBox* cxComboFormaExportar() const;
  QLineEdit* caminho() const;
  QToolButton* b_arquivo() const;
  QFileDialog* SaveDialog1();
  TF_Print_Form5* F_Print_Form5() const { return F_Print_Form5_; }

 public slots:
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  void B_LocalizaClick() override;
  void b_arquivoClick();

 private:
  std::unique_ptr<Ui::TF_RelatorioExportar> ui_;
  TF_Print_Form5* F_Print_Form5_ = nullptr;
  QFileDialog* saveDialog_ = nullptr;
};
