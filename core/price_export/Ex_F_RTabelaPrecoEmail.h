#pragma once
// Opens the price-table e-mail dialog for the export of the same name (modal or not). A modal
// run is refused, with a warning, when the database server's clock and the local clock are more
// than three hours apart, since the dialog's report and e-mails carry dates.
#include <QDateTime>

#include <functional>

class QDialog;

namespace kevra::core {

void abrirTabelaPrecoEmailExport(bool modal);

// The form of the export, made by the price-table feature (owner: none; the caller frees it).
QDialog* criarTabelaPrecoEmail();

// Shows the created form: modal runs check the clocks, show it modally and free it; non-modal
// runs read the clocks too but show it at once and keep it until the application ends.
void AbreTabelaPrecoEmail(QDialog* form, bool modal);

// True when the two clocks are at most three hours apart (exactly three hours passes).
bool relogiosConferem(const QDateTime& servidor, const QDateTime& local);

// The clocks read by AbreTabelaPrecoEmail: by default DataHoraServidor and the local clock.
// Tests replace them; an empty function restores the default.
void definirRelogios(std::function<QDateTime()> servidor, std::function<QDateTime()> local);

}  // namespace kevra::core
