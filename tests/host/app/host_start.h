#pragma once
// The host program started as a user starts it (`kevra_host --smoke --database PATH`), as a
// process of its own, and how it ended.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kevra::test {

struct HostStart {
  int exitCode = -1;  // -1: it did not exit by itself (killed, crashed)
  QString output;     // its standard output and error, as they came
};

// `more`: options after --smoke --database PATH.
inline void startHost(QProcess& p, const QString& database,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      const QStringList& more = {}) {
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(KEVRA_HOST), QStringList{QStringLiteral("--smoke"), QStringLiteral("--database"), database} + more);
}

inline HostStart finishHost(QProcess& p) {
  HostStart s;
  EXPECT_TRUE(p.waitForFinished(180000));
  s.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  s.output = QString::fromUtf8(p.readAll());
  return s;
}

}  // namespace kevra::test
