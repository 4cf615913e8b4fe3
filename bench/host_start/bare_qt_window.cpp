// The yardstick of the host's start: a bare Qt program that opens one window and runs one pass
// of the event loop, as `kevra_host --smoke` does, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QLabel(QStringLiteral("KEVRA ERP")));
  window.resize(800, 600);
  window.show();
  QApplication::processEvents();
  return 0;
}
