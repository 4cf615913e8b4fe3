#pragma once
// The host's main window: the plug-in's features, each opened through its export. Numbers show
// with the regional decimal separator, as the plug-in prints them.
#include <QDate>
#include <QMainWindow>
#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class QVBoxLayout;
class TF_Fretes_CTRC;
namespace kevra::db {
class Database;
class Session;
}

namespace kevra::host {

class PluginLibrary;

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  // databaseLabel: what the status bar shows of the open database.
  MainWindow(const PluginLibrary& plugin, const QString& databaseLabel, QWidget* parent = nullptr);
  ~MainWindow() override;

  QPushButton* tabelaPrecoModalButton() const { return tabelaPrecoModal_; }
  QPushButton* tabelaPrecoNaoModalButton() const { return tabelaPrecoNaoModal_; }
  // The area of the host's CTRC form (TF_Fretes_CTRC) and its print buttons.
  QVBoxLayout* ctrcLayout() const { return ctrcLayout_; }

  // Shows the host's CTRC form in the CTRC area over `session` (the host's own "Data_Base"),
  // listing the company's CTRCs of the period; its two print buttons call the plug-in's
  // exports with the address of the variable that holds the form. Throws when the list
  // cannot be opened.
  void abrirFretesCtrc(kevra::db::Session* session, int empresa, const QDate& inicio,
                       const QDate& fim);
  // The same over the current calendar month, as the host opens it at start.
  void abrirFretesCtrcDoMes(kevra::db::Session* session, int empresa);
  TF_Fretes_CTRC* fretesCtrc() const { return fretesCtrc_; }

  // Runs one call into the plug-in; an error it raises is shown in an error box.
  void callPlugin(const QString& feature, const std::function<void()>& call);

signals:
  // The window was closed by the user, the plug-in's windows with it: the program ends.
  void closed();

protected:
  // Closes the other windows first (the plug-in's non-modal dialogs live on this window's
  // message loop); a window that refuses to close keeps the host open.
  void closeEvent(QCloseEvent* event) override;

private:
  // A print button of the CTRC form: calls the export when rows are selected, else says so
  // (box and status bar) and prints nothing.
  void imprimirCtrc(QPushButton* botao, const std::function<void()>& exportacao);

  const PluginLibrary& plugin_;
  QPushButton* tabelaPrecoModal_ = nullptr;
  QPushButton* tabelaPrecoNaoModal_ = nullptr;
  QGroupBox* ctrcGroup_ = nullptr;
  QVBoxLayout* ctrcLayout_ = nullptr;
  std::unique_ptr<kevra::db::Database> ctrcDatabase_;
  TF_Fretes_CTRC* fretesCtrc_ = nullptr;  // the host's form variable
};

}  // namespace kevra::host
