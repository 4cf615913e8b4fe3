// The plug-in as a guest of a host that unloads it: this program is the host (its own main and
// QApplication, no test aids inside the application). It loads the library, hands it the session,
// opens the price-table dialog modal and not, opens each of its lookups, prints a CTRC page to a
// file, calls LibExit and unloads the library, then goes on with its own dialog, a file dialog, a
// translation and its event loop; twice in one run. Its own windows and Qt's process-wide
// settings are the same after each load as before.
#include "ctrc_printing/U_Fretes_CTRC.h"
#include "host/app/HostDatabase.h"
#include "host/app/MainWindow.h"
#include "host/app/PluginLibrary.h"
#include "platform/db/query_model.h"
#include "library_traces.h"
#include "modal_answers.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMetaType>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <dlfcn.h>
#include <gtest/gtest.h>


namespace {

const QString kPlugin = QStringLiteral(KEVRA_PLUGIN_PATH);

bool libraryMapped() { return guest_test::libraryMapped(kPlugin); }

// Where the loader mapped the library (the plug-in is loaded while this runs).
const void* libraryBase() {
  void* handle = dlopen(QFile::encodeName(kPlugin).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  Dl_info info{};
  const void* base = dladdr(dlsym(handle, "LibExit"), &info) != 0 ? info.dli_fbase : nullptr;
  dlclose(handle);
  return base;
}

using guest_test::ModalAnswers;
using guest_test::openEachLookup;
using guest_test::spin;
using guest_test::visibleWindowsNamed;

TEST(PluginAsGuest, LoadsWorksUnloadsAndLeavesTheHostAsItWasTwice) {
  QDialog own;
  own.setObjectName(QStringLiteral("host_dialog"));
  own.setWindowTitle(QStringLiteral("Host"));
  const auto ownDialogKeepsItsSize = [&own](const char* when) {
    own.resize(2000, 1500);
    own.show();
    QApplication::processEvents();
    EXPECT_EQ(own.size(), QSize(2000, 1500)) << when;
    own.hide();
  };
  ownDialogKeepsItsSize("before the first load");
  const bool nativeDialogsOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  kevra::host::HostDatabase database(dir.filePath(QStringLiteral("erp.db")));
  ModalAnswers answers;

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    database.writeHandOver(1, 1);
    {
      kevra::host::PluginLibrary plugin(kPlugin);
      EXPECT_TRUE(libraryMapped());
      plugin.DBSync(database.session());
      EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs), nativeDialogsOff);
      ownDialogKeepsItsSize("with the plug-in loaded");
      {
        kevra::host::MainWindow window(plugin, database.description());
        window.abrirFretesCtrcDoMes(database.session(), 1);
        window.show();

        // Modal: the dialog runs its own loop inside the export; its lookups open from it.
        bool modalSeen = false;
        answers.on(QStringLiteral("F_RTabelaPrecoEmail"), [&](QWidget* dialog) {
          modalSeen = true;
          openEachLookup(dialog, [dialog] { static_cast<QDialog*>(dialog)->reject(); });
        });
        window.tabelaPrecoModalButton()->click();
        EXPECT_TRUE(modalSeen) << answers.seen().join(QStringLiteral(", ")).toStdString();

        // Not modal: the dialog stays open after the export returns.
        window.tabelaPrecoNaoModalButton()->click();
        const QList<QWidget*> open = visibleWindowsNamed(QStringLiteral("F_RTabelaPrecoEmail"));
        ASSERT_EQ(open.size(), 1);
        bool lookedUp = false;
        openEachLookup(open.first(), [&lookedUp] { lookedUp = true; });
        for (int i = 0; i < 500 && !lookedUp; ++i) spin(10);
        EXPECT_TRUE(lookedUp);
        open.first()->close();

        // A CTRC page of each layout printed to a file.
        TF_Fretes_CTRC* form = window.fretesCtrc();
        ASSERT_NE(form, nullptr);
        while (form->DS_Fretes->canFetchMore({})) form->DS_Fretes->fetchMore({});
        form->RDprint1.setOutput(kevra::textprint::Output::Print);
        for (QPushButton* button : {form->B_ImprimeVarnisco, form->B_ImprimeDornefa}) {
          const QString file = dir.filePath(QStringLiteral("ctrc-%1-%2.prn").arg(round).arg(button->objectName()));
          form->RDprint1.setTarget({file, {}});
          form->DBGrid1->selectRow(0);
          button->click();
          EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
        }
      }
      // No type of Qt's registry points into the library, that the unload would leave dangling.
      const QStringList inside = guest_test::metaTypesInside(libraryBase());
      EXPECT_TRUE(inside.isEmpty()) << inside.join(QStringLiteral(", ")).toStdString();
      plugin.LibExit();
    }
    // Unloaded for good: nothing of the library is mapped, and the loader no longer knows it.
    EXPECT_FALSE(libraryMapped());
    EXPECT_EQ(dlopen(QFile::encodeName(kPlugin).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);

    // The host goes on: its own dialog, a file dialog, a translation, its event loop. Each of
    // these calls into whatever the plug-in might have left in the application.
    ownDialogKeepsItsSize("after the unload");
    EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs), nativeDialogsOff);
    {
      QFileDialog files(&own, QStringLiteral("Host files"), dir.path());
      EXPECT_FALSE(files.testOption(QFileDialog::DontUseNativeDialog));  // the host's to choose
      files.setOption(QFileDialog::DontUseNativeDialog);  // no desktop dialog on a test machine
      files.show();
      QApplication::processEvents();
      files.hide();
    }
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    EXPECT_FALSE(QMetaType::fromName("kevra::NoSuchType").isValid());
    (void)QIcon::fromTheme(QStringLiteral("document-print"));  // Qt's theme icons, kept by name
    {
      // Qt's font cache, which holds the faces the plug-in's forms asked for.
      QLabel label(QStringLiteral("Liberation Sans"));
      label.setFont(QFont(QStringLiteral("Liberation Sans"), 11));
      label.show();
      QApplication::processEvents();
    }
    spin(50);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
