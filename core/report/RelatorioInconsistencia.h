#pragma once
// The printed report of the accounting inconsistencies ("Relação Inconsistências
// Contabilização"), printed by B_Imprime of TF_ProcessarContabilizacaoInconsistencia.
#include <QString>

#include <functional>
#include <utility>

#include "platform/report/Report.h"

class TF_ProcessarContabilizacaoInconsistencia;

namespace kevra::core {

// The header's company and period, read when the report prints.
using CabecalhoInconsistencia = std::function<std::pair<QString, QString>()>;

// Declares the report's layout over `dados` (the columns of Q_Inconsistencia); its before-print
// event puts the company and the period into pplbEmpresa and pplbPeriodo.
void montaRelatorioInconsistencia(report::Report& relatorio, report::DataSource& dados,
                                  CabecalhoInconsistencia cabecalho);

// Prints the form's inconsistencies on the printer chosen in the print dialog.
void imprimeRelatorioInconsistencia(TF_ProcessarContabilizacaoInconsistencia& form);

// Hands the print routine to the form (run once at load).
void RelatorioInconsistencia_Initialize();

}  // namespace kevra::core
