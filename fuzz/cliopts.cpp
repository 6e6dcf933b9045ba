// korvanta-cli's command line fed any arguments (the input cut at NUL bytes): parsed, or
// refused with a reason, never thrown out of the parser.
#include <string>

#include "cli/options.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = SplitInput(data, size, '\0');
  if (args.size() == 1 && args[0].empty()) args.clear();
  CliOptions options;
  std::string error;
  if (!ParseCliOptions(args, options, error)) {
    FuzzCheck(!error.empty(), "a refused command line says why");
    return 0;
  }
  if (options.help || options.version) return 0;
  const CliCommand* command = FindCliCommand(options.command);
  FuzzCheck(command != nullptr, "a command line that parses names a command");
  FuzzCheck(!command->needsChip || !options.chip.empty(), "a command that needs a chip has one");
  // "-" is standard input and stays as it is.
  for (const std::string& file : options.files)
    FuzzCheck(file.empty() || file[0] == '/' || file == "-", "files are made absolute");
  for (const std::string& port : options.ports) SplitPortList(port);
  return 0;
}
