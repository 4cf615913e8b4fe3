/*
 * Loads the plug-in with dlopen and keeps the address of each export in a typed pointer, which the
 * class's inline methods call. The constructor either ends with the library open and its exports
 * resolved, or throws PluginError with nothing left open.
 */
#include "host/app/PluginLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace kevra::host {
namespace {

template <class F>
void resolve(void* library, const QString& path, const char* name, F& function) {
  dlerror();
  void* symbol = dlsym(library, name);
  if (!symbol)
    throw PluginError(QCoreApplication::translate("kevra::host::PluginLibrary",
                                                  "O plug-in %1 não tem a exportação %2.")
                          .arg(path, QString::fromLatin1(name)).toStdString());
  // dlsym gives an address without a signature, so F, the type of the member in the header, must
  // match what the plug-in exports.
  function = reinterpret_cast<F>(symbol);
}

}  // namespace

PluginLibrary::PluginLibrary(const QString& path) : path_(path) {
  if (!QFileInfo::exists(path))
    throw PluginError(QCoreApplication::translate("kevra::host::PluginLibrary",
                                                  "A biblioteca do plug-in %1 não existe.")
                          .arg(path).toStdString());
  // The load runs the plug-in's start-up (load-time units and main block).
  library_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library_)
    throw PluginError(QCoreApplication::translate("kevra::host::PluginLibrary",
                                                  "A biblioteca do plug-in %1 não pôde ser carregada: %2")
                          .arg(path, QString::fromLocal8Bit(dlerror())).toStdString());
  // A constructor that throws gets no destructor call, so the handle is closed here when an export
  // is missing.
  try {
    resolve(library_, path, "DBSync", dbSync_);
    resolve(library_, path, "LibExit", libExit_);
    resolve(library_, path, "Ex_F_RTabelaPrecoEmail", tabelaPreco_);
    resolve(library_, path, "ex_Impressao_Frete_CTRC_Varnisco", ctrcVarnisco_);
    resolve(library_, path, "ex_impressao_frete_ctrc_dornefa", ctrcDornefa_);
  } catch (...) {
    dlclose(library_);
    throw;
  }
}

// The resolved addresses die with the library, so no call may follow.
PluginLibrary::~PluginLibrary() { dlclose(library_); }

// The fallback path is returned unchecked; the constructor reports it when it does not exist.
QString PluginLibrary::defaultPath() {
  const QString name = QStringLiteral("libP52816_TK40377.so");
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
  if (QFileInfo::exists(beside)) return beside;
  return QStringLiteral(KEVRA_PLUGIN_BUILD_PATH);
}

}  // namespace kevra::host
