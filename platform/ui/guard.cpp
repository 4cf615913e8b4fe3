#include "platform/ui/guard.h"

#include <stdexcept>

#include "platform/ui/application.h"

namespace kevra::ui {

void abortSilently() { throw SilentAbort(); }

bool runGuarded(const std::function<void()>& action) {
  // A handler may turn the event loop (a dialog it opens, events it processes): the module's
  // code runs until the guard returns, the error dialog's loop over a failure included.
  const Running running;
  try {
    action();
    return true;
  } catch (const SilentAbort&) {
    return false;
  } catch (const std::exception& e) {
    Application::instance().handleException(e);
  } catch (...) {
    Application::instance().handleException(std::runtime_error("Erro desconhecido."));
  }
  return false;
}

}  // namespace kevra::ui
