/*
 * Puts a name-only icon provider on file dialogs and their models, and runs save dialogs on top of
 * that. protectFileModels does the work for one window; an event filter repeats it for own dialogs
 * as they are polished and shown, which reaches the ones Qt builds itself. saveFileName builds a
 * dialog, protects it and hands it to execSaveDialog, whose loop asks again after a wildcard name.
 * A protected file is refused earlier, in SaveFileDialog::accept, while the dialog is still open.
 */
#include "platform/ui/file_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QStandardPaths>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>

#include <memory>

#include "platform/ui/message_box.h"
#include "platform/ui/own_windows.h"
#include "platform/ui/protected_files.h"
#include "platform/ui/application.h"

namespace kevra::ui {

NameOnlyIconProvider::NameOnlyIconProvider() {
  // No ".directory" files read for folder icons either.
  setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  // Asked before isDir(), because a root is a directory too and would get the folder icon.
  if (info.isRoot()) return icon(Drive);
  return icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (info.isRoot()) return QApplication::translate("kevra::ui", "Unidade");
  if (info.isDir()) return QApplication::translate("kevra::ui", "Pasta");
  const QString suffix = info.suffix();
  if (suffix.isEmpty()) return QApplication::translate("kevra::ui", "Arquivo");
  // Uses the last suffix only: "report.prn" gives "Arquivo PRN" and "a.tar.gz" gives "Arquivo GZ".
  return QApplication::translate("kevra::ui", "Arquivo %1").arg(suffix.toUpper());
}

namespace {
// Freed only when the module's code goes (models may outlive the module's statics otherwise).
NameOnlyIconProvider* provider = nullptr;
}  // namespace

NameOnlyIconProvider& nameOnlyIconProvider() {
  if (!provider) provider = new NameOnlyIconProvider;
  return *provider;
}

void releaseNameOnlyIconProvider() {
  // Once Qt has ended (the process is ending) its icons are not to be touched.
  if (QCoreApplication::instance()) delete provider;
  provider = nullptr;
}

bool nameOnlyIconProviderExists() { return provider != nullptr; }

namespace {

// May run several times on one object, at Polish, at Show and by direct call; the provider is
// compared first so that a repeat does not set it again.
void protectOne(QObject* object) {
  if (auto* dialog = qobject_cast<QFileDialog*>(object)) {
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (dialog->iconProvider() != &nameOnlyIconProvider()) dialog->setIconProvider(&nameOnlyIconProvider());
  }
  if (auto* model = qobject_cast<QFileSystemModel*>(object)) {
    if (model->iconProvider() != &nameOnlyIconProvider()) model->setIconProvider(&nameOnlyIconProvider());
    model->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
  }
}

class DialogGuard final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Polish comes before the first Show, both before the dialog's own event loop runs.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && watched->isWidgetType() &&
        qobject_cast<QDialog*>(watched) != nullptr && isOwnWindow(static_cast<QWidget*>(watched)))
      protectFileModels(watched);
    // The filter only watches: the event still goes on to the dialog.
    return false;
  }
};

std::unique_ptr<QObject>& dialogGuard() {
  static std::unique_ptr<QObject> guard;
  return guard;
}

}  // namespace

void protectFileModels(QObject* root) {
  if (!root) return;
  // Qt's dialogs that this one opens (the print dialog's output-file chooser) are guarded too.
  if (root->isWidgetType()) markOwnWindow(static_cast<QWidget*>(root));
  // findChildren looks at descendants only, so root itself needs its own call.
  protectOne(root);
  for (QFileSystemModel* model : root->findChildren<QFileSystemModel*>()) protectOne(model);
  for (QFileDialog* dialog : root->findChildren<QFileDialog*>()) protectOne(dialog);
}

void installFileDialogGuard() { installApplicationFilter(dialogGuard(), std::make_unique<DialogGuard>()); }

void removeFileDialogGuard() { removeApplicationFilter(dialogGuard()); }

bool fileDialogGuardInstalled() { return dialogGuard() != nullptr; }

QString dialogStartFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

void SaveFileDialog::accept() {
  const QStringList files = selectedFiles();
  // Applies in save mode only, so the dialog must have been given AcceptSave before it runs.
  if (acceptMode() == AcceptSave && !files.isEmpty()) {
    try {
      refuseProtectedFile(files.constFirst());
    } catch (const ProtectedFileError& e) {
      MessageBox::errorTitled(windowTitle(), QString::fromUtf8(e.what()));
      if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setFocus();
        name->selectAll();
      }
      // Returns without reaching QFileDialog::accept, so the dialog's loop goes on and the user
      // can type over the selected name.
      return;
    }
  }
  QFileDialog::accept();
}

QString execSaveDialog(QFileDialog& dialog) {
  // One mark covers all rounds of the loop, the moments between two exec() calls included.
  const Running running(&dialog);
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    const QString chosen = dialog.selectedFiles().constFirst();
    const QString name = QFileInfo(chosen).fileName();
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) return chosen;
    // A name with wildcards is a filter, as in the desktop's dialogs: the folder is listed
    // through it and the dialog asks again.
    const QString folder = QFileInfo(chosen).absolutePath();
    // A typed folder that does not exist is passed over; the filter then applies to the folder
    // already listed.
    if (QFileInfo(folder).isDir()) dialog.setDirectory(folder);
    dialog.setNameFilter(name);
    dialog.selectFile(QString());
  }
  return QString();
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
  SaveFileDialog dialog(parent, caption, folder.isEmpty() ? dialogStartFolder() : folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  protectFileModels(&dialog);
  return execSaveDialog(dialog);
}

}  // namespace kevra::ui
