#pragma once
// Record picker over an SQL text. Placeholder until the dialog itself lands: created once at load, owned by the
// plug-in's application object.
#include <QDialog>

class TF_PesquisaGlobal5 : public QDialog {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
};
