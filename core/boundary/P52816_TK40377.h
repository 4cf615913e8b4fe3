#pragma once
// The main unit of the plug-in: what happens at load (the load-time units, then the main block
// InicializaBiblioteca), and the two exports every host calls, DBSync and LibExit. The export
// table itself (plugin/P52816_TK40377.cpp) forwards to these.
#include <QString>

namespace kevra::db {
class Session;
}

namespace kevra::core {

// Where the library stands in its life.
enum class EstadoBiblioteca {
  Descarregada,  // the main block has not run (no QApplication at load, or not loaded yet)
  Carregada,     // shared instances exist; DBSync may or may not have run
  Liberada,      // LibExit has freed the shared instances
};
EstadoBiblioteca estadoBiblioteca();

// Library load: the load-time units in their order, then the main block when a QApplication
// exists (otherwise the main block runs on the first export). Never throws: a failure is kept
// and raised by the next export.
void carregaBiblioteca() noexcept;
// Library unload: everything of the list of what the library puts into the host's process
// (HostHooks.h) comes out, newest first (the windows left to the application object among them,
// and what LibExit takes out, for a host that never called it), then the units finalise in
// reverse order. The host goes on without anything of the library's code or data left to call.
// Both run inside the host's dlopen and dlclose, under the dynamic loader's lock.
void descarregaBiblioteca() noexcept;

// The main block: creates the lookup dialogs, the error dialog and the data module, owned by the
// plug-in's application object, and sets the short date format to "dd/mm/yyyy".
void InicializaBiblioteca();

// Called first by every export: runs the main block if it has not run, and raises a clear error
// when LibExit has already released the library or the load failed.
void exigeBibliotecaAtiva(const char* exportName);

// The nine steps of the hand-over of the host's session.
void DBSync(kevra::db::Session* hostHandle);
// Frees the shared instances in their order and takes out of the host's process what the session
// put there (HostHooks.h: the event filters, translators and protected-files source); a second
// call frees nothing. Called while code of the library still runs below it (the host's timer or
// event inside one of the plug-in's modal loops), it frees nothing and raises an error that says
// so, in the session's language: the host calls it again once that loop has returned.
int LibExit();

}  // namespace kevra::core
