// The commands korvanta-board takes on its standard input, one a line, whichever way it
// serves the board (a pseudo-terminal or the network).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "boardlogic.h"

class BoardCommands {
public:
  explicit BoardCommands(SimBoard& board) : board(board) {}
  // Runs one line at nowUs; the answer to print ("" for none). portState ends the status
  // line ("port open"). quit is set by "quit" and "exit".
  std::string Run(const std::string& line, int64_t nowUs, const std::string& portState, bool& quit);

private:
  SimBoard& board;
  std::unique_ptr<SimChip> removed;  // the last chip taken out, for "reinsert"
};
