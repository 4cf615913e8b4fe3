#pragma once
// Older record picker, second variant. Placeholder until the dialog itself lands: created once at load, owned by the
// plug-in's application object.
#include <QDialog>

class TF_PesquisaGlobal2 : public QDialog {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
};
