#pragma once
// What the plug-in puts into its host's process while it is loaded (into the shared
// QApplication and Qt's process-wide registries), in one list, each entry with its undo. LibExit
// takes out what belongs to the session; the unload takes out everything, so that nothing in the
// host points into the library's code or data once it is unmapped.
#include <QStringList>

namespace kevra::core {

enum class HostHookEnd {
  LibExit,  // taken out by LibExit, and by the unload for a host that never called it
  Unload,   // stays until the library unloads (the windows left to the application object)
};

// The main block's entry: the post routine that frees the application object's windows when the
// QApplication ends before the library unloads.
void hookApplicationObjectsRelease();

// Takes out, newest entry first, every entry whose end is `end` (LibExit), or every entry
// (Unload).
void undoHostHooks(HostHookEnd end);

// What of the list is in the host's process now, by name (entries that cannot tell are left
// out).
QStringList hostHooksInPlace();

}  // namespace kevra::core
