#pragma once
// Prints the first CTRC of the host's form, as a user does: the form opened over the current
// month in the host's window, its first row selected, the 36-line button pressed. The pages
// stay in memory.
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "host/app/HostDatabase.h"
#include "host/app/MainWindow.h"
#include "platform/db/query_model.h"

#include <QPushButton>
#include <QTableView>

inline QList<kevra::textprint::Page> printFirstCtrc(const kevra::host::PluginLibrary& plugin,
                                                    const kevra::host::HostDatabase& database) {
  kevra::host::MainWindow window(plugin, database.description());
  window.abrirFretesCtrcDoMes(database.session(), 1);
  TF_Fretes_CTRC* form = window.fretesCtrc();
  form->RDprint1.setOutput(kevra::textprint::Output::Hold);
  while (form->DS_Fretes->canFetchMore({})) form->DS_Fretes->fetchMore({});
  form->DBGrid1->selectRow(0);
  form->B_ImprimeVarnisco->click();
  return form->RDprint1.pages();
}
