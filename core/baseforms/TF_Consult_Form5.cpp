/*
 * Lets a user sort a grid by clicking a column title, on top of the single form's window and tool
 * bar. A click passes through the guard to CliqueTitulo, which looks behind the grid's proxies for
 * its query model, rewrites the ordering part of the SQL, reopens the query and resets the model.
 * The constructor merges its own design into the inherited form, and the print dialog is built
 * only when first asked for.
 */
#include "core/baseforms/TF_Consult_Form5.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QPrintDialog>
#include <QTableView>

#include <stdexcept>

#include "core/baseforms/ClausulaOrdem.h"
#include "platform/db/query.h"
#include "platform/db/query_model.h"
#include "platform/report/Render.h"
#include "platform/ui/cursor.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/own_icons.h"
#include "ui_TF_Consult_Form5.h"

using kevra::ui::guarded;

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent)
    : TF_Single_Form5(parent), ui_(std::make_unique<Ui::TF_Consult_Form5>()) {
  auto* design = new QWidget;
  ui_->setupUi(design);
  // The design pointer must not be used after this, since mergeDesign either places the widget in
  // the client area or deletes it.
  mergeDesign(design);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  B_Sair()->setToolTip(tr("Fechar a janela"));
  for (QToolButton* b : {ui_->B_Localiza, ui_->b_detalhe, ui_->b_imprime, ui_->b_grafico})
    b->setIcon(kevra::ui::ownStandardIcon(this, b == ui_->B_Localiza ? QStyle::SP_FileDialogContentsView
                                                                      : QStyle::SP_FileDialogDetailedView));
  connect(ui_->B_Localiza, &QToolButton::clicked, this,
          guarded(this, &TF_Consult_Form5::B_LocalizaClick));
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TF_Consult_Form5::~TF_Consult_Form5() = default;

QToolButton* TF_Consult_Form5::B_Localiza() const { return ui_->B_Localiza; }
QToolButton* TF_Consult_Form5::b_detalhe() const { return ui_->b_detalhe; }
QToolButton* TF_Consult_Form5::b_imprime() const { return ui_->b_imprime; }
QToolButton* TF_Consult_Form5::b_grafico() const { return ui_->b_grafico; }

QPrintDialog* TF_Consult_Form5::PrintDialog1() {
  if (printDialog_ == nullptr) {
    printDialog_ = new QPrintDialog(this);
    printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
    kevra::ui::protectFileModels(printDialog_);
    // An output file of the open database is refused when OK is pressed, before the dialog
    // itself opens the file.
    kevra::report::refuseDatabaseOutputFile(*printDialog_);
  }
  return printDialog_;
}

void TF_Consult_Form5::B_LocalizaClick() {
  if (QWidget* active = focusWidget()) active->clearFocus();
}

namespace {
kevra::db::QueryModel* queryModelOf(const QAbstractItemView* grid) {
  QAbstractItemModel* model = grid != nullptr ? grid->model() : nullptr;
  while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) model = proxy->sourceModel();
  return qobject_cast<kevra::db::QueryModel*>(model);
}
}  // namespace

kevra::db::Query* TF_Consult_Form5::queryOf(const QAbstractItemView* grid) {
  kevra::db::QueryModel* model = queryModelOf(grid);
  return model != nullptr ? model->query() : nullptr;
}

void TF_Consult_Form5::CliqueTitulo(QAbstractItemView* grid, int column) {
  kevra::ui::HourglassCursor hourglass;
  kevra::db::QueryModel* model = queryModelOf(grid);
  if (model == nullptr) throw std::runtime_error("A grade não está ligada a uma consulta.");
  kevra::db::Query* query = model->query();
  // The header section serves directly as the field index, so a proxy in between must keep the
  // column order.
  if (column < 0 || column >= query->fieldCount())
    throw std::runtime_error("A coluna não corresponde a um campo da consulta.");
  const QString campo = query->field(column).name();
  // Clicks do not pile up orderings: two lines without a marker become five, and the next click
  // cuts from the marker at index 3 and ends at five again.
  query->setSql(kevra::baseforms::ordenaPorCampo(query->sql(), campo));
  query->open();
  model->reset();
}

void TF_Consult_Form5::ligaCliqueTitulo(QTableView* grid) {
  connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          guarded([this, grid](int column) { CliqueTitulo(grid, column); }));
}
