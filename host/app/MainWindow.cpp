#include "host/app/MainWindow.h"

#include "host/app/PluginLibrary.h"
#include "platform/ui/message_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <exception>

namespace kevra::host {

MainWindow::MainWindow(const PluginLibrary& plugin, const QString& databaseLabel, QWidget* parent)
    : QMainWindow(parent), plugin_(plugin) {
  setObjectName(QStringLiteral("KevraHostMainWindow"));
  setWindowTitle(QStringLiteral("KEVRA ERP"));

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  auto* tabelaGroup = new QGroupBox(QStringLiteral("Tabela de preço por e-mail"), central);
  auto* tabelaLayout = new QHBoxLayout(tabelaGroup);
  tabelaPrecoModal_ = new QPushButton(QStringLiteral("Enviar tabela de preço…"), tabelaGroup);
  tabelaPrecoModal_->setObjectName(QStringLiteral("B_TabelaPrecoModal"));
  tabelaPrecoNaoModal_ = new QPushButton(QStringLiteral("Enviar tabela de preço (não modal)…"), tabelaGroup);
  tabelaPrecoNaoModal_->setObjectName(QStringLiteral("B_TabelaPrecoNaoModal"));
  tabelaLayout->addWidget(tabelaPrecoModal_);
  tabelaLayout->addWidget(tabelaPrecoNaoModal_);
  tabelaLayout->addStretch();
  layout->addWidget(tabelaGroup);

  // The host's CTRC form and its two print buttons go here.
  ctrcGroup_ = new QGroupBox(QStringLiteral("Fretes CTRC"), central);
  ctrcGroup_->setObjectName(QStringLiteral("G_FretesCTRC"));
  ctrcLayout_ = new QVBoxLayout(ctrcGroup_);
  layout->addWidget(ctrcGroup_, 1);

  setCentralWidget(central);
  statusBar()->addWidget(new QLabel(databaseLabel, this));
  resize(900, 600);

  connect(tabelaPrecoModal_, &QPushButton::clicked, this, [this] {
    callPlugin(tabelaPrecoModal_->text(), [this] { plugin_.Ex_F_RTabelaPrecoEmail(true); });
  });
  connect(tabelaPrecoNaoModal_, &QPushButton::clicked, this, [this] {
    callPlugin(tabelaPrecoNaoModal_->text(), [this] { plugin_.Ex_F_RTabelaPrecoEmail(false); });
  });
}

void MainWindow::callPlugin(const QString& feature, const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    kevra::ui::MessageBox::errorTitled(feature, QString::fromUtf8(e.what()));
  }
}

}  // namespace kevra::host
