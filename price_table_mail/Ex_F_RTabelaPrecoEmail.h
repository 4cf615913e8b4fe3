#pragma once
// What the export Ex_F_RTabelaPrecoEmail does: it creates the price-table e-mail dialog through
// the plug-in's application object and opens it, modal or not. A modal run is refused, with a
// warning, when the database server's clock and the local clock are more than three hours apart,
// since the dialog's report and e-mails carry dates.
#include <QDateTime>

#include <functional>

class QDialog;

namespace kevra::price {

// The body of the export: the form is owned by the application object, so a failure before it
// is shown (the server clock cannot be read) leaves nothing the unload does not free.
void abrirTabelaPrecoEmailExport(bool modal);

// Shows the created form: modal runs check the clocks, show it modally and free it; non-modal
// runs read the clocks too but show it at once and leave it to the application object.
void AbreTabelaPrecoEmail(QDialog* form, bool modal);

// True when the two clocks are at most three hours apart (exactly three hours passes).
bool relogiosConferem(const QDateTime& servidor, const QDateTime& local);

// The clocks read by AbreTabelaPrecoEmail: by default DataHoraServidor and the local clock.
// Tests replace them; an empty function restores the default.
void definirRelogios(std::function<QDateTime()> servidor, std::function<QDateTime()> local);

}  // namespace kevra::price
