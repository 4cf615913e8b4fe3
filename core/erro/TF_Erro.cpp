/*
 * Turns an error into a modal message for the user. Translate sends a message that contains the
 * accounting marker to the inconsistency form, and any other to the database, whose translated
 * text appears in this dialog's memo. The accounting path records the inconsistencies, shows them
 * and then clears them, and falls back to the ordinary dialog when there are no rows to show. The
 * untranslated message stays in sMensagemTecnica_ so that the user can copy it along with the
 * displayed text.
 */
#include "core/erro/TF_Erro.h"
#include "platform/ui/design_font.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "core/erro/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/own_icons.h"
#include "ui_TF_Erro.h"

using kevra::ui::guarded;

namespace {

const QString kMarcadorContabilizacao = QStringLiteral("CTB_ONLINE");

// The dialog's background: white with a soft band on the left behind the icon column.
QPixmap fundo(QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  QLinearGradient band(0, 0, 150, 0);
  band.setColorAt(0, QColor(0x1f, 0x3a, 0x7a));
  band.setColorAt(1, QColor(0x5b, 0x7f, 0xc4));
  painter.fillRect(0, 0, 150, size.height(), band);
  painter.setPen(QColor(0x1f, 0x3a, 0x7a));
  // With a one-pixel pen drawRect covers one pixel more than the width and height given, so
  // without the -1 the right and bottom edges would fall outside: a width of 400 has its last
  // column at 399.
  painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPointSize(14);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 150, size.height()), Qt::AlignCenter, QStringLiteral("Kevra"));
  return pixmap;
}

void executa(const QString& bloco) {
  kevra::db::Query query;
  query.setSql({bloco});
  query.execSql();
}

}  // namespace

TF_Erro::TF_Erro(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::TF_Erro>()) {
  ui_->setupUi(this);
  kevra::ui::useDesignFont(this);
  setObjectName(QStringLiteral("F_Erro"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  ui_->Image1->lower();

  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("PopupMenu1"));
  popup->addAction(ui_->Copiarinformaestcnicas1);
  popup->addAction(ui_->Fechar1);
  addAction(ui_->Fechar1);  // its shortcut Enter closes the dialog from the memo
  // Window scope lets the shortcut work whichever widget of the dialog has the focus.
  ui_->Fechar1->setShortcutContext(Qt::WindowShortcut);
  connect(ui_->Memo1, &QWidget::customContextMenuRequested, popup,
          [this, popup](const QPoint& at) { popup->popup(ui_->Memo1->mapToGlobal(at)); });
  connect(ui_->SpeedButton1, &QToolButton::clicked, this,
          guarded(this, &TF_Erro::SpeedButton1Click));
  connect(ui_->Fechar1, &QAction::triggered, this, guarded(this, &TF_Erro::SpeedButton1Click));
  connect(ui_->Copiarinformaestcnicas1, &QAction::triggered, this,
          guarded(this, &TF_Erro::Copiarinformaestcnicas1Click));
  ui_->Memo1->setFocus();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::showEvent(QShowEvent* event) {
  // The background and the icon are painted when the dialog first shows, not when it is made:
  // the dialog is made with the plug-in's load and most sessions never show it.
  if (ui_->Image1->pixmap().isNull()) {
    ui_->Image1->setPixmap(fundo(size()));
    ui_->Image2->setPixmap(kevra::ui::ownStandardIcon(this, QStyle::SP_MessageBoxCritical).pixmap(48, 48));
  }
  QDialog::showEvent(event);
}

QPlainTextEdit* TF_Erro::Memo1() const { return ui_->Memo1; }
QToolButton* TF_Erro::SpeedButton1() const { return ui_->SpeedButton1; }
QAction* TF_Erro::Copiarinformaestcnicas1() const { return ui_->Copiarinformaestcnicas1; }
QAction* TF_Erro::Fechar1() const { return ui_->Fechar1; }

QString TF_Erro::blocoGravaInconsistencia() {
  // The pieces are joined without line breaks, so the leading spaces of the second one keep BEGIN
  // apart from the package name.
  return QStringLiteral("BEGIN") +
         QStringLiteral("  KEVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
         QStringLiteral("END;");
}

QString TF_Erro::blocoZeraInconsistencia() {
  return QStringLiteral("BEGIN") +
         QStringLiteral("  KEVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
         QStringLiteral("  DELETE KEVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
         QStringLiteral("END;");
}

QString TF_Erro::comandoMensagemErro() {
  // traduzEExibe binds the parameter by the name "1" and reads the column by its alias "mensagem";
  // a change to either name must be made in both places.
  return QStringLiteral("select kevra.pkg_erro.mensagem_erro(:1) mensagem from dual");
}

void TF_Erro::Translate(const std::exception& e) { Translate(QString::fromUtf8(e.what())); }

void TF_Erro::Translate(const QString& message) {
  if (message.contains(kMarcadorContabilizacao)) {
    traduzContabilizacao(message);
  } else {
    traduzEExibe(message);
  }
}

void TF_Erro::traduzContabilizacao(const QString& message) {
  // A failure of the recording block leaves before the form exists: nothing to reset then.
  executa(blocoGravaInconsistencia());
  bool exibiu = false;
  std::exception_ptr falha;
  TF_ProcessarContabilizacaoInconsistencia* form = nullptr;
  try {
    form = kevra::ui::Application::instance().create<TF_ProcessarContabilizacaoInconsistencia>();
    form->Q_Inconsistencia().close();
    // Opened only after the recording block has run, so that the query can find the rows it wrote;
    // the grid is refreshed from the result afterwards.
    form->Q_Inconsistencia().open();
    form->atualizaGrade();
    if (!form->Q_Inconsistencia().isEmpty()) {
      exibiu = true;
      const kevra::ui::Running running(form);
      // Blocks until the user closes the form, so the rows are not cleared while they are being
      // viewed.
      form->exec();
    }
  } catch (...) {
    // Kept rather than thrown at once, so that the form is released and the recorded rows are
    // cleared on the failure path too.
    falha = std::current_exception();
  }
  // The form goes before the rows that its query reads are deleted. It is still null when its
  // creation failed.
  if (form != nullptr) kevra::ui::Application::instance().release(form);
  executa(blocoZeraInconsistencia());
  // Comes before the fallback below, so a failure while preparing the form is reported as itself
  // and not taken for an empty result.
  if (falha) std::rethrow_exception(falha);
  // Nothing was recorded for this posting error: it must not vanish, so it is shown as any
  // other error.
  if (!exibiu) traduzEExibe(message);
}

void TF_Erro::traduzEExibe(const QString& message) {
  // Stored before the query replaces the text with its translation, since informacoesTecnicas
  // needs the message as it was received.
  sMensagemTecnica_ = message;
  {
    // The inner block destroys the query before exec() starts, so it is not held for as long as
    // the dialog stays open.
    kevra::db::Query query;
    query.setSql({comandoMensagemErro()});
    query.paramByName(QStringLiteral("1")).setAsString(message);
    query.open();
    QString texto = query.fieldByName(QStringLiteral("mensagem")).asString();
    // The memo works with bare line feeds; informacoesTecnicas turns them back for the clipboard,
    // so "a\r\nb" is shown as "a\nb" and copied as "a\r\nb".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ui_->Memo1->setPlainText(texto);
  }
  ui_->Memo1->setFocus();
  const kevra::ui::Running running(this);
  exec();
}

// Serves both the button and the Fechar1 action; done() ends the exec() loop in traduzEExibe and
// hides the dialog, which is kept for the next error.
void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

QString TF_Erro::informacoesTecnicas() const {
  const QString crlf = QStringLiteral("\r\n");
  QString exibida = ui_->Memo1->toPlainText();
  exibida.replace(QLatin1Char('\n'), crlf);
  return QStringLiteral("****** Mensagem Exibida ******") + crlf + exibida + crlf + crlf +
         QStringLiteral("****** Mensagem Técnica ******") + crlf + sMensagemTecnica_ + crlf;
}

void TF_Erro::Copiarinformaestcnicas1Click() {
  QGuiApplication::clipboard()->setText(informacoesTecnicas());
}

void TF_Erro::keyPressEvent(QKeyEvent* event) {
  // QDialog would treat Escape as reject(), so the key is consumed here; other keys keep their
  // usual handling.
  if (event->key() == Qt::Key_Escape) {  // Esc does not close the dialog
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
