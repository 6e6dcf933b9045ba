// The GUI tests run offscreen unless a platform is chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "gui/skinstyle.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  SetUpApplicationLook();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
