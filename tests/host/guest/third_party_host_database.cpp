// Creates and seeds the demo ERP database at the path given, in a process of its own, for the
// third-party host's test (which holds no code of the project's), and prints the database user
// that the plug-in's own login takes.
#include "host/app/HostDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATABASE\n", argv[0]);
    return 2;
  }
  try {
    kevra::host::HostDatabase database(QString::fromLocal8Bit(argv[1]));
    database.writeHandOver(1, 1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%s\n", kevra::host::HostDatabase::defaultUser().toUtf8().constData());
  return 0;
}
