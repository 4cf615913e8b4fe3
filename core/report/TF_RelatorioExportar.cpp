/*
 * Runs the export dialog: the user picks a format and a path, and the base's search button,
 * relabelled as the save button, starts the export. The file itself is written by a hidden
 * TF_Print_Form5, created in FormCreate and deleted in FormDestroy, so B_LocalizaClick may only
 * run between those two calls. The caller sets Q_Registro or ppRelatorio beforehand, according to
 * the format wanted.
 */
#include "core/report/TF_RelatorioExportar.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>

#include "core/report/TF_Print_Form5.h"
#include "platform/ui/application.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_box.h"
#include "ui_TF_RelatorioExportar.h"

using kevra::ui::guarded;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Consult_Form5(parent), ui_(std::make_unique<Ui::TF_RelatorioExportar>()) {
  setObjectName(QStringLiteral("F_RelatorioExportar"));
  auto* design = new QWidget;
  ui_->setupUi(design);
  mergeDesign(design);
  setWindowTitle(QStringLiteral("Exportar"));
  resize(489, 168 + 37);
  B_Localiza()->setText(QStringLiteral("&Salvar"));
  B_Localiza()->setToolTip(QStringLiteral("Salvar"));
  b_detalhe()->hide();
  b_imprime()->hide();
  connect(ui_->b_arquivo, &QToolButton::clicked, this, guarded([this](bool) { b_arquivoClick(); }));
  // A virtual call made in a constructor stops at this class, so the FormCreate of a class derived
  // from this one would not run here.
  FormCreate();
}

TF_RelatorioExportar::~TF_RelatorioExportar() { FormDestroy(); }

QComboBox* TF_RelatorioExportar::cxComboFormaExportar() const { return ui_->cxComboFormaExportar; }
QLineEdit* TF_RelatorioExportar::caminho() const { return ui_->caminho; }
QToolButton* TF_RelatorioExportar::b_arquivo() const { return ui_->b_arquivo; }

// Built on first use and kept, so later calls return the same dialog.
QFileDialog* TF_RelatorioExportar::SaveDialog1() {
  if (!saveDialog_) {
    saveDialog_ = new kevra::ui::SaveFileDialog(this, QString(), kevra::ui::dialogStartFolder());
    saveDialog_->setObjectName(QStringLiteral("SaveDialog1"));
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setDefaultSuffix(QStringLiteral("xlsx"));
    kevra::ui::protectFileModels(saveDialog_);
  }
  return saveDialog_;
}

void TF_RelatorioExportar::FormCreate() {
  TF_Consult_Form5::FormCreate();
  F_Print_Form5_ = kevra::ui::Application::instance().create<TF_Print_Form5>();
  F_Print_Form5_->hide();
}

void TF_RelatorioExportar::FormDestroy() {
  TF_Consult_Form5::FormDestroy();
  delete F_Print_Form5_;
  // With the pointer cleared, a second call finds nothing left to delete.
  F_Print_Form5_ = nullptr;
}

void TF_RelatorioExportar::FormShow() {
  TF_Consult_Form5::FormShow();
  // findText gives -1 when no item reads exactly "Excel"; the combo box then has no selection and
  // B_LocalizaClick exports nothing.
  ui_->cxComboFormaExportar->setCurrentIndex(ui_->cxComboFormaExportar->findText(QStringLiteral("Excel")));
}

void TF_RelatorioExportar::b_arquivoClick() {
  const QString chosen = kevra::ui::execSaveDialog(*SaveDialog1());
  // An empty result leaves the path typed earlier as it was.
  if (!chosen.isEmpty()) ui_->caminho->setText(chosen);
}

void TF_RelatorioExportar::B_LocalizaClick() {
  TF_Consult_Form5::B_LocalizaClick();
  const QString path = ui_->caminho->text();
  if (path.isEmpty()) {
    kevra::ui::MessageBox::information(
        QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
    ui_->caminho->setFocus();
    return;
  }
  if (ui_->cxComboFormaExportar->currentText() == QLatin1String("PDF")) {
    if (!ppRelatorio) return;
    // The suffix test ignores case: "frete.PDF" stays as it is, while "frete" becomes "frete.pdf".
    const bool hasExtension = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    F_Print_Form5_->exportar_pdf(*ppRelatorio, hasExtension ? path : path + QStringLiteral(".pdf"));
  } else if (ui_->cxComboFormaExportar->currentText() == QLatin1String("Excel")) {
    if (!Q_Registro) return;
    F_Print_Form5_->exportar_excel2(*Q_Registro, path);
  }
}
