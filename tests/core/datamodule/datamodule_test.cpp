// The data module's creation handler and the translation file beside the executable. This test
// program runs from a folder of its own, since it puts the file beside itself.
#include "core/datamodule/U_Datamodule_Library.h"
#include "platform/ui/message_box.h"
#include "support/modal_test.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

// Creates the data module with a translation file that is absent, holds three languages or one, or
// is really a folder, and checks the state of the localizer afterwards. The module reads the file
// while it is being created, so a test must write and close the file before it calls create(). The
// path is asked from the module itself, so that test and module look in the same place.
class TranslationFile : public ::testing::Test {
protected:
  void TearDown() override {
    // A test leaves a file, an empty folder or nothing at this path. Each call removes one kind
    // and merely returns false for the rest, so the next test starts without a file.
    QFile::remove(path);
    QDir().rmdir(path);
  }
  const QString path = TDataModule_Library::translationFilePath();
};

TEST_F(TranslationFile, LivesBesideTheExecutable) {
  EXPECT_EQ(QFileInfo(path).absolutePath(), QCoreApplication::applicationDirPath());
  EXPECT_EQ(QFileInfo(path).fileName(), "traducaodevexpress.ini");
}

TEST_F(TranslationFile, MissingFileLeavesTheLocalizerInactive) {
  kevra::ui::ScriptedMessageBoxes boxes;
  std::unique_ptr<TDataModule_Library> module(TDataModule_Library::create());
  EXPECT_FALSE(module->Localizer().Active());
  // A missing file is an ordinary case, so the user is told nothing, unlike with an unreadable
  // one.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TranslationFile, TheSecondLanguageOfTheFileIsActivated) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[1033]\nGridNoData=No data\n[1046]\nGridNoData=Sem dados\n[3082]\nGridNoData=Sin datos\n");
  f.close();
  std::unique_ptr<TDataModule_Library> module(TDataModule_Library::create());
  cxLocalizer& localizer = module->Localizer();
  EXPECT_TRUE(localizer.Active());
  // The index counts the file's sections from 0: 1033 is 0, 1046 is 1 and 3082 is 2, so index 1
  // yields "Sem dados".
  EXPECT_EQ(localizer.LanguageIndex(), 1);
  EXPECT_EQ(localizer.Translate("GridNoData", "<none>"), "Sem dados");
  // A key the section lacks gives back the caller's default.
  EXPECT_EQ(localizer.Translate("Other", "<none>"), "<none>");
}

TEST_F(TranslationFile, OneLanguageOnlyIsClampedTo) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[1046]\nGridNoData=Sem dados\n");
  f.close();
  std::unique_ptr<TDataModule_Library> module(TDataModule_Library::create());
  // Index 1 does not exist in a file with one section, so the choice falls back to 0, the last one
  // there is.
  EXPECT_EQ(module->Localizer().LanguageIndex(), 0);
  EXPECT_EQ(module->Localizer().Translate("GridNoData", "<none>"), "Sem dados");
}

TEST_F(TranslationFile, AnUnreadableFileIsShownAndCreationGoesOn) {
  ASSERT_TRUE(QDir().mkdir(path));  // there, but no file to read
  kevra::ui::ScriptedMessageBoxes boxes;
  std::unique_ptr<TDataModule_Library> module(TDataModule_Library::create());
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(module->Localizer().Active());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_THAT(boxes.last().text.toStdString(), HasSubstr("traducaodevexpress.ini"));
  // The alias is set, which shows that creation went on past the failed read.
  EXPECT_EQ(module->Database1().alias(), "Data_Base");
}

}  // namespace
