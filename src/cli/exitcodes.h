// The exit status of korvanta-cli: 0 only when the operation finished with its good result.
#pragma once

enum CliExit : int {
  kExitOk = 0,
  kExitFailed = 1,       // the operation was refused or did not reach its result
  kExitUsage = 2,        // a bad command line, or a chip the chip list does not offer
  kExitChipFile = 3,     // the chip file is missing, has a syntax error or offers no chip
  kExitHexFile = 4,      // a HEX file is missing, refused by the reader, or cannot be written
  kExitPort = 5,         // the port cannot be opened
  kExitBoard = 6,        // the board does not answer, or answers wrongly
  kExitChipResult = 7,   // verify found a difference; the chip is not blank; the erase failed
  kExitCancelled = 8,    // interrupted (SIGINT or SIGTERM): Cancel was pressed
  kExitUnanswered = 9,   // a question came up with no terminal and no --yes or --no
};
