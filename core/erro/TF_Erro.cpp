#include "core/erro/TF_Erro.h"

#include <QMessageBox>

TF_Erro::TF_Erro(QWidget* owner) : QDialog(owner) { setObjectName("F_Erro"); }

void TF_Erro::Translate(const std::exception& e) {
  QMessageBox::critical(parentWidget(), QStringLiteral("Erro"), QString::fromUtf8(e.what()));
}
