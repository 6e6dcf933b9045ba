// The entry of the offscreen GUI tests: a QApplication, then every test (or the list of the
// slow ones). It is weak, so a test file that needs its own entry can bring one.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/runtimedir.h"
#include "slowtests.h"

__attribute__((weak)) int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (slowtests::ListIfAsked(argc, argv)) return 0;
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  ProvideRuntimeDir();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
