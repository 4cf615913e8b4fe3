#pragma once
// Record picker with multiple selection for reports. Placeholder until the dialog itself lands: created once at load, owned by the
// plug-in's application object.
#include <QDialog>

class TF_PesquisaGlobal5Report : public QDialog {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);
};
