// An environment variable set (or unset, with nullptr) for the length of a scope; the value
// it had before comes back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

struct EnvVar {
  std::string name;
  std::optional<std::string> before;
  EnvVar(std::string n, const char* value) : name(std::move(n)) {
    if (const char* old = std::getenv(name.c_str())) before = old;
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }
  ~EnvVar() {
    if (before)
      ::setenv(name.c_str(), before->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;
};
