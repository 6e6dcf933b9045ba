// The entry of the offscreen GUI tests: a QApplication, then every test. It is weak, so a
// test file that needs its own entry can bring one.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/runtimedir.h"

__attribute__((weak)) int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  ProvideRuntimeDir();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
