#include "boardlogic.h"

#include <algorithm>

#include "base/boardmodels.h"
#include "base/textfile.h"

namespace {

// Realistic timing, in microseconds. Instant timing uses 0 for all of these.
// The time to program one ROM, ID or fuse word follows the programming variables (see
// SimBoard::WordProgramUs).
struct Delays {
  int64_t byte, boot, voltage, eepromByte, erase, eraseBlock, blankWord, debug;
};
constexpr Delays kReal{521, 30000, 10000, 4000, 30000, 50000, 20, 10000};
constexpr Delays kInstant{0, 0, 0, 0, 0, 0, 0, 0};
// How long a chip must sit in (or be out of) the socket before the board reports it.
constexpr int64_t kDetectUs = 300000;

const char* const kModelNames[] = {"RT-1", "RT-21", "RT-22", "RT-3", "RT-4", "RT-5"};

// Parameter bytes after each command code; -1 for a code the firmware does not know.
int ParamCount(int code) {
  switch (code) {
    case scEnterCommandMode: case scProbe: case scExitCommandMode: case scVoltagesOn: case scVoltagesOff:
    case scCycleVoltages: case scReadRom: case scReadEeprom: case scReadConfig: case scEraseChip:
    case scEepromBlankCheck: case scWaitChipInsert: case scWaitChipRemove: case scQueryModel:
    case scQueryProtocol: case scReadDebugVector:
      return 0;
    case scEcho: case scRomBlankCheck: return 1;
    case scProgramRom: case scProgramEeprom: return 2;
    case scWriteDebugVector: return 3;
    case scWriteCalibration: case scWriteCalibrationAlt: return 4;
    case scInitialiseVariables: return 11;
    case scProgramIdFuses: case scProgramFuses16: return 24;
    default: return -1;
  }
}

std::string Word(uint16_t w) {  // high byte first
  return {static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)};
}

const Delays& DelaysOf(const SimOptions& o) { return o.realTiming ? kReal : kInstant; }

}  // namespace

std::unique_ptr<SimBoard> SimBoard::Create(const SimOptions& options, const std::string& exeDir, std::string& error) {
  SimChipKind kind;
  if (!BuildChipKind(options, exeDir, kind, error)) return nullptr;
  std::unique_ptr<SimChip> chip = options.emptySocket ? nullptr : std::make_unique<SimChip>(kind);
  if (!options.stateFile.empty() && FileExists(options.stateFile)) {
    std::string text, why;
    if (!ReadFileBytes(options.stateFile, text, &why)) {
      error = "cannot read the state file " + options.stateFile + ": " + why;
      return nullptr;
    }
    std::vector<std::string> lines = SplitLines(text);
    if (lines.size() == 2 && lines[0] == kSimStateHeader && lines[1] == kSimStateEmpty) {
      chip.reset();
    } else if (!lines.empty()) {
      auto loaded = SimChip::Load(text, why);
      if (!loaded) {
        error = "the state file " + options.stateFile + " is damaged (" + why + ")";
        return nullptr;
      }
      if (options.chip.empty() && !options.DescribesChip()) {
        kind = loaded->Kind();
      } else if (!loaded->Kind().SameKind(kind)) {
        error = "the state file " + options.stateFile + " holds a " + loaded->Kind().name + ", not the " + kind.name +
                " the options name; remove the file or name its chip";
        return nullptr;
      }
      chip = std::move(loaded);
    }
  }
  return std::make_unique<SimBoard>(options, kind, std::move(chip));
}

SimBoard::SimBoard(SimOptions options, SimChipKind k, std::unique_ptr<SimChip> c)
    : opt(std::move(options)), kind(std::move(k)), chip(std::move(c)) {
  byteUs = DelaysOf(opt).byte;
  // The port is closed: DTR is dropped.
  held = RunsWithDtrRaised();
}

SimBoard::~SimBoard() { SaveIfDirty(); }

bool SimBoard::RunsWithDtrRaised() const { return BoardModelOf(opt.model).ResetPolarity && opt.positiveReset; }

std::string SimBoard::Describe() const {
  std::string text = std::string(kModelNames[opt.model]) + " board (model " + std::to_string(opt.model) + ", runs with DTR " +
                     (RunsWithDtrRaised() ? "raised" : "dropped") + ", protocol " + opt.protocol + ")";
  return text + ", socket: " + (chip ? chip->Kind().Describe() : std::string("empty"));
}

// ---- the line ----

void SimBoard::HostBytes(const uint8_t* data, size_t size, int64_t now) {
  Run(now);
  for (size_t i = 0; i < size; ++i) {
    int64_t at = std::max(now, lastArrival) + byteUs;
    lastArrival = at;
    // A board held in reset hears nothing.
    if (!held) input.push_back({data[i], at});
  }
}

void SimBoard::SetDtr(bool raised, int64_t now) { SetResetHeld(raised != RunsWithDtrRaised(), now); }

void SimBoard::SetResetHeld(bool hold, int64_t now) {
  Run(now);
  if (hold == held) return;
  held = hold;
  if (held) {
    // Whatever was not yet on the wire is lost; the firmware stops where it is.
    input.clear();
    while (!output.empty() && output.back().at > now) output.pop_back();
    lastOutDue = output.empty() ? now : output.back().at;
    t = now;
    booting = false;
    EnterReset();
  } else {
    t = std::max(t, now);
    booting = true;
    bootAt = now + DelaysOf(opt).boot;
  }
}

void SimBoard::EnterReset() {
  rx = Rx::Idle;
  commandMode = false;
  voltages = false;
  wait = Wait::None;
  hung = false;
  SaveIfDirty();
}

void SimBoard::Boot() {
  sentSinceReset = 0;
  hung = false;
  rx = Rx::Idle;
  command = scHello;
  firstReplyDone = false;
  Reply(std::string("B") + static_cast<char>(opt.model));
}

void SimBoard::Run(int64_t now) {
  while (true) {
    int64_t when = kNever;
    int what = 0;
    auto consider = [&](int64_t at, int kindOfEvent) {
      if (at < when) {
        when = at;
        what = kindOfEvent;
      }
    };
    if (booting) consider(bootAt, 1);
    if (!held && !booting) {
      if (!input.empty()) consider(std::max(input.front().at, t), 2);
      consider(WaitDueUs(), 3);
      consider(SwapDueUs(), 4);
    }
    if (when == kNever || when > now) break;
    t = std::max(t, when);
    switch (what) {
      case 1:
        booting = false;
        Boot();
        break;
      case 2: {
        uint8_t b = input.front().byte;
        input.pop_front();
        HandleByte(b);
        break;
      }
      case 3:
        FinishWait();
        break;
      case 4:
        // The person at the board swaps the chip: out goes the programmed one, in a new one.
        if (wait == Wait::Remove)
          chip.reset();
        else
          chip = FreshChip();
        socketChangedAt = t;
        MarkDirty();
        SaveIfDirty();
        break;
    }
  }
}

// The host's receiver (a UART's FIFO, a USB serial adapter) hands received bytes on in groups:
// once 14 have gathered, or once the line has been quiet for 4 character times after the last
// of them. So the bytes of one reply reach the program together, as from hardware. Returns
// how many bytes at the front of the replies form the next group, and when it is handed on.
size_t SimBoard::FrontGroup(int64_t& readyAt, size_t limit) const {
  if (output.empty() || limit == 0) return 0;
  size_t n = 1;
  if (byteUs == 0) {
    // Instant timing: every byte due by the first one's time goes with it; no more are
    // looked at than the caller can take, so a long reply costs its length, not its square.
    readyAt = output.front().at;
    while (n < output.size() && n < limit && output[n].at <= readyAt) ++n;
    return n;
  }
  while (n < output.size() && n < kFifoTrigger && output[n].at - output[n - 1].at <= byteUs + byteUs / 2) ++n;
  readyAt = n == kFifoTrigger ? output[n - 1].at : output[n - 1].at + 4 * byteUs;
  return n;
}

std::string SimBoard::TakeReplies(int64_t now, size_t max) {
  Run(now);
  std::string out;
  int64_t ready = 0;
  size_t n;
  while (out.size() < max && (n = FrontGroup(ready, max - out.size())) > 0 && ready <= now) {
    n = std::min(n, max - out.size());
    for (size_t i = 0; i < n; ++i) {
      out += static_cast<char>(output.front().byte);
      output.pop_front();
    }
  }
  return out;
}

bool SimBoard::RepliesDue(int64_t now) const {
  int64_t ready = 0;
  return FrontGroup(ready, 1) > 0 && ready <= now;
}

size_t SimBoard::HostBytesInFlight(int64_t now) const {
  auto first = std::partition_point(input.begin(), input.end(), [&](const Timed& x) { return x.at <= now; });
  return static_cast<size_t>(input.end() - first);
}

void SimBoard::DropHostBytesInFlight(int64_t now) {
  while (!input.empty() && input.back().at > now) input.pop_back();
  lastArrival = std::min(lastArrival, now);
}

int64_t SimBoard::NextEventUs(int64_t now) const {
  int64_t next = kNever;
  int64_t ready = 0;
  if (FrontGroup(ready, 1) > 0 && ready > now) next = ready;
  if (booting) next = std::min(next, bootAt);
  if (!held && !booting) {
    if (!input.empty()) next = std::min(next, std::max(input.front().at, t));
    next = std::min({next, WaitDueUs(), SwapDueUs()});
  }
  return next;
}

// ---- the socket and the state file ----

void SimBoard::InsertChip(std::unique_ptr<SimChip> newChip, int64_t now) {
  Run(now);
  chip = std::move(newChip);
  socketChangedAt = now;
  MarkDirty();
  SaveIfDirty();
}

std::unique_ptr<SimChip> SimBoard::RemoveChip(int64_t now) {
  Run(now);
  auto out = std::move(chip);
  socketChangedAt = now;
  MarkDirty();
  SaveIfDirty();
  return out;
}

bool SimBoard::SaveState(std::string* error) {
  if (opt.stateFile.empty()) return true;
  std::string text = chip ? chip->Save() : std::string(kSimStateHeader) + "\n" + kSimStateEmpty + "\n";
  std::string why;
  if (!WriteFileSafely(opt.stateFile, text, &why)) {
    lastError = "cannot write the state file " + opt.stateFile + ": " + why;
    if (error) *error = lastError;
    return false;
  }
  dirty = false;
  return true;
}

void SimBoard::SaveIfDirty() {
  if (dirty) SaveState();
}

// ---- the firmware ----

int64_t SimBoard::WordProgramUs() const {
  if (!opt.realTiming) return 0;
  const int64_t delay = std::max(1u, geo.programDelay);
  // An EPROM part (erase mode 0) takes pulses of ProgramDelay x 100 us, the first and the
  // over-programming ones; a flash part takes ProgramDelay ms.
  if (geo.eraseMode == 0) return delay * 100 * (1 + static_cast<int64_t>(geo.overProgram));
  return delay * 1000;
}

uint16_t SimBoard::CoreMask() const {
  int bits = CoreBits();
  return bits == 12 ? 0x0FFF : bits == 14 ? 0x3FFF : 0xFFFF;
}

uint16_t SimBoard::ReadWord(unsigned address) {
  SimChip* c = Powered();
  return c ? c->Rom(address) : 0;
}

uint8_t SimBoard::ReadByte(unsigned address) {
  SimChip* c = Powered();
  return c ? c->Eeprom(address) : 0;
}

int64_t SimBoard::WaitDueUs() const {
  if (wait == Wait::None) return kNever;
  bool met = wait == Wait::Insert ? chip != nullptr : chip == nullptr;
  return met ? std::max(waitSince, socketChangedAt) + kDetectUs : kNever;
}

int64_t SimBoard::SwapDueUs() const {
  if (opt.swapMs <= 0) return kNever;
  bool swap = (wait == Wait::Remove && chip) || (wait == Wait::Insert && !chip);
  return swap ? waitSince + static_cast<int64_t>(opt.swapMs) * 1000 : kNever;
}

void SimBoard::FinishWait() {
  wait = Wait::None;
  rx = Rx::Command;
  Reply("Y");
}

void SimBoard::Reply(const std::string& bytes) {
  std::string out = bytes;
  if (!firstReplyDone) {
    firstReplyDone = true;
    if (const SimFault* f = opt.Fault(SimFaultKind::WrongLetter, command); f && !out.empty())
      out[0] = static_cast<char>(f->value);
    if (opt.Fault(SimFaultKind::ExtraByte, command)) out += '\0';
    if (opt.Fault(SimFaultKind::MissingByte, command) && !out.empty()) out.pop_back();
    if (opt.Fault(SimFaultKind::StrayByte, command)) out.insert(out.begin(), '\xFF');
    if (const SimFault* f = opt.Fault(SimFaultKind::Corrupt, command); f && !corrupted && f->value < out.size()) {
      out[f->value] = static_cast<char>(out[f->value] ^ 0x01);
      corrupted = true;
    }
  }
  if (const SimFault* f = opt.Fault(SimFaultKind::Slow)) Work(static_cast<int64_t>(f->value) * 1000);
  Transmit(out);
}

void SimBoard::Transmit(const std::string& bytes) {
  const SimFault* silent = opt.Fault(SimFaultKind::SilentAfter);
  for (char c : bytes) {
    if (silent && sentSinceReset >= silent->value) continue;
    int64_t due = std::max(t, lastOutDue) + byteUs;
    output.push_back({static_cast<uint8_t>(c), due});
    lastOutDue = due;
    ++sentSinceReset;
  }
  // The firmware waits for its transmitter.
  t = std::max(t, lastOutDue);
}

void SimBoard::HandleByte(uint8_t b) {
  if (hung) return;
  switch (rx) {
    case Rx::Idle:
      // Outside command mode only the entry and the probe mean anything: every other byte,
      // ExitCommandMode included, goes unanswered.
      if (b == scEnterCommandMode || b == scProbe) StartCommand(b);
      break;
    case Rx::WaitChip:
      // A byte from the host ends the wait; it is the next command.
      wait = Wait::None;
      rx = Rx::Command;
      StartCommand(b);
      break;
    case Rx::Command:
      StartCommand(b);
      break;
    case Rx::Params:
      params.push_back(b);
      if (params.size() == paramsNeeded) {
        rx = Rx::Command;
        Execute();
      }
      break;
    case Rx::RomBlock:
      params.push_back(b);
      if (params.size() == 32) DoProgramRomBlock();
      break;
    case Rx::EepromPair:
      params.push_back(b);
      if (params.size() == 2) DoProgramEepromPair();
      break;
  }
}

void SimBoard::StartCommand(uint8_t code) {
  if (opt.Fault(SimFaultKind::SilentAt, code)) {
    hung = true;
    return;
  }
  int n = ParamCount(code);
  // A command the firmware does not know is ignored.
  if (n < 0 || opt.Fault(SimFaultKind::Unsupported, code)) return;
  command = code;
  firstReplyDone = false;
  params.clear();
  if (n > 0) {
    paramsNeeded = static_cast<size_t>(n);
    rx = Rx::Params;
  } else {
    Execute();
  }
}

void SimBoard::Execute() {
  const Delays& d = DelaysOf(opt);
  const std::vector<uint8_t> p = params;
  auto word = [&](size_t i) { return static_cast<unsigned>(p[i] << 8 | p[i + 1]); };
  switch (command) {
    case scEnterCommandMode:
      commandMode = true;
      rx = Rx::Command;
      Reply("P");
      break;
    case scProbe:
      Reply("??");
      break;
    case scExitCommandMode:
      Reply("Q");
      commandMode = false;
      voltages = false;
      rx = Rx::Idle;
      SaveIfDirty();
      break;
    case scEcho:
      Reply(std::string(1, static_cast<char>(p[0])));
      break;
    case scInitialiseVariables:
      geo.romSize = word(0);
      geo.eepromSize = word(2);
      geo.coreType = p[4];
      geo.flags = p[5];
      geo.programDelay = p[6];
      geo.powerSequence = p[7];
      geo.eraseMode = p[8];
      geo.programTries = p[9];
      geo.overProgram = p[10];
      Reply("I");
      break;
    case scVoltagesOn:
      Work(d.voltage);
      voltages = true;
      Reply("V");
      break;
    case scVoltagesOff:
      Work(d.voltage);
      voltages = false;
      Reply("v");
      break;
    case scCycleVoltages:
      voltages = false;
      Work(2 * d.voltage);
      voltages = true;
      Reply("V");
      break;
    case scProgramRom:
    case scProgramEeprom:
      count = word(0);
      index = 0;
      params.clear();
      if (count == 0) {
        Reply("P");
      } else {
        rx = command == scProgramRom ? Rx::RomBlock : Rx::EepromPair;
        Reply("Y");
      }
      break;
    case scProgramIdFuses:
      DoProgramIdFuses();
      break;
    case scWriteCalibration:
      DoWriteCalibration(false);
      break;
    case scWriteCalibrationAlt:
      DoWriteCalibration(true);
      break;
    case scReadRom: {
      std::string out;
      out.reserve(2 * geo.romSize);
      for (unsigned a = 0; a < geo.romSize; ++a) out += Word(ReadWord(a));
      Reply(out);
      break;
    }
    case scReadEeprom: {
      std::string out;
      for (unsigned a = 0; a < geo.eepromSize; ++a) out += static_cast<char>(ReadByte(a));
      Reply(out);
      break;
    }
    case scReadConfig:
      DoReadConfig();
      break;
    case scEraseChip:
      DoErase();
      break;
    case scRomBlankCheck:
      DoRomBlankCheck();
      break;
    case scEepromBlankCheck: {
      bool blank = true;
      for (unsigned a = 0; a < geo.eepromSize && blank; ++a) blank = ReadByte(a) == 0xFF;
      Reply(blank ? "Y" : "N");
      break;
    }
    case scProgramFuses16:
      DoProgramFuses16();
      break;
    case scWaitChipInsert:
    case scWaitChipRemove:
      Reply("A");
      wait = command == scWaitChipInsert ? Wait::Insert : Wait::Remove;
      waitSince = t;
      rx = Rx::WaitChip;
      break;
    case scQueryModel:
      if (const SimFault* f = opt.Fault(SimFaultKind::QueryModel))
        Reply(std::string(1, static_cast<char>(f->value)));
      else
        Reply(std::string(1, static_cast<char>(opt.model)));
      break;
    case scQueryProtocol:
      Reply(opt.protocol);
      break;
    case scWriteDebugVector:
      DoWriteDebugVector();
      break;
    case scReadDebugVector: {
      SimChip* c = Powered();
      Reply(Word(c ? c->Debug(0) : 0) + Word(c ? c->Debug(1) : 0));
      break;
    }
  }
}

void SimBoard::DoProgramRomBlock() {
  const uint16_t mask = CoreMask();
  const SimFault* stuck = opt.Fault(SimFaultKind::RomFail);
  const SimFault* unnoticed = opt.Fault(SimFaultKind::RomUnnoticed);
  for (size_t i = 0; i < 16 && index < count; ++i, ++index) {
    uint16_t value = static_cast<uint16_t>(params[2 * i] << 8 | params[2 * i + 1]);
    SimChip* c = Powered();
    const bool lost = unnoticed && unnoticed->value == index;  // and the check below misses it
    if (c && !(stuck && stuck->value == index) && !lost) {
      c->WriteRom(index, value);
      MarkDirty();
    } else if (c && (c->Rom(index) & mask) == (value & mask)) {
      // A failing word keeps what it held; where that is what was sent, its lowest bit does
      // not take.
      c->WriteRom(index, static_cast<uint16_t>(value ^ 1));
      MarkDirty();
    }
    Work(WordProgramUs());
    uint16_t back = ReadWord(index);
    if (!lost && (back & mask) != (value & mask)) {
      params.clear();
      rx = Rx::Command;
      Reply("N" + Word(static_cast<uint16_t>(index + 1)) + Word(back));
      return;
    }
  }
  RequestNextOrFinish();
}

// After a block of programming data: ask for the next with "Y", or "P" once all are written.
void SimBoard::RequestNextOrFinish() {
  params.clear();
  if (index >= count) {
    rx = Rx::Command;
    Reply("P");
  } else {
    Reply("Y");
  }
}

void SimBoard::DoProgramEepromPair() {
  const SimFault* stuck = opt.Fault(SimFaultKind::EepromFail);
  for (size_t i = 0; i < 2 && index < count; ++i, ++index) {
    SimChip* c = Powered();
    if (c && !(stuck && stuck->value == index)) {
      c->WriteEeprom(index, params[i]);
      MarkDirty();
    }
    Work(DelaysOf(opt).eepromByte);
  }
  RequestNextOrFinish();
}

void SimBoard::DoProgramIdFuses() {
  // "00", 8 ID digits, fuse words 1-7 low byte first. A 16-bit core takes only the ID here;
  // its fuses come with ProgramFuses16 once the chip has been verified.
  SimChip* c = Powered();
  bool ok = c != nullptr;
  if (c) {
    MarkDirty();
    for (int i = 0; i < (CoreBits() == 16 ? 8 : 4); ++i) {
      ok = c->WriteId(i, params[static_cast<size_t>(2 + i)]) && ok;
      Work(WordProgramUs());
    }
    if (CoreBits() != 16)
      for (int k = 0; k < c->Kind().FuseCount(); ++k) {
        ok = c->WriteFuse(k, static_cast<uint16_t>(params[static_cast<size_t>(10 + 2 * k)] |
                                                   params[static_cast<size_t>(11 + 2 * k)] << 8)) &&
             ok;
        Work(WordProgramUs());
      }
  }
  Reply(ok ? "Y" : "N");
}

void SimBoard::DoProgramFuses16() {
  SimChip* c = Powered();
  if (c) {
    MarkDirty();
    for (int k = 0; k < c->Kind().FuseCount(); ++k) {
      c->WriteFuse(k, static_cast<uint16_t>(params[static_cast<size_t>(10 + 2 * k)] |
                                            params[static_cast<size_t>(11 + 2 * k)] << 8));
      Work(WordProgramUs());
    }
  }
  Reply("Y");
}

void SimBoard::DoWriteCalibration(bool alt) {
  // The calibration word goes into the last ROM word; the second word into fuse word 1
  // (bandgap chips only, with command 10) or into the backup calibration (command 24).
  const uint16_t cal = static_cast<uint16_t>(params[0] << 8 | params[1]);
  const uint16_t second = static_cast<uint16_t>(params[2] << 8 | params[3]);
  SimChip* c = Powered();
  bool calOk = c != nullptr && !opt.Fault(SimFaultKind::CalFail);
  if (calOk && geo.romSize > 0) {
    calOk = c->WriteRom(geo.romSize - 1, cal);
    MarkDirty();
    Work(WordProgramUs());
  }
  if (!calOk) {
    Reply("C");
    return;
  }
  bool secondOk = !opt.Fault(SimFaultKind::BandgapFail);
  if (secondOk && alt) {
    secondOk = c->WriteBackupCal(second);
    Work(WordProgramUs());
  } else if (secondOk && (geo.flags & 0x02)) {
    c->WriteFuse(0, second);
    secondOk = (c->Fuse(0) & 0x3000) == (second & 0x3000);
    Work(WordProgramUs());
  }
  Reply(secondOk ? "Y" : "F");
}

void SimBoard::DoReadConfig() {
  std::string out = "C";
  SimChip* c = Powered();
  auto lowFirst = [&](uint16_t w) {
    out += static_cast<char>(w & 0xFF);
    out += static_cast<char>(w >> 8);
  };
  if (!c) {
    out += std::string(26, '\0');
  } else {
    lowFirst(c->ChipIdWord());
    for (int i = 0; i < 8; ++i) out += static_cast<char>(c->Id(i) & 0xFF);
    for (int k = 0; k < 7; ++k) lowFirst(c->Fuse(k));
    lowFirst(geo.romSize > 0 ? c->Rom(geo.romSize - 1) : 0xFFFF);
  }
  Reply(out);
}

void SimBoard::DoErase() {
  const Delays& d = DelaysOf(opt);
  // A chip without ROM: progress for every 256 EEPROM bytes. Each block takes its time even
  // with instant timing, as on hardware: the program takes the progress bytes one event
  // each, and a burst of them would read as one wrong reply.
  const int64_t block = std::max<int64_t>(d.eraseBlock, kReal.eraseBlock);
  if (geo.romSize == 0)
    for (unsigned b = 0; b < geo.eepromSize / 256; ++b) {
      Work(block);
      Reply("C");
    }
  SimChip* c = Powered();
  if (c && c->Erase()) MarkDirty();
  Work(geo.romSize == 0 ? block : d.erase);
  Reply("Y");
}

void SimBoard::DoRomBlankCheck() {
  const uint16_t blank = static_cast<uint16_t>(params[0] << 8 | 0xFF);
  const bool calFlag = (geo.flags & 0x01) != 0;
  const unsigned size = geo.romSize;
  for (unsigned start = 0; start < size; start += 256) {
    unsigned end = std::min(start + 256, size);
    for (unsigned a = start; a < end; ++a) {
      if (calFlag && a == size - 1) continue;
      if (ReadWord(a) != blank) {
        Work(static_cast<int64_t>(a - start + 1) * DelaysOf(opt).blankWord);
        Reply("N");
        return;
      }
    }
    Work(static_cast<int64_t>(end - start) * DelaysOf(opt).blankWord);
    if (end < size) Reply("B");
  }
  Reply(calFlag && size > 0 && ReadWord(size - 1) != blank ? "C" : "Y");
}

void SimBoard::DoWriteDebugVector() {
  // The GOTO k: 0xEF00 | k<7:0>, then 0xF000 | k<19:8>.
  const unsigned k = static_cast<unsigned>((params[0] & 0x0F) << 16 | params[1] << 8 | params[2]);
  const uint16_t first = static_cast<uint16_t>(0xEF00 | (k & 0xFF));
  const uint16_t second = static_cast<uint16_t>(0xF000 | ((k >> 8) & 0x0FFF));
  SimChip* c = Powered();
  bool ok = c && CoreBits() == 16 && c->Kind().Bits() == 16 && !opt.Fault(SimFaultKind::DebugRefuse);
  if (ok) {
    // The chip takes it only with DEBUG enabled (fuse word 4 bit 7 clear), no code
    // protection (fuse word 5 as erased) and a blank location.
    const auto& blanks = c->Kind().fuseBlank;
    uint16_t cpBlank = blanks.size() > 4 ? blanks[4] : 0;
    bool debugOn = (c->Fuse(3) & 0x0080) == 0;
    bool unprotected = (c->Fuse(4) & cpBlank) == cpBlank;
    bool empty = c->Debug(0) == 0xFFFF && c->Debug(1) == 0xFFFF;
    ok = debugOn && unprotected && empty;
  }
  if (ok) {
    ok = c->WriteDebugVector(first, second);
    MarkDirty();
    Work(DelaysOf(opt).debug);
  }
  Reply(ok ? "Y" : "N");
}
