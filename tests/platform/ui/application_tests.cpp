/*
 * Tests the application object's ownership of widgets, its hidden handle window and the marks that
 * tell whether code is running on the current thread. A Tracked widget appends its object name to
 * the shared vector freed as it dies, so a test reads the order of destruction from there and has
 * to clear it first. The application object is a single instance shared by the tests, so widgets
 * one test leaves owned would still be counted in the next.
 */
#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ui/application.h"

using kevra::ui::Application;

namespace {
std::vector<QString> freed;
struct Tracked : QWidget {
  explicit Tracked(QString name) { setObjectName(std::move(name)); }
  // The name can still be read here: the QObject base that holds it is destroyed only after this
  // body has run.
  ~Tracked() override { freed.push_back(objectName()); }
};
}  // namespace

TEST(ApplicationTest, FreesWhatItStillOwnsNewestFirst) {
  freed.clear();
  auto& app = Application::instance();
  // Drops whatever is already owned, so that the counts below cover this test's widgets alone.
  app.freeOwned();
  auto* a = app.create<Tracked>("a");
  auto* b = app.create<Tracked>("b");
  auto* c = app.create<Tracked>("c");
  EXPECT_TRUE(app.owns(b));
  delete b;  // freed earlier, e.g. by LibExit: forgotten, not freed twice
  EXPECT_EQ(app.ownedCount(), 2);
  app.freeOwned();
  // "b" comes from the explicit delete; freeOwned then takes the rest newest first, "c" before
  // "a".
  EXPECT_EQ(freed, (std::vector<QString>{"b", "c", "a"}));
  EXPECT_EQ(app.ownedCount(), 0);
  (void)a;
  (void)c;
}

TEST(ApplicationTest, ReleaseFreesOnceTheEventLoopRuns) {
  freed.clear();
  auto& app = Application::instance();
  auto* form = app.create<Tracked>("form");
  app.release(form);
  EXPECT_TRUE(freed.empty());
  // Delivers the pending deferred deletes for every receiver, in place of a turn of the event
  // loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(freed, std::vector<QString>{"form"});
  EXPECT_EQ(app.ownedCount(), 0);
}

TEST(ApplicationTest, HandleIsAHiddenWindowCreatedOnDemand) {
  auto& app = Application::instance();
  QWidget* handle = app.handle();
  EXPECT_TRUE(app.hasHandle());
  EXPECT_EQ(app.handle(), handle);
  EXPECT_FALSE(handle->isVisible());
  EXPECT_NE(handle->winId(), 0u);
}

TEST(ApplicationTest, RunningMarksTellWhetherTheModulesCodeRunsAndItsNewestWindow) {
  using kevra::ui::Running;
  EXPECT_FALSE(Running::any());
  auto* lookup = new QWidget;
  {
    QWidget dialog;
    const Running outer(&dialog);
    {
      const Running task;  // no window
      const Running inner(lookup);
      EXPECT_TRUE(Running::any());
      EXPECT_EQ(Running::innermostWindow(), lookup);
      delete lookup;  // a window gone under its mark is skipped
      EXPECT_EQ(Running::innermostWindow(), &dialog);
    }
    EXPECT_EQ(Running::innermostWindow(), &dialog);
    // Another thread sees no mark of this one's, and its own marks count nothing.
    bool seen = true;
    std::thread other([&] {
      const Running there;
      seen = Running::any();
    });
    // Joined before the check, so that the write to seen is complete when it is read.
    other.join();
    EXPECT_FALSE(seen);
    EXPECT_TRUE(Running::any());
  }
  EXPECT_FALSE(Running::any());
  EXPECT_EQ(Running::innermostWindow(), nullptr);
}
