#pragma once
// Golden page dumps: compares a dump with tests/ctrc_printing/golden/<name>; on a difference
// the dump is written to $KEVRA_TEST_OUTPUT/<name> for a diff. The dumps hold numbers in the
// run time's settings of a Brazilian system, which every test that includes this uses.
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "platform/db/query.h"

struct BrazilianFormats : ::testing::Environment {
  void SetUp() override {
    kevra::db::DisplayFormat format;
    format.decimalSeparator = QLatin1Char(',');
    kevra::db::setDisplayFormat(format);
  }
};
inline const auto* const kBrazilianFormats = ::testing::AddGlobalTestEnvironment(new BrazilianFormats);

inline void expectGolden(const QString& name, const QString& dump) {
  QFile golden(QStringLiteral(KEVRA_CTRC_GOLDEN_DIR "/") + name);
  const QString expected =
      golden.open(QIODevice::ReadOnly) ? QString::fromUtf8(golden.readAll()) : QString();
  if (expected == dump) return;
  const QString outDir = qEnvironmentVariable("KEVRA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(outDir);
  QFile actual(outDir + QLatin1Char('/') + name);
  if (actual.open(QIODevice::WriteOnly)) actual.write(dump.toUtf8());
  ADD_FAILURE() << "page dump differs from golden/" << name.toStdString() << "; actual in "
                << actual.fileName().toStdString() << "\n" << dump.toStdString();
}
