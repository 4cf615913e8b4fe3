#pragma once
// "Inconsistências Contábeis": the inconsistencies that a failed online accounting posting left in
// KEVRA_FIS.INCONSISTENCIA_CONTABILIZACAO, in a grid with a row count, and their printed report.
#include <QAbstractTableModel>
#include <QString>

#include <memory>

#include "core/baseforms/TF_Single_Form5.h"
#include "platform/db/query.h"

namespace Ui {
class TF_ProcessarContabilizacaoInconsistencia;
}
class QLabel;
class QTableView;

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
  ~TF_ProcessarContabilizacaoInconsistencia() override;

  // The printed report ("Relatorio") is laid out and printed by the report code, which sets this
  // hook: it is given the form (its query, sEmpresaContabil and sPeriodoContabil for the header)
  // and prints on the printer. Without it, printing reports that no report is available.
  using ImprimeRelatorio = void (*)(TF_ProcessarContabilizacaoInconsistencia& form);
  static void setImprimeRelatorio(ImprimeRelatorio imprime);
  static ImprimeRelatorio imprimeRelatorio();

  kevra::db::Query& Q_Inconsistencia() { return Q_Inconsistencia_; }
  QTableView* cxGrid1() const;
  QLabel* cxGrid1Footer() const;
  QToolButton* B_Imprime() const;
  // Shows the query's current rows in the grid and the footer (after a reopen).
  void atualizaGrade();

  QString sEmpresaContabil;
  QString sPeriodoContabil;

  // Grid columns: title, field, width (0: the rest).
  struct Coluna {
    const char* titulo;
    const char* campo;
    int largura;
  };
  static const Coluna kColunas[6];

 public slots:
  void FormCreate() override;
  void FormShow() override;
  void B_ImprimeClick();

 private:
  class Modelo;
  std::unique_ptr<Ui::TF_ProcessarContabilizacaoInconsistencia> ui_;
  kevra::db::Query Q_Inconsistencia_;
  Modelo* modelo_ = nullptr;
};
