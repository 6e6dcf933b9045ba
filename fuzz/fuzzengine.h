// The programmer engine without a window, for the receive machine's target and its seeds: the
// test host in virtual time, a fake serial line, a reporter that keeps nothing, and questions
// answered from the input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/programmer.h"
#include "image/deviceimage.h"
#include "recordingport.h"
#include "serial/tserial.h"
#include "testhost.h"

// The operations an input can start: 0 read, 1 verify, 2 blank check, 3 erase, 4 program,
// 5 chip ID, 6 calibration read, 7 debug vector read, 8 debug vector write, 9 protocol query,
// 10 automatic programming, 11 board reset, 12 none.
constexpr int kFuzzOperations = 13;
constexpr int kFuzzAutoProgram = 10;

struct FuzzEngine : ProgrammerEvents, Decisions {
  FuzzEngine();
  ~FuzzEngine() override;

  // Back to idle with nothing pending from the last input, the board model 1 greeted.
  void Restart();
  // Starts `operation` on chips[chip] with an image of every word and byte (fuse word 1 away
  // from its erased value). answers: the first eight questions, a bit each (Yes or No).
  void Start(int operation, size_t chip, bool ignoreBlank, bool readCheck, bool icsp, uint8_t answers);
  bool Idling() const { return engine->Protocol.ProtocolState == psIdle && !engine->Watchdog().Enabled(); }

  void Status(const std::string&) override {}
  void Progress(int) override {}
  void ProgressMax(int) override {}
  void Message(const std::string&, TMsgDlgType) override {}
  // Automatic programming: each chip's run, as the window starts it.
  void ChipInserted() override;
  void Ask(Question, const std::string&, TMsgDlgButtons, TMsgDlgType, std::function<void(TModalResult)> answered) override;

  TestHost host;
  FakeLine line{host};
  TSerial port{host};
  std::unique_ptr<Programmer> engine;
  // Every chip of the shipped chip file, in its order.
  std::vector<ChipTarget> chips;
  ChipTarget target;
  DeviceImage image;
  std::string id;
  ProgramOptions options;
  uint8_t answers = 0;
  int asked = 0;
};
