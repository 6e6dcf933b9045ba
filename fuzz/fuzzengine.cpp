#include "fuzzengine.h"

#include <cstdlib>

#include "chipdb/chipfile.h"
#include "fuzzsupport.h"
#include "base/strutil.h"
#include "base/textfile.h"

FuzzEngine::FuzzEngine() {
  port.SetBaudrate(19200);
  port.SetDataBits(d8bit);
  port.SetCheckParity(false);
  port.NotifyErrors = neEvent;
  port.SetPortOpener(line.Opener());
  engine = std::make_unique<Programmer>(host, port, *this, *this);
  port.OnRxData = [this](TSerial&) { engine->Receive(); };

  const std::string chipFile = FuzzAppDir() + "chipinfo.cid";
  TextLines lines;
  std::string faulty;
  if (!ReadTextLines(chipFile, lines) || SyntaxCheckChipList(lines, faulty) != -1) std::abort();
  for (size_t l = 0; l < lines.size(); ++l) {
    if (!StartsWith(lines[l], "CHIPNAME=")) continue;
    ChipTarget chip;
    chip.name = std::string(lines[l].substr(9));
    chip.chipFile = chipFile;
    chip.chip.IdAfterRom = chip.name == "16F54" || chip.name == "16F57";
    chip.chip.FuseListWord.fill(-1);
    ReadChipHeader(lines, l, chip.chip);
    chip.chip.ChooseFamily();
    chip.chip.ProgramFlags = ProgramFlagsOf(chip.chip);
    chips.push_back(chip);
  }
  if (chips.empty() || !engine->OpenPort(1)) std::abort();
  Restart();
}

FuzzEngine::~FuzzEngine() {
  port.SetActive(false);
  engine.reset();
}

void FuzzEngine::Restart() {
  line.rx.clear();
  port.PurgeRx();
  engine->ReturnToIdle(false);
  if (!engine->Protocol.Greeted) {
    engine->Reset();
    host.Advance(1);
    line.Feed("B\x01");
    host.Advance(1);
  }
}

void FuzzEngine::Start(int operation, size_t chip, bool ignoreBlank, bool readCheck, bool icsp, uint8_t given) {
  target = chips[chip % chips.size()];
  target.icsp = icsp;
  answers = given;
  asked = 0;
  const ChipInfo& c = target.chip;
  image.Reset(c, true, true);
  for (size_t i = 0; i < image.RomData.size(); ++i) image.RomData[i] = static_cast<int>(i * 7 + 3) & c.BlankWord;
  image.FuseValue[1] = c.FuseBlank[1] & ~0x0100;
  id = std::string(static_cast<size_t>(c.IdLength), 'F');
  options = ProgramOptions{};
  options.ignoreBlank = ignoreBlank;
  switch (operation) {
    case 0: engine->Read(target, image, readCheck); break;
    case 1: engine->Verify(target, image, id); break;
    case 2: engine->BlankCheck(target); break;
    case 3: engine->Erase(target); break;
    case 4: engine->Program(target, image, id, options); break;
    case 5: engine->ReadChipId(target); break;
    case 6: engine->ReadCalibration(target); break;
    case 7: engine->ReadDebugVector(target); break;
    case 8: engine->WriteDebugVector(target, {0xF0, 0x09, 0x1A}); break;
    case 9: engine->QueryProtocol(); break;
    case kFuzzAutoProgram:
      options.series = true;
      engine->WaitForChip();
      break;
    case 11: engine->Reset(); break;
    default: break;  // idle: bytes out of the blue
  }
}

void FuzzEngine::ChipInserted() { engine->Program(target, image, id, options); }

void FuzzEngine::Ask(Question, const std::string&, TMsgDlgButtons, TMsgDlgType, std::function<void(TModalResult)> answered) {
  const bool yes = asked < 8 && (answers & (1 << asked));
  ++asked;
  answered(yes ? mrYes : mrNo);
}
