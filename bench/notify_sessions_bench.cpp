// Eight and sixteen processes queue 200 e-mails each (KEVRA_BENCH_EMAILS says how many else) with
// two attachments each, at once, on one embedded database and at the default wait, through the
// queue writer the plug-in uses. Each e-mail's time (the call that queues it, its wait for the
// other sessions included) is measured in the process that queued it; the run prints their
// median, 99th percentile and maximum, and checks that every e-mail is queued whole. The last run has another session hold a writing
// transaction for 3 s in the middle: the others wait for it and lose nothing.
//
//   notify_sessions_bench                            # all runs
//   notify_sessions_bench --benchmark_filter=sessions:8/long:0   # eight sessions alone
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/notify/FilaNotificacao.h"
#include "core/notify/U_Notify.h"
#include "tests/core/notify/um_email.h"
#include "platform/db/database.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/write_lock.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"

namespace {

using namespace std::chrono_literals;
// E-mails each process queues: 200, or KEVRA_BENCH_EMAILS (given to the children too).
int emailsPerProcess() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("KEVRA_BENCH_EMAILS", &ok);
  return ok && n > 0 ? n : 200;
}

// One process's share: queues its e-mails and prints each one's time in microseconds, one a
// line, then "failed N".
int runChild(const QString& path) {
  const QString who = qEnvironmentVariable("KEVRA_BENCH_CHILD_NAME");
  const QStringList arquivos = qEnvironmentVariable("KEVRA_BENCH_CHILD_FILES").split(QLatin1Char('|'));
  auto session = kevra::erpdb::ErpSession::open(path, QStringLiteral("MLIMA"));
  kevra::db::Database db(QStringLiteral("Data_Base"));
  db.adoptHandle(session.get());
  kevra::ui::ScriptedMessageBoxes boxes;
  int failed = 0;
  QTextStream out(stdout);
  for (int i = 0; i < emailsPerProcess(); ++i) {
    QElapsedTimer t;
    t.start();
    bool ok = false;
    try {
      ok = kevra::notify::notificar(umEmail(QStringLiteral("%1-%2").arg(who).arg(i), arquivos));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    out << t.nsecsElapsed() / 1000 << '\n';
    if (!ok) ++failed;
  }
  out << "failed " << (failed + boxes.count()) << '\n';
  return 0;
}

qlonglong count(sqlite3* h, const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
  const qlonglong n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

void BM_SessionsQueue(benchmark::State& state) {
  const int processes = static_cast<int>(state.range(0));
  const bool longTransaction = state.range(1) != 0;
  for (auto _ : state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erp.db"));
    kevra::erpdb::createDemoDatabase(path, QStringLiteral("MLIMA"));
    QStringList arquivos;
    for (int i = 0; i < 2; ++i) {
      const QString a = dir.filePath(QStringLiteral("tabela_%1.pdf").arg(i));
      QFile f(a);
      f.open(QIODevice::WriteOnly);
      f.write(QByteArray(40 * 1024, char('a' + i)));
      arquivos << a;
    }
    QElapsedTimer wall;
    wall.start();
    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int p = 0; p < processes; ++p) {
      auto filho = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.remove(QStringLiteral("KEVRA_DB_BUSY_TIMEOUT_MS"));  // the default wait
      env.insert(QStringLiteral("KEVRA_BENCH_CHILD_DB"), path);
      env.insert(QStringLiteral("KEVRA_BENCH_CHILD_NAME"), QStringLiteral("P%1").arg(p));
      env.insert(QStringLiteral("KEVRA_BENCH_CHILD_FILES"), arquivos.join(QLatin1Char('|')));
      filho->setProcessEnvironment(env);
      filho->start(QCoreApplication::applicationFilePath(), {});
      filhos.push_back(std::move(filho));
    }
    // Another session takes the writers' lock and writes KEVRA's file, then holds its
    // transaction for 3 s while the others want to queue.
    std::thread longa;
    if (longTransaction) {
      longa = std::thread([&] {
        std::this_thread::sleep_for(1s);
        kevra::erpdb::WriteLock lock(kevra::erpdb::writeLockFile(path));
        if (!lock.acquire(kevra::erpdb::WriteLock::Clock::now() + 30s)) return;
        sqlite3* h = nullptr;
        sqlite3_open_v2(kevra::erpdb::schemaFile(path, QStringLiteral("KEVRA")).toUtf8().constData(), &h,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(h, 5000);
        sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE KV_SEQUENCE SET NEXT_VALUE = NEXT_VALUE + 1000 "
                        "WHERE SEQUENCE_NAME = 'KEVRA.SQ_NOTIFICACAO'",
                     nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(3s);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
      });
    }
    std::vector<double> waits;
    int failed = 0;
    for (auto& filho : filhos) {
      filho->waitForFinished(600000);
      for (const QByteArray& line : filho->readAllStandardOutput().split('\n')) {
        if (line.startsWith("failed ")) failed += line.mid(7).toInt();
        else if (!line.isEmpty()) waits.push_back(line.toDouble() / 1000.0);
      }
      const QByteArray err = filho->readAllStandardError();
      if (!err.isEmpty()) std::fprintf(stderr, "%s", err.constData());
    }
    if (longa.joinable()) longa.join();
    const double seconds = wall.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    std::sort(waits.begin(), waits.end());
    auto at = [&](double q) { return waits.empty() ? 0.0 : waits[std::min(waits.size() - 1, size_t(q * waits.size()))]; };
    sqlite3* h = nullptr;
    sqlite3_open_v2(kevra::erpdb::schemaFile(path, QStringLiteral("KEVRA")).toUtf8().constData(), &h,
                    SQLITE_OPEN_READONLY, nullptr);
    const qlonglong emails = count(h, "SELECT COUNT(*) FROM NOTIFICACAO");
    const qlonglong anexos = count(h, "SELECT COUNT(*) FROM NOTIFICACAO_ANEXO");
    const qlonglong incompletos = count(h,
        "SELECT COUNT(*) FROM NOTIFICACAO n WHERE (SELECT COUNT(*) FROM NOTIFICACAO_ANEXO a "
        "WHERE a.ID_NOTIFICACAO = n.ID_NOTIFICACAO) <> 2");
    sqlite3_close(h);
    state.counters["emails"] = double(emails);
    state.counters["attachments"] = double(anexos);
    state.counters["incomplete"] = double(incompletos);
    state.counters["refused"] = failed;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = waits.empty() ? 0.0 : waits.back();
    std::printf("%d sessions%s: %lld e-mails, %lld attachments, %lld incomplete, %d refused; per e-mail p50 %.1f ms, "
                "p99 %.1f ms, max %.1f ms; %.1f s in all\n",
                processes, longTransaction ? " with a 3 s transaction" : "", emails, anexos, incompletos, failed,
                at(0.50), at(0.99), waits.empty() ? 0.0 : waits.back(), seconds);
    if (emails != processes * emailsPerProcess() || incompletos != 0 || failed != 0)
      state.SkipWithError("e-mails were lost, refused or half-written");
  }
}
BENCHMARK(BM_SessionsQueue)
    ->ArgNames({"sessions", "long"})
    ->Args({8, 0})
    ->Args({16, 0})
    ->Args({8, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString child = qEnvironmentVariable("KEVRA_BENCH_CHILD_DB");
  if (!child.isEmpty()) return runChild(child);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
