#pragma once
// The plug-in library as the host sees it: loaded with dlopen, its five exports resolved by
// name, unloaded (dlclose) when this goes. LibExit is the host's last call before that; the
// plug-in takes out of the application whatever it put there, so the host goes on without it.
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace kevra::db {
class Session;
}

namespace kevra::host {

class PluginError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class PluginLibrary {
public:
  // Loads the library at path and resolves the exports; throws PluginError naming the library
  // and the loader's reason.
  explicit PluginLibrary(const QString& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  const QString& path() const { return path_; }

  // The exports; an exception raised inside the plug-in reaches the caller.
  void DBSync(kevra::db::Session* session) const { dbSync_(0, session, 0); }
  std::int32_t LibExit() const { return libExit_(); }
  void Ex_F_RTabelaPrecoEmail(bool modal) const { tabelaPreco_(0, modal ? 1 : 0); }
  // formVariable: the address of the variable that holds the host's CTRC form.
  void ex_Impressao_Frete_CTRC_Varnisco(void* formVariable) const { ctrcVarnisco_(formVariable); }
  void ex_impressao_frete_ctrc_dornefa(void* formVariable) const { ctrcDornefa_(formVariable); }

  // Where the host looks for the plug-in when none is named: beside the executable, then the
  // library of this build tree.
  static QString defaultPath();

private:
  QString path_;
  void* library_ = nullptr;
  void (*dbSync_)(std::int32_t, void*, std::int32_t) = nullptr;
  std::int32_t (*libExit_)() = nullptr;
  void (*tabelaPreco_)(std::int32_t, std::uint8_t) = nullptr;
  void (*ctrcVarnisco_)(void*) = nullptr;
  void (*ctrcDornefa_)(void*) = nullptr;
};

}  // namespace kevra::host
