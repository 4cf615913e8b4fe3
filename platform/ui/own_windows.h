#pragma once
// Which windows are this program's own. The plug-in shares its host's application object, and
// the host and the plug-in each carry their own copy of this code: what one copy arranges for
// windows (their placement, the file dialogs' rules) it applies to its own windows only.
//
// A window is its copy's own when its class was compiled into the same module (the plug-in's
// library, or the executable), when the code marked it with markOwnWindow() (a Qt dialog that the
// module builds, say), or when its parent is: Qt's own dialogs that an own window opens (the
// print dialog's output-file chooser) are the module's too.
#include <memory>

class QObject;
class QWidget;

namespace kevra::ui {

void markOwnWindow(QWidget* window);
bool isOwnWindow(const QWidget* widget);

// An application-wide event filter of this module's: held in `slot`, not a child of the
// application object, which may outlive the module's code (a host that unloads the plug-in).
// Installing does nothing while `slot` holds one; removing takes it out of the application and
// frees it (once Qt has ended, as the process ends, it is only let go).
void installApplicationFilter(std::unique_ptr<QObject>& slot, std::unique_ptr<QObject> filter);
void removeApplicationFilter(std::unique_ptr<QObject>& slot);

}  // namespace kevra::ui
