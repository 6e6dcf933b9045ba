// The entry of the unit and scenario tests: every test, or the list of the slow ones.
#include <gtest/gtest.h>

#include "slowtests.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (slowtests::ListIfAsked(argc, argv)) return 0;
  return RUN_ALL_TESTS();
}
