#include "engine/outcome.h"

#include "base/strutil.h"

int ExitStatusOf(Result result) {
  switch (result) {
    case Result::Completed: return kExitOk;
    case Result::NotBlank:
    case Result::Difference:
    case Result::NotWritten: return kExitChipResult;
    case Result::ChipFile: return kExitChipFile;
    case Result::HexFile: return kExitHexFile;
    case Result::Port: return kExitPort;
    case Result::BoardError:
    case Result::NoAnswer: return kExitBoard;
    case Result::Cancelled: return kExitCancelled;
    case Result::Unanswered: return kExitUnanswered;
    case Result::None:
    case Result::Refused: return kExitFailed;
  }
  return kExitFailed;
}

const char* ResultName(Result result) {
  switch (result) {
    case Result::None: return "none";
    case Result::Completed: return "completed";
    case Result::NotBlank: return "not blank";
    case Result::Difference: return "difference";
    case Result::NotWritten: return "not written";
    case Result::Refused: return "refused";
    case Result::ChipFile: return "chip file";
    case Result::HexFile: return "HEX file";
    case Result::Port: return "port";
    case Result::BoardError: return "board error";
    case Result::NoAnswer: return "no answer";
    case Result::Cancelled: return "cancelled";
    case Result::Unanswered: return "unanswered";
  }
  return "?";
}

std::string DescribeOutcome(const Outcome& o) {
  std::string text = ResultName(o.result);
  if (!o.memory.empty()) text += " " + o.memory;
  if (o.address >= 0) {
    const int digits = o.memory == "EEPROM" ? 2 : 4;
    text += " at 0x" + HexDigits(static_cast<unsigned>(o.address), 4) + " good 0x" +
            HexDigits(static_cast<unsigned>(o.good), digits) + " bad 0x" + HexDigits(static_cast<unsigned>(o.bad), digits);
  }
  if (o.differences.size() > 1) text += " and " + std::to_string(o.differences.size() - 1) + " more";
  return text;
}
