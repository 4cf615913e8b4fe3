/*
 * The host's main window, which offers the plug-in's functions as buttons and holds the CTRC form
 * inside itself. Clicks on the buttons connected here reach the plug-in through callPlugin, which
 * turns a standard exception into an error box; the two CTRC print buttons pass through
 * imprimirCtrc first, which insists on a selection. The first abrirFretesCtrc makes the form and
 * its database component, and later calls reuse them. Closing the window closes the program's
 * other visible windows first, and one refusal keeps this one open.
 */
#include "host/app/MainWindow.h"

#include "ctrc_printing/U_Fretes_CTRC.h"
#include "host/app/PluginLibrary.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace kevra::host {
namespace {

// The host's lists show numbers as the regional settings write them, the same decimal separator
// as the plug-in's pages (which take theirs from the same settings).
void showRegionalNumbers() {
  kevra::db::DisplayFormat format = kevra::db::displayFormat();
  const QString point = QLocale::system().decimalPoint();
  // The format takes a single character: a decimal point that is empty or longer leaves the
  // separator as it was.
  if (point.size() == 1) format.decimalSeparator = point.front();
  kevra::db::setDisplayFormat(format);
}

}  // namespace

MainWindow::MainWindow(const PluginLibrary& plugin, const QString& databaseLabel, QWidget* parent)
    : QMainWindow(parent), plugin_(plugin) {
  setObjectName(QStringLiteral("KevraHostMainWindow"));
  showRegionalNumbers();
  setWindowTitle(QStringLiteral("KEVRA ERP"));

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  auto* tabelaGroup = new QGroupBox(tr("Tabela de preço por e-mail"), central);
  auto* tabelaLayout = new QHBoxLayout(tabelaGroup);
  tabelaPrecoModal_ = new QPushButton(tr("Enviar tabela de preço…"), tabelaGroup);
  tabelaPrecoModal_->setObjectName(QStringLiteral("B_TabelaPrecoModal"));
  tabelaPrecoNaoModal_ = new QPushButton(tr("Enviar tabela de preço (não modal)…"), tabelaGroup);
  tabelaPrecoNaoModal_->setObjectName(QStringLiteral("B_TabelaPrecoNaoModal"));
  tabelaLayout->addWidget(tabelaPrecoModal_);
  tabelaLayout->addWidget(tabelaPrecoNaoModal_);
  tabelaLayout->addStretch();
  layout->addWidget(tabelaGroup);

  // The host's CTRC form and its two print buttons go here.
  ctrcGroup_ = new QGroupBox(tr("Fretes CTRC"), central);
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

// Members are destroyed before QWidget's destructor deletes the child widgets, so a form left to
// its parent would outlive ctrcDatabase_. Deleting it here keeps the order; when no form was ever
// opened the pointer is null and nothing happens.
MainWindow::~MainWindow() {
  // The form's queries go before the database component they are attached to.
  delete fretesCtrc_;
  fretesCtrc_ = nullptr;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Pointers that notice a window freed by the closing of another (a window deleted on close
  // takes the windows it owns with it).
  QList<QPointer<QWidget>> others;
  for (QWidget* w : QApplication::topLevelWidgets()) others << w;
  for (const QPointer<QWidget>& other : others) {
    if (!other || other == this || !other->isVisible() || other->windowType() == Qt::Popup ||
        other->windowType() == Qt::ToolTip)
      continue;
    // close() returns false when a window refuses. The closing stops there, but the windows
    // already closed in this loop stay closed.
    if (!other->close()) {
      event->ignore();
      return;
    }
  }
  QMainWindow::closeEvent(event);
  // runHost ends the event loop on this signal, so it must not go out for a close that was
  // refused.
  if (event->isAccepted()) emit closed();
}

void MainWindow::abrirFretesCtrc(kevra::db::Session* session, int empresa, const QDate& inicio,
                                 const QDate& fim) {
  // The session is adopted on the first call only; later calls keep working on that one, whatever
  // session they pass.
  if (!ctrcDatabase_) {
    ctrcDatabase_ = std::make_unique<kevra::db::Database>(QStringLiteral("Data_Base"));
    ctrcDatabase_->adoptHandle(session);
  }
  if (!fretesCtrc_) {
    fretesCtrc_ = new TF_Fretes_CTRC(ctrcGroup_);
    fretesCtrc_->setWindowFlags(Qt::Widget);  // shown inside the window, not as a dialog
    fretesCtrc_->B_Fechar->hide();
    ctrcLayout_->addWidget(fretesCtrc_);
    // Connected only where the form is made: connecting on each call would print once more per
    // click for every reopening. The plug-in receives the address of the member pointer, not the
    // form's own.
    connect(fretesCtrc_->B_ImprimeVarnisco, &QPushButton::clicked, this, [this] {
      imprimirCtrc(fretesCtrc_->B_ImprimeVarnisco,
                   [this] { plugin_.ex_Impressao_Frete_CTRC_Varnisco(&fretesCtrc_); });
    });
    connect(fretesCtrc_->B_ImprimeDornefa, &QPushButton::clicked, this, [this] {
      imprimirCtrc(fretesCtrc_->B_ImprimeDornefa,
                   [this] { plugin_.ex_impressao_frete_ctrc_dornefa(&fretesCtrc_); });
    });
  }
  fretesCtrc_->Abrir(empresa, inicio, fim);
}

// From the first to the last day of the current month, both taken from one reading of the date: on
// 10 February 2024, from 1 to 29 February. Exceptions pass to the caller.
void MainWindow::abrirFretesCtrcDoMes(kevra::db::Session* session, int empresa) {
  const QDate hoje = QDate::currentDate();
  abrirFretesCtrc(session, empresa, QDate(hoje.year(), hoje.month(), 1),
                  QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

void MainWindow::imprimirCtrc(QPushButton* botao, const std::function<void()>& exportacao) {
  // The ampersand marks the keyboard shortcut in a button's text and would show up in a box title;
  // the button keeps its own.
  const QString titulo = botao->text().remove(QLatin1Char('&'));
  // Printing nothing would still eject a blank pre-printed form: ask for a selection first.
  const QItemSelectionModel* selecao = fretesCtrc_->DBGrid1->selectionModel();
  // A view without a model has no selection model, which counts as nothing selected.
  if (!selecao || !selecao->hasSelection()) {
    const QString aviso =
        tr("Nenhum CTRC selecionado. Selecione na lista os CTRC a imprimir.");
    statusBar()->showMessage(aviso, 10000);
    kevra::ui::MessageBox::warningTitled(titulo, aviso);
    return;
  }
  statusBar()->clearMessage();
  callPlugin(titulo, exportacao);
}

// Qt does not support exceptions leaving a slot, so those derived from std::exception end here, in
// a box titled with the feature's name.
void MainWindow::callPlugin(const QString& feature, const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    kevra::ui::MessageBox::errorTitled(feature, QString::fromUtf8(e.what()));
  }
}

}  // namespace kevra::host
