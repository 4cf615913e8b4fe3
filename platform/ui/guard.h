#pragma once
// Event-handler guard. Every handler of a plug-in form runs inside it: an exception that escapes
// the handler is handed to the application object's exception handler (the error dialog once the
// host has synchronised, a plain error box before that) instead of unwinding into Qt.
//
//   connect(B_Sair, &QPushButton::clicked, this, kevra::ui::guarded(this, &Form::B_SairClick));
//   connect(edit, &QLineEdit::editingFinished, this, kevra::ui::guarded([this] { ... }));
//   kevra::ui::runGuarded([&] { ... });
//
// SilentAbort stops an action without any message: the guard drops it.
#include <QEvent>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace kevra::ui {

// Thrown to abandon an action silently; the guard swallows it and shows nothing.
class SilentAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void abortSilently();

// Runs `action` under a Running mark; an escaped exception goes to Application::handleException,
// SilentAbort is dropped. Returns true when the action ran to its end.
bool runGuarded(const std::function<void()>& action);

namespace detail {
template <class T>
struct CallTraits : CallTraits<decltype(&T::operator())> {};
template <class C, class R, class... A>
struct CallTraits<R (C::*)(A...) const> {
  template <class F>
  static auto wrap(F f) {
    return [f = std::move(f)](A... args) mutable {
      runGuarded([&] { f(std::forward<A>(args)...); });
    };
  }
};
template <class C, class R, class... A>
struct CallTraits<R (C::*)(A...)> : CallTraits<R (C::*)(A...) const> {};
}  // namespace detail

// Wraps a (non-generic) lambda or functor so that its body runs inside the guard. The wrapper
// keeps the functor's parameter list, so Qt matches it against the signal as usual.
template <class F>
auto guarded(F f) {
  return detail::CallTraits<std::decay_t<F>>::wrap(std::move(f));
}

// Wraps a member function of `object` (a form's slot) so that it runs inside the guard.
template <class Obj, class C, class R, class... A>
  requires std::is_base_of_v<C, Obj>
auto guarded(Obj* object, R (C::*slot)(A...)) {
  return [object, slot](A... args) {
    runGuarded([&] { (object->*slot)(std::forward<A>(args)...); });
  };
}

// Mixin for a widget class whose own event handlers (keyPressEvent, showEvent, closeEvent...)
// may throw: every event it receives is processed inside the guard.
template <class Base>
class GuardedEvents : public Base {
 public:
  using Base::Base;

 protected:
  bool event(QEvent* e) override {
    bool handled = false;
    runGuarded([&] { handled = Base::event(e); });
    return handled;
  }
};

}  // namespace kevra::ui
