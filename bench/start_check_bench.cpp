// What the start's check of the database's files costs (kevra::erpdb::firstDamagedFile: SQLite's
// quick check of every file, before the host hands its session over): on the demo database and
// on one with 100,000 queued e-mails, each with its PDF (KEVRA_BENCH_ATTACHMENT bytes, 40,000
// unless said: about a price table's), with the files in the system's memory (a start soon after
// another) and read from the disk (a start after the machine started: the files are dropped from
// the system's cache before each run).
//
//   start_check_bench                                  # both databases
//   start_check_bench --benchmark_filter=emails:0      # the demo database alone
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

#include "platform/erpdb/erp_database.h"

namespace {

using namespace kevra;

int attachmentBytes() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("KEVRA_BENCH_ATTACHMENT", &ok);
  return ok && n > 0 ? n : 40000;
}

// A demo database with `emails` e-mails queued, each with one attachment; made once per count.
struct Queue {
  QTemporaryDir dir;
  QString path;
  qint64 bytes = 0;
  explicit Queue(int emails) : path(dir.filePath(QStringLiteral("demo.db"))) {
    const QString user = QString::fromLatin1(erpdb::kDemoUser);
    erpdb::createDemoDatabase(path, user);
    if (emails > 0) {
      auto session = erpdb::ErpSession::open(path, user);
      session->runScript(QStringLiteral(
          "BEGIN;"
          "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
          "INSERT INTO KEVRA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, "
          "TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, CODIGO_EMPRESA) "
          "SELECT 1000 + I, 7, '2026-12-17 10:00:00', 'MLIMA', 'E', 'precos@kevra.example', "
          "'representante' || I || '@kevra.example', 'Tabela de Preço', 'Segue a tabela de preços.', 0, 1 FROM N;"
          "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
          "INSERT INTO KEVRA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO) "
          "SELECT 1000 + I, 1000 + I, randomblob(%2), 'TabelaPreco' || I || '.pdf' FROM N;"
          "COMMIT;")
                              .arg(emails)
                              .arg(attachmentBytes()));
    }
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) bytes += f.size();
  }
  // Drops the database's files from the system's cache: the next read comes from the disk.
  void dropFromCache() const {
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) {
      const int fd = ::open(QFile::encodeName(f.filePath()).constData(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      ::fdatasync(fd);
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
  }
};

Queue& queue(int emails) {
  static std::map<int, std::unique_ptr<Queue>> made;
  auto& q = made[emails];
  if (!q) q = std::make_unique<Queue>(emails);
  return *q;
}

void BM_StartCheck(benchmark::State& state) {
  Queue& q = queue(static_cast<int>(state.range(0)));
  const bool fromDisk = state.range(1) != 0;
  for (auto _ : state) {
    // A start checks the session it has just opened: SQLite's own cache of pages is empty.
    state.PauseTiming();
    if (fromDisk) q.dropFromCache();
    auto session = erpdb::ErpSession::open(q.path, QString::fromLatin1(erpdb::kDemoUser));
    state.ResumeTiming();
    if (erpdb::firstDamagedFile(session)) state.SkipWithError("a file of the database is damaged");
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(q.bytes) / 1e6;
}
BENCHMARK(BM_StartCheck)
    ->ArgNames({"emails", "disk"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
