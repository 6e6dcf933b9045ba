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
