#include "core/lookup/TF_PesquisaGlobal.h"

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner) : QDialog(owner) { setObjectName("F_squisaGlobal"); }
