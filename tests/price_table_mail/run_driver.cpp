// A price-table run in a process of its own, for tests that kill it half way:
//   price_table_run_driver DATABASE USER MEMO
// opens a session on the database, sends to the agents of MEMO (one code a line) with the
// temporary folder of the environment, and closes the results form.
#include <QApplication>
#include <QPlainTextEdit>

#include <cstdio>

#include "platform/db/database.h"
#include "platform/erpdb/erp_database.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "price_table_mail/TF_RTabelaPrecoEmail.h"
#include "ui_TF_RTabelaPrecoEmail.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DATABASE USER MEMO\n", argv[0]);
    return 2;
  }
  try {
    auto session = kevra::erpdb::ErpSession::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    kevra::db::Database db(QStringLiteral("Data_Base"));
    db.adoptHandle(session.get());
    const auto r = session->dialect()->execute(session->database(),
                                               QStringLiteral("BEGIN KEVRA.PKG_KEVRA.SET_EMPRESA(1); END;"), {});
    if (!r.error.isEmpty()) throw std::runtime_error(r.error.toStdString());
    kevra::ui::ScriptedMessageBoxes boxes;
    {
      TF_RTabelaPrecoEmail f;
      f.show();
      f.ui()->MemoAgente->setPlainText(QString::fromLocal8Bit(argv[3]));
      kevra::ui::whenModal([](QWidget* w) { w->close(); });
      f.B_EnviaClick(f.B_Envia());
    }
    db.dropHandle();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "price_table_run_driver: %s\n", e.what());
    return 1;
  }
  return 0;
}
