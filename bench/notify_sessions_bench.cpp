// Eight and sixteen processes, and one alone, queue 200 e-mails each (KEVRA_BENCH_EMAILS says how
// many else) with two attachments each (40 kB each, or the sizes in kB that
// KEVRA_BENCH_ATTACHMENTS_KB lists, "200,50"), at once, on one embedded database and at the
// default wait, through the queue writer the plug-in uses. Each e-mail's time (the call that
// queues it, its wait for the other sessions included) is measured in the process that queued it;
// the run prints their median, 99th percentile and maximum, and checks that every e-mail is
// queued whole. KEVRA's log (`erp.KEVRA.db-wal`) is sampled every 0.1 s: its largest size is
// printed. Mode 1 has another session hold a writing transaction for 3 s in the middle: the
// others wait for it and lose nothing. Mode 2 has a reader hold KEVRA's log from the first second
// for KEVRA_BENCH_READER_S seconds (40), the sessions queueing for 12 s after it: the run prints
// the log's size 2 s after the reader ended, how long it took to be back under 64 MiB, and its
// size at the end.
//
//   notify_sessions_bench                                        # all runs
//   notify_sessions_bench --benchmark_filter=sessions:8/mode:0   # eight sessions alone
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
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

// The attachments' sizes in bytes.
QList<qsizetype> attachmentSizes() {
  QList<qsizetype> sizes;
  for (const QString& kb : qEnvironmentVariable("KEVRA_BENCH_ATTACHMENTS_KB").split(QLatin1Char(','), Qt::SkipEmptyParts))
    sizes << kb.toLongLong() * 1024;
  return sizes.isEmpty() ? QList<qsizetype>{40 * 1024, 40 * 1024} : sizes;
}

// One process's share: queues its e-mails (or, with KEVRA_BENCH_CHILD_SECONDS, as many as it can
// in that time) and prints each one's time in microseconds, one a line, then "failed N".
int runChild(const QString& path) {
  const QString who = qEnvironmentVariable("KEVRA_BENCH_CHILD_NAME");
  const QStringList arquivos = qEnvironmentVariable("KEVRA_BENCH_CHILD_FILES").split(QLatin1Char('|'));
  auto session = kevra::erpdb::ErpSession::open(path, QStringLiteral("MLIMA"));
  kevra::db::Database db(QStringLiteral("Data_Base"));
  db.adoptHandle(session.get());
  kevra::ui::ScriptedMessageBoxes boxes;
  int failed = 0;
  QTextStream out(stdout);
  const int seconds = qEnvironmentVariableIntValue("KEVRA_BENCH_CHILD_SECONDS");
  QElapsedTimer running;
  running.start();
  for (int i = 0; seconds > 0 ? running.elapsed() < seconds * 1000LL : i < emailsPerProcess(); ++i) {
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
  const bool longTransaction = state.range(1) == 1;
  const bool longReader = state.range(1) == 2;
  const int readerSeconds = qEnvironmentVariableIsSet("KEVRA_BENCH_READER_S")
                                ? qEnvironmentVariableIntValue("KEVRA_BENCH_READER_S")
                                : 40;
  for (auto _ : state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erp.db"));
    kevra::erpdb::createDemoDatabase(path, QStringLiteral("MLIMA"));
    QStringList arquivos;
    const QList<qsizetype> sizes = attachmentSizes();
    for (int i = 0; i < sizes.size(); ++i) {
      const QString a = dir.filePath(QStringLiteral("tabela_%1.pdf").arg(i));
      QFile f(a);
      f.open(QIODevice::WriteOnly);
      f.write(QByteArray(sizes[i], char('a' + i)));
      arquivos << a;
    }
    const QString log = kevra::erpdb::schemaFile(path, QStringLiteral("KEVRA")) + QStringLiteral("-wal");
    // The log's size every 0.1 s, from the start of the sessions: (ms, bytes).
    std::vector<std::pair<qint64, qint64>> samples;
    std::atomic<bool> sampling{true};
    std::atomic<qint64> readerEndedMs{-1};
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
      if (longReader) env.insert(QStringLiteral("KEVRA_BENCH_CHILD_SECONDS"), QString::number(1 + readerSeconds + 12));
      filho->setProcessEnvironment(env);
      filho->start(QCoreApplication::applicationFilePath(), {});
      filhos.push_back(std::move(filho));
    }
    // Another session takes the writers' lock and writes KEVRA's file, then holds its
    // transaction for 3 s while the others want to queue.
    std::thread sampler([&] {
      while (sampling) {
        samples.emplace_back(wall.elapsed(), QFileInfo(log).size());
        std::this_thread::sleep_for(100ms);
      }
    });
    std::thread longa;
    if (longReader) {
      longa = std::thread([&] {
        std::this_thread::sleep_for(1s);
        sqlite3* h = nullptr;
        sqlite3_open_v2(kevra::erpdb::schemaFile(path, QStringLiteral("KEVRA")).toUtf8().constData(), &h,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(h, 5000);
        sqlite3_exec(h, "BEGIN; SELECT COUNT(*) FROM NOTIFICACAO", nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::seconds(readerSeconds));
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        readerEndedMs = wall.elapsed();
      });
    }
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
      filho->waitForFinished(1200000);
      for (const QByteArray& line : filho->readAllStandardOutput().split('\n')) {
        if (line.startsWith("failed ")) failed += line.mid(7).toInt();
        else if (!line.isEmpty()) waits.push_back(line.toDouble() / 1000.0);
      }
      const QByteArray err = filho->readAllStandardError();
      if (!err.isEmpty()) std::fprintf(stderr, "%s", err.constData());
    }
    if (longa.joinable()) longa.join();
    const double seconds = wall.nsecsElapsed() / 1e9;
    sampling = false;
    sampler.join();
    qint64 peak = 0;
    for (const auto& [ms, bytes] : samples) peak = std::max(peak, bytes);
    const qint64 ended = readerEndedMs;
    double backSeconds = -1, twoSecondsMB = -1;
    for (const auto& [ms, bytes] : samples) {
      if (ended < 0 || ms < ended) continue;
      if (backSeconds < 0 && bytes < 64 * 1024 * 1024) backSeconds = (ms - ended) / 1000.0;
      if (twoSecondsMB < 0 && ms >= ended + 2000) twoSecondsMB = bytes / 1048576.0;
    }
    const double endMB = samples.empty() ? 0.0 : samples.back().second / 1048576.0;
    state.SetIterationTime(seconds);
    std::sort(waits.begin(), waits.end());
    auto at = [&](double q) { return waits.empty() ? 0.0 : waits[std::min(waits.size() - 1, size_t(q * waits.size()))]; };
    sqlite3* h = nullptr;
    sqlite3_open_v2(kevra::erpdb::schemaFile(path, QStringLiteral("KEVRA")).toUtf8().constData(), &h,
                    SQLITE_OPEN_READONLY, nullptr);
    const qlonglong emails = count(h, "SELECT COUNT(*) FROM NOTIFICACAO");
    const qlonglong anexos = count(h, "SELECT COUNT(*) FROM NOTIFICACAO_ANEXO");
    const QByteArray incomplete =
        "SELECT COUNT(*) FROM NOTIFICACAO n WHERE (SELECT COUNT(*) FROM NOTIFICACAO_ANEXO a "
        "WHERE a.ID_NOTIFICACAO = n.ID_NOTIFICACAO) <> " + QByteArray::number(sizes.size());
    const qlonglong incompletos = count(h, incomplete.constData());
    sqlite3_close(h);
    state.counters["emails"] = double(emails);
    state.counters["attachments"] = double(anexos);
    state.counters["incomplete"] = double(incompletos);
    state.counters["refused"] = failed;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = waits.empty() ? 0.0 : waits.back();
    state.counters["wal_peak_MB"] = peak / 1048576.0;
    std::printf("%d sessions%s: %lld e-mails, %lld attachments, %lld incomplete, %d refused; per e-mail p50 %.1f ms, "
                "p99 %.1f ms, max %.1f ms; %.1f s in all; KEVRA's log at most %.1f MB\n",
                processes, longTransaction ? " with a 3 s transaction" : longReader ? " with a long reader" : "", emails,
                anexos, incompletos, failed, at(0.50), at(0.99), waits.empty() ? 0.0 : waits.back(), seconds,
                peak / 1048576.0);
    if (longReader) {
      state.counters["wal_2s_MB"] = twoSecondsMB;
      state.counters["wal_back_s"] = backSeconds;
      state.counters["wal_end_MB"] = endMB;
      std::printf("  after the %d s reader: KEVRA's log %.1f MB 2 s after it, under 64 MiB %.1f s after it "
                  "(-1: never), %.1f MB at the end\n",
                  readerSeconds, twoSecondsMB, backSeconds, endMB);
    }
    const qlonglong expected = longReader ? qlonglong(waits.size()) : qlonglong(processes) * emailsPerProcess();
    if (emails != expected || anexos != emails * sizes.size() || incompletos != 0 || failed != 0)
      state.SkipWithError("e-mails were lost, refused or half-written");
  }
}
BENCHMARK(BM_SessionsQueue)
    ->ArgNames({"sessions", "mode"})
    ->Args({8, 0})
    ->Args({16, 0})
    ->Args({8, 1})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Args({8, 2})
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
