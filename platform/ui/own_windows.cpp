#include "platform/ui/own_windows.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

#include <dlfcn.h>

#include <typeinfo>

namespace kevra::ui {
namespace {

// The mark's value is an address inside this module, so that the host's copy of this code and
// the plug-in's never take each other's marks for their own.
constexpr char kOwnerProperty[] = "kevra_own_window";
const char ownerTag = 0;

quintptr ownerValue() { return reinterpret_cast<quintptr>(&ownerTag); }

const void* moduleOf(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

const void* thisModule() {
  static const void* const base = moduleOf(&ownerTag);
  return base;
}

bool isOwnClass(const QWidget* widget) {
  // The type information of a class lives in the module that compiles the class (the plug-in
  // exports none of its symbols, so no other module's copy stands in for it).
  const void* module = moduleOf(&typeid(*widget));
  return module != nullptr && module == thisModule();
}

}  // namespace

void installApplicationFilter(std::unique_ptr<QObject>& slot, std::unique_ptr<QObject> filter) {
  QCoreApplication* app = QCoreApplication::instance();
  if (slot || !app) return;
  slot = std::move(filter);
  app->installEventFilter(slot.get());
}

void removeApplicationFilter(std::unique_ptr<QObject>& slot) {
  if (!slot) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    (void)slot.release();
    return;
  }
  app->removeEventFilter(slot.get());
  slot.reset();
}

void markOwnWindow(QWidget* window) {
  if (window) window->setProperty(kOwnerProperty, QVariant::fromValue(ownerValue()));
}

bool isOwnWindow(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w->property(kOwnerProperty).value<quintptr>() == ownerValue() || isOwnClass(w)) return true;
  }
  return false;
}

}  // namespace kevra::ui
