// Writes korvanta-cli's shell completion scripts at build time: makecompletion bash|zsh FILE.
#include <cstdio>
#include <string>

#include "cli/completion.h"
#include "base/textfile.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "bash" && std::string(argv[1]) != "zsh")) {
    std::fprintf(stderr, "usage: makecompletion bash|zsh FILE\n");
    return 2;
  }
  const std::string script = std::string(argv[1]) == "bash" ? BashCompletionScript() : ZshCompletionScript();
  std::string error;
  if (!WriteFileSafely(argv[2], script, &error)) {
    std::fprintf(stderr, "makecompletion: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}
