// The tests that wait in real time for what they test (a board behind a pseudo-terminal or a
// network port, a program's own waits on the real clock) say so where they are declared, and
// CTest gives them the label "slow" (ctest -LE slow leaves them out, ctest -L slow runs only
// them). A test binary run with --list-slow-tests=FILE writes the full names of its slow tests
// there, one a line; the build does so after linking it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace slowtests {

// Suite.Name is slow; for a parameterised test, every instance of it.
bool Declare(const char* suite, const char* name);
// One instance of a parameterised suite is slow: the one whose parameter is named `param`.
void DeclareInstance(const std::string& suite, const std::string& param);

// A name generator for INSTANTIATE_TEST_SUITE_P: names each instance as `name` does, and
// declares the instances whose parameter `slow` holds for slow.
template <typename Param, typename Name, typename Slow>
auto Named(const char* suite, Name name, Slow slow) {
  return [=](const ::testing::TestParamInfo<Param>& info) {
    std::string named = name(info);
    if (slow(info.param)) DeclareInstance(suite, named);
    return named;
  };
}

// For main, after InitGoogleTest: with --list-slow-tests=FILE, writes the list and returns
// true (main then ends); otherwise false.
bool ListIfAsked(int argc, char** argv);

}  // namespace slowtests

#define KORVANTA_SLOW_NAME(suite, name) korvanta_slow_##suite##_##name
#define SLOW_TEST(suite, name)                                                                   \
  [[maybe_unused]] static const bool KORVANTA_SLOW_NAME(suite, name) = ::slowtests::Declare(#suite, #name); \
  TEST(suite, name)
#define SLOW_TEST_F(fixture, name)                                                               \
  [[maybe_unused]] static const bool KORVANTA_SLOW_NAME(fixture, name) = ::slowtests::Declare(#fixture, #name); \
  TEST_F(fixture, name)
#define SLOW_TEST_P(suite, name)                                                                 \
  [[maybe_unused]] static const bool KORVANTA_SLOW_NAME(suite, name) = ::slowtests::Declare(#suite, #name); \
  TEST_P(suite, name)
