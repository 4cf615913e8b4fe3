// A session of another process for the writers' lock tests: it opens the database and runs
// writing transactions one after another, each taking a number of KEVRA.SQ_NOTIFICACAO and
// holding its transaction for a while. Inside every transaction it also takes an flock of a
// marker file without waiting: a session that cannot take it has found another one inside the
// writers' lock at the same time.
//
//   erpdb_lock_worker MAIN_FILE MARKER ROUNDS HOLD_MS
//
// One line per event on standard output: "starting" as it starts to open the session, "open" (or
// "refused TEXT", and exit code 3), then per
// round "asking", "inside" (the writers' lock held and a number drawn; a HOLD_MS of -1 holds it
// until a line comes on standard input) and "ok NUMBER", or
// "busy TEXT"; "overlap" when the marker was taken,
// and "done" at the end. The wait is the session's own setting (KEVRA_DB_BUSY_TIMEOUT_MS).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/erpdb/erp_database.h"

namespace {

void say(const QString& line) {
  QString one = line;
  one.replace(QLatin1Char('\n'), QLatin1Char(' '));
  std::printf("%s\n", one.toUtf8().constData());
  std::fflush(stdout);
}

void run(const QString& sql) {
  kevra::db::Query q;
  q.setSqlText(sql);
  q.execSql();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s MAIN_FILE MARKER ROUNDS HOLD_MS\n", argv[0]);
    return 2;
  }
  const QString main = QString::fromLocal8Bit(argv[1]);
  const int marker = ::open(argv[2], O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const int rounds = std::atoi(argv[3]);
  const auto hold = std::chrono::milliseconds(std::atoi(argv[4]));
  std::unique_ptr<kevra::erpdb::ErpSession> session;
  say(QStringLiteral("starting"));
  try {
    session = kevra::erpdb::ErpSession::open(main, QString::fromLatin1(kevra::erpdb::kDemoUser));
  } catch (const kevra::db::DatabaseError& e) {
    say(QStringLiteral("refused ") + e.message());
    return 3;
  }
  kevra::db::Database db(QStringLiteral("Data_Base"));
  db.adoptHandle(session.get());
  say(QStringLiteral("open"));
  for (int i = 0; i < rounds; ++i) {
    say(QStringLiteral("asking"));
    try {
      run(QStringLiteral("SAVEPOINT vez"));  // opens the transaction: the writers' lock is held from here
      const bool alone = ::flock(marker, LOCK_EX | LOCK_NB) == 0;
      if (!alone) say(QStringLiteral("overlap"));
      kevra::db::Query next;
      next.setSqlText(QStringLiteral("SELECT KEVRA.SQ_NOTIFICACAO.NEXTVAL N FROM DUAL"));
      next.open();
      const qlonglong n = next.field(0).asInteger();
      next.close();
      say(QStringLiteral("inside"));  // its number drawn, for the rest of its hold
      if (hold.count() < 0) {  // until a line comes on standard input (or the input ends)
        char line[16];
        const bool told = std::fgets(line, sizeof line, stdin) != nullptr;
        (void)told;
      } else {
        std::this_thread::sleep_for(hold);
      }
      if (alone) ::flock(marker, LOCK_UN);
      run(QStringLiteral("COMMIT"));
      say(QStringLiteral("ok %1").arg(n));
    } catch (const kevra::db::DatabaseError& e) {
      ::flock(marker, LOCK_UN);
      say((e.isBusy() ? QStringLiteral("busy ") : QStringLiteral("error ")) + e.message());
      try {
        run(QStringLiteral("ROLLBACK"));
      } catch (const kevra::db::DatabaseError&) {
      }
    }
  }
  say(QStringLiteral("done"));
  return 0;
}
