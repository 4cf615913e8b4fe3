// The lookup's word search ("Contendo" in capitals: UPPER(col) LIKE '%99%') over 100,000 rows,
// side by side with the sqlite3 command-line tool running the same statement on the same file.
// Both read every matching row. The two are timed alternately, round after round, in one run
// (the machine is shared), and the medians give the ratio, printed as the last line:
//   word search lookup/sqlite3 = R (median of N rounds: lookup X ms, sqlite3 Y ms, M rows)
// The tool's time per statement is the difference between a run that executes the statement
// 1 + kRepeats times and one that executes it once, over kRepeats: its start, its opening of
// the file and its first read of the schema are left out, as the lookup's are.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/lookup/PesquisaComum.h"
#include "erp_fixture.h"
#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/db/query_model.h"
#include "platform/db/session.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/oracle_sql.h"

using namespace kevra;

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 9;
constexpr int kRepeats = 4;

// Keeps the last statement the lookup sent, with its bound values.
class RecordingDialect : public db::Dialect {
 public:
  explicit RecordingDialect(const db::Dialect* real) : real_(real) {}
  QString name() const override { return real_->name(); }
  db::ExecResult execute(const QSqlDatabase& db, const QString& sql,
                         const std::vector<db::BoundValue>& params) const override {
    lastSql = sql;
    lastParams = params;
    return real_->execute(db, sql, params);
  }
  mutable QString lastSql;
  mutable std::vector<db::BoundValue> lastParams;

 private:
  const db::Dialect* real_;
};

struct Fixture {
  test::ErpFixture erp{test::ErpFixture::Content::Empty};
  RecordingDialect dialect{erp.session().dialect()};
  db::Session session{erp.session().connectionName(), &dialect};
  db::Database database{QStringLiteral("Data_Base")};
  QTableView view;
  lookup::GradePesquisa grid{&view};

  Fixture() {
    erp.session().runScript(QStringLiteral(
        "CREATE TABLE ITEM (CODIGO INTEGER, DESCRICAO TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        " INSERT INTO ITEM SELECT i, 'Item ' || i FROM n;")
                                .arg(kRows));
    database.adoptHandle(&session);
    grid.abre(lookup::ComandoPesquisa::envolve(QStringLiteral("SELECT CODIGO, DESCRICAO FROM ITEM")));
  }

  // The search as the user starts it, then every row read, as the grid scrolled to the end.
  int search() {
    grid.pesquisa(QStringLiteral("DESCRICAO"), QStringLiteral("Contendo"), QStringLiteral("99"),
                  lookup::Caixa::Maiusculas);
    db::QueryModel* model = grid.modelo();
    while (model->canFetchMore({})) model->fetchMore({});
    return model->rowCount();
  }

  // The statement the database ran for the last search, its parameters written in as literals.
  QString sqliteStatement() {
    const auto* oracle = static_cast<const erpdb::OracleDialect*>(erp.session().dialect());
    const erpdb::Translation t = erpdb::translate(dialect.lastSql, oracle->catalog());
    if (!t.error.isEmpty() || t.steps.size() != 1) return {};
    const erpdb::Step& step = t.steps.front();
    QString out;
    qsizetype next = 0;
    for (const QChar c : step.sql) {
      if (c != QLatin1Char('?')) {
        out += c;
        continue;
      }
      if (next >= step.params.size()) return {};
      const QString& name = step.params[next++];
      const auto p = std::find_if(dialect.lastParams.begin(), dialect.lastParams.end(),
                                  [&](const db::BoundValue& b) { return b.name.compare(name, Qt::CaseInsensitive) == 0; });
      if (p == dialect.lastParams.end()) return {};
      QString v = p->value.toString();
      v.replace(QLatin1Char('\''), QStringLiteral("''"));
      out += QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    return out;
  }
};

// Made in main, after the application object and destroyed before it (the grid is a widget).
Fixture* current = nullptr;

Fixture& fixture() { return *current; }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One run of the tool over the file, the statement `times` times; wall seconds, or a negative
// value when it failed. `rows` gets the lines it printed for one statement.
double runCli(const QString& cli, const QString& file, const QString& statement, int times, int* rows) {
  QString script;
  for (int i = 0; i < times; ++i) script += statement + QStringLiteral(";\n");
  QProcess p;
  p.setProgram(cli);
  p.setArguments({QStringLiteral("-batch"), QStringLiteral("-readonly"), file});
  if (!rows) p.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  p.start();
  if (!p.waitForStarted()) return -1;
  p.write(script.toUtf8());
  p.closeWriteChannel();
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
  const double s = double(clock.nsecsElapsed()) * 1e-9;
  if (rows) *rows = int(p.readAllStandardOutput().count('\n'));
  return s;
}

// The lookup's search alone, as Google Benchmark times it.
void BM_WordSearch(benchmark::State& state) {
  Fixture& f = fixture();
  int rows = 0;
  for (auto _ : state) rows = f.search();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_WordSearch)->Unit(benchmark::kMillisecond);

// The ratio: lookup time over the tool's, medians of alternating rounds.
void BM_WordSearchAgainstSqliteCli(benchmark::State& state) {
  Fixture& f = fixture();
  const int rows = f.search();
  const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (cli.isEmpty()) {
    std::printf("sqlite3 command-line tool not found (Debian package sqlite3): ratio skipped\n");
    state.SkipWithError("sqlite3 command-line tool not found");
    for (auto _ : state) {}
    return;
  }
  const QString statement = f.sqliteStatement();
  int cliRows = -1;
  if (statement.isEmpty() || runCli(cli, f.erp.path(), statement, 1, &cliRows) < 0 || cliRows != rows) {
    std::printf("sqlite3 could not run the lookup's statement with the same %d rows (got %d): ratio skipped\n",
                rows, cliRows);
    state.SkipWithError("sqlite3 did not run the statement");
    for (auto _ : state) {}
    return;
  }
  std::printf("statement: %s\n", qPrintable(statement));
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    for (int r = 0; r < kRounds; ++r) {
      QElapsedTimer clock;
      clock.start();
      benchmark::DoNotOptimize(f.search());
      ours.push_back(double(clock.nsecsElapsed()) * 1e-9);
      const double once = runCli(cli, f.erp.path(), statement, 1, nullptr);
      const double many = runCli(cli, f.erp.path(), statement, 1 + kRepeats, nullptr);
      if (once < 0 || many < 0) {
        state.SkipWithError("sqlite3 failed");
        return;
      }
      theirs.push_back(std::max(0.0, many - once) / kRepeats);
    }
    state.SetIterationTime(median(ours));
  }
  const double o = median(ours), t = median(theirs);
  state.counters["lookup_ms"] = o * 1e3;
  state.counters["sqlite3_ms"] = t * 1e3;
  state.counters["ratio"] = t > 0 ? o / t : 0;
  std::printf("word search lookup/sqlite3 = %.2f (median of %d rounds: lookup %.2f ms, sqlite3 %.2f ms, %d rows)\n",
              t > 0 ? o / t : 0.0, kRounds, o * 1e3, t * 1e3, rows);
}
BENCHMARK(BM_WordSearchAgainstSqliteCli)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture f;
  current = &f;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
