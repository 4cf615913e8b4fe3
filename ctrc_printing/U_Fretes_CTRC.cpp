/*
 * Shows the freight documents of one company in a grid, filtered by situation and period. Abrir
 * fills the company list, sets the period and calls AtualizarConsultaCTRC, which the refresh
 * button also calls; that method binds the filters, opens Q_Fretes and puts a new ModeloFretes
 * over it. The model reads its rows from Q_Fretes, so it is taken off the grid and deleted before
 * the query is closed or destroyed. SelectedRows moves that same query to turn the selected grid
 * rows into bookmarks.
 */
#include "ctrc_printing/U_Fretes_CTRC.h"

#include "ctrc_printing/ctrc_layout.h"
#include "platform/db/query_model.h"
#include "platform/ui/guard.h"
#include "ui_U_Fretes_CTRC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <stdexcept>

namespace {

// The CTRC list of a company, by situation and period.
const QStringList kSqlFretes = {
    "SELECT FR.SEQUENCIAL_NOTA_FRETE, FR.NUMERO_CTRC, FR.SITUACAO,",
    "       TRUNC(FR.DATA_EMISSAO) DATA_EMISSAO, FR.CODIGO_NATUREZA_OPERACAO,",
    "       FR.SEQUENCIAL_NOTA_SAIDA_FRETE, FR.QUEMPAGA, FR.QTDE_VOLUMES, FR.ESPECIE,",
    "       FR.PESO_FATURA, FR.M3_LITROS, FR.TOTAL_FATURA, FR.PLACA, FR.PLACA_CARRETA,",
    "       FR.CIDADE_PLACA, FR.PESO_FRETE, FR.VALOR_SEC_CAT, FR.VALOR_DESPESAS,",
    "       FR.VALOR_PEDAGIO, FR.VALOR_OUTROS,",
    "       ROUND(FR.VALOR_SUBTOTAL, 2) VALOR_SUBTOTAL, ROUND(FR.VALOR_TOTAL, 2) VALOR_TOTAL,",
    "       ROUND(FR.BASE_CALCULO, 2) BASE_CALCULO, FR.ALIQUOTA, FR.VALOR_ICMS, FR.OBSERVACAO,",
    "       NVL(FR.PROPRIEDADE_RURAL_REMETENTE, 0) PROPRIEDADE_RURAL_REMETENTE,",
    "       NVL(FR.PROPRIEDADE_RURAL_DESTINATARIO, 0) PROPRIEDADE_RURAL_DESTINATARIO,",
    "       FR.ID_PROPRIEDADE_REMETENTE, FR.ID_PROPRIEDADE_DESTINATARIO,",
    "       FR.ENDERECO_DESTINATARIO, FR.CIDADE_DESTINATARIO, FR.UF_DESTINATARIO,",
    "       FR.ENDERECO_CONSIGNATARIO, FR.CIDADE_CONSIGNATARIO, FR.UF_CONSIGNATARIO,",
    "       NVL(FR.NOTA_SAIDA_TRANSPORTADA, NVL(NS.NUMERO_NOTA, 0)) NOTA_SAIDA_TRANSPORTADA,",
    "       ER.NOME NOME_REMETENTE, ER.ENDERECO || ' ' || ER.NUMERO END_REMETENTE,",
    "       ER.CIDADE CID_REMETENTE, ER.UF UF_REMETENTE,",
    "       ER.CPF_CNPJ CPF_CNPJ_REMETENTE, ER.RG_INSCRICAO RG_INSC_REMETENTE,",
    "       ED.NOME NOME_DESTINATARIO, ED.ENDERECO || ' ' || ED.NUMERO END_DESTIN,",
    "       ED.CIDADE CID_DESTIN, ED.UF UF_DESTIN,",
    "       ED.CPF_CNPJ CPF_CNPJ_DESTINATARIO, ED.RG_INSCRICAO RG_INSC_DESTINATARIO,",
    "       EC.NOME NOME_CONSIGNATARIO,",
    "       NC.DESCRICAO DESCRICAO_NATUREZA,",
    "       TR.NOME RAZAO_SOCIAL_TRANSPORTADORA,",
    "       TR.ENDERECO || ' ' || TR.NUMERO ENDERECO_TRANSPORTADORA,",
    "       TR.CIDADE CIDADE_TRANSPORTADORA, TR.CPF_CNPJ CGC_TRANSPORTADORA,",
    "       TR.FONE TELEFONE_TRANSPORTADORA,",
    "       EFU.NOME NOME_MOTORISTA, FU.CNH CNH_MOTORISTA,",
    "       EFU.CPF_CNPJ CPF_MOTORISTA, EFU.RG_INSCRICAO RG_MOTORISTA, EFU.FONE FONE_MOTORISTA",
    "  FROM KEVRA_PEC.FRETE_CTRC FR,",
    "       KEVRA_VEN.ENTIDADE ER, KEVRA_VEN.ENTIDADE ED, KEVRA_VEN.ENTIDADE EC,",
    "       KEVRA_PEC.NATUREZA_CARGA NC, KEVRA_VEN.NOTA_SAIDA NS,",
    "       KEVRA_VEN.ENTIDADE TR, KEVRA_RH.FUNCIONARIO FU, KEVRA_VEN.ENTIDADE EFU",
    " WHERE ER.ID_ENTIDADE = FR.ID_ENTIDADE_REMETENTE",
    "   AND ED.ID_ENTIDADE = FR.ID_ENTIDADE_DESTINATARIO",
    "   AND EC.ID_ENTIDADE (+) = FR.ID_ENTIDADE_CONSIGNATARIO",
    "   AND NC.ID_NATUREZA_CARGA (+) = FR.ID_NATUREZA_CARGA",
    "   AND NS.SEQUENCIAL_NOTA_SAIDA (+) = FR.SEQUENCIAL_NOTA_SAIDA_FRETE",
    "   AND TR.ID_ENTIDADE (+) = FR.ID_ENTIDADE_TRANSPORTADORA",
    "   AND FU.ID_FUNCIONARIO (+) = FR.ID_FUNCIONARIO_MOTORISTA",
    "   AND EFU.ID_ENTIDADE (+) = FU.ID_ENTIDADE",
    "   AND FR.CODIGO_EMPRESA             = :EMPRESA",
    "   AND FR.SITUACAO IN (:Pendentes, :Impressos, :Cancelados)",
    "   AND FR.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL",
    "ORDER BY FR.NUMERO_CTRC ASC, FR.DATA_EMISSAO",
};

// A rural property by its id, with the owner entity's tax number when it has none.
const QStringList kSqlPropriedadeRural = {
    "SELECT pr.descricao Propriedade,",
    "       ci.nome Cidade,",
    "       ci.uf UF,",
    "       pr.endereco || ' ' || pr.numero Endereco,",
    "       pr.inscricao_produtor Inscricao,",
    "       NVL(pr.cpf_cnpj, en.cpf_cnpj) CPF",
    "  FROM kevra_fin.cidade ci,",
    "       kevra_fin.cep ce,",
    "       kevra_pec.propriedade_rural pr,",
    "       kevra_ven.Entidade en",
    " WHERE ce.cep (+) = pr.cep",
    "   AND ci.codigo_cidade (+) = ce.codigo_cidade",
    "   AND en.id_entidade (+) = pr.id_entidade",
    "   AND pr.id_propriedade_rural =  :Propriedade",
};

// The companies the user may see.
const QStringList kSqlEmpresas = {
    "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL",
    "  FROM KEVRA_FIS.EMPRESA E",
    " ORDER BY E.RAZAO_SOCIAL",
};

// The statement has three fixed places in its IN list, so an unchecked box still has to supply a
// value. It gives a blank, which equals none of the letters: with only the first box checked the
// list is ('P', ' ', ' ').
QString situacao(const QCheckBox* box, const char* letra) {
  return box->isChecked() ? QString::fromLatin1(letra) : QStringLiteral(" ");
}

// The columns the grid shows, in this order, with their captions; the list query's other
// columns are there for the print layouts and stay hidden.
struct ColunaGrade {
  // Name of the query field; it is compared without regard to case.
  const char* campo;
  // Source text only: the macro marks it for translation, and headerData translates it when the
  // caption is asked for, under the same context name.
  const char* titulo;
};
const ColunaGrade kColunasGrade[] = {
    {"NUMERO_CTRC", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Nº CTRC")},
    {"SITUACAO", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Situação")},
    {"DATA_EMISSAO", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Emissão")},
    {"CODIGO_NATUREZA_OPERACAO", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Nat. operação")},
    {"NOME_REMETENTE", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Remetente")},
    {"NOME_DESTINATARIO", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Destinatário")},
    {"CID_DESTIN", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Cidade de destino")},
    {"DESCRICAO_NATUREZA", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Carga")},
    {"QTDE_VOLUMES", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Volumes")},
    {"ESPECIE", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Espécie")},
    {"PESO_FRETE", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Peso (kg)")},
    {"VALOR_TOTAL", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Valor do frete")},
    {"QUEMPAGA", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Frete")},
    {"PLACA", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Placa")},
    {"NOME_MOTORISTA", QT_TRANSLATE_NOOP("TF_Fretes_CTRC", "Motorista")},
};

// Gives null for a field that is not in the grid. The result points into the static table, so it
// stays valid while the program runs.
const ColunaGrade* colunaGrade(const QString& campo) {
  for (const ColunaGrade& c : kColunasGrade)
    if (campo.compare(QLatin1String(c.campo), Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

// The CTRC list as the grid shows it: the grid's columns in their order (the query's other
// fields feed the printed pages only), captions for the field names, the situation in words,
// weight and freight value with the two decimals the pages print them with ("2406,10").
class ModeloFretes : public kevra::db::QueryModel {
 public:
  // Looks up each grid column among the query's fields and keeps the field numbers in grid order.
  // The query must have its fields by then, since they are read only here. NUMERO_CTRC is the
  // second field selected, so the list starts with 1, followed by 2 for SITUACAO and 3 for
  // DATA_EMISSAO. A column the query lacks is skipped, and the ones after it move one place left.
  explicit ModeloFretes(kevra::db::Query* consulta) : QueryModel(consulta) {
    std::vector<int> campos;
    for (const ColunaGrade& c : kColunasGrade)
      for (int i = 0; i < consulta->fieldCount(); ++i)
        if (consulta->field(i).name().compare(QLatin1String(c.campo), Qt::CaseInsensitive) == 0) {
          campos.push_back(i);
          // Stops at the first match, so a field name that occurs twice still gives one column.
          break;
        }
    setFields(std::move(campos));
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    // The bound on section comes before fieldOf, which would otherwise be asked for a column that
    // is not there.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columnCount())
      if (const ColunaGrade* c = colunaGrade(query()->field(fieldOf(section)).name()))
        return QCoreApplication::translate("TF_Fretes_CTRC", c->titulo);
    return QueryModel::headerData(section, o, role);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    // An invalid index has no usable column, so it goes to the base before the field is looked up.
    if (!index.isValid()) return QueryModel::data(index, role);
    const QString campo = query()->field(fieldOf(index.column())).name();
    const bool quemPaga = campo.compare(QLatin1String("QUEMPAGA"), Qt::CaseInsensitive) == 0;
    // Only the displayed text is replaced; other roles, such as EditRole, still get the base's
    // value.
    if (role == Qt::DisplayRole) {
      if (campo.compare(QLatin1String("SITUACAO"), Qt::CaseInsensitive) == 0)
        return situacaoPorExtenso(QueryModel::data(index, role).toString());
      // Reads the value through EditRole because the payer is decided from the stored code, not
      // from its displayed text.
      if (quemPaga) return quemPagaPorExtenso(QueryModel::data(index, Qt::EditRole));
      if (duasCasas(campo)) {
        const QVariant valor = QueryModel::data(index, Qt::EditRole);
        // A null amount shows as an empty cell rather than as a number.
        return kevra::ctrc::nulo(valor) ? QVariant() : QVariant(kevra::ctrc::formata(valor, "0.00"));
      }
    }
    // Words, and the operation code (a code, written as the page writes it), not quantities.
    const bool texto =
        quemPaga || campo.compare(QLatin1String("CODIGO_NATUREZA_OPERACAO"), Qt::CaseInsensitive) == 0;
    // These two columns hold words or a code, so they are set to the left whatever alignment the
    // base would choose.
    if (role == Qt::TextAlignmentRole && texto) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QueryModel::data(index, role);
  }

 private:
  static bool duasCasas(const QString& campo) {
    return campo.compare(QLatin1String("VALOR_TOTAL"), Qt::CaseInsensitive) == 0 ||
           campo.compare(QLatin1String("PESO_FRETE"), Qt::CaseInsensitive) == 0;
  }

  static QString situacaoPorExtenso(const QString& letra) {
    if (letra == QLatin1String("P")) return QCoreApplication::translate("TF_Fretes_CTRC", "Pendente");
    if (letra == QLatin1String("I")) return QCoreApplication::translate("TF_Fretes_CTRC", "Impresso");
    if (letra == QLatin1String("C")) return QCoreApplication::translate("TF_Fretes_CTRC", "Cancelado");
    // A letter other than these three is shown as it came.
    return letra;
  }

  // Who pays the freight, as the host names it: 0 the sender, 1 the recipient, 3 a third party.
  static QString quemPagaPorExtenso(const QVariant& codigo) {
    bool numero = false;
    const int quem = codigo.toInt(&numero);
    // The null test matters because a null can convert to 0, which would show as "Pago". Text that
    // is no number is shown unchanged.
    if (!numero || codigo.isNull()) return codigo.toString();
    switch (quem) {
      case 0: return QCoreApplication::translate("TF_Fretes_CTRC", "Pago");
      case 1: return QCoreApplication::translate("TF_Fretes_CTRC", "A Pagar");
      case 3: return QCoreApplication::translate("TF_Fretes_CTRC", "Pago por");
      // A code without a name, such as 2, shows as its own digits.
      default: return codigo.toString();
    }
  }
};

// Sizes each of the grid's columns to its caption and the rows read so far.
void arrumaGrade(QTableView* grade) {
  // Reads the column count from the grid's model, so the model must be set before this is called.
  for (int i = 0; i < grade->model()->columnCount(); ++i) {
    grade->resizeColumnToContents(i);
    grade->setColumnWidth(i, grade->columnWidth(i) + 12);  // room around the text
  }
}

}  // namespace

TF_Fretes_CTRC::TF_Fretes_CTRC(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TF_Fretes_CTRC>()) {
  ui_->setupUi(this);
  // The public pointers below are shortcuts to the widgets of the design, which the dialog owns;
  // they must not be deleted through these names.
  DBGrid1 = ui_->DBGrid1;
  DBLookupComboBox1 = ui_->DBLookupComboBox1;
  cbPendentes = ui_->cbPendentes;
  cbImpressos = ui_->cbImpressos;
  cbCancelados = ui_->cbCancelados;
  AdrockDateTimeEdit1 = ui_->AdrockDateTimeEdit1;
  AdrockDateTimeEdit2 = ui_->AdrockDateTimeEdit2;
  B_Atualizar = ui_->B_Atualizar;
  B_ImprimeVarnisco = ui_->B_ImprimeVarnisco;
  B_ImprimeDornefa = ui_->B_ImprimeDornefa;
  B_Fechar = ui_->B_Fechar;

  Q_Fretes.setCachedUpdates(true);
  Q_Fretes.setSql(kSqlFretes);
  Q_PropriedadeRural.setSql(kSqlPropriedadeRural);
  Q_Empresas.setSql(kSqlEmpresas);

  // The printing component as the form's design sets it up.
  RDprint1.setTitle(tr("Emissão dos Fretes"));
  // With 6 lines to the inch, set below, 48 lines take up 8 inches of paper.
  RDprint1.setLinesPerPage(48);
  RDprint1.setColumns(100);
  RDprint1.setLinesPerInch(6);
  RDprint1.setDefaultPitch(10);
  RDprint1.setCopies(1);
  RDprint1.setOutput(kevra::textprint::Output::Preview);

  // Leaves the widths to the user and to arrumaGrade; an automatic mode would override both.
  DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);

  // The refresh can throw, for a company value that is no number or from the database, and an
  // exception must not escape into Qt's signal handling, hence the wrapper.
  connect(B_Atualizar, &QPushButton::clicked, this,
          kevra::ui::guarded([this] { AtualizarConsultaCTRC(); }));
  connect(B_Fechar, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Fretes_CTRC::~TF_Fretes_CTRC() {
  // The grid is a child widget and outlives this body, so it lets go of the model before the model
  // is deleted. Both steps come before Q_Fretes, which the model reads, is destroyed.
  if (DBGrid1) DBGrid1->setModel(nullptr);
  delete DS_Fretes;
}

void TF_Fretes_CTRC::Abrir(int empresa, const QDate& inicio, const QDate& fim) {
  // Closed and opened again so that each call lists the companies as they are now.
  Q_Empresas.close();
  Q_Empresas.open();
  // Without this a second call would list each company twice.
  DBLookupComboBox1->clear();
  for (Q_Empresas.first(); !Q_Empresas.eof(); Q_Empresas.next())
    DBLookupComboBox1->addItem(Q_Empresas.fieldByName("RAZAO_SOCIAL").asString(),
                               Q_Empresas.fieldByName("CODIGO_EMPRESA").value());
  Q_Empresas.close();
  // findData gives -1 for a company that is not in the list, and the box is left without a
  // selection. The refresh at the end of this method then finds no company code and throws.
  DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(empresa));
  AdrockDateTimeEdit1->setDate(inicio);
  AdrockDateTimeEdit2->setDate(fim);
  AtualizarConsultaCTRC();
}

void TF_Fretes_CTRC::AtualizarConsultaCTRC() {
  // The order matters: the grid releases the model, the model is deleted, and only then is the
  // query under it closed. Clearing the pointer keeps the destructor from deleting the model a
  // second time if a step below throws.
  DBGrid1->setModel(nullptr);
  delete DS_Fretes;
  DS_Fretes = nullptr;
  Q_Fretes.close();
  Q_Fretes.paramByName("Pendentes").setAsString(situacao(cbPendentes, "P"));
  Q_Fretes.paramByName("Impressos").setAsString(situacao(cbImpressos, "I"));
  Q_Fretes.paramByName("Cancelados").setAsString(situacao(cbCancelados, "C"));
  // With nothing selected, currentData is invalid and its text is empty, so the conversion fails
  // and the error is raised. The old list is already gone by then, so the grid stays empty until a
  // refresh succeeds.
  const QString empresa = DBLookupComboBox1->currentData().toString();
  bool numero = false;
  const double codigo = empresa.toDouble(&numero);
  if (!numero)
    throw std::runtime_error(
        tr("'%1' não é um valor numérico válido.").arg(empresa).toStdString());
  Q_Fretes.paramByName("Empresa").setAsFloat(codigo);
  Q_Fretes.paramByName("Data_Inicial").setAsDateTime(AdrockDateTimeEdit1->date().startOfDay());
  Q_Fretes.paramByName("Data_Final").setAsDateTime(AdrockDateTimeEdit2->date().startOfDay());
  Q_Fretes.open();
  // Created after the open because its constructor looks the grid's columns up among the query's
  // fields.
  DS_Fretes = new ModeloFretes(&Q_Fretes);
  if (DS_Fretes->canFetchMore({})) DS_Fretes->fetchMore({});  // the first rows show at once
  DBGrid1->setModel(DS_Fretes);
  // Comes last because the widths are measured on the model's captions and on the rows fetched
  // above.
  arrumaGrade(DBGrid1);
}

// Returns one bookmark for each selected row, in the order of the list. It moves Q_Fretes and
// leaves it on the last selected row, so a caller that depends on the current record must position
// the query again.
QList<kevra::db::Bookmark> TF_Fretes_CTRC::SelectedRows() {
  QList<kevra::db::Bookmark> marcados;
  // With no list loaded the result is empty, and the query is not moved.
  if (!DBGrid1->selectionModel() || !Q_Fretes.active()) return marcados;
  QList<int> linhas;
  for (const QModelIndex& index : DBGrid1->selectionModel()->selectedRows())
    linhas << index.row();
  // Qt does not promise the selected rows in list order; rows picked as 7, 2, 5 are handled as 2,
  // 5, 7.
  std::sort(linhas.begin(), linhas.end());
  for (int linha : linhas) {
    // Uses the grid's row number as the record's position in the query, which holds as long as the
    // model shows the rows unsorted and unfiltered.
    Q_Fretes.moveTo(linha);
    marcados << Q_Fretes.bookmark();
  }
  return marcados;
}

QString TF_Fretes_CTRC::RemoverQuebrasLinha(const QString& texto) {
  return kevra::ctrc::removerQuebrasLinha(texto);
}
