// The yardstick of the host's start: a bare Qt program that opens one window and runs one pass
// of the event loop, as `kevra_host --smoke` does, and nothing else.
//
// Given the path of the plug-in, it also loads it first (its libraries, its load-time units and
// the shared forms its start-up creates) and calls LibExit before it ends: the part of the
// host's start that the plug-in's own load accounts for, without the database or the host's
// window contents.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  void* plugin = nullptr;
  if (argc > 1) {
    plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
      std::fprintf(stderr, "bare_qt_window: %s\n", dlerror());
      return 1;
    }
  }
  QMainWindow window;
  window.setCentralWidget(new QLabel(QStringLiteral("KEVRA ERP")));
  window.resize(800, 600);
  window.show();
  QApplication::processEvents();
  if (plugin) {
    auto libExit = reinterpret_cast<int (*)()>(dlsym(plugin, "LibExit"));
    if (!libExit) return 1;
    libExit();
  }
  return 0;
}
