#include "core/lookup/TF_PesquisaGlobal5Report.h"

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner) : QDialog(owner) { setObjectName("F_squisaGlobal5Report"); }
