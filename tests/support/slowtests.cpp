#include "slowtests.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace slowtests {
namespace {

std::set<std::pair<std::string, std::string>>& Tests() {  // (suite, name)
  static std::set<std::pair<std::string, std::string>> tests;
  return tests;
}
std::set<std::pair<std::string, std::string>>& Instances() {  // (suite, parameter's name)
  static std::set<std::pair<std::string, std::string>> instances;
  return instances;
}

}  // namespace

bool Declare(const char* suite, const char* name) {
  Tests().emplace(suite, name);
  return true;
}

void DeclareInstance(const std::string& suite, const std::string& param) { Instances().emplace(suite, param); }

bool ListIfAsked(int argc, char** argv) {
  const char* const flag = "--list-slow-tests=";
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) path = argv[i] + std::strlen(flag);
  if (!path) return false;
  std::string out;
  const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < all.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *all.GetTestSuite(s);
    // "Prefix/Suite" and "Name/Param" for the instances of a parameterised test.
    const std::string suiteName = suite.name();
    const std::string base = suiteName.substr(suiteName.rfind('/') + 1);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const std::string name = suite.GetTestInfo(t)->name();
      const size_t slash = name.find('/');
      const std::string test = name.substr(0, slash);
      const std::string param = slash == std::string::npos ? std::string() : name.substr(name.rfind('/') + 1);
      if (Tests().count({base, test}) || (!param.empty() && Instances().count({base, param})))
        out += suiteName + "." + name + "\n";
    }
  }
  FILE* file = std::fopen(path, "w");
  if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
    std::perror(path);
    std::exit(1);
  }
  return true;
}

}  // namespace slowtests
