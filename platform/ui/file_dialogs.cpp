#include "platform/ui/file_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QStandardPaths>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPointer>

namespace kevra::ui {

NameOnlyIconProvider::NameOnlyIconProvider() {
  // No ".directory" files read for folder icons either.
  setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (info.isRoot()) return icon(Drive);
  return icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (info.isRoot()) return QApplication::translate("kevra::ui", "Unidade");
  if (info.isDir()) return QApplication::translate("kevra::ui", "Pasta");
  const QString suffix = info.suffix();
  if (suffix.isEmpty()) return QApplication::translate("kevra::ui", "Arquivo");
  return QApplication::translate("kevra::ui", "Arquivo %1").arg(suffix.toUpper());
}

NameOnlyIconProvider& nameOnlyIconProvider() {
  static NameOnlyIconProvider* provider = new NameOnlyIconProvider;  // never freed: models may outlive statics
  return *provider;
}

namespace {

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
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Polish comes before the first Show, both before the dialog's own event loop runs.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && watched->isWidgetType() &&
        qobject_cast<QDialog*>(watched) != nullptr)
      protectFileModels(watched);
    return false;
  }
};

}  // namespace

void protectFileModels(QObject* root) {
  if (!root) return;
  protectOne(root);
  for (QFileSystemModel* model : root->findChildren<QFileSystemModel*>()) protectOne(model);
  for (QFileDialog* dialog : root->findChildren<QFileDialog*>()) protectOne(dialog);
}

void installFileDialogGuard() {
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
  auto* app = QCoreApplication::instance();
  static QPointer<DialogGuard> guard;  // one per application object
  if (!app || (guard && guard->parent() == app)) return;
  guard = new DialogGuard(app);
  app->installEventFilter(guard);
}

QString dialogStartFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
  QFileDialog dialog(parent, caption, folder.isEmpty() ? dialogStartFolder() : folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  protectFileModels(&dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace kevra::ui
