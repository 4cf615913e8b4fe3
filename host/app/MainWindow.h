#pragma once
// The host's main window: the plug-in's features, each opened through its export.
#include <QMainWindow>
#include <functional>

class QGroupBox;
class QPushButton;
class QVBoxLayout;

namespace kevra::host {

class PluginLibrary;

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  // databaseLabel: what the status bar shows of the open database.
  MainWindow(const PluginLibrary& plugin, const QString& databaseLabel, QWidget* parent = nullptr);

  QPushButton* tabelaPrecoModalButton() const { return tabelaPrecoModal_; }
  QPushButton* tabelaPrecoNaoModalButton() const { return tabelaPrecoNaoModal_; }
  // The area of the host's CTRC form (TF_Fretes_CTRC) and its print buttons.
  QVBoxLayout* ctrcLayout() const { return ctrcLayout_; }

  // Runs one call into the plug-in; an error it raises is shown in an error box.
  void callPlugin(const QString& feature, const std::function<void()>& call);

private:
  const PluginLibrary& plugin_;
  QPushButton* tabelaPrecoModal_ = nullptr;
  QPushButton* tabelaPrecoNaoModal_ = nullptr;
  QGroupBox* ctrcGroup_ = nullptr;
  QVBoxLayout* ctrcLayout_ = nullptr;
};

}  // namespace kevra::host
