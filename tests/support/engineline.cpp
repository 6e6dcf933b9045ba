#include "engineline.h"

#include <gtest/gtest.h>

#include "base/textfile.h"
#include "chipdb/chipfile.h"
#include "simboard.h"

namespace {

std::string ShippedChipFile() { return std::string(KORVANTA_SOURCE_DIR) + "/resources/chipinfo.cid"; }

}  // namespace

void RecordingEvents::Status(const std::string& text) { log.push_back("status " + text); }

void RecordingEvents::Message(const std::string& text, TMsgDlgType type) {
  log.push_back(std::string("message ") + MsgDlgTypeName(type) + " " + text);
  messages.push_back(text);
  if (onMessage) onMessage();
}

void RecordingEvents::OutcomeSet(const Outcome& outcome) { log.push_back("outcome " + DescribeOutcome(outcome)); }

std::vector<std::string> RecordingEvents::Lines(const std::string& start) const {
  std::vector<std::string> lines;
  for (const std::string& line : log)
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  return lines;
}

void ScriptedDecisions::Ask(Question question, const std::string& text, TMsgDlgButtons, TMsgDlgType,
                            std::function<void(TModalResult answer)> answered) {
  asked.push_back(text);
  auto preset = atOnce.find(question);
  if (preset != atOnce.end()) {
    answered(preset->second);
    return;
  }
  open = std::move(answered);
}

void ScriptedDecisions::AnswerOpen(TModalResult answer) {
  std::function<void(TModalResult)> answered = std::move(open);
  open = nullptr;
  if (answered) answered(answer);
}

EngineLine::~EngineLine() = default;

void EngineLine::Build(Host& host, std::function<std::unique_ptr<PortDevice>()> open) {
  port = std::make_unique<TSerial>(host);
  // The settings the program opens the board's port with.
  port->SetBaudrate(19200);
  port->SetDataBits(d8bit);
  port->SetCheckParity(false);
  port->NotifyErrors = neEvent;
  port->SetPortOpener([this, open](int) { return TapDevice(open(), wire); });
  engine = std::make_unique<Programmer>(host, *port, events, decisions);
  port->OnRxData = [this](TSerial&) { engine->Receive(); };
}

bool EngineLine::Connect() {
  if (!engine->OpenPort(1)) return false;
  engine->Reset();
  return RunUntilIdle(5000) && engine->Protocol.Greeted;
}

int EngineLine::Probes() const {
  int n = 0;
  for (const auto& [direction, bytes] : wire.entries) n += direction == '>' && bytes == "?";
  return n;
}

VirtualEngineLine::VirtualEngineLine(const std::string& options) {
  RegisterSimBoard();
  Build(host, [this, options] { return CreatePortDeviceFor("sim:" + options + ",chipfile=" + ShippedChipFile(), host); });
}

VirtualEngineLine::~VirtualEngineLine() {
  port.reset();  // closes the port before the host goes
  engine.reset();
}


PtyEngineLine::PtyEngineLine(const std::string& options)
    : board(InstantBoardArgs(dir.File("com1"), options), dir.File("board.out")) {
  EXPECT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board.Output();
  Build(host, [this] { return CreatePortDeviceFor(dir.File("com1"), host); });
}

PtyEngineLine::~PtyEngineLine() {
  port.reset();
  engine.reset();
}

std::unique_ptr<EngineLine> MakeEngineLine(bool pty, const std::string& options) {
  if (pty) return std::make_unique<PtyEngineLine>(options);
  return std::make_unique<VirtualEngineLine>(options);
}

ChipTarget ShippedChip(const std::string& name) {
  ChipTarget target;
  target.name = name;
  target.chipFile = ShippedChipFile();
  TextLines lines;
  std::string faulty;
  EXPECT_TRUE(ReadTextLines(target.chipFile, lines));
  EXPECT_EQ(SyntaxCheckChipList(lines, faulty), -1) << faulty;
  for (size_t l = 0; l < lines.size(); ++l) {
    if (lines[l] != "CHIPNAME=" + name) continue;
    ChipInfo& chip = target.chip;
    chip.IdAfterRom = name == "16F54" || name == "16F57";
    chip.FuseListWord.fill(-1);
    ReadChipHeader(lines, l, chip);
    chip.ChooseFamily();
    chip.ProgramFlags = ProgramFlagsOf(chip);
    return target;
  }
  ADD_FAILURE() << "no chip " << name << " in the shipped chip file";
  return target;
}
