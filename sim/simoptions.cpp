#include "simoptions.h"

#include <cstdlib>

#include "base/strutil.h"

namespace {

// The position is the core code, so the order is fixed: SimCoreBits and the "core" option rely on
// it, and the bounds of 13 further down must match the length.
const char* const kCoreKeywords[] = {"BIT16_C", "BIT16_A", "BIT16_B", "BIT14_G", "BIT12_A", "BIT14_A", "BIT14_B",
                                     "BIT14_C", "BIT14_D", "BIT14_E", "BIT14_F", "BIT12_B", "BIT14_H"};

struct CommandName {
  int code;
  const char* name;
};

// Serves both directions: lookup by name ignores case, and SimCommandName returns the spelling
// used here. scHello is 0x100, above any one-byte code, so it can be reached by name but not by
// number.
const CommandName kCommands[] = {
    {scExitCommandMode, "ExitCommandMode"},
    {scEcho, "Echo"},
    {scInitialiseVariables, "InitialiseVariables"},
    {scVoltagesOn, "VoltagesOn"},
    {scVoltagesOff, "VoltagesOff"},
    {scCycleVoltages, "CycleVoltages"},
    {scProgramRom, "ProgramRom"},
    {scProgramEeprom, "ProgramEeprom"},
    {scProgramIdFuses, "ProgramIdFuses"},
    {scWriteCalibration, "WriteCalibration"},
    {scReadRom, "ReadRom"},
    {scReadEeprom, "ReadEeprom"},
    {scReadConfig, "ReadConfig"},
    {scEraseChip, "EraseChip"},
    {scRomBlankCheck, "RomBlankCheck"},
    {scEepromBlankCheck, "EepromBlankCheck"},
    {scProgramFuses16, "ProgramFuses16"},
    {scWaitChipInsert, "WaitChipInsert"},
    {scWaitChipRemove, "WaitChipRemove"},
    {scQueryModel, "QueryModel"},
    {scQueryProtocol, "QueryProtocol"},
    {scWriteDebugVector, "WriteDebugVector"},
    {scReadDebugVector, "ReadDebugVector"},
    {scWriteCalibrationAlt, "WriteCalibrationAlt"},
    {scProbe, "Probe"},
    {scEnterCommandMode, "EnterCommandMode"},
    {scHello, "Hello"},
};

std::string Lower(std::string text) {
  // Changes plain ASCII letters only, so the result does not depend on the locale and other bytes
  // pass through.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A whole unsigned number; base 16 for hex (an optional "0x" is allowed then), else
// decimal unless it starts with "0x".
bool ParseNumber(std::string text, bool hex, unsigned long max, unsigned& value) {
  int base = hex ? 16 : 10;
  // The prefix switches to base 16 even where decimal is the rule, so "0x10" gives 16 either way.
  // A bare "0x" is too short to be stripped and fails the digit check on its "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text = text.substr(2);
    base = 16;
  }
  // Nine digits keep a decimal number within 32 bits. Leading zeros count too, so "0000000016" is
  // refused, and a decimal value ends at 999999999.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    // Checking every character first shuts out the signs and blanks that strtoul would accept;
    // "-1" would otherwise wrap to a huge number.
    bool digit = (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!digit) return false;
  }
  unsigned long v = std::strtoul(text.c_str(), nullptr, base);
  // On this and the earlier failures value keeps what it held, so the caller's default survives.
  if (v > max) return false;
  value = static_cast<unsigned>(v);
  return true;
}

bool ParseYesNo(const std::string& text, bool& value) {
  std::string t = Lower(text);
  if (t == "y" || t == "yes" || t == "1" || t == "true") {
    value = true;
    return true;
  }
  if (t == "n" || t == "no" || t == "0" || t == "false") {
    value = false;
    return true;
  }
  return false;
}

bool ParseFault(const std::string& text, SimFault& fault, std::string& error) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  const std::string kind = Lower(parts[0]);
  auto arg = [&](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
  auto bad = [&](const std::string& why) {
    error = why;
    return false;
  };
  auto needCommand = [&]() {
    fault.command = SimCommandCode(arg(1));
    if (fault.command < 0) return bad("names no board command (a name such as ReadRom, or its code)");
    return true;
  };
  auto needNumber = [&](unsigned long max) {
    if (!ParseNumber(arg(1), false, max, fault.value)) return bad("needs a number");
    return true;
  };
  // The faults whose argument is a board command, a number up to a maximum, or nothing.
  enum class Arg { Command, Number, None };
  struct Plain {
    const char* name;
    SimFaultKind kind;
    Arg arg;
    unsigned long max;
  };
  static const Plain kPlain[] = {
      {"silent-after", SimFaultKind::SilentAfter, Arg::Number, 0xFFFFFFFFul},
      {"silent-at", SimFaultKind::SilentAt, Arg::Command, 0},
      {"unsupported", SimFaultKind::Unsupported, Arg::Command, 0},
      {"extra-byte", SimFaultKind::ExtraByte, Arg::Command, 0},
      {"missing-byte", SimFaultKind::MissingByte, Arg::Command, 0},
      {"stray-byte", SimFaultKind::StrayByte, Arg::Command, 0},
      {"rom-fail", SimFaultKind::RomFail, Arg::Number, 0xFFFF},
      {"rom-unnoticed", SimFaultKind::RomUnnoticed, Arg::Number, 0xFFFF},
      {"eeprom-fail", SimFaultKind::EepromFail, Arg::Number, 0xFFFF},
      {"cal-fail", SimFaultKind::CalFail, Arg::None, 0},
      {"bandgap-fail", SimFaultKind::BandgapFail, Arg::None, 0},
      {"debug-refuse", SimFaultKind::DebugRefuse, Arg::None, 0},
      {"slow", SimFaultKind::Slow, Arg::Number, 600000},
  };
  size_t expected = 2;
  const Plain* plain = nullptr;
  for (const Plain& p : kPlain)
    if (kind == p.name) plain = &p;
  if (plain) {
    fault.kind = plain->kind;
    if (plain->arg == Arg::Command && !needCommand()) return false;
    if (plain->arg == Arg::Number && !needNumber(plain->max)) return false;
    if (plain->arg == Arg::None) expected = 1;
  } else if (kind == "wrong-letter") {
    fault.kind = SimFaultKind::WrongLetter;
    if (!needCommand()) return false;
    fault.value = 'E';
    if (parts.size() > 2) {
      if (arg(2).size() != 1) return bad("the replacement letter is one character");
      fault.value = static_cast<unsigned char>(arg(2)[0]);
      expected = 3;
    }
  } else if (kind == "corrupt") {
    fault.kind = SimFaultKind::Corrupt;
    if (!needCommand()) return false;
    if (!ParseNumber(arg(2), false, 0xFFFFFF, fault.value)) return bad("needs the index of the byte");
    expected = 3;
  } else if (kind == "query-model") {
    fault.kind = SimFaultKind::QueryModel;
    if (arg(1) == "X" || arg(1) == "x")
      fault.value = 'X';
    else if (!needNumber(255))
      return false;
  } else {
    return bad("unknown fault");
  }
  if (parts.size() != expected) return bad("wrong number of arguments");
  return true;
}

}  // namespace

int SimCoreCode(const std::string& keyword) {
  std::string k = UpperCase(keyword);
  // Returns the position in the table, so "bit14_a" gives 5.
  for (int i = 0; i < 13; ++i)
    if (k == kCoreKeywords[i]) return i;
  return -1;
}

std::string SimCoreKeyword(int code) { return code >= 0 && code < 13 ? kCoreKeywords[code] : ""; }

int SimCoreBits(int code) {
  if (code >= 0 && code <= 2) return 16;
  if (code == 4 || code == 11 || code == 12) return 12;
  return 14;
}

int SimCommandCode(const std::string& text) {
  std::string t = Lower(text);
  // Names go first and then numbers, which are decimal without a prefix: "11" is ReadRom (0x0B),
  // while "0x11" is 17, ProgramFuses16.
  for (const auto& c : kCommands)
    if (t == Lower(c.name)) return c.code;
  unsigned value = 0;
  if (ParseNumber(text, false, 255, value)) return static_cast<int>(value);
  return -1;
}

std::string SimCommandName(int code) {
  for (const auto& c : kCommands)
    if (c.code == code) return c.name;
  // A one-byte code without a name comes out in hex, a form that SimCommandCode reads back.
  return "0x" + HexDigits(static_cast<unsigned>(code), 2);
}

bool SimOptions::DescribesChip() const {
  // Tests whether the options were given, not their values: "flash=n" or "rom=0" also counts as
  // describing the chip. The chip name, revision, OSCAL and bandgap bits are left out.
  return coreType || romSize || eepromSize || fuseBlank || chipId || calWord || bandgap || flash;
}

const SimFault* SimOptions::Fault(SimFaultKind kind, int command) const {
  // A negative command matches any fault of the kind, and the first in option order wins. The
  // pointer leads into the faults vector, so it is good only until that vector changes.
  for (const auto& f : faults)
    if (f.kind == kind && (command < 0 || f.command == command)) return &f;
  return nullptr;
}

bool ParseSimOptions(const std::string& text, SimOptions& options, std::string& error) {
  std::string list = text;
  if (Lower(list) == "sim")
    list.clear();
  else if (Lower(list.substr(0, 4)) == "sim:")
    list = list.substr(4);

  size_t start = 0;
  while (start <= list.size() && !list.empty()) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? list.size() + 1 : comma + 1;
    if (item.empty()) continue;
    size_t eq = item.find('=');
    std::string key = Lower(item.substr(0, eq));
    std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    auto bad = [&](const std::string& why) {
      error = "option \"" + item + "\": " + why;
      return false;
    };
    if (eq == std::string::npos) return bad("expected key=value");
    unsigned n = 0;
    bool flag = false;
    if (key == "model") {
      if (!ParseNumber(value, false, 5, n)) return bad("the board model is 0 to 5");
      options.model = static_cast<int>(n);
    } else if (key == "polarity" || key == "reset") {
      std::string v = Lower(value);
      if (v == "positive" || v == "pos" || v == "+")
        options.positiveReset = true;
      else if (v == "negative" || v == "neg" || v == "-")
        options.positiveReset = false;
      else
        return bad("positive or negative");
    } else if (key == "chip") {
      if (value.empty()) return bad("needs a chip name");
      options.chip = value;
    } else if (key == "chipfile") {
      if (value.empty()) return bad("needs a path");
      options.chipFile = value;
    } else if (key == "core") {
      int code = SimCoreCode(value);
      if (value == "12") code = 4;
      if (value == "14") code = 5;
      if (value == "16") code = 0;
      if (code < 0) return bad("12, 14, 16 or a core keyword such as BIT14_A");
      options.coreType = code;
    } else if (key == "rom") {
      if (!ParseNumber(value, true, 0x8000, n)) return bad("a hex word count up to 8000");
      options.romSize = n;
    } else if (key == "eeprom") {
      if (!ParseNumber(value, true, 0x10000, n)) return bad("a hex byte count up to 10000");
      options.eepromSize = n;
    } else if (key == "fuses") {
      std::vector<uint16_t> words;
      if (value.empty() || value.size() % 4 != 0 || value.size() > 28) return bad("1 to 7 groups of 4 hex digits");
      for (size_t i = 0; i < value.size(); i += 4) {
        if (!ParseNumber(value.substr(i, 4), true, 0xFFFF, n)) return bad("1 to 7 groups of 4 hex digits");
        words.push_back(static_cast<uint16_t>(n));
      }
      options.fuseBlank = words;
    } else if (key == "chipid") {
      if (!ParseNumber(value, true, 0xFFFF, n)) return bad("a hex device ID (FFFF: none)");
      options.chipId = n;
    } else if (key == "rev") {
      if (!ParseNumber(value, false, 31, n)) return bad("a revision 0 to 31");
      options.revision = n;
    } else if (key == "oscal") {
      if (!ParseNumber(value, true, 0xFF, n)) return bad("a hex byte");
      options.oscal = n;
    } else if (key == "bgbits") {
      if (!ParseNumber(value, false, 3, n)) return bad("0 to 3");
      options.bandgapBits = n;
    } else if (key == "calword" || key == "bandgap" || key == "flash") {
      if (!ParseYesNo(value, flag)) return bad("y or n");
      (key == "calword" ? options.calWord : key == "bandgap" ? options.bandgap : options.flash) = flag;
    } else if (key == "socket") {
      std::string v = Lower(value);
      if (v != "empty" && v != "chip") return bad("empty or chip");
      options.emptySocket = v == "empty";
    } else if (key == "timing") {
      std::string v = Lower(value);
      if (v != "instant" && v != "real") return bad("instant or real");
      options.realTiming = v == "real";
    } else if (key == "clock") {
      std::string v = Lower(value);
      if (v != "real" && v != "virtual") return bad("real or virtual");
      options.virtualClock = v == "virtual";
    } else if (key == "state") {
      if (value.empty()) return bad("needs a path");
      options.stateFile = value;
    } else if (key == "protocol") {
      if (value.size() != 4) return bad("four characters");
      options.protocol = value;
    } else if (key == "swap") {
      if (!ParseNumber(value, false, 3600000, n) || n == 0) return bad("a time in ms, 1 or more");
      options.swapMs = static_cast<int>(n);
    } else if (key == "fault") {
      SimFault fault{};
      if (!ParseFault(value, fault, error)) return bad(error);
      options.faults.push_back(fault);
    } else {
      return bad("unknown option");
    }
  }
  return true;
}

std::string SimOptionsHelp() {
  return "Options, separated by commas (or given as separate arguments), each key=value:\n"
         "  model=N               board model 0..5 (default 1)\n"
         "  polarity=positive|negative\n"
         "                        models 1 and 2: run with DTR raised (positive, the\n"
         "                        default) or dropped; the other models always run with\n"
         "                        DTR dropped\n"
         "  chip=NAME             the chip in the socket, from the chip file (default: a\n"
         "                        16F84A)\n"
         "  chipfile=PATH         the chip file (default: the program's own chipinfo.cid)\n"
         "  core=12|14|16|TYPE    a chip described directly (or a change to the named\n"
         "                        chip): its core, by its bits or its CORETYPE (BIT14_A...),\n"
         "  rom=HEX               its ROM size in words,\n"
         "  eeprom=HEX            its EEPROM size in bytes,\n"
         "  fuses=HEX...          its blank fuse words, 1 to 7 groups of 4 hex digits,\n"
         "  chipid=HEX            its device ID (FFFF: none),\n"
         "  calword=y|n           whether it keeps a calibration word,\n"
         "  bandgap=y|n           bandgap bits,\n"
         "  flash=y|n             and whether it is a flash chip\n"
         "  rev=N                 revision in the chip ID word (default 1)\n"
         "  oscal=HEX             factory OSCAL literal (default 4C)\n"
         "  bgbits=N              factory bandgap bits (default 2)\n"
         "  socket=empty          start with an empty socket\n"
         "  timing=instant|real   instant (default) or 19200 baud with programming delays\n"
         "  clock=real|virtual    korvanta-cli on the board in its own process: on a\n"
         "                        virtual clock its waits (the reset pulse, the time-outs)\n"
         "                        pass at once, in order and with their lengths (the trace\n"
         "                        log shows that clock); elsewhere the clock is real\n"
         "  state=PATH            keep the chip's contents in this file across runs\n"
         "  protocol=XXXX         what QueryProtocol answers (default P018)\n"
         "  swap=MS               take the chip out / put a blank one in MS ms after the\n"
         "                        program starts waiting for removal / insertion\n"
         "  fault=F               (repeatable) F is one of silent-after:N, silent-at:CMD,\n"
         "                        unsupported:CMD, wrong-letter:CMD[:C], extra-byte:CMD,\n"
         "                        missing-byte:CMD, stray-byte:CMD, corrupt:CMD:I,\n"
         "                        query-model:X|N, rom-fail:I, rom-unnoticed:I,\n"
         "                        eeprom-fail:I, cal-fail, bandgap-fail, debug-refuse,\n"
         "                        slow:MS; CMD is a command name (ReadRom, VoltagesOn,\n"
         "                        Hello...) or code\n";
}

bool SimClockIsVirtual(const std::string& portName) {
  if (portName != "sim" && portName.rfind("sim:", 0) != 0) return false;
  SimOptions options;
  std::string error;
  return ParseSimOptions(portName, options, error) && options.virtualClock;
}
