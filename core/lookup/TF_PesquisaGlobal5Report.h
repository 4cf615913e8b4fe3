#pragma once
// Lookup dialog for report filters: the word search of TF_PesquisaGlobal5 with rows that can be
// ticked (multiple selection) and a filter on an active-flag column (active, inactive or both).
// The caller fills parametrosPesquisa before every call and takes the texts that Open returns.
#include <QStringList>
#include <QVariant>

#include <memory>

#include "core/lookup/DialogoPesquisa.h"
#include "core/lookup/TF_PesquisaGlobal5.h"

namespace Ui {
class TF_PesquisaGlobal5Report;
}
namespace kevra::db {
class Query;
class UpdateSql;
}  // namespace kevra::db
namespace kevra::lookup {
class ModeloPesquisaRelatorio;
}

struct TParametrosPesquisa {
  QString Sql;
  QVariant ResultField = 1;      // multiple selection: field counted from 0 (1 = first data field)
  QVariant DefaultField = 2;     // 1-based, counted without the flag and selection fields
  QVariant DefaultOperator = 3;  // 1-based in the operator list ("Contendo")
  QString nomeCampoAtivo;        // active-flag field in upper case (a plain identifier), or empty
  pgStyle Style = pgWordSearch;  // not read: the search panel is always shown
  bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public kevra::lookup::DialogoPesquisa {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);
  ~TF_PesquisaGlobal5Report() override;

  TParametrosPesquisa parametrosPesquisa;

  // Shows the rows of parametrosPesquisa.Sql. Accepted: in single selection the texts of every
  // field of the accepted row; in multiple selection with exactly one row, every field of it;
  // otherwise field ResultField of every ticked row, in the query's row order (a header sort of
  // the grid does not change it). Cancel gives nullptr. A failure is shown by
  // the error dialog and gives nullptr (or the texts gathered before it). The record is reset
  // after an accepted call, a cancel, or a failure.
  std::unique_ptr<QStringList> Open();

  Ui::TF_PesquisaGlobal5Report* ui() const { return ui_.get(); }
  kevra::lookup::ModeloPesquisaRelatorio* modelo() const { return modelo_; }

 public slots:
  void B_LocalizaClick();
  void chkAtivosClick();
  void chkInativosClick();
  void cxGrid1DBTableView1DblClick();
  void b_SelecionarTodosClick();
  void b_DesmarcarTodosClick();
  void b_InverterSelecaoClick();

 protected:
  void pesquisa() override { B_LocalizaClick(); }
  void duploClique() override { cxGrid1DBTableView1DblClick(); }
  void FormShow() override;
  void done(int r) override;

 private:
  void FormCreate();
  void reiniciaParametros();
  void preparaColunas();
  std::unique_ptr<QStringList> resultado();
  void marcaTodas(int modo);

  std::unique_ptr<Ui::TF_PesquisaGlobal5Report> ui_;
  std::unique_ptr<kevra::db::UpdateSql> UPD_Query;
  kevra::lookup::ModeloPesquisaRelatorio* modelo_ = nullptr;
  bool multipla_ = false;
};
