/*
 * Gives a test its own folder under the system's temporary directory and moves whole files in and
 * out of it unchanged.
 */
#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "korvanta-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  // mkdtemp replaces the X's in place and needs a writable, zero-terminated buffer.
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path = std::string(buf.data()) + "/";
}

TempDir::~TempDir() {
  // With an error code a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path + name, std::ios::binary);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
