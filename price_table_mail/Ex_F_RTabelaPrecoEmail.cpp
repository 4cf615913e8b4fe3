/*
 * Creates the price-table dialog and carries it through one opening. Both clocks are read first,
 * through two replaceable static functions; then the modal flag picks between showing the form and
 * returning, or comparing the clocks, running the form and deleting it.
 */
#include "price_table_mail/Ex_F_RTabelaPrecoEmail.h"

#include <QDialog>

#include "core/routines/U_KEVRA.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "price_table_mail/TF_RTabelaPrecoEmail.h"

namespace kevra::price {

namespace {
constexpr qint64 kToleranciaMs = 3LL * 60 * 60 * 1000;  // 0.125 day

// A function-local static is built on first use, so it needs no load-time order; the reference
// lets definirRelogios replace it.
std::function<QDateTime()>& relogioServidor() {
  static std::function<QDateTime()> f;
  return f;
}
std::function<QDateTime()>& relogioLocal() {
  static std::function<QDateTime()> f;
  return f;
}
}  // namespace

void definirRelogios(std::function<QDateTime()> servidor, std::function<QDateTime()> local) {
  relogioServidor() = std::move(servidor);
  relogioLocal() = std::move(local);
}

bool relogiosConferem(const QDateTime& servidor, const QDateTime& local) {
  const qint64 diferenca = local.msecsTo(servidor);
  // The difference is signed, hence both bounds: server 09:00 against local 12:00 gives
  // -10,800,000 ms and passes, one millisecond more fails.
  return diferenca <= kToleranciaMs && diferenca >= -kToleranciaMs;
}

void AbreTabelaPrecoEmail(QDialog* form, bool modal) {
  const QDateTime servidor = relogioServidor() ? relogioServidor()() : kevra::core::DataHoraServidor();
  const QDateTime local = relogioLocal() ? relogioLocal()() : QDateTime::currentDateTime();
  if (!modal) {
    // Lives on the host's message loop; closing hides it, the application object frees it.
    form->show();
    return;
  }
  // Declared before `running`, so destroyed after it: the form outlives the guard that points to
  // it.
  struct Libera {
    QDialog* f;
    ~Libera() { delete f; }
  } libera{form};
  if (!relogiosConferem(servidor, local)) {
    kevra::ui::MessageBox::warning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    return;
  }
  const kevra::ui::Running running(form);
  form->exec();
}

void abrirTabelaPrecoEmailExport(bool modal) {
  auto* form = kevra::ui::Application::instance().create<TF_RTabelaPrecoEmail>();
  AbreTabelaPrecoEmail(form, modal);
}

}  // namespace kevra::price
