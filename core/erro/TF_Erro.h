#pragma once
// The plug-in's error dialog. DBSync makes Translate the application object's exception handler,
// so every exception that escapes a handler of a plug-in form ends here:
//  - a message holding "CTB_ONLINE" (the online accounting posting failed) records the posting's
//    inconsistencies and shows them in TF_ProcessarContabilizacaoInconsistencia, then resets
//    them; when nothing was recorded the error is shown here like any other;
//  - any other message is translated into the user's message by kevra.pkg_erro.mensagem_erro
//    and shown modally; the exception's own text stays as the technical message, which the memo's
//    popup menu copies to the clipboard.
#include <QDialog>
#include <QString>

#include <exception>
#include <memory>

namespace Ui {
class TF_Erro;
}
class QAction;
class QPlainTextEdit;
class QToolButton;

class TF_Erro : public QDialog {
  Q_OBJECT
 public:
  explicit TF_Erro(QWidget* owner = nullptr);
  ~TF_Erro() override;

  void Translate(const std::exception& e);
  void Translate(const QString& message);

  // The clipboard text of Copiarinformaestcnicas1Click.
  QString informacoesTecnicas() const;
  const QString& sMensagemTecnica() const { return sMensagemTecnica_; }

  QPlainTextEdit* Memo1() const;
  QToolButton* SpeedButton1() const;
  QAction* Copiarinformaestcnicas1() const;
  QAction* Fechar1() const;

  // The statements, as the dialog runs them.
  static QString blocoGravaInconsistencia();
  static QString blocoZeraInconsistencia();
  static QString comandoMensagemErro();

 public slots:
  void SpeedButton1Click();
  void Copiarinformaestcnicas1Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void traduzContabilizacao(const QString& message);
  void traduzEExibe(const QString& message);

  std::unique_ptr<Ui::TF_Erro> ui_;
  QString sMensagemTecnica_;
};
