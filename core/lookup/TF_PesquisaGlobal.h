#pragma once
// Older record picker. Placeholder until the dialog itself lands: created once at load, owned by the
// plug-in's application object.
#include <QDialog>

class TF_PesquisaGlobal : public QDialog {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
};
