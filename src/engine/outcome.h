// How a board operation ended. Each chain sets it where its end is decided; the command line,
// quiet mode's exit status and the tests read it, never the message texts (the boxes stay as
// they are and say the same to the user).
#pragma once

#include <string>
#include <vector>

enum class Result {
  None,        // nothing has ended yet
  Completed,   // the operation reached its good end (read, verified, programmed, erased, blank...)
  NotBlank,    // the blank check found something that is not erased (the report in `text`)
  Difference,  // a read-back differs from the image (memory, address, good, bad)
  NotWritten,  // the board could not write something (a ROM word, the calibration, the debug vector)
  Refused,     // did not start, or stopped at a question (no chip, no port, nothing to do, No)
  ChipFile,    // the chip file is missing or faulty
  HexFile,     // a HEX file is missing or faulty
  Port,        // the port cannot be opened
  BoardError,  // the board answered wrongly (a data error, another model, an unknown function)
  NoAnswer,    // the board did not answer (no greeting after a reset, not responding)
  Cancelled,   // Cancel was pressed
  Unanswered,  // a question came up with no one to answer it (the command line without a terminal)
};

// One differing range of a verify that compares everything: ROM words or EEPROM bytes first to
// last (their values those of the first), the ID (no address), or a fuse word ("Fuse 2007").
struct Difference {
  std::string memory;  // "ROM", "EEPROM", "ID", "Fuse 2007"...
  int first = -1, last = -1;  // the range's addresses; -1 where none
  int good = 0;        // the image's value (of the first address)
  int bad = 0;         // the chip's value
  int word = 0;        // a fuse word's number, 1 to 7 (0: not a fuse word)
};

struct Outcome {
  Result result = Result::None;
  std::string memory;  // Difference, NotWritten: "ROM", "EEPROM", "ID", "Fuse 2007", "Calibration"...
  int address = -1;    // the word or byte address, -1 where none
  int good = 0;        // the image's value
  int bad = 0;         // the chip's value
  std::string text;    // the message that reported it (a blank report, an error box)
  // A verify that compares everything (Programmer::Verify with all): every differing range in
  // the order of the chip's memory; the fields above are those of the first.
  std::vector<Difference> differences{};
};

// The exit status of a run: 0 only for its good result. korvanta-cli adds its own usage and
// unanswered-question statuses to the same table.
enum ExitStatus : int {
  kExitOk = 0,
  kExitFailed = 1,       // the operation was refused or did not reach its result
  kExitUsage = 2,        // a bad command line, or a chip the chip list does not offer
  kExitChipFile = 3,     // the chip file is missing, has a syntax error or offers no chip
  kExitHexFile = 4,      // a HEX file is missing, refused by the reader, or cannot be written
  kExitPort = 5,         // the port cannot be opened
  kExitBoard = 6,        // the board does not answer, or answers wrongly
  kExitChipResult = 7,   // a difference, a word that does not take, a chip that is not blank
  kExitCancelled = 8,    // Cancel was pressed (an interrupt on the command line)
  kExitUnanswered = 9,   // a question came up with no one to answer it
  kExitRecord = 10,      // the record (korvanta-cli --record) could not be written
};

int ExitStatusOf(Result result);
const char* ResultName(Result result);
// One line for the trace log: "programmed", "difference ROM 0x0008 good 0x1234 bad 0x3FFF"...
std::string DescribeOutcome(const Outcome& outcome);
