// The plug-in in a host written apart from this project: a plain Qt program that knows the
// library only by its file and its exports. It links no code of the project's (its database is
// made by a program of its own, beforehand), so nothing the project's own host registers in Qt
// hides what the library leaves behind. It loads the library with dlopen(RTLD_NOW | RTLD_LOCAL),
// lets it log in by itself (no DBSync: the login settings of the environment), uses its windows
// as a user would, calls LibExit, unloads it and goes on. Each case runs in a process of its own
// (ctest runs this program once per case), since what a case looks for is what one process keeps.
// LibExit answers by its return value: 0 released, 1 refused while one of the library's loops
// runs, 2 refused on another thread than the QApplication's; the reason goes to Qt's warnings.
#include "library_traces.h"
#include "modal_answers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaType>
#include <QPixmapCache>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using guest_test::ModalAnswers;
using guest_test::spin;
using guest_test::visibleWindowsNamed;
using ::testing::HasSubstr;

namespace {

const char kPluginPath[] = KEVRA_PLUGIN_PATH;
constexpr std::int32_t kReleased = 0;
constexpr std::int32_t kInUse = 1;
constexpr std::int32_t kOtherThread = 2;

// The host's QApplication: main makes it; a case may end it and make another.
int hostArgc = 0;
char** hostArgv = nullptr;
std::unique_ptr<QApplication> application;

// How many pixmaps Qt's pixmap cache holds. Qt tells no count; its keys are numbered from a free
// list, so with the holes filled by a batch of probes the highest number a probe gets, less the
// batch, is the number of entries. (A key's number is read from the key's data as Qt lays it
// out: a validity flag, then the number.)
int pixmapCacheEntries() {
  struct KeyData {
    bool isValid;
    int key;
    int ref;
  };
  constexpr int kProbes = 512;
  QPixmap probe(1, 1);
  probe.fill(Qt::black);
  std::vector<QPixmapCache::Key> keys;
  int highest = 0;
  for (int i = 0; i < kProbes; ++i) {
    keys.push_back(QPixmapCache::insert(probe));
    highest = std::max(highest, (*reinterpret_cast<KeyData* const*>(&keys.back()))->key);
  }
  for (const QPixmapCache::Key& key : keys) QPixmapCache::remove(key);
  return highest - kProbes;
}

// The library's warnings ("kevra: ..." in Qt's messages) while it lives, the last first.
class LibraryWarnings {
 public:
  LibraryWarnings() {
    current = this;
    previous_ = qInstallMessageHandler(&LibraryWarnings::handle);
  }
  ~LibraryWarnings() {
    qInstallMessageHandler(previous_);
    current = nullptr;
  }
  std::string last() const { return texts_.empty() ? std::string() : texts_.back(); }
  std::size_t count() const { return texts_.size(); }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (current && message.startsWith(QLatin1String("kevra:"))) {
      current->texts_.push_back(message.toStdString());
      return;
    }
    if (current && current->previous_) current->previous_(type, context, message);
  }
  static inline LibraryWarnings* current = nullptr;
  QtMessageHandler previous_ = nullptr;
  std::vector<std::string> texts_;
};
const char kAlignmentType[] = "QFlags<Qt::AlignmentFlag>";

bool libraryMapped() { return guest_test::libraryMapped(QString::fromLocal8Bit(kPluginPath)); }

bool libraryKnownToTheLoader() {
  bool known = false;
  for (const QByteArray& path :
       {QByteArray(kPluginPath), QFile::encodeName(guest_test::coreOf(QString::fromLocal8Bit(kPluginPath)))}) {
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    known = known || handle != nullptr;
  }
  return known;
}

// The GUI thread's events run until the library is unmapped (a minute at most).
bool spinUntilUnmapped() {
  for (int i = 0; i < 6000 && libraryMapped(); ++i) spin(10);
  return !libraryMapped();
}

void saveScreenshot(QWidget* window, const QString& name) {
  const QImage image = window->grab().toImage();
  const QString folder = qEnvironmentVariable("KEVRA_TEST_OUTPUT");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  image.save(QDir(folder).filePath(QStringLiteral("third_party_host_%1.png").arg(name)));
}

// The library as this host knows it: its file and the exports it calls.
class Plugin {
 public:
  Plugin() {
    handle_ = dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    libExit_ = reinterpret_cast<std::int32_t (*)()>(dlsym(handle_, "LibExit"));
    priceTable_ = reinterpret_cast<void (*)(std::int32_t, std::uint8_t)>(dlsym(handle_, "Ex_F_RTabelaPrecoEmail"));
    if (!libExit_ || !priceTable_) throw std::runtime_error("the library lacks its exports");
  }
  ~Plugin() { unload(); }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  std::int32_t LibExit() const { return libExit_(); }
  void Ex_F_RTabelaPrecoEmail(bool modal) const { priceTable_(0, modal ? 1 : 0); }
  // The address the loader mapped the library at.
  const void* base() const {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(libExit_), &info) != 0 ? info.dli_fbase : nullptr;
  }
  void unload() {
    if (!handle_) return;
    EXPECT_EQ(dlclose(handle_), 0) << dlerror();
    handle_ = nullptr;
  }

 private:
  void* handle_ = nullptr;
  std::int32_t (*libExit_)() = nullptr;
  void (*priceTable_)(std::int32_t, std::uint8_t) = nullptr;
};

// The database the library logs in to by itself, made by a program of the project's in a
// process of its own, and the login settings that name it.
class ThirdPartyHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    const QString file = folder->filePath(QStringLiteral("erp.db"));
    QProcess seed;
    seed.start(QStringLiteral(KEVRA_DATABASE_SEED), {file});
    ASSERT_TRUE(seed.waitForFinished(120000));
    ASSERT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().toStdString();
    qputenv("KEVRA_DB_SERVER", QFile::encodeName(file));
    qputenv("KEVRA_DB_ADMIN_USER", seed.readAllStandardOutput().trimmed());
    qputenv("KEVRA_DB_ADMIN_PASSWORD", "demo-password");
    qputenv("KEVRA_DB_ROLE_PASSWORD", "KEVRAROLE0123456789ABCDEFGHIJ");
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  static QTemporaryDir* folder;
};
QTemporaryDir* ThirdPartyHost::folder = nullptr;

// Calls an export the way a host does, with what it raises made a failure of the test.
void call(const char* what, const std::function<void()>& exportCall) {
  try {
    exportCall();
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": " << e.what();
  }
}

QDialog* asDialog(QWidget* w) { return static_cast<QDialog*>(w); }

// In a word-search lookup: an upper-case search for the rows whose field holds `text`, the
// grid's rows painted, then the lookup closed (unless the search found one row, which closes it).
void searchUpperCaseAndClose(QWidget* lookup, const QString& text, const QString& screenshot) {
  auto* word = lookup->findChild<QLineEdit*>(QStringLiteral("Word_Search"));
  auto* upper = lookup->findChild<QRadioButton*>(QStringLiteral("RadioMaiuscula"));
  auto* find = lookup->findChild<QToolButton*>(QStringLiteral("B_Localiza"));
  auto* grid = lookup->findChild<QTableView*>(QStringLiteral("DBGrid1"));
  auto* how = lookup->findChild<QComboBox*>(QStringLiteral("ComboBox2"));
  ASSERT_TRUE(word && upper && find && grid && how);
  EXPECT_GT(grid->model()->rowCount(), 0);
  saveScreenshot(lookup, screenshot + QStringLiteral("_before_search"));
  upper->setChecked(true);
  how->setCurrentIndex(how->findText(QStringLiteral("Contendo")));
  word->setText(text);
  find->click();
  if (lookup->isVisible()) {
    saveScreenshot(lookup, screenshot);
    asDialog(lookup)->reject();
  }
}

// The non-modal price-table dialog, opened through the export (it stays open after the call).
QWidget* openPriceTable(const Plugin& plugin) {
  call("Ex_F_RTabelaPrecoEmail", [&] { plugin.Ex_F_RTabelaPrecoEmail(false); });
  const QList<QWidget*> open = visibleWindowsNamed(QStringLiteral("F_RTabelaPrecoEmail"));
  EXPECT_EQ(open.size(), 1);
  return open.isEmpty() ? nullptr : open.first();
}

// From the non-modal price-table dialog, one of its lookups (its loop runs inside the click),
// then the dialog closed.
void lookUpFromPriceTable(const Plugin& plugin, const char* button) {
  QWidget* dialog = openPriceTable(plugin);
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QToolButton*>(QLatin1String(button))->click();
  dialog->close();
}

// Every window the library shows from the price-table export: the dialog modal and not, each of
// its lookups with an upper-case word search, its preview, the print dialog and its sending
// (each message and error on the way answered as a user would).
void useEveryWindow(const Plugin& plugin, ModalAnswers& answers) {
  int lookups = 0;
  answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&lookups](QWidget* lookup) {
    ++lookups;
    searchUpperCaseAndClose(lookup, QStringLiteral("a"), QStringLiteral("lookup_%1").arg(lookups));
  });
  answers.on(QStringLiteral("F_RTabelaPrecoEmail"), [](QWidget* dialog) {
    guest_test::openEachLookup(dialog, [dialog] { asDialog(dialog)->reject(); });
  });
  call("Ex_F_RTabelaPrecoEmail (modal)", [&] { plugin.Ex_F_RTabelaPrecoEmail(true); });
  EXPECT_EQ(lookups, 4);

  QWidget* dialog = openPriceTable(plugin);
  ASSERT_NE(dialog, nullptr);
  for (const char* button : {"b_pesquisaEquipe", "b_pesquisaUnidades", "b_pesquisaLinha", "b_pesquisaTabela",
                             "B_Visualiza", "B_Imprime", "B_Envia"}) {
    auto* b = dialog->findChild<QToolButton*>(QLatin1String(button));
    EXPECT_NE(b, nullptr) << button;
    if (b) b->click();
    spin(20);
  }
  EXPECT_EQ(lookups, 8);
  EXPECT_TRUE(answers.seen().contains(QStringLiteral("TF_Preview"))) << answers.seen().join(", ").toStdString();
  saveScreenshot(dialog, QStringLiteral("price_table"));
  dialog->close();
}

void libExitAndUnload(Plugin& plugin) {
  EXPECT_EQ(plugin.LibExit(), kReleased);
  plugin.unload();
  EXPECT_FALSE(libraryMapped());
  EXPECT_FALSE(libraryKnownToTheLoader());
}

TEST_F(ThirdPartyHost, ShowsAlignmentDataOfItsOwnAfterTheUnload) {
  // This host has never put an alignment into a model: the library's grids are the first.
  ASSERT_FALSE(QMetaType::fromName(kAlignmentType).isValid());
  {
    Plugin plugin;
    ModalAnswers answers;
    int lookups = 0;
    answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&lookups](QWidget* lookup) {
      ++lookups;
      saveScreenshot(lookup, QStringLiteral("alignment_lookup"));  // numbers painted right-aligned
      asDialog(lookup)->reject();
    });
    lookUpFromPriceTable(plugin, "b_pesquisaEquipe");  // numeric codes
    EXPECT_EQ(lookups, 1);
    // The lookup's grid has asked for its numbers' alignment (Qt's view registers the type then).
    EXPECT_TRUE(QMetaType::fromName(kAlignmentType).isValid());
    libExitAndUnload(plugin);
  }
  // Qt's registry, and a model of the host's own with right-aligned numbers, painted.
  QStandardItemModel model(3, 2);
  for (int row = 0; row < 3; ++row) {
    auto* item = new QStandardItem(QString::number(row * 1000));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.setItem(row, 0, item);
  }
  QTableView view;
  view.setModel(&model);
  view.resize(300, 200);
  view.show();
  saveScreenshot(&view, QStringLiteral("host_model_after_unload"));
  const QMetaType alignment = QMetaType::fromName(kAlignmentType);
  ASSERT_TRUE(alignment.isValid());
  EXPECT_EQ(alignment, QMetaType::fromType<Qt::Alignment>());
  EXPECT_EQ(model.item(0)->textAlignment(), Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(ThirdPartyHost, AfterEveryWindowNoMetaTypeResourceOrTranslatorOfTheLibraryStays) {
  const QStringList resourcesBefore = QDir(QStringLiteral(":/")).entryList();
  const QString qtTextBefore = QCoreApplication::translate("QPrintDialog", "Print");
  {
    Plugin plugin;
    ModalAnswers answers;
    useEveryWindow(plugin, answers);
    const QStringList inside = guest_test::metaTypesInside(plugin.base());
    EXPECT_TRUE(inside.isEmpty()) << inside.join(QStringLiteral(", ")).toStdString();
    libExitAndUnload(plugin);
  }
  EXPECT_EQ(QDir(QStringLiteral(":/")).entryList(), resourcesBefore);
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), qtTextBefore);
  // The host goes on with windows of its own, fonts and events.
  QDialog own;
  own.setWindowTitle(QStringLiteral("Host"));
  own.show();
  spin(50);
  saveScreenshot(&own, QStringLiteral("own_dialog_after_unload"));
}

TEST_F(ThirdPartyHost, OwnLoginUpperCaseSearchThenUnloadsForGoodAndLoadsAgain) {
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    Plugin plugin;
    ModalAnswers answers;
    int searched = 0;
    answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&](QWidget* lookup) {
      ++searched;
      searchUpperCaseAndClose(lookup, QStringLiteral("a"), QStringLiteral("search_load_%1").arg(load));
    });
    lookUpFromPriceTable(plugin, "b_pesquisaTabela");
    EXPECT_EQ(searched, 1);
    libExitAndUnload(plugin);
  }
}

TEST_F(ThirdPartyHost, LibExitFromATimerInsideTheLookupsLoopIsRefusedUntilTheLoopReturns) {
  Plugin plugin;
  ModalAnswers answers;
  LibraryWarnings warnings;
  // The host's timer (ModalAnswers') fires inside one of the plug-in's loops and calls LibExit
  // there: what it returns, and the reason the library gives.
  std::vector<std::pair<std::int32_t, std::string>> refusals;
  const auto libExitInsideTheLoop = [&] {
    const std::int32_t result = plugin.LibExit();
    refusals.emplace_back(result, warnings.last());
  };
  // The lookup's loop, from the non-modal dialog's button: the lookup still works afterwards.
  answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&](QWidget* lookup) {
    libExitInsideTheLoop();
    searchUpperCaseAndClose(lookup, QStringLiteral("a"), QStringLiteral("lookup_after_refused_libexit"));
  });
  lookUpFromPriceTable(plugin, "b_pesquisaEquipe");
  // The modal dialog's loop, inside the export that opened it.
  answers.on(QStringLiteral("F_RTabelaPrecoEmail"), [&](QWidget* dialog) {
    libExitInsideTheLoop();
    asDialog(dialog)->reject();
  });
  call("Ex_F_RTabelaPrecoEmail (modal)", [&] { plugin.Ex_F_RTabelaPrecoEmail(true); });

  ASSERT_EQ(refusals.size(), 2u);
  for (const auto& [result, text] : refusals) {
    EXPECT_EQ(result, kInUse);
    EXPECT_THAT(text, HasSubstr("LibExit"));
    EXPECT_THAT(text, HasSubstr("Nada foi liberado"));
  }
  EXPECT_THAT(refusals[0].second, HasSubstr("\"Pesquisa\""));
  EXPECT_THAT(refusals[1].second, HasSubstr("\"Envio Tabela de Preço\""));
  // Once the loops have returned, LibExit releases the library, and the unload unmaps it.
  libExitAndUnload(plugin);
}

TEST_F(ThirdPartyHost, TheRefusalNamesThePluginsWindowNotTheHostsBoxOverIt) {
  Plugin plugin;
  ModalAnswers answers;
  LibraryWarnings warnings;
  std::optional<std::int32_t> insideTheHostsBox;
  // Over the lookup, a box of the host's own, from whose loop the host calls LibExit.
  answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&](QWidget* lookup) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Caixa do host"), QStringLiteral("Aviso do host"),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("host_box"));
    QTimer::singleShot(30, &box, [&] {
      insideTheHostsBox = plugin.LibExit();
      box.accept();
    });
    box.exec();
    asDialog(lookup)->reject();
  });
  lookUpFromPriceTable(plugin, "b_pesquisaEquipe");
  EXPECT_EQ(insideTheHostsBox, kInUse);
  EXPECT_THAT(warnings.last(), HasSubstr("\"Pesquisa\""));
  EXPECT_THAT(warnings.last(), ::testing::Not(HasSubstr("Caixa do host")));
  libExitAndUnload(plugin);
}

TEST_F(ThirdPartyHost, LibExitInsideTheHostsOwnModalLoopIsNotRefused) {
  Plugin plugin;
  QDialog own;
  own.setWindowTitle(QStringLiteral("Host"));
  std::optional<std::int32_t> result;
  QTimer::singleShot(30, &own, [&] {
    result = plugin.LibExit();
    own.accept();
  });
  own.exec();
  EXPECT_EQ(result, kReleased);
  plugin.unload();
  EXPECT_FALSE(libraryMapped());
}

TEST_F(ThirdPartyHost, LibExitFromAnotherThreadIsRefusedAndChangesNothing) {
  Plugin plugin;
  LibraryWarnings warnings;
  ModalAnswers answers;
  int lookups = 0;
  answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&](QWidget* lookup) {
    ++lookups;
    asDialog(lookup)->reject();
  });
  QWidget* dialog = openPriceTable(plugin);
  ASSERT_NE(dialog, nullptr);
  std::int32_t fromTheThread = -1;
  std::thread other([&] { fromTheThread = plugin.LibExit(); });
  other.join();
  EXPECT_EQ(fromTheThread, kOtherThread);
  EXPECT_THAT(warnings.last(), HasSubstr("thread"));
  // Nothing changed: the dialog still opens its lookup; then the GUI thread's LibExit releases.
  spin(20);
  dialog->findChild<QToolButton*>(QStringLiteral("b_pesquisaEquipe"))->click();
  EXPECT_EQ(lookups, 1);
  dialog->close();
  libExitAndUnload(plugin);
}

TEST_F(ThirdPartyHost, ADialogLeftOpenAfterLibExitSaysTheLibraryIsFinished) {
  Plugin plugin;
  ModalAnswers answers;
  QString told;
  answers.on(QStringLiteral("QMessageBox"), [&](QWidget* box) {
    told = static_cast<QMessageBox*>(box)->text();
    saveScreenshot(box, QStringLiteral("dialog_after_libexit"));
    static_cast<QMessageBox*>(box)->accept();
  });
  QWidget* dialog = openPriceTable(plugin);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(plugin.LibExit(), kReleased);
  // The dialog stays with the application object until the unload; its buttons still answer.
  dialog->findChild<QToolButton*>(QStringLiteral("b_pesquisaEquipe"))->click();
  spin(20);
  EXPECT_THAT(told.toStdString(), HasSubstr("finalizada por LibExit"));
  EXPECT_THAT(told.toStdString(), ::testing::Not(HasSubstr("Data_Base")));
  dialog->close();
  // Once it is closed, LibExit again frees what it left; the library stays the host's to unload.
  EXPECT_EQ(plugin.LibExit(), kReleased);
  EXPECT_TRUE(libraryMapped());
  plugin.unload();
  EXPECT_FALSE(libraryMapped());
}

// After LibExit every button of the dialog left open answers with the box that says the library
// is finished, and with nothing else: no lookup, preview, print dialog or send. That box is a
// loop of the library's: LibExit from a host timer inside it is refused, and accepted once it
// is closed. The unload then leaves the host nothing to return into.
TEST_F(ThirdPartyHost, AfterLibExitTheDialogLeftOpenOpensOnlyTheFinishedBoxWhereLibExitIsRefused) {
  std::vector<std::int32_t> insideTheBox;
  {
    Plugin plugin;
    LibraryWarnings warnings;
    ModalAnswers answers;
    answers.on(QStringLiteral("QMessageBox"), [&](QWidget* box) {
      EXPECT_THAT(static_cast<QMessageBox*>(box)->text().toStdString(), HasSubstr("finalizada por LibExit"));
      insideTheBox.push_back(plugin.LibExit());
      static_cast<QMessageBox*>(box)->accept();
    });
    QWidget* dialog = openPriceTable(plugin);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(plugin.LibExit(), kReleased);
    const QStringList buttons = {"b_pesquisaEquipe", "b_pesquisaUnidades", "b_pesquisaLinha", "b_pesquisaTabela",
                                 "B_Visualiza", "B_Imprime", "B_Envia"};
    for (const QString& name : buttons) {
      SCOPED_TRACE(name.toStdString());
      auto* button = dialog->findChild<QToolButton*>(name);
      ASSERT_NE(button, nullptr);
      button->click();
      spin(20);
    }
    QStringList boxes, others;
    for (const QString& seen : answers.seen()) (seen == QLatin1String("QMessageBox") ? boxes : others) << seen;
    EXPECT_TRUE(others.isEmpty()) << others.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(boxes.size(), buttons.size());
    ASSERT_EQ(insideTheBox.size(), std::size_t(buttons.size()));
    for (const std::int32_t result : insideTheBox) EXPECT_EQ(result, kInUse);
    EXPECT_THAT(warnings.last(), HasSubstr("Nada foi liberado"));
    // Closed, the box runs no more: LibExit is accepted (the dialog stays open), and the host
    // unloads: the dialog goes with the library.
    EXPECT_EQ(plugin.LibExit(), kReleased);
    saveScreenshot(dialog, QStringLiteral("dialog_left_open_after_libexit"));
    const QPointer<QWidget> leftOpen(dialog);
    plugin.unload();
    EXPECT_TRUE(leftOpen.isNull());
    EXPECT_FALSE(libraryMapped());
  }
  // The host goes on.
  QDialog own;
  own.show();
  spin(50);
  own.close();
}

// The host's unload of the library on a thread of its own (dlclose from a std::thread, while the
// GUI thread waits for it), after a LibExit that returned 0 or without one, then the host going
// on: no widget deleted and no timer stopped off the GUI thread (Qt would say so in its
// warnings); the library's windows closed and freed on the GUI thread once its events run, the
// library unmapped then, and a later load a fresh one.
enum class BeforeTheUnload { NoUse, ALookup, TheDialogLeftOpen, AThreadUsedBefore };

// A thread of the host's that runs what it is given, one task at a time, until it is destroyed.
class HostThread {
 public:
  HostThread() : thread_([this] { run(); }) {}
  ~HostThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Runs `task` on the thread and waits for it.
  void run(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    task_ = std::move(task);
    wake_.notify_all();
    wake_.wait(lock, [this] { return !task_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || task_; });
      if (!task_) return;
      task_();
      task_ = nullptr;
      wake_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::function<void()> task_;
  bool stop_ = false;
  std::thread thread_;
};

// Every message Qt gives while it lives that says an object was used from the wrong thread.
class ThreadWarnings {
 public:
  ThreadWarnings() {
    current = this;
    previous_ = qInstallMessageHandler(&ThreadWarnings::handle);
  }
  ~ThreadWarnings() {
    qInstallMessageHandler(previous_);
    current = nullptr;
  }
  QStringList texts() const { return texts_; }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (current && (message.contains(QLatin1String("thread"), Qt::CaseInsensitive) &&
                    !message.startsWith(QLatin1String("kevra:"))))
      current->texts_ << message;
    if (current && current->previous_) current->previous_(type, context, message);
  }
  static inline ThreadWarnings* current = nullptr;
  QtMessageHandler previous_ = nullptr;
  QStringList texts_;
};

void unloadFromAWorkerThread(BeforeTheUnload before, bool libExitFirst = true) {
  ThreadWarnings warnings;
  HostThread worker;
  QPointer<QWidget> leftOpen;
  {
    auto plugin = std::make_unique<Plugin>();
    ModalAnswers answers;
    int lookups = 0;
    answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&](QWidget* lookup) {
      ++lookups;
      searchUpperCaseAndClose(lookup, QStringLiteral("a"), QStringLiteral("lookup_before_unload_on_a_thread"));
    });
    switch (before) {
      case BeforeTheUnload::NoUse: break;
      case BeforeTheUnload::ALookup:
        lookUpFromPriceTable(*plugin, "b_pesquisaUnidades");
        EXPECT_EQ(lookups, 1);
        break;
      case BeforeTheUnload::TheDialogLeftOpen:
        leftOpen = openPriceTable(*plugin);
        ASSERT_TRUE(leftOpen);
        leftOpen->findChild<QToolButton*>(QStringLiteral("b_pesquisaEquipe"))->click();
        EXPECT_EQ(lookups, 1);
        break;
      case BeforeTheUnload::AThreadUsedBefore: {
        lookUpFromPriceTable(*plugin, "b_pesquisaLinha");
        // The thread that will unload calls the exports first: refused there.
        std::int32_t fromTheThread = -1;
        std::string raised;
        worker.run([&] {
          fromTheThread = plugin->LibExit();
          try {
            plugin->Ex_F_RTabelaPrecoEmail(false);
          } catch (const std::exception& e) {
            raised = e.what();
          }
        });
        EXPECT_EQ(fromTheThread, kOtherThread);
        EXPECT_THAT(raised, HasSubstr("thread"));
        break;
      }
    }
    spin(20);
    if (leftOpen) saveScreenshot(leftOpen, QStringLiteral("dialog_before_the_unload_on_a_thread"));
    if (libExitFirst) {
      EXPECT_EQ(plugin->LibExit(), kReleased);
    }
    worker.run([&] { plugin.reset(); });
  }
  // The GUI thread goes on (its timers, a window of its own, the focus moving): the library's
  // release runs there, then the library lets itself go.
  QDialog own;
  own.setWindowTitle(QStringLiteral("Host"));
  auto* edit = new QLineEdit(&own);
  own.show();
  edit->setFocus();
  EXPECT_TRUE(spinUntilUnmapped());
  EXPECT_FALSE(libraryKnownToTheLoader());
  EXPECT_TRUE(leftOpen.isNull());
  own.activateWindow();
  spin(50);
  EXPECT_TRUE(warnings.texts().isEmpty()) << warnings.texts().join(QStringLiteral("\n")).toStdString();
  // A later load is a fresh library: its dialog and a lookup, LibExit and the unload.
  Plugin again;
  ModalAnswers answers;
  int lookups = 0;
  answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&](QWidget* lookup) {
    ++lookups;
    asDialog(lookup)->reject();
  });
  lookUpFromPriceTable(again, "b_pesquisaEquipe");
  EXPECT_EQ(lookups, 1);
  libExitAndUnload(again);
}

TEST_F(ThirdPartyHost, UnloadOnAWorkerThreadAfterLibExitWithoutUse) {
  unloadFromAWorkerThread(BeforeTheUnload::NoUse);
}
TEST_F(ThirdPartyHost, UnloadOnAWorkerThreadAfterLibExitAndALookup) {
  unloadFromAWorkerThread(BeforeTheUnload::ALookup);
}
TEST_F(ThirdPartyHost, UnloadOnAWorkerThreadAfterLibExitWithTheDialogLeftOpen) {
  unloadFromAWorkerThread(BeforeTheUnload::TheDialogLeftOpen);
}
TEST_F(ThirdPartyHost, UnloadOnAWorkerThreadAfterLibExitOnAThreadUsedBefore) {
  unloadFromAWorkerThread(BeforeTheUnload::AThreadUsedBefore);
}
TEST_F(ThirdPartyHost, UnloadOnAWorkerThreadWithoutLibExitWithoutUse) {
  unloadFromAWorkerThread(BeforeTheUnload::NoUse, false);
}
TEST_F(ThirdPartyHost, UnloadOnAWorkerThreadWithoutLibExitWithTheDialogLeftOpen) {
  unloadFromAWorkerThread(BeforeTheUnload::TheDialogLeftOpen, false);
}

// The host ends its QApplication with the plug-in's dialog open (its post routine releases the
// library), makes another or not, and only then calls the exports and unloads.
TEST_F(ThirdPartyHost, AfterTheQApplicationEndedExportsSaySoAndLibExitAndTheUnloadWork) {
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "with a second QApplication" : "without a QApplication");
    if (!application) application = std::make_unique<QApplication>(hostArgc, hostArgv);
    Plugin plugin;
    {
      ModalAnswers answers;
      answers.on(QStringLiteral("TF_PesquisaGlobal5"), [](QWidget* lookup) { asDialog(lookup)->reject(); });
      QWidget* dialog = openPriceTable(plugin);
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QToolButton*>(QStringLiteral("b_pesquisaEquipe"))->click();
    }
    application.reset();
    if (second) application = std::make_unique<QApplication>(hostArgc, hostArgv);
    if (second) {
      try {
        plugin.Ex_F_RTabelaPrecoEmail(false);
        ADD_FAILURE() << "the export ran after the end of the QApplication";
      } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("QApplication do host terminou"));
      }
    }
    EXPECT_EQ(plugin.LibExit(), kReleased);
    plugin.unload();
    EXPECT_FALSE(libraryMapped());
  }
  // The host goes on with a window of its own.
  QDialog own;
  own.show();
  spin(20);
}

TEST_F(ThirdPartyHost, ItsIconsLeaveNothingInQtsPixmapCacheCycleAfterCycle) {
  const auto cycle = [] {
    Plugin plugin;
    ModalAnswers answers;
    answers.on(QStringLiteral("F_RTabelaPrecoEmail"), [](QWidget* dialog) {
      guest_test::openEachLookup(dialog, [dialog] { asDialog(dialog)->reject(); });
    });
    call("Ex_F_RTabelaPrecoEmail (modal)", [&] { plugin.Ex_F_RTabelaPrecoEmail(true); });
    QWidget* dialog = openPriceTable(plugin);
    ASSERT_NE(dialog, nullptr);
    (void)dialog->grab();  // every tool button painted
    dialog->close();
    libExitAndUnload(plugin);
  };
  // The first cycles leave what Qt keeps of its own for any program: its style's pieces, one per
  // size and state painted, a few more or less as the timing of hover and focus goes (up to 16
  // over the cycles on a loaded machine under the sanitizers). Icons that left their renders
  // behind would add 8 with every cycle, with Qt's own engine as with ours.
  constexpr int kCycles = 10;
  cycle();
  cycle();
  const int before = pixmapCacheEntries();
  for (int i = 0; i < kCycles && !HasFailure(); ++i) cycle();
  EXPECT_LT(pixmapCacheEntries() - before, 4 * kCycles) << "grew by " << pixmapCacheEntries() - before;
}

TEST_F(ThirdPartyHost, TwentyLoadUseUnloadCycles) {
  for (int cycle = 1; cycle <= 20; ++cycle) {
    SCOPED_TRACE(cycle);
    Plugin plugin;
    ModalAnswers answers;
    int lookups = 0;
    answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&](QWidget* lookup) {
      ++lookups;
      searchUpperCaseAndClose(lookup, QStringLiteral("a"), QStringLiteral("cycle"));
    });
    answers.on(QStringLiteral("F_RTabelaPrecoEmail"), [](QWidget* dialog) {
      guest_test::openEachLookup(dialog, [dialog] { asDialog(dialog)->reject(); });
    });
    call("Ex_F_RTabelaPrecoEmail (modal)", [&] { plugin.Ex_F_RTabelaPrecoEmail(true); });
    lookUpFromPriceTable(plugin, "b_pesquisaLinha");
    EXPECT_EQ(lookups, 5);
    libExitAndUnload(plugin);
    if (HasFailure()) break;
  }
}

// The heap in use (malloc's arenas and its own maps) and the resident set, in KiB.
struct Memory {
  std::size_t heap = 0;
  std::size_t resident = 0;
};
Memory memoryNow() {
  Memory m;
  const struct mallinfo2 info = mallinfo2();
  m.heap = (info.uordblks + info.hblkhd) / 1024;
  QFile status(QStringLiteral("/proc/self/statm"));
  if (status.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> fields = status.readAll().split(' ');
    if (fields.size() > 1) m.resident = fields[1].toULongLong() * std::size_t(sysconf(_SC_PAGESIZE)) / 1024;
  }
  return m;
}

// Load after load with the library's own login, its dialog and one lookup each: whatever a load
// makes goes with its unload (the rows' memory of its queries among it). The heap after the
// last cycle is compared with the heap once the first cycles have filled what Qt keeps for any
// program. KEVRA_TEST_CYCLES sets the number of cycles (the figures go to the test's output).
TEST_F(ThirdPartyHost, NothingGrowsFromLoadToLoad) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: malloc's figures say nothing here";
#endif
  const int cycles = std::max(40, qEnvironmentVariableIntValue("KEVRA_TEST_CYCLES"));
  const int settled = std::min(100, cycles / 4);
  Memory first;
  for (int cycle = 1; cycle <= cycles && !HasFailure(); ++cycle) {
    {
      Plugin plugin;
      ModalAnswers answers;
      int lookups = 0;
      answers.on(QStringLiteral("TF_PesquisaGlobal5"), [&](QWidget* lookup) {
        ++lookups;
        asDialog(lookup)->reject();
      });
      lookUpFromPriceTable(plugin, "b_pesquisaUnidades");
      EXPECT_EQ(lookups, 1);
      libExitAndUnload(plugin);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    if (cycle == settled) first = memoryNow();
  }
  const Memory last = memoryNow();
  std::printf("heap after cycle %d: %zu KiB, after cycle %d: %zu KiB; resident: %zu KiB, %zu KiB\n", settled,
              first.heap, cycles, last.heap, first.resident, last.resident);
  // A load's leftovers, if any, would add up cycle after cycle (one block of rows' memory alone
  // is 72 KiB); what Qt keeps of its own for any program does not grow past the first cycles.
  EXPECT_LE(last.heap, first.heap + first.heap / 10) << "after " << cycles - settled << " cycles more";
}

}  // namespace

int main(int argc, char** argv) {
  hostArgc = argc;
  hostArgv = argv;
  application = std::make_unique<QApplication>(hostArgc, hostArgv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  application.reset();
  return result;
}
