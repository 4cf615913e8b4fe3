#pragma once
// The writer of the ERP's e-mail queue (kevra.notificacao and kevra.notificacao_anexo), behind
// TF_Notify::notificar. It works on the host's shared session ("Data_Base") and keeps each
// e-mail whole: a savepoint (which, outside a transaction, begins one that waits for other
// sessions' writes), the e-mail's number, the e-mail row and its attachment rows, then one
// COMMIT; when anything of that fails, ROLLBACK TO the savepoint (never a full rollback: the
// host's own work stays as it was), an error box, and the next request.
#include <QString>

#include "core/notify/U_Notify.h"

namespace kevra::notify {

// The statements that write the queue.
QStringList sqlInserirNotificacao();
QStringList sqlInserirAnexoNotificacao();

// Every tag's `variavel` replaced by its `valor` (as text), ignoring case, in list order; a
// later tag also sees what an earlier one put in. Tags with an empty variable change nothing.
QString SubstituiVariavelMensagem(const ListaObjetos<TTag>& ListaTags,
                                  const QString& mensagemOriginal);

// Queues one e-mail per request, in list order. True only when every request was queued whole
// (an empty list gives false). Failures of one request are shown in an error box
// ("Erro ao gerar Notificação. Erro: ..." or "Erro ao gerar Anexo Notificação. Erro: ...") and
// leave no row of that request; the next request goes on. Errors before the e-mail row (the
// sequence, a value that does not convert to a number) are not caught and end the call.
bool notificar(const ListaNotificacoes& pListaNotificacoes);

}  // namespace kevra::notify
