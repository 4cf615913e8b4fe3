/*
 * Shows the outcome of a sending run as a grid of agents and user messages, with the technical
 * message of the current row beneath. The constructor copies the warning rows into an item model
 * of its own, so later changes to the query do not show.
 */
#include "price_table_mail/TF_CheckTabelaPrecoEmail.h"

#include <QHeaderView>
#include <QStandardItemModel>

#include "platform/db/query.h"
#include "ui_TF_CheckTabelaPrecoEmail.h"

TF_CheckTabelaPrecoEmail::TF_CheckTabelaPrecoEmail(kevra::db::Query& aviso, QWidget* parent)
    : TF_Single_Form5(parent), ui_(std::make_unique<Ui::TF_CheckTabelaPrecoEmail>()), modelo_(new QStandardItemModel(this)) {
  setObjectName(QStringLiteral("F_CheckTabelaPrecoEmail"));
  auto* design = new QWidget;
  ui_->setupUi(design);
  mergeDesign(design);
  setWindowTitle(QStringLiteral("Envio de Tabela de Preço"));
  resize(770, 394);
  modelo_->setHorizontalHeaderLabels({QStringLiteral("Representante"), QStringLiteral("Mensagem ao Usuário")});
  for (aviso.first(); aviso.active() && !aviso.eof(); aviso.next()) {
    QList<QStandardItem*> linha;
    for (const char* campo : {"representante", "msg_usuario"})
      linha << new QStandardItem(aviso.fieldByName(QString::fromLatin1(campo)).asString());
    // The technical message has no column; it rides on the row's first item, where the row-change
    // handler reads it back.
    linha[0]->setData(aviso.fieldByName(QStringLiteral("msg_sistema")).asString(), Qt::UserRole);
    modelo_->appendRow(linha);
  }
  ui_->DBGrid1->setModel(modelo_);
  ui_->DBGrid1->setColumnWidth(0, 225);
  ui_->DBGrid1->setColumnWidth(1, 600);
  ui_->DBGrid1->verticalHeader()->setVisible(false);
  connect(ui_->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            ui_->DBRichEdit1->setPlainText(modelo_->index(atual.row(), 0).data(Qt::UserRole).toString());
          });
  // Comes after the connection, so that making the first row current also fills the message box.
  if (modelo_->rowCount() > 0) ui_->DBGrid1->setCurrentIndex(modelo_->index(0, 0));
  FormCreate();
}

TF_CheckTabelaPrecoEmail::~TF_CheckTabelaPrecoEmail() = default;
