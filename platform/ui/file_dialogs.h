#pragma once
// File dialogs that never open the files they list.
//
// Qt's file-system model picks each file's icon and type from its MIME type, and for a name it
// cannot place (a "-wal", "-shm" or lock file, say) it reads the file's first bytes: it opens and
// closes every file of the folder it shows. A close drops every POSIX lock the process holds on
// that file, the embedded database's locks included, and the database does not know it. So every
// file-system model of the process (the file dialogs', and the one behind the print dialog's
// output-file completer) gets an icon provider that works from names alone, and dialogs are the
// widget ones, never a desktop's native dialog running GTK inside this process.
#include <QFileIconProvider>
#include <QString>

class QFileDialog;
class QObject;
class QWidget;

namespace kevra::ui {

// Icons and types from the entry's name and kind (folder or file) only: a stat, never an open.
class NameOnlyIconProvider final : public QFileIconProvider {
 public:
  NameOnlyIconProvider();
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

// The process's one provider (it outlives every model that uses it).
NameOnlyIconProvider& nameOnlyIconProvider();

// Gives every file-system model and file dialog in `root` and its children the name-only
// provider, and makes its file dialogs widget dialogs. Call it right after building a dialog
// that holds such a model (a print dialog), before the event loop runs: the model reads its
// folder on a thread of its own but picks icons when its results arrive through the loop.
void protectFileModels(QObject* root);

// Makes every later dialog of the application keep to the rules above: Qt is asked for widget
// dialogs instead of native ones, and each dialog is protected when it is first shown (the file
// dialog that the print dialog opens for its output file, say). Idempotent.
void installFileDialogGuard();

// Where the file dialogs start: the user's documents folder (else the home folder), never the
// folder of the database files, which live in a folder of their own.
QString dialogStartFolder();

// QFileDialog::getSaveFileName through a protected widget dialog (starting in `folder`, or in
// dialogStartFolder() when it is empty).
QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

}  // namespace kevra::ui
