#pragma once
// The life of kevra_host once its options are read: the demo database opened and its default
// company checked, the session hand-over written, the plug-in loaded and given the session
// (DBSync), the window shown until the user closes it, and LibExit before the program ends.
#include <functional>

namespace kevra::host {

struct HostOptions;
class MainWindow;

// Runs the host in the running QApplication and returns the program's exit code: 0 after the
// window was closed (or after one turn of the event loop with --smoke), 1 when the database or
// the plug-in cannot be opened, 2 when the default company does not exist. Errors are printed
// on stderr and, unless --smoke, shown in a box. `started`, when given, is called with the
// window once the event loop runs (tests drive the window from there).
int runHost(const HostOptions& options, const std::function<void(MainWindow&)>& started = {});

}  // namespace kevra::host
