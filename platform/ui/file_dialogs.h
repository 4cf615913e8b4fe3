#pragma once
// File dialogs that never open the files they list.
//
// Qt's file-system model picks each file's icon and type from its MIME type, and for a name it
// cannot place (a "-wal", "-shm" or lock file, say) it reads the file's first bytes: it opens and
// closes every file of the folder it shows. A close drops every POSIX lock the process holds on
// that file, the embedded database's locks included, and the database does not know it. So every
// file-system model of the process (the file dialogs', and the one behind the print dialog's
// output-file completer) gets an icon provider that works from names alone, and dialogs are the
// widget ones, never a desktop's native dialog running GTK inside this process. These rules are
// set on each dialog the module builds and on Qt's dialogs that those open (own_windows.h), never
// process-wide: a host's own dialogs are the host's to arrange.
#include <QFileDialog>
#include <QFileIconProvider>
#include <QString>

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

// The module's one provider (it outlives every model that uses it), made on first use and freed
// by releaseNameOnlyIconProvider() when the module's code goes, once its models are gone.
NameOnlyIconProvider& nameOnlyIconProvider();
void releaseNameOnlyIconProvider();
bool nameOnlyIconProviderExists();

// Gives every file-system model and file dialog in `root` and its children the name-only
// provider, and makes its file dialogs widget dialogs; `root` becomes an own window, so that
// the guard below protects the dialogs Qt opens from it. Call it right after building a dialog
// that holds such a model (a print dialog), before the event loop runs: the model reads its
// folder on a thread of its own but picks icons when its results arrive through the loop.
void protectFileModels(QObject* root);

// Makes every later own dialog keep to the rules above: each is protected when it is first
// shown (the file dialog that the print dialog opens for its output file, say). Idempotent.
// removeFileDialogGuard() takes the guard out of the application again.
void installFileDialogGuard();
void removeFileDialogGuard();
bool fileDialogGuardInstalled();

// Where the file dialogs start: the user's documents folder (else the home folder), never the
// folder of the database files, which live in a folder of their own.
QString dialogStartFolder();

// A save dialog that refuses the open database's files (protected_files.h) before its own checks
// of the name, the question whether to replace the file among them: it says which file it refuses
// and stays open for another choice.
class SaveFileDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  void accept() override;
};

// Runs a save dialog until the user names a file or cancels (an empty text then). A name typed
// with "*" or "?" is taken as a filter: the dialog lists its folder through it and asks again, so
// no file is ever named "*.prn".
QString execSaveDialog(QFileDialog& dialog);

// QFileDialog::getSaveFileName through a protected widget dialog (starting in `folder`, or in
// dialogStartFolder() when it is empty).
QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

}  // namespace kevra::ui
