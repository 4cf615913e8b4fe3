/*
 * Runs the form that sends e-mail notifications to a list of entities. gerenciarNotificacoes
 * stores the process, table and company, then fills the sender list and the recipient grid from
 * the entities it is given. The user edits addresses, subject, text and attachments.
 * btnEnviarClick then builds one request per ticked row, validates the whole list, saves new
 * addresses to the entities and hands the list to kevra::notify::notificar. The recipient rows
 * live in qryDestinatario_, which the grid reads and writes through ModeloDestinatario.
 * listaAnexos_ is the source for the attachment view, with the file name as its key.
 */
#include "core/notify/TF_Notify.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidgetItem>
#include <QUrl>

#include <cmath>
#include <stdexcept>

#include "core/boundary/FormatSettings.h"
#include "core/boundary/SharedInstances.h"
#include "core/lookup/TF_PesquisaGlobal2.h"
#include "core/notify/FilaNotificacao.h"
#include "core/routines/U_KEVRA.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/message_box.h"
#include "platform/ui/own_icons.h"
#include "ui_TF_Notify.h"
#include "platform/ui/application.h"

using kevra::db::Query;
using kevra::ui::guarded;
using kevra::ui::MessageBox;

namespace {

// The form's queries all open on this one connection name, so they work in the same session as the
// queue writer.
const QString kDataBase = QStringLiteral("Data_Base");

// A database error gives its own message(); for other exceptions what() is read as UTF-8 so that
// accents survive in the message box.
QString mensagemDe(const std::exception& e) {
  if (const auto* d = dynamic_cast<const kevra::db::DatabaseError*>(&e)) return d->message();
  return QString::fromUtf8(e.what());
}

// A number the form itself holds, as SQL text.
QString numeroSql(double valor) { return QString::number(valor, 'g', 15); }

// Appends an address to a list of addresses separated by ";".
QString juntaEmail(const QString& lista, const QString& email) {
  // A blank list returns the address alone. A leading ";" would produce an empty part when the
  // list is split, and validarListaDeEmail refuses empty parts. Joining A to "" gives "A", and
  // then B gives "A;B".
  return lista.trimmed().isEmpty() ? email : lista + QLatin1Char(';') + email;
}

}  // namespace

// The recipient grid over qryDestinatario: the tick box, code, name and the editable e-mail.
class TF_Notify::ModeloDestinatario : public QAbstractTableModel {
 public:
  // The query is borrowed from the form and not freed here. The model keeps no copy of the rows,
  // so each cell is read from the query when the view asks for it.
  ModeloDestinatario(Query* q, QObject* parent) : QAbstractTableModel(parent), q_(q) {}
  // The position in this array is the grid column number. headerData, flags, setData and the fixed
  // count of 4 in columnCount rely on the same order, so a new or moved column has to be changed
  // in all of them.
  static constexpr const char* kCampos[] = {"SELECIONADO", "CODIGO_CLIENTE", "RAZAO_SOCIAL",
                                            "EMAIL"};

  // alimentarGridDestinatario appends rows straight to the query, which the view does not notice.
  // The reset makes it ask again for the row count and the cells; it also drops the view's current
  // cell.
  void recarrega() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    // A table has no child rows, hence 0 for a valid parent. A closed query also counts as 0, so
    // the grid can be painted before gerenciarNotificacoes opens it.
    return parent.isValid() || !q_->active() ? 0 : q_->fetchedCount();
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
  // findField is tested for null, so a column whose field is not in the query shows as an empty
  // cell.
  QVariant valor(int linha, int coluna) const {
    Field* f = q_->findField(QString::fromLatin1(kCampos[coluna]));
    return f != nullptr ? q_->valueAt(linha, f->index()) : QVariant();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const QVariant v = valor(index.row(), index.column());
    // The tick column answers the check state and nothing else; otherwise the 0 or 1 would be
    // written as text beside the box.
    if (index.column() == 0) {
      if (role == Qt::CheckStateRole) return v.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
      return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) return kevra::db::formatValue(v);
    return {};
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
      case 1: return titulos_[1];
      case 2: return QStringLiteral("Razão Social");
      case 3: return QStringLiteral("e-mail");
      default: return QString();
    }
  }
  // The view caches nothing of the title itself, but it repaints the header when this signal
  // arrives, so the text and the signal go together.
  void setTituloCodigo(const QString& t) {
    titulos_[1] = t;
    emit headerDataChanged(Qt::Horizontal, 1, 1);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    if (index.column() == 3) f |= Qt::ItemIsEditable;
    return f;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid()) return false;
    // The view sends a Qt::CheckState, where Checked is 2, while the field holds 0 or 1. Ticking
    // therefore arrives as 2 and is stored as 1, the value that the sending code looks for.
    if (index.column() == 0 && role == Qt::CheckStateRole) {
      grava(index.row(), QStringLiteral("SELECIONADO"),
            value.toInt() == Qt::Checked ? 1 : 0);
      return true;
    }
    if (index.column() == 3 && role == Qt::EditRole) {
      grava(index.row(), QStringLiteral("EMAIL"), value.toString());
      return true;
    }
    return false;
  }
  // Edits one field of one row and posts it at once.
  void grava(int linha, const QString& campo, const QVariant& v) {
    // The edit needs the query positioned on the row, and the query stays there afterwards. Code
    // that loops over rows and calls this should therefore read by row number with valueAt, as
    // marca does, and not count on the current record.
    q_->moveTo(linha);
    q_->edit();
    q_->fieldByName(campo).setValue(v);
    q_->post();
    // The whole row is announced, because callers such as btnEmailDestinatarioClick and marca
    // change a field without going through the view, which would otherwise keep showing the old
    // value.
    emit dataChanged(index(linha, 0), index(linha, 3));
  }

 private:
  using Field = kevra::db::Field;
  Query* q_;
  QString titulos_[4] = {{}, QStringLiteral("Código"), {}, {}};
};

TF_Notify::TF_Notify(QWidget* parent)
    : TF_Single_Form5(parent), ui_(std::make_unique<Ui::TF_Notify>()) {
  setObjectName(QStringLiteral("F_Notify"));
  auto* design = new QWidget;
  ui_->setupUi(design);
  mergeDesign(design);
  setWindowTitle(QStringLiteral("Notificação"));
  resize(1016, 563 + Panel_ToolBar()->sizeHint().height());
  ui_->btnEnviar->setIcon(kevra::ui::ownStandardIcon(this, QStyle::SP_DialogApplyButton));

  qryDestinatario_ = std::make_unique<Query>(kDataBase);
  // WHERE 1 = 2 returns no rows, so opening this statement yields an empty set with the right
  // columns. alimentarGridDestinatario then appends the recipients to it, which is why the select
  // list must keep the names used there and in kCampos.
  qryDestinatario_->setSql({QStringLiteral("SELECT 0 SELECIONADO,"),
                            QStringLiteral("E.ID_ENTIDADE ID_ENTIDADE ,"),
                            QStringLiteral("E.CODIGO_ENTIDADE CODIGO_CLIENTE  ,"),
                            QStringLiteral("e.nome RAZAO_SOCIAL ,"),
                            QStringLiteral("e.e_mail EMAIL"),
                            QStringLiteral("FROM kevra_ven.entidade e"),
                            QStringLiteral("WHERE 1 = 2")});
  // The appended and edited rows are working data of the form. With cached updates they are held
  // locally, and nothing here applies them to the entity table.
  qryDestinatario_->setCachedUpdates(true);
  qryRemetente_ = std::make_unique<Query>(kDataBase);
  // ORDEM puts the sender configured for the process (1) ahead of the addresses of the logged-in
  // employee (2). The order matters because gerenciarNotificacoes preselects the first item.
  qryRemetente_->setSql({QStringLiteral("SELECT T.*"),
                         QStringLiteral("FROM("),
                         QStringLiteral("SELECT 1 ORDEM,"),
                         QStringLiteral("REMETENTE_DEFAULT"),
                         QStringLiteral("FROM KEVRA.PROCESSO_NOTIFICACAO"),
                         QStringLiteral("WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO"),
                         QStringLiteral("UNION ALL"),
                         QStringLiteral("SELECT 2 ORDEM,"),
                         QStringLiteral("EM.EMAIL REMETENTE_DEFAULT"),
                         QStringLiteral("FROM KEVRA_RH.FUNCIONARIO F ,"),
                         QStringLiteral("KEVRA_VEN.ENTIDADE_EMAIL EM"),
                         QStringLiteral("WHERE F.ID_ENTIDADE    = EM.ID_ENTIDADE"),
                         QStringLiteral("AND TRIM(F.USERNAME)       = TRIM(:USUARIO)"),
                         QStringLiteral(") T"),
                         QStringLiteral("ORDER BY  T.ORDEM")});
  qryEntidade_ = std::make_unique<Query>(kDataBase);
  // The outer join (+) keeps an entity that has no address: it comes back as one row with a null
  // email and type PE, so its code and name still reach the grid. An entity with three addresses
  // gives three rows.
  qryEntidade_->setSql({QStringLiteral("select e.codigo_entidade ,"),
                        QStringLiteral("e.nome ,"),
                        QStringLiteral("em.email   ,"),
                        QStringLiteral("nvl(em.tipo_mail,'PE')   tipo_mail"),
                        QStringLiteral("from kevra_ven.entidade e ,"),
                        QStringLiteral("kevra_ven.entidade_email em"),
                        QStringLiteral("where em.id_entidade(+)        = e.id_entidade"),
                        QStringLiteral("and e.id_entidade            = :id_entidade")});
  qryLocalizaEmailEntidade_ = std::make_unique<Query>(kDataBase);
  // LOWER on both sides makes the search ignore case, so an address already stored in capitals is
  // found and not inserted again in lower case.
  qryLocalizaEmailEntidade_->setSql({QStringLiteral("SELECT 1"),
                                     QStringLiteral("FROM KEVRA_VEN.ENTIDADE_EMAIL"),
                                     QStringLiteral("WHERE ID_ENTIDADE = :ID_ENTIDADE"),
                                     QStringLiteral("AND TIPO_MAIL = :TIPO_EMAIL"),
                                     QStringLiteral("AND LOWER(EMAIL) = LOWER(:EMAIL)")});
  qryInserirEmailEntidade_ = std::make_unique<Query>(kDataBase);
  // The COMMIT sits inside the block, so each new address becomes permanent as soon as it is
  // inserted. A later failure while queueing does not take it back.
  qryInserirEmailEntidade_->setSql({QStringLiteral("BEGIN"),
                                    QStringLiteral("INSERT INTO KEVRA_VEN.ENTIDADE_EMAIL ("),
                                    QStringLiteral("ID_ENTIDADE_EMAIL,"),
                                    QStringLiteral("ID_ENTIDADE,"),
                                    QStringLiteral("TIPO_MAIL,"),
                                    QStringLiteral("EMAIL)"),
                                    QStringLiteral("VALUES ("),
                                    QStringLiteral("KEVRA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL,"),
                                    QStringLiteral(":ID_ENTIDADE,"),
                                    QStringLiteral(":TIPO_MAIL,"),
                                    QStringLiteral(":EMAIL);"),
                                    QStringLiteral("COMMIT;"),
                                    QStringLiteral("END;")});

  // The model receives a raw pointer to the query, so qryDestinatario_ must already exist here and
  // must not be replaced by another object while the grid is in use.
  modelo_ = new ModeloDestinatario(qryDestinatario_.get(), this);
  QTableView* grade = ui_->grdDestinatario;
  grade->setModel(modelo_);
  grade->setColumnWidth(0, 23);
  grade->setColumnWidth(1, 98);
  grade->setColumnWidth(2, 157);
  grade->setColumnWidth(3, 215);
  grade->verticalHeader()->hide();
  grade->setProperty(kSelfHandlesEnter, true);

  ui_->lvAnexos->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  ui_->lvAnexos->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  ui_->lvAnexos->header()->setStretchLastSection(false);
  ui_->lvAnexos->setColumnWidth(1, 100);
  // Alignments as int, as the library's models give them (QueryModel::data).
  ui_->lvAnexos->headerItem()->setData(1, Qt::TextAlignmentRole, int(Qt::AlignCenter));

  connect(ui_->btnEnviar, &QToolButton::clicked, this, guarded(this, &TF_Notify::btnEnviarClick));
  connect(ui_->btnEmailDestinatario, &QToolButton::clicked, this,
          guarded(this, &TF_Notify::btnEmailDestinatarioClick));
  connect(ui_->btnLocalizarAssunto, &QToolButton::clicked, this,
          guarded(this, &TF_Notify::btnLocalizarAssuntoClick));
  connect(ui_->btnAnexarArquivo, &QPushButton::clicked, this,
          guarded(this, &TF_Notify::btnAnexarArquivoClick));
  connect(ui_->btnRemoverAnexo, &QPushButton::clicked, this,
          guarded(this, &TF_Notify::btnRemoverAnexoClick));
  connect(ui_->lvAnexos, &QTreeWidget::itemDoubleClicked, this,
          guarded([this](QTreeWidgetItem*, int) { lvAnexosDblClick(); }));
  connect(ui_->b_SelecionarTodos, &QToolButton::clicked, this,
          guarded(this, &TF_Notify::b_SelecionarTodosClick));
  connect(ui_->b_DesmarcarTodos, &QToolButton::clicked, this,
          guarded(this, &TF_Notify::b_DesmarcarTodosClick));
  connect(ui_->b_InverterSelecao, &QToolButton::clicked, this,
          guarded(this, &TF_Notify::b_InverterSelecaoClick));
  FormCreate();
}

// The body runs before the members are destroyed, so FormDestroy can still use listaAnexos_ and
// compare the lookup pointers.
TF_Notify::~TF_Notify() { FormDestroy(); }

void TF_Notify::FormCreate() {
  TF_Single_Form5::FormCreate();
  // The lookup dialog is shared through a global. One is created only when none exists yet, and
  // pesquisaPropria_ remembers that it belongs to this form, so that FormDestroy clears the global
  // in that case alone.
  if (F_PesquisaGlobal2 == nullptr) {
    pesquisaPropria_ = new TF_PesquisaGlobal2(this);
    F_PesquisaGlobal2 = pesquisaPropria_;
  }
  listaAnexos_.clear();
}

void TF_Notify::FormDestroy() {
  TF_Single_Form5::FormDestroy();
  // A lookup dialog created by this form goes with it: the global must not point at it then.
  if (pesquisaPropria_ != nullptr && F_PesquisaGlobal2 == pesquisaPropria_)
    F_PesquisaGlobal2 = nullptr;
  listaAnexos_.clear();
}

// The view is rebuilt from listaAnexos_ on each showing. adicionarAnexo changes the list without
// touching the view, so files attached by a caller before the form is shown get their lines here.
void TF_Notify::FormShow() {
  TF_Single_Form5::FormShow();
  ui_->lvAnexos->clear();
  for (const auto& a : listaAnexos_) adicionaLinhaAnexo(*a.objeto);
}

bool TF_Notify::notificar(const ListaNotificacoes& pListaNotificacoes) {
  return kevra::notify::notificar(pListaNotificacoes);
}

QString TF_Notify::SubstituiVariavelMensagem(const ListaObjetos<TTag>& ListaTags,
                                             const QString& mensagemOriginal) const {
  return kevra::notify::SubstituiVariavelMensagem(ListaTags, mensagemOriginal);
}

// Prepares the form for one process and does not show it. The three stored values must be set
// first: alimentarGridDestinatario reads idProcesso to choose the addresses, and
// alimentarListaNotificacoes later copies all three into each request.
void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const QString& tabela,
                                      const ListaObjetos<TEntidade>& ListaEntidade,
                                      double vCodigoEmpresa, bool vExibiListaAnexos) {
  idProcesso = idTipoProcesso;
  vTabela = tabela;
  codigoEmpresa = vCodigoEmpresa;
  ui_->pnlAnexo->setVisible(vExibiListaAnexos);
  // When the attachment panel is hidden, the message box's minimum height grows by 130 pixels,
  // from 248 to 378.
  ui_->meMensagens->setMinimumHeight(vExibiListaAnexos ? 248 : 378);

  qryDestinatario_->close();
  qryDestinatario_->open();
  qryRemetente_->close();
  qryRemetente_->paramByName(QStringLiteral("ID_PROCESSO")).setAsFloat(idTipoProcesso);
  qryRemetente_->paramByName(QStringLiteral("USUARIO"))
      .setAsString(kevra::core::UsuarioBanco().trimmed());
  qryRemetente_->open();
  ui_->cmbRemetente->clear();
  qryRemetente_->last();
  // Items are added in query order, one per row, because alimentarListaNotificacoes uses the combo
  // index as the row number of qryRemetente_. Sorting, filtering or skipping items here would pick
  // the wrong sender.
  for (int i = 0; i < qryRemetente_->recordCount(); ++i)
    ui_->cmbRemetente->addItem(kevra::db::formatValue(qryRemetente_->valueAt(
        i, qryRemetente_->fieldByName(QStringLiteral("REMETENTE_DEFAULT")).index())));
  qryRemetente_->first();
  // With no sender found the index is -1. The request's sender then stays empty and
  // validarListaDeEmail refuses to send.
  ui_->cmbRemetente->setCurrentIndex(ui_->cmbRemetente->count() > 0 ? 0 : -1);

  modelo_->setTituloCodigo(QStringLiteral("Código"));
  alimentarGridDestinatario(ListaEntidade);
  ListaEntidades = ListaEntidade;
}

QString TF_Notify::tipoEmailProcesso() const {
  const auto processo = static_cast<long long>(std::trunc(idProcesso));
  return processo == 1 ? QStringLiteral("FI") : processo == 2 ? QStringLiteral("CP") : QString();
}

// Appends one ticked row per entity, in list order, and refreshes the grid once at the end. It
// adds to whatever the query holds, so gerenciarNotificacoes closes and reopens the query first.
void TF_Notify::alimentarGridDestinatario(const ListaObjetos<TEntidade>& ListaEntidade) {
  Query& dest = *qryDestinatario_;
  Query& ent = *qryEntidade_;
  for (const auto& item : ListaEntidade) {
    const TEntidade& entidade = *item.objeto;
    ent.close();
    ent.paramByName(QStringLiteral("id_entidade"))
        .setAsFloat(entidade.idEntidade.toDouble());
    ent.open();
    dest.append();
    dest.fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
    // An id that names no entity still gets its row, without code and name.
    const bool achou = !ent.isEmpty();
    // Code and name repeat on each joined row. They are taken here, while the query is on its
    // first row, because the address loop below runs it to the end.
    dest.fieldByName(QStringLiteral("CODIGO_CLIENTE"))
        .setValue(achou ? ent.fieldByName(QStringLiteral("codigo_entidade")).value() : QVariant());
    dest.fieldByName(QStringLiteral("RAZAO_SOCIAL"))
        .setValue(achou ? ent.fieldByName(QStringLiteral("nome")).value() : QVariant());
    dest.fieldByName(QStringLiteral("ID_ENTIDADE")).setValue(entidade.idEntidade);
    QString email;
    for (; achou && !ent.eof(); ent.next()) {
      const QString tipo = ent.fieldByName(QStringLiteral("tipo_mail")).asString();
      // Only addresses of the process's own type are gathered. For process 1, an entity with FI
      // address A, CP address B and FI address C gets "A;C". Any other process leaves the e-mail
      // empty for the user to fill in.
      if ((idProcesso == 1.0 && tipo == QLatin1String("FI")) ||
          (idProcesso == 2.0 && tipo == QLatin1String("CP")))
        email = juntaEmail(email, ent.fieldByName(QStringLiteral("email")).asString());
    }
    dest.fieldByName(QStringLiteral("EMAIL")).setValue(email);
    dest.post();
  }
  ent.close();
  modelo_->recarrega();
}

// Lets the user pick one more stored address for the current row. The query is moved to the grid's
// current row first, because marca and the cell edits may have left it on another one.
void TF_Notify::btnEmailDestinatarioClick() {
  Query& dest = *qryDestinatario_;
  const QModelIndex atual = ui_->grdDestinatario->currentIndex();
  if (!dest.active() || dest.isEmpty()) return;
  if (atual.isValid()) dest.moveTo(atual.row());
  const QString tipo = tipoEmailProcesso().isEmpty() ? QStringLiteral("TODOS") : tipoEmailProcesso();
  const QVariant codigo = dest.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value();
  const QString sql =
      QStringLiteral(
          "select em.email \"Email\", decode(em.tipo_mail, 'FI','Financeiro', 'FA' , "
          "'Faturamento' , 'CO', 'Comercial', 'EX' , 'Exportação' ,'PE', 'Pessoal', 'CP', "
          "'Compras','Transferencia de Arquivos') \"Tipo de Email\" from kevra_ven.entidade_email "
          "em, kevra_ven.entidade e where em.tipo_mail <> '") +
      tipo + QStringLiteral("'") + QStringLiteral("   and em.id_entidade    =  e.id_entidade  ") +
      QStringLiteral("   and e.codigo_entidade = ") +
      QString::number(codigo.toLongLong());  // a number read from the database
  const QVariant escolhido =
      F_PesquisaGlobal2->Open(sql, 1, 2, 3, TF_PesquisaGlobal2::pgWordSearch);
  if (escolhido.isNull() || !escolhido.isValid()) return;
  const int linha = dest.recNo();
  // The chosen address is added after those already in the cell, and going through grava posts it
  // and repaints the row.
  modelo_->grava(linha, QStringLiteral("EMAIL"),
                 juntaEmail(dest.fieldByName(QStringLiteral("EMAIL")).asString(),
                            escolhido.toString()));
}

// Fills in a stored text that belongs to the current process. The lookup returns just the id;
// subject and message are then read separately, each with the same process condition.
void TF_Notify::btnLocalizarAssuntoClick() {
  const QString processo = numeroSql(idProcesso);
  const QVariant id = F_PesquisaGlobal2->Open(
      QStringLiteral("select a.id_auto_texto \"Código\", a.assunto \"Assunto\", a.mensagem "
                     "\"Mensagem\" from kevra.auto_texto a where a.id_processo_notificacao = ") +
          processo,
      1, 2, 3, TF_PesquisaGlobal2::pgWordSearch);
  if (id.isNull() || !id.isValid()) return;
  const QString condicao = QStringLiteral("id_processo_notificacao = ") + processo;
  // The subject is replaced, while the message below is appended to what is already written.
  // Choosing two texts in a row leaves the second subject above both messages.
  ui_->edtAssunto->setText(kevra::core::VarToStr(kevra::core::ConsultaValorCampo(
      QStringLiteral("kevra.auto_texto"), QStringLiteral("assunto"),
      QStringLiteral("id_auto_texto"), condicao, id)));
  ui_->meMensagens->appendPlainText(kevra::core::VarToStr(kevra::core::ConsultaValorCampo(
      QStringLiteral("kevra.auto_texto"), QStringLiteral("mensagem"),
      QStringLiteral("id_auto_texto"), condicao, id)));
}

void TF_Notify::adicionaLinhaAnexo(const TAnexo& anexo) {
  // The name in column 0 doubles as the key into listaAnexos_: removing and opening an attachment
  // look it up by this text. It must stay exactly the name that adicionarAnexo used.
  auto* linha = new QTreeWidgetItem(ui_->lvAnexos, {kevra::core::VarToStr(anexo.nomeArquivo),
                                                    kevra::core::VarToStr(anexo.tamanhoArquivo)});
  linha->setData(1, Qt::TextAlignmentRole, int(Qt::AlignCenter));
}

// The open dialog is built the first time it is wanted: a form that only queues e-mails (the
// price-table run makes one per agent) never decodes its icons nor writes its state to the
// user's settings file when it is freed.
QFileDialog* TF_Notify::opdCaminhoDocumento() const {
  if (!opdCaminhoDocumento_) {
    // The dialog needs a non-const parent although this getter is const. As a child of the form it
    // is freed together with it.
    auto* self = const_cast<TF_Notify*>(this);
    opdCaminhoDocumento_ = new QFileDialog(self, QString(), kevra::ui::dialogStartFolder());
    opdCaminhoDocumento_->setObjectName(QStringLiteral("opdCaminhoDocumento"));
    opdCaminhoDocumento_->setNameFilter(QStringLiteral("*.*"));
    opdCaminhoDocumento_->setFileMode(QFileDialog::ExistingFile);
    kevra::ui::protectFileModels(opdCaminhoDocumento_);
  }
  return opdCaminhoDocumento_;
}

void TF_Notify::btnAnexarArquivoClick() {
  QFileDialog* dialogo = opdCaminhoDocumento();
  const kevra::ui::Running running(dialogo);
  if (dialogo->exec() != QDialog::Accepted) return;
  const QStringList escolhidos = dialogo->selectedFiles();
  if (escolhidos.isEmpty()) return;
  const QFileInfo info(escolhidos.first());
  // A typed name may point to something that is missing or is a folder; neither is attached.
  if (!info.exists() || !info.isFile()) return;
  TAnexo anexo;
  anexo.nomeArquivo = info.fileName();
  anexo.caminhoArquivo = info.absoluteFilePath();
  anexo.tamanhoArquivo = getTamanhoArquivoFormatado(info.absoluteFilePath());
  // The line is added only if the list accepted the file, which keeps the view and listaAnexos_ in
  // step.
  if (adicionarAnexo(anexo, 0)) adicionaLinhaAnexo(anexo);
}

// Stores its own copy with the given entity id, so the caller may pass a local object and its
// idEntidade is left alone. It returns false, after a warning, when the name is already in the
// list.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade) {
  auto copia = std::make_shared<TAnexo>(anexo);
  copia->idEntidade = idEntidade;
  const QString nome = kevra::core::VarToStr(anexo.nomeArquivo);
  // The key is the file name without its folder, so two files called "tabela.pdf" from different
  // folders count as the same attachment and the second is refused.
  if (listaAnexos_.indexOf(nome) < 0) {
    listaAnexos_.add(nome, std::move(copia));
    return true;
  }
  MessageBox::warning(QStringLiteral("ATENÇÃO: O Arquivo \" ") + nome +
                      QStringLiteral("\" já foi anexado. Por favor verifique."));
  return false;
}

void TF_Notify::removerAnexo(const QString& arquivo) {
  const int i = listaAnexos_.indexOf(arquivo);
  // A name that is not in the list changes nothing.
  if (i >= 0) listaAnexos_.removeAt(i);
}

void TF_Notify::btnRemoverAnexoClick() {
  QTreeWidgetItem* linha = ui_->lvAnexos->currentItem();
  if (linha == nullptr) return;
  // The name is copied before the delete, because the item that holds it is gone afterwards.
  // Deleting the item also takes it out of the view.
  const QString nome = linha->text(0);
  delete linha;
  removerAnexo(nome);
}

void TF_Notify::lvAnexosDblClick() {
  QTreeWidgetItem* linha = ui_->lvAnexos->currentItem();
  if (linha == nullptr) return;
  const auto anexo = listaAnexos_.find(linha->text(0));
  if (!anexo) return;
  const QString caminho = kevra::core::VarToStr(anexo->caminhoArquivo).trimmed();
  if (!caminho.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
}

// Returns -1 for a missing path or a folder, which keeps it apart from an empty file, whose size
// is 0.
qint64 TF_Notify::TamanhoArquivoBytes(const QString& arquivo) {
  const QFileInfo info(arquivo);
  return info.exists() && info.isFile() ? info.size() : -1;
}

QString TF_Notify::getTamanhoArquivoFormatado(const QString& Caminho) const {
  return FormataTamanhoArquivo(TamanhoArquivoBytes(Caminho));
}

// The limits are strict, so an exact limit stays in the smaller unit: 1024 gives "1024 bytes" and
// 1048576 gives "1024 Kb". As an example, 1536 is divided by 1024 to 1.5, formatted as "1.50" and
// shortened to "1.5 Kb".
QString TF_Notify::FormataTamanhoArquivo(qint64 tamanho) {
  constexpr double kGb = 1073741824.0, kMb = 1048576.0, kKb = 1024.0;
  double valor = static_cast<double>(tamanho);
  QString unidade;
  if (valor > kGb) {
    valor /= kGb;
    unidade = QStringLiteral(" Gb");
  } else if (valor > kMb) {
    valor /= kMb;
    unidade = QStringLiteral(" Mb");
  } else if (valor <= kKb) {
    unidade = QStringLiteral(" bytes");
  } else {
    valor /= kKb;
    unidade = QStringLiteral(" Kb");
  }
  // "#.##": at most two decimals, none when they are zero.
  QString texto = QString::number(std::round(valor * 100) / 100, 'f', 2);
  while (texto.endsWith(QLatin1Char('0'))) texto.chop(1);
  // The two fixed decimals guarantee a point, which stops the zero-stripping loop before it
  // reaches the whole part: "100.00" becomes "100." and then "100", not "1".
  if (texto.endsWith(QLatin1Char('.'))) texto.chop(1);
  texto.replace(QLatin1Char('.'), kevra::core::formatSettings().DecimalSeparator);
  return texto + unidade;
}

// Applies a function from old to new tick value to each row. Rows whose value stays the same are
// skipped, since each grava posts the record and makes the grid repaint it.
void TF_Notify::marca(int (*novo)(int)) {
  Query& dest = *qryDestinatario_;
  if (!dest.active()) return;
  for (int i = 0; i < dest.recordCount(); ++i) {
    const int atual = dest.valueAt(i, dest.fieldByName(QStringLiteral("SELECIONADO")).index()).toInt();
    const int valor = novo(atual);
    if (valor != atual) modelo_->grava(i, QStringLiteral("SELECIONADO"), valor);
  }
}

void TF_Notify::b_SelecionarTodosClick() {
  marca([](int v) { return v == 0 ? 1 : v; });
}

void TF_Notify::b_DesmarcarTodosClick() {
  marca([](int v) { return v == 1 ? 0 : v; });
}

void TF_Notify::b_InverterSelecaoClick() {
  marca([](int v) { return v != 0 ? 0 : 1; });
}

bool TF_Notify::PossuiDestinatarioSelecionado() {
  Query& dest = *qryDestinatario_;
  if (!dest.active()) return false;
  const int campo = dest.fieldByName(QStringLiteral("SELECIONADO")).index();
  // Tests for exactly 1, as alimentarListaNotificacoes does. When this returns true, that method
  // will build at least one request.
  for (int i = 0; i < dest.recordCount(); ++i)
    if (dest.valueAt(i, campo).toInt() == 1) return true;
  return false;
}

// Adds one request per ticked row to listaNotificacoes, with the same subject, text and sender but
// the row's own address, id and name. It does not empty the list first; btnEnviarClick does that,
// otherwise earlier requests would be sent again.
void TF_Notify::alimentarListaNotificacoes() {
  Query& dest = *qryDestinatario_;
  if (!dest.active()) return;
  const int linhaRemetente = ui_->cmbRemetente->currentIndex();
  QVariant remetente;
  // The combo index is taken as the row number in qryRemetente_, which holds because both were
  // filled in the same order. Without a selection the sender stays empty, and validation reports
  // it.
  if (linhaRemetente >= 0 && qryRemetente_->active())
    remetente = qryRemetente_->valueAt(
        linhaRemetente, qryRemetente_->fieldByName(QStringLiteral("REMETENTE_DEFAULT")).index());
  auto valor = [&dest](int linha, const char* campo) {
    return dest.valueAt(linha, dest.fieldByName(QString::fromLatin1(campo)).index());
  };
  for (int i = 0; i < dest.recordCount(); ++i) {
    if (valor(i, "SELECIONADO").toInt() != 1) continue;
    auto pedido = std::make_shared<TNotificacoes>();
    pedido->assunto = ui_->edtAssunto->text();
    pedido->mensagem = ui_->meMensagens->toPlainText();
    pedido->remetente = remetente;
    pedido->destinatario = valor(i, "EMAIL");
    pedido->tabela = vTabela;
    pedido->chave = valor(i, "ID_ENTIDADE").toDouble();
    pedido->nome = valor(i, "RAZAO_SOCIAL");
    pedido->idProcesso = idProcesso;
    pedido->codigoEmpresa = codigoEmpresa;
    // The form's attachments and the caller's entity are lent: shared, never copied or freed here.
    for (const auto& a : listaAnexos_) pedido->ListaAnexos.add(a.texto, a.objeto);
    // The entity is searched by its id written as text, so it is found only if the caller used
    // that same text as the key in its list. When it is not found, the request simply keeps the
    // Entidade it was created with.
    if (!ListaEntidades.empty()) {
      const QString texto = kevra::core::VarToStr(pedido->chave);
      if (auto entidade = ListaEntidades.find(texto)) pedido->Entidade = entidade;
    }
    notificacoes = pedido;
    listaNotificacoes.add(kevra::core::VarToStr(pedido->chave), pedido);
  }
  dest.first();
}

// Stops at the first problem, shows one message naming the entity, and refuses the whole list. The
// order of checks is message, sender, subject, address. It runs before anything is written, so a
// refusal leaves the database as it was. An empty list passes.
bool TF_Notify::validarListaDeEmail(const ListaNotificacoes& pListaNotificacoes) {
  for (const auto& item : pListaNotificacoes) {
    const TNotificacoes& n = *item.objeto;
    const QString destinatario = kevra::core::VarToStr(n.destinatario).trimmed();
    QString falha;
    if (kevra::core::VarToStr(n.mensagem).trimmed().isEmpty())
      falha = QStringLiteral("É Necessário Informar uma Mensagem para a Entidade: ");
    else if (kevra::core::VarToStr(n.remetente).trimmed().isEmpty())
      falha = QStringLiteral("É Necessário Informar o Remetente para a Entidade: ");
    else if (kevra::core::VarToStr(n.assunto).trimmed().isEmpty())
      falha = QStringLiteral("É Necessário Informar o Assunto para a Entidade: ");
    else if (destinatario.isEmpty())
      falha = QStringLiteral("É Necessário informar o Email para a Entidade: ");
    else {
      // split keeps empty parts and the parts are not trimmed. "A;B" is checked as two addresses,
      // while "A;" yields an empty second part and is refused as invalid.
      for (const QString& parte : destinatario.split(QLatin1Char(';')))
        if (!EmailValido(parte)) {
          falha = QStringLiteral("Email Inválido para a Entidade: ");
          break;
        }
    }
    if (!falha.isEmpty()) {
      MessageBox::warning(falha + kevra::core::VarToStr(n.chave) + QStringLiteral(" - ") +
                          kevra::core::VarToStr(n.nome) + QStringLiteral("!"));
      return false;
    }
  }
  return true;
}

// Checks the form of a single address: at least 8 characters, exactly one "@", at least one "."
// and no forbidden character. As ";" is forbidden, a list must be split before it comes here.
bool TF_Notify::EmailValido(const QString& email) {
  static const QString proibidos = QStringLiteral(
      "àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
  if (email.size() < 8) return false;
  const int arroba = email.indexOf(QLatin1Char('@'));
  if (arroba < 0 || email.indexOf(QLatin1Char('@'), arroba + 1) >= 0) return false;
  if (!email.contains(QLatin1Char('.'))) return false;
  for (const QChar c : {email.front(), email.back()})
    if (c == QLatin1Char('.') || c == QLatin1Char('@')) return false;
  // Reading the characters on both sides of "@" stays within the text because the check above has
  // already ruled out an "@" at either end.
  if (email[arroba + 1] == QLatin1Char('.') || email[arroba - 1] == QLatin1Char('.')) return false;
  for (const QChar c : email)
    if (proibidos.contains(c)) return false;
  return true;
}

// Stores the addresses used in this sending with their entity, so that they are offered the next
// time. Addresses the entity already has under the same type are skipped; processes without a type
// of their own save as "PE".
void TF_Notify::GravaEmailsEntidade(const ListaNotificacoes& lista) {
  const QString tipo = tipoEmailProcesso().isEmpty() ? QStringLiteral("PE") : tipoEmailProcesso();
  for (const auto& item : lista) {
    const TNotificacoes& n = *item.objeto;
    QString resto = kevra::core::VarToStr(n.destinatario).trimmed() + QLatin1Char(';');
    resto.remove(QStringLiteral("\r\n"));
    for (const QString& bruto : resto.split(QLatin1Char(';'))) {
      const QString email = bruto.trimmed();
      // The ";" appended above always leaves an empty last part, and this line drops it along with
      // any other blank one.
      if (email.isEmpty()) continue;
      const double entidade = n.chave.toDouble();
      Query& localiza = *qryLocalizaEmailEntidade_;
      localiza.close();
      localiza.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(entidade);
      localiza.paramByName(QStringLiteral("TIPO_EMAIL")).setAsString(tipo);
      localiza.paramByName(QStringLiteral("EMAIL")).setAsString(email);
      localiza.open();
      const bool existe = !localiza.isEmpty();
      localiza.close();
      if (existe) continue;
      Query& insere = *qryInserirEmailEntidade_;
      insere.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(entidade);
      insere.paramByName(QStringLiteral("TIPO_MAIL")).setAsString(tipo);
      insere.paramByName(QStringLiteral("EMAIL")).setAsString(email.toLower());
      // Saving an address is a side task: a failed insert is shown and the loop goes on, so it
      // does not keep the e-mails from being queued. Errors from the search above are not caught
      // here and end the sending in btnEnviarClick.
      try {
        insere.execSql();
      } catch (const std::exception& e) {
        MessageBox::warning(QStringLiteral("Não foi possível gravar o e-mail \"") + email +
                            QStringLiteral("\" da entidade ") + kevra::core::VarToStr(n.chave) +
                            QStringLiteral(". Erro: ") + mensagemDe(e));
      }
    }
  }
}

// The steps depend on their order: finish the open cell edit, check that something is ticked,
// build the requests, validate them, save the addresses and queue the e-mails. The two writing
// steps come after validation, so a refused list writes nothing.
void TF_Notify::btnEnviarClick() {
  if (MessageBox::confirm(QStringLiteral("Deseja Enviar as Notificações?")) != MessageBox::Yes)
    return;
  // A cell being edited hands its text to the row first.
  QTableView* grade = ui_->grdDestinatario;
  // commitData and closeEditor are protected slots of the view, so they are called by name. The
  // commit comes first: it passes the text through the model's setData into the query, from which
  // the requests are built.
  if (QWidget* editor = grade->indexWidget(grade->currentIndex())) {
    QMetaObject::invokeMethod(grade, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(grade, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint,
                                    QAbstractItemDelegate::NoHint));
  }
  if (!PossuiDestinatarioSelecionado()) {
    MessageBox::warning(QStringLiteral(
        "ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."));
    return;
  }
  try {
    // Starts from an empty list, since alimentarListaNotificacoes only adds to it.
    listaNotificacoes.clear();
    alimentarListaNotificacoes();
    if (!validarListaDeEmail(listaNotificacoes)) {
      // The message is shown; the form stays open with what the user typed.
      listaNotificacoes.clear();
      return;
    }
    GravaEmailsEntidade(listaNotificacoes);
    const bool enfileirado = notificar(listaNotificacoes);
    listaNotificacoes.clear();
    if (enfileirado) MessageBox::warning(QStringLiteral("Notificações Geradas com Sucesso!"));
    // B_Sair is clicked whether or not everything was queued; the success message is the only
    // difference. After an exception this line is not reached, and the handler below shows the
    // error and empties the list.
    B_Sair()->click();
  } catch (const std::exception& e) {
    MessageBox::warning(QStringLiteral("Erro: ") + mensagemDe(e));
    listaNotificacoes.clear();
  }
}
