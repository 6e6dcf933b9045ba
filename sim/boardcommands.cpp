#include "boardcommands.h"

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

std::string BoardCommands::Run(const std::string& text, int64_t now, const std::string& portState, bool& quit) {
  const std::string line = Trim(text);
  if (line.empty()) return {};
  if (line == "quit" || line == "exit") {
    quit = true;
    return {};
  }
  if (line == "insert") {
    board.InsertChip(board.FreshChip(), now);
    return "a new " + board.Kind().name + " is in the socket";
  }
  if (line == "reinsert") {
    if (!removed) return "no chip has been taken out";
    board.InsertChip(std::move(removed), now);
    return "the chip is back in the socket";
  }
  if (line == "remove") {
    auto chip = board.RemoveChip(now);
    if (!chip) return "the socket was empty";
    removed = std::move(chip);
    return "the chip is out of the socket";
  }
  if (line == "status") return board.Describe() + "; " + portState;
  if (line == "save") {
    std::string error;
    return board.SaveState(&error) ? (board.Options().stateFile.empty() ? "no state file" : "saved") : error;
  }
  if (line == "help") return "commands: insert (a new chip), remove, reinsert (the chip taken out), status, save, quit";
  return "unknown command \"" + line + "\" (help lists them)";
}
