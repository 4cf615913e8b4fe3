// The file and print dialogs list a folder of database files without opening any of them: each
// file holds a POSIX lock of this process, as the embedded database's files do, and another
// process still sees every lock after the dialog has listed the folder (one open and close in
// this process would have dropped it). A model left as Qt builds it is the control case.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/report/TF_Print_Form5.h"
#include "core/report/TF_RelatorioExportar.h"
#include "platform/report/Render.h"
#include "platform/ui/file_dialogs.h"
#include "support/modal_test.h"

namespace {

void saveShot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("KEVRA_TEST_OUTPUT");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w.grab().save(QDir(dir).filePath(name));
}

// A database's files in a folder, each open with a write lock on its first byte.
class LockedFiles {
 public:
  LockedFiles() {
    const char* names[] = {"demo.db", "demo.db-wal", "demo.db-shm", "demo.KEVRA.db", "demo.KEVRA.db-wal",
                           "demo.KEVRA.db-shm", "erp.db-lock"};
    for (const char* n : names) {
      const std::string path = dir_.filePath(n).toStdString();
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
      EXPECT_GE(fd, 0) << path;
      const QByteArray bytes = QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x01');
      EXPECT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_len = 1;
      EXPECT_EQ(::fcntl(fd, F_SETLK, &lock), 0);
      paths_.push_back(path);
      fds_.push_back(fd);
    }
  }
  ~LockedFiles() {
    for (int fd : fds_) ::close(fd);
  }
  QString path() const { return dir_.path(); }
  int count() const { return static_cast<int>(paths_.size()); }

  // The files whose lock another process no longer sees.
  QStringList dropped() const {
    const pid_t child = ::fork();
    if (child == 0) {
      int mask = 0;
      for (size_t i = 0; i < paths_.size(); ++i) {
        const int fd = ::open(paths_[i].c_str(), O_RDONLY);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_len = 1;
        if (fd < 0 || ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) mask |= 1 << i;
      }
      ::_exit(mask);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QStringList names;
    for (size_t i = 0; i < paths_.size(); ++i)
      if (!WIFEXITED(status) || (WEXITSTATUS(status) & (1 << i)))
        names << QString::fromStdString(paths_[i]).section('/', -1);
    return names;
  }

 private:
  QTemporaryDir dir_;
  std::vector<std::string> paths_;
  std::vector<int> fds_;
};

// Waits until a file-system model under `root` lists `folder` whole, then lets the listing's
// results reach the models through the event loop.
bool waitForListing(QObject* root, const QString& folder, int files) {
  for (int waited = 0; waited < 20000; waited += 20) {
    for (QFileSystemModel* m : root->findChildren<QFileSystemModel*>()) {
      const QModelIndex at = m->index(folder);
      if (at.isValid() && m->canFetchMore(at)) m->fetchMore(at);
      if (at.isValid() && m->rowCount(at) >= files) {
        QTest::qWait(300);
        return true;
      }
    }
    QTest::qWait(20);
  }
  return false;
}

// The home folder and the working folder are the database's while a case runs: the print
// dialog lists the one and proposes its output file in the other.
class OverTheDatabaseFolder {
 public:
  explicit OverTheDatabaseFolder(const QString& folder) : home_(qgetenv("HOME")), cwd_(QDir::currentPath()) {
    qputenv("HOME", folder.toUtf8());
    QDir::setCurrent(folder);
  }
  ~OverTheDatabaseFolder() {
    qputenv("HOME", home_);
    QDir::setCurrent(cwd_);
  }

 private:
  QByteArray home_;
  QString cwd_;
};

TEST(FileDialogs, ListTheDatabaseFolderWithoutDroppingItsLocks) {
  kevra::ui::installFileDialogGuard();  // as the plug-in does when it loads
  struct Case {
    const char* dialog;
    bool protectedDialog;
    // Shows the dialog over `folder` and runs `check` while it shows.
    std::function<void(const QString& folder, const std::function<void(QWidget*)>& check)> show;
  } cases[] = {
      // Qt's file-system model in a view of its own, no dialog: nothing protects it.
      {"a file-system model as Qt builds it (control)", false,
       [](const QString& folder, const auto& check) {
         QListView view;
         auto* model = new QFileSystemModel(&view);
         model->setRootPath(folder);
         view.setModel(model);
         view.setRootIndex(model->index(folder));
         view.show();
         check(&view);
       }},
      {"the export's save dialog, browsed to the folder", true,
       [](const QString& folder, const auto& check) {
         TF_RelatorioExportar form;
         QFileDialog* d = form.SaveDialog1();
         d->setDirectory(folder);
         d->show();
         check(d);
       }},
      {"the report form's print dialog", true,
       [](const QString&, const auto& check) {
         TF_Print_Form5 form;
         QPrintDialog* d = form.PrintDialog1();
         d->show();
         check(d);
       }},
      {"the report's print dialog", true,
       [](const QString&, const auto& check) {
         kevra::ui::whenModal([&](QWidget* w) {
           check(w);
           static_cast<QDialog*>(w)->reject();
         });
         kevra::report::print(kevra::report::Document{}, {});
       }},
      {"the print dialog's output-file chooser", true,
       [](const QString&, const auto& check) {
         kevra::ui::whenModal([&](QWidget* print) {
           auto* browse = print->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
           ASSERT_NE(browse, nullptr);
           kevra::ui::whenModal([&](QWidget* chooser) {
             EXPECT_NE(qobject_cast<QFileDialog*>(chooser), nullptr) << chooser->metaObject()->className();
             check(chooser);
             static_cast<QDialog*>(chooser)->reject();
           });
           browse->click();
           static_cast<QDialog*>(print)->reject();
         });
         kevra::report::print(kevra::report::Document{}, {});
       }},
      {"the text print's save dialog", true,
       [](const QString& folder, const auto& check) {
         kevra::ui::whenModal([&](QWidget* w) {
           check(w);
           static_cast<QDialog*>(w)->reject();
         });
         kevra::ui::saveFileName(nullptr, QStringLiteral("Salvar impressão"), folder, QString());
       }},
  };
  int shot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    LockedFiles files;
    OverTheDatabaseFolder over(files.path());
    ASSERT_TRUE(files.dropped().isEmpty());
    bool checked = false;
    c.show(files.path(), [&](QWidget* dialog) {
      checked = true;
      ASSERT_TRUE(waitForListing(dialog, files.path(), files.count()));
      saveShot(*dialog, QStringLiteral("file_dialog_%1.png").arg(++shot));
      if (c.protectedDialog)
        EXPECT_EQ(files.dropped(), QStringList()) << "the dialog opened the files it lists";
      else
        EXPECT_FALSE(files.dropped().isEmpty()) << "the control dialog did not open the files: the check sees nothing";
    });
    EXPECT_TRUE(checked);
  }
}

TEST(FileDialogs, StartInTheDocumentsFolder) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString start = kevra::ui::dialogStartFolder();
  EXPECT_TRUE(start == documents || start == QDir::homePath()) << start.toStdString();
  TF_RelatorioExportar form;
  EXPECT_EQ(QDir(form.SaveDialog1()->directory()).absolutePath(), QDir(start).absolutePath());
}

}  // namespace
