/*
 * Shows the rows of kevra_fis.inconsistencia_contabilizacao in a six-column grid with a row count
 * below, and hands the form to a report function for printing. The constructor builds the widgets,
 * sets the statement and attaches the model; FormCreate then opens the query and fills the grid.
 * The model stores no cell values but reads them from the form's query on demand, so atualizaGrade
 * has to follow each reopen. The report function is one static pointer shared by all instances of
 * the form.
 */
#include "core/erro/TF_ProcessarContabilizacaoInconsistencia.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>

#include <stdexcept>

#include "core/boundary/FormatSettings.h"
#include "core/routines/U_KEVRA.h"
#include "platform/ui/guard.h"
#include "platform/ui/own_icons.h"
#include "ui_TF_ProcessarContabilizacaoInconsistencia.h"

namespace {
// A static inside a function is initialised on the first call, so the hook can be set from other
// start-up code whatever the link order. The reference lets setImprimeRelatorio assign through it.
TF_ProcessarContabilizacaoInconsistencia::ImprimeRelatorio& hookImpressao() {
  static TF_ProcessarContabilizacaoInconsistencia::ImprimeRelatorio hook = nullptr;
  return hook;
}
}  // namespace

// Width 0 leaves a column to the stretched last section, so "Descrição" has to stay last.
// DESCRICAO is the alias the statement gives to the cut error text. The count of six is repeated
// in columnCount and in the width loop of the constructor.
const TF_ProcessarContabilizacaoInconsistencia::Coluna
    TF_ProcessarContabilizacaoInconsistencia::kColunas[6] = {
        {"Empresa", "CODIGO_EMPRESA", 76}, {"Data", "DATA", 74},
        {"Chave", "CHAVE", 69},            {"Espécie", "ESPECIE", 126},
        {"Documento", "DOCUMENTO", 146},   {"Descrição", "DESCRICAO", 0},
};

// The six columns of the grid over the open query, every row read.
class TF_ProcessarContabilizacaoInconsistencia::Modelo : public QAbstractTableModel {
 public:
  Modelo(kevra::db::Query& query, QObject* parent) : QAbstractTableModel(parent), query_(query) {}
  // Row count and field positions are cached here, so painting a cell needs no search by name. The
  // reset pair makes attached views drop their old indexes. A closed query leaves zero rows and no
  // positions.
  void recarrega() {
    beginResetModel();
    campos_.clear();
    linhas_ = 0;
    if (query_.active()) {
      linhas_ = query_.recordCount();
      for (const Coluna& c : kColunas) {
        kevra::db::Field* f = query_.findField(QString::fromUtf8(c.campo));
        // A field the query lacks is stored as -1 instead of being skipped: positions must stay
        // aligned with the grid columns, and data() then shows that column blank.
        campos_.push_back(f != nullptr ? f->index() : -1);
      }
    }
    endResetModel();
  }
  // In a table model a valid parent is a cell, and cells have no children, hence 0.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : linhas_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 6; }
  QVariant data(const QModelIndex& index, int role) const override {
    // The empty check covers a closed query, where campos_ has no element to index.
    if (role != Qt::DisplayRole || !index.isValid() || campos_.empty()) return {};
    const int campo = campos_[index.column()];
    return campo < 0 ? QVariant() : kevra::db::formatValue(query_.valueAt(index.row(), campo));
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return QString::fromUtf8(kColunas[section].titulo);
    if (o == Qt::Horizontal && role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, o, role);
  }

 private:
  kevra::db::Query& query_;
  // Query field index for each grid column, -1 for a missing field; empty while nothing is loaded.
  std::vector<int> campos_;
  // Rows at the last recarrega, not the live count of the query.
  int linhas_ = 0;
};

// Replaces the function for every open form; null takes printing away again.
void TF_ProcessarContabilizacaoInconsistencia::setImprimeRelatorio(ImprimeRelatorio imprime) {
  hookImpressao() = imprime;
}
TF_ProcessarContabilizacaoInconsistencia::ImprimeRelatorio
TF_ProcessarContabilizacaoInconsistencia::imprimeRelatorio() {
  return hookImpressao();
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent),
      ui_(std::make_unique<Ui::TF_ProcessarContabilizacaoInconsistencia>()),
      Q_Inconsistencia_(QStringLiteral("Data_Base")) {
  setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
  auto* design = new QWidget;
  ui_->setupUi(design);
  mergeDesign(design);
  setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
  // Qt hides a visible window when its flags change, so this is done before the form is first
  // shown.
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  resize(885, 560 + Panel_ToolBar()->height());

  // i.* supplies the first five grid fields. The error text is cut to 250 characters under the
  // alias that kColunas looks up.
  Q_Inconsistencia_.setSql({QStringLiteral("select i.*,"),
                            QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                            QStringLiteral("  from kevra_fis.inconsistencia_contabilizacao i"),
                            QStringLiteral("order by i.data,"), QStringLiteral("         i.especie")});
  // The model goes in before the widths are set, because the header has no sections to size
  // without one. Its column count is fixed, so this works while the query is still closed.
  modelo_ = new Modelo(Q_Inconsistencia_, this);
  ui_->cxGrid1->setModel(modelo_);
  for (int c = 0; c < 6; ++c)
    if (kColunas[c].largura > 0) ui_->cxGrid1->setColumnWidth(c, kColunas[c].largura);
  ui_->cxGrid1->horizontalHeader()->setStretchLastSection(true);
  ui_->cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  ui_->cxGrid1->verticalHeader()->hide();
  ui_->cxGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  ui_->B_Imprime->setIcon(kevra::ui::ownStandardIcon(this, QStyle::SP_FileDialogDetailedView));
  // B_ImprimeClick throws when no report function is set, so it is connected through guarded and
  // not directly.
  connect(ui_->B_Imprime, &QToolButton::clicked, this,
          kevra::ui::guarded(this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick));
  // Runs last because it needs the statement and modelo_. Called from a constructor, it resolves
  // to this class's version even if a derived class overrides it.
  FormCreate();
}

// Defined here, where the Ui class is complete, as unique_ptr needs that to delete it.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

QTableView* TF_ProcessarContabilizacaoInconsistencia::cxGrid1() const { return ui_->cxGrid1; }
QLabel* TF_ProcessarContabilizacaoInconsistencia::cxGrid1Footer() const { return ui_->cxGrid1Footer; }
QToolButton* TF_ProcessarContabilizacaoInconsistencia::B_Imprime() const { return ui_->B_Imprime; }

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
  TF_Single_Form5::FormCreate();
  Q_Inconsistencia_.open();
  atualizaGrade();
  sEmpresaContabil = kevra::core::RazaoSocialDaEmpresa(kevra::core::EmpresaAtual().toDouble());
  // The period runs from today to today, the server date read twice.
  const QString inicio = kevra::core::DateToStr(kevra::core::DataHoraServidor().date());
  // Fixed when the form is created; atualizaGrade does not renew it.
  sPeriodoContabil =
      inicio + QStringLiteral(" a ") + kevra::core::DateToStr(kevra::core::DataHoraServidor().date());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

// Reloads the model before the footer reads its row count, so both show the same state. The
// Brazilian locale groups thousands with a dot: 1234 rows give "Total:1.234", a closed query
// "Total:0".
void TF_ProcessarContabilizacaoInconsistencia::atualizaGrade() {
  modelo_->recarrega();
  // The footer counts the rows under "Empresa" in the format "Total:,0".
  ui_->cxGrid1Footer->setText(QStringLiteral("Total:") +
                              QLocale(QLocale::Portuguese, QLocale::Brazil)
                                  .toString(modelo_->rowCount({})));
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
  ImprimeRelatorio imprime = hookImpressao();
  if (imprime == nullptr) throw std::runtime_error("Relatório de inconsistências não disponível.");
  imprime(*this);
}
