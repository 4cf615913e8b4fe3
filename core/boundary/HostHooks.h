#pragma once
// What the plug-in puts into its host's process while it is loaded (into the shared
// QApplication and Qt's process-wide registries and caches), in one list of pairs: each entry
// holds its install beside its undo. The load and the main block walk the list to install what
// is theirs; what the session or the plug-in's use installs (DBSync, the file dialogs, the
// icons' renders) is installed there and named in the list with its undo. LibExit takes out what
// belongs to the session, and besides what only the QApplication's thread may take out (windows,
// Qt's caches of the GUI) unless one of the library's windows is still open; the end of the
// host's QApplication takes out what lives in it; the host's unload everything but what the load
// installed, on the QApplication's thread (posted there from any other); the unmapping of the
// library's code the rest, so that nothing in the host points into the library's code or data
// once it is unmapped.
#include <QStringList>

namespace kevra::core {

// When an entry goes in.
enum class HostHookStart {
  Load,       // the library's load, before the main block
  MainBlock,  // InicializaBiblioteca
  Session,    // DBSync, at the step named in the entry
  OnUse,      // the plug-in's use of its windows, lazily
};

// When an entry comes out at the latest; each end also takes out the entries of the ends before
// it.
enum class HostHookEnd {
  LibExit,      // LibExit (for a host that never calls it, the end of its QApplication, or the unload)
  Application,  // the end of the host's QApplication, or the unload
  Unload,       // the host's unload
  Unmap,        // the unmapping of the library's code
};

// Runs, in the list's order, the install of every entry that starts at `start` and has one.
void installHostHooks(HostHookStart start);

// Takes out, newest entry first, every entry whose end is `end` or before it.
void undoHostHooks(HostHookEnd end);

// Takes out, newest entry first, what the load installed (the entries that end at the unmapping),
// and nothing else: whatever else is left then is the QApplication's thread's to take out.
void undoLoadHostHooks();

// Takes out, newest entry first, every entry that only the QApplication's thread may take out,
// whatever its end (LibExit, so that the unload finds none of them on whatever thread it runs).
// Does nothing on another thread.
void undoGuiThreadHostHooks();

// What of the list is in the host's process now, by name (entries that cannot tell are left
// out).
QStringList hostHooksInPlace();

}  // namespace kevra::core
