// Built only under ThreadSanitizer: a race that the program's own code could make, between a
// thread of its own and a call that QtHost::RunOnMainThread runs on the main thread under
// Qt's event loop (the way the serial component's events reach the handlers). Its test passes
// only when TSan reports it with the project's suppression file in force: the entries for
// Qt's own hand-offs must not hide a race in what the program does.
#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <thread>

#include "gui/qthost.h"
#include "gui/runtimedir.h"

namespace {

int counter = 0;

__attribute__((noinline)) void RacedThroughTheMainThread() {
  for (int i = 0; i < 100000; ++i) counter = counter + 2;
}

__attribute__((noinline)) void RacedOnAThreadOfItsOwn() {
  for (int i = 0; i < 100000; ++i) counter = counter + 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ProvideRuntimeDir();
  QApplication app(argc, argv);
  QtHost host;
  std::atomic<bool> returned{false};
  std::thread other(RacedOnAThreadOfItsOwn);
  std::thread worker([&] {
    host.RunOnMainThread(RacedThroughTheMainThread);
    returned = true;
  });
  QElapsedTimer clock;
  clock.start();
  while (!returned && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  other.join();
  return returned ? 0 : 1;
}
