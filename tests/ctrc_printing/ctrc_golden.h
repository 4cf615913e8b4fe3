#pragma once
// Golden page dumps: compares a dump with tests/ctrc_printing/golden/<name>; on a difference
// the dump is written to $KEVRA_TEST_OUTPUT/<name> for a diff.
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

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
