#pragma once
// Error dialog of the plug-in. Placeholder until the dialog itself lands: Translate shows the
// exception's message.
#include <QDialog>
#include <exception>

class TF_Erro : public QDialog {
  Q_OBJECT
public:
  explicit TF_Erro(QWidget* owner = nullptr);
  void Translate(const std::exception& e);
};
