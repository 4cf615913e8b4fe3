#pragma once
// What a loaded or unloaded library leaves in its host's process, as the host can see it.
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <dlfcn.h>

namespace guest_test {

// The core the library at `path` loads beside it: the same name with "_core" before ".so".
inline QString coreOf(const QString& path) {
  QString core = QFileInfo(path).canonicalFilePath();
  core.chop(3);
  return core + QStringLiteral("_core.so");
}

// Whether the library at `path`, or its core, is mapped into this process.
inline bool libraryMapped(const QString& path) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  const QByteArray mapped = maps.readAll();
  return mapped.contains(QFileInfo(path).canonicalFilePath().toLocal8Bit()) ||
         mapped.contains(coreOf(path).toLocal8Bit());
}

// The custom types in Qt's meta-type registry whose interface lies in the module mapped at
// `base`, by name: once that module is unloaded, each would be a dangling entry of the registry.
inline QStringList metaTypesInside(const void* base) {
  QStringList found;
  int missing = 0;
  for (int id = QMetaType::User; missing < 256; ++id) {
    if (!QMetaType::isRegistered(id)) {
      ++missing;
      continue;
    }
    missing = 0;
    const QMetaType type(id);
    Dl_info info{};
    if (dladdr(type.iface(), &info) != 0 && info.dli_fbase == base) found << QString::fromLatin1(type.name());
  }
  return found;
}

}  // namespace guest_test
