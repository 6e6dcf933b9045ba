// korvanta-cli's completion scripts are made from its command table: every command, and each
// command's switches as the parser has them, in both shells' scripts.
#include <gtest/gtest.h>

#include "cli/completion.h"
#include "cli/options.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Completion, BothScriptsHoldEveryCommandWithItsOwnSwitches) {
  const std::string bash = BashCompletionScript();
  const std::string zsh = ZshCompletionScript();
  for (const CliCommand& c : CliCommands()) {
    SCOPED_TRACE(c.name);
    // bash: the command's line of switches; zsh: its _arguments block.
    const size_t line = bash.find("      " + std::string(c.name) + ") switches='");
    ASSERT_NE(line, std::string::npos);
    const std::string switches = bash.substr(line, bash.find('\n', line) - line);
    const size_t block = zsh.find("    " + std::string(c.name) + ")\n      _arguments");
    ASSERT_NE(block, std::string::npos);
    const std::string arguments = zsh.substr(block, zsh.find(";;", block) - block);
    for (const CliSwitch& s : CliSwitchesOf(c)) {
      EXPECT_TRUE(Contains(switches, " " + s.name + " ") || Contains(switches, "'" + s.name + " ") ||
                  Contains(switches, " " + s.name + "'"))
          << s.name;
      EXPECT_TRUE(Contains(arguments, "'*" + s.name + (s.takesValue ? "=:" : "'"))) << s.name;
    }
    EXPECT_EQ(Contains(switches, "--dry-run"), std::string(c.name) == "program" || std::string(c.name) == "auto" ||
                                                   std::string(c.name) == "verify");
    EXPECT_TRUE(Contains(zsh, "    '" + std::string(c.name) + ":")) << "zsh's command list";
  }
  // "auto" is offered for --chip only where a board finds the chip.
  EXPECT_TRUE(Contains(bash, "board='read verify fuses blank erase program auto id calibration debug-vector'"));
  const size_t hex = zsh.find("    hex)\n");
  EXPECT_FALSE(Contains(zsh.substr(hex, zsh.find(";;", hex) - hex), "_korvanta_cli_chips auto"));
}

}  // namespace
