// The program's main window core without a window, for the targets that run its handlers: the
// test host in virtual time, prompts that answer OK (and No or Cancel where there is no OK),
// and a fake serial line. The window's start-up does not run; AppDir holds the shipped chip
// file.
#pragma once

#include <memory>

#include "recordingport.h"
#include "scriptedprompts.h"
#include "shell/tprojfm.h"
#include "testhost.h"

struct FuzzProgram {
  FuzzProgram();
  ~FuzzProgram();
  // Forgets what the last input left: its records (boxes, bytes sent, line changes) and the
  // answers it did not use.
  void ClearRecords();

  TestHost host;
  ScriptedPrompts prompts;
  FakeLine line{host};
  std::unique_ptr<TProjFm> fm;
};

// The operations an input can start (the rx machine's target, and its seeds).
constexpr int kFuzzOperations = 13;
constexpr int kFuzzAutoProgram = 10;
// Starts operation `operation` on the selected chip with an image of every word and byte
// (fuse word 1 away from its erased value): 0 read, 1 verify, 2 blank check, 3 erase,
// 4 program, 5 chip ID, 6 calibration read, 7 debug vector read, 8 debug vector write,
// 9 protocol query, 10 automatic programming, 11 board reset, 12 none. `answers`: the first
// eight questions, a bit each (Yes or No).
void StartFuzzOperation(FuzzProgram& program, int operation, bool ignoreBlank, bool readCheck, bool icsp,
                        uint8_t answers);
