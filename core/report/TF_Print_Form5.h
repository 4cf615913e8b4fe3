#pragma once
// Base of the report dialogs: the tool bar (preview, print, export, send, close), a guard that
// keeps the preview and print handlers from running twice at once, the preview routine, and the
// exports of a query or report to a workbook, to a PDF file or through the export dialog.
//
// A concrete form binds its preview and print handlers (overriding B_VisualizaClick and
// B_ImprimeClick, or with bindVisualiza/bindImprime) and ends its constructor with FormCreate(),
// which puts the guards in front of them.
#include <QChar>
#include <QString>

#include <functional>
#include <memory>

#include "core/baseforms/TF_Global_Form5.h"

namespace Ui {
class TF_Print_Form5;
}
namespace kevra::db {
class Query;
}
namespace kevra::report {
class Report;
}
class QPrintDialog;
class QToolButton;

class TF_Print_Form5 : public TF_Global_Form5 {
  Q_OBJECT
 public:
  using ClickHandler = std::function<void(QObject* sender)>;

  explicit TF_Print_Form5(QWidget* parent = nullptr);
  ~TF_Print_Form5() override;

  QToolButton* B_Visualiza() const;
  QToolButton* B_Imprime() const;
  QToolButton* B_Exportar() const;
  QToolButton* B_Envia() const;
  QToolButton* B_Sair() const;
  QPrintDialog* PrintDialog1();

  // The handlers bound to B_Visualiza and B_Imprime (by default the two virtuals below).
  void bindVisualiza(ClickHandler h) { visualiza_ = std::move(h); }
  void bindImprime(ClickHandler h) { imprime_ = std::move(h); }

  // For subclasses; the base does not use them.
  kevra::db::Query* MainTable = nullptr;
  kevra::report::Report* ppRelatorio = nullptr;
  int QuantidadeColunas = 0;
  int forma_exportar = 0;
  QString caminho;

  virtual void FormCreate();
  virtual void FormShow() {}
  virtual void FormKeyPress(QObject* sender, QChar& key);
  virtual void B_VisualizaClick(QObject* sender) {}
  virtual void B_ImprimeClick(QObject* sender) {}
  void B_SairClick(QObject* sender) { close(); }
  void ToolButton6Click(QObject* sender) { close(); }
  void B_ConfiguraClick(QObject* sender);
  // Modal preview of the report in a fresh TF_Preview, freed afterwards, also on failure.
  void Preview(QObject* sender, kevra::report::Report& Report);

  // Workbook of the query (columns: NumeroTotalColunas, or every field when 0), asking before
  // it overwrites a file; numbers and dates in text become number and date cells.
  void exportar_excel(kevra::db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
  // Workbook of every field by its type into the sheet "Relatório"; offers to open it.
  void exportar_excel2(kevra::db::Query& Q_Registro, const QString& caminho);
  // PDF file of the report, asking before it overwrites a file.
  void exportar_pdf(kevra::report::Report& ppRelatorio, const QString& caminho);
  // The export dialog over the query and the report.
  void exportar_relatorio(kevra::db::Query* Q_Registro, kevra::report::Report* ppRelatorio,
                          int NumeroTotalColunas);

  // Opens a finished workbook with the desktop's program for it; warns when there is none.
  void AbrirPlanilha(const QString& arquivo);

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Esc does not close a report form: it has no Esc shortcut, and a dialog's own "Esc rejects"
  // would drop every filter typed so far. Controls that use Esc (a grid's cell editor) still do.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void VisualizaClickProtegido(QObject* sender);
  void ImprimeClickProtegido(QObject* sender);
  void clickProtegido(QObject* sender, const ClickHandler& handler);
  void retranslate();
  bool confirmaSobrescrever(const QString& caminho);

  std::unique_ptr<Ui::TF_Print_Form5> ui_;
  QPrintDialog* printDialog_ = nullptr;
  QString tituloBase_;  // the base's caption as last shown
  bool BotaoClicado = false;
  ClickHandler visualiza_, imprime_;
  ClickHandler EventoVisualizaFilho, EventoImprimeFilho;
};
