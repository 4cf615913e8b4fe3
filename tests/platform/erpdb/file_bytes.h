#pragma once
// Files that the tests of the embedded database break on purpose: written whole, or filled
// with bytes that mean nothing.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kevra::test {

inline void overwrite(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// `n` bytes of a fixed pseudo-random run (xorshift), the same on every run.
inline QByteArray randomBytes(int n) {
  QByteArray b(n, '\0');
  quint32 x = 2463534242u;
  for (char& c : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char(x);
  }
  return b;
}

}  // namespace kevra::test
