#pragma once
// The main unit of the plug-in: what happens at load (the load-time units, then the main block
// InicializaBiblioteca), and the two exports every host calls, DBSync and LibExit. The export
// table itself (plugin/exports.cpp) forwards to these.
#include <QString>

#include <cstdint>

namespace kevra::db {
class Session;
}

namespace kevra::core {

// Where the library stands in its life.
enum class EstadoBiblioteca {
  Descarregada,        // the main block has not run (no QApplication at load, or not loaded yet)
  Carregada,           // shared instances exist; DBSync may or may not have run
  Liberada,            // LibExit has freed the shared instances
  AplicacaoEncerrada,  // the host's QApplication has ended: everything of the library's went with it
};
EstadoBiblioteca estadoBiblioteca();

// What LibExit returns to the host. Only 0 says that the library is released and may be
// unloaded; any other value says that nothing was freed and why (its text goes to Qt's warnings,
// where the library's other warnings go).
enum ResultadoLibExit : std::int32_t {
  LibExitLiberada = 0,     // released now, or nothing was left to release
  LibExitEmUso = 1,        // one of the library's loops or long tasks still runs: call again after it
  LibExitOutraThread = 2,  // called on a thread other than the QApplication's
  LibExitFalhou = 3,       // a step of the release failed
};

// The library's code is mapped and unmapped (the constructor and destructor of its core): the
// load-time entries of the list of what the library puts into the host's process (HostHooks.h)
// go in, and come out (only they: the unmapping may run on any thread). Never throw: a failure is kept and raised by the next export.
void carregaNucleo() noexcept;
void descarregaNucleo() noexcept;
// The host's load (the export table's constructor): the library takes a reference on its own
// code, then runs the main block when a QApplication exists and this is its thread (otherwise
// the main block runs on the first export).
void carregaBiblioteca() noexcept;
// The host's unload (the export table's destructor), on any thread: everything the load did not
// install comes out, newest first (the windows left to the application object among them, and
// what LibExit takes out, for a host that never called it), and the reference goes, so that the
// loader unmaps the code once the host's dlclose has run its destructors. On a thread other than
// that of a QApplication that still stands, nothing of it is touched there: the release is
// posted to the QApplication's thread, and the reference dropped once that thread has run it
// (from a thread of the library's, at whose end the C library calls dlclose). A load before that
// finds the library released and starts it afresh.
void descarregaBiblioteca() noexcept;
// The end of the host's QApplication (its post routine): the library releases, as LibExit would,
// and frees its remaining windows while the application still stands; from then on every export
// says that the QApplication has ended, LibExit releases nothing more.
void encerraComAAplicacao() noexcept;

// The main block: creates the lookup dialogs, the error dialog and the data module, owned by the
// plug-in's application object, and sets the short date format to "dd/mm/yyyy".
void InicializaBiblioteca();

// Called first by every export but LibExit: refuses a call from another thread than the
// QApplication's, finishes a release an unload on another thread left to this thread, runs the
// main block if it has not run, and raises a clear error when LibExit
// has already released the library, the QApplication has ended or the load failed. A refused
// call changes nothing.
void exigeBibliotecaAtiva(const char* exportName);

// The nine steps of the hand-over of the host's session.
void DBSync(kevra::db::Session* hostHandle);
// Frees the shared instances in their order and takes out of the host's process what the session
// put there (HostHooks.h); a second call frees nothing. Refused (nothing freed, the reason in
// Qt's warnings in the session's language, ResultadoLibExit says which) while one of the
// library's own loops or long tasks runs (kevra::ui::Running: the host's timer or event inside
// one of them), or on another thread than the QApplication's. Lets no exception out.
std::int32_t LibExit() noexcept;

}  // namespace kevra::core
