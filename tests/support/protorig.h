// The whole program on the simulated board in virtual time, with every byte on the wire
// recorded, for tests of complete exchanges.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "recordingport.h"
#include "simchip.h"
#include "wirelog.h"

class ProtoRig {
public:
  // simOptions: the board's options ("model=3,chip=16F84A"); model: the program's board
  // model (written into pro.dat before start-up). The rig starts the program and waits for
  // the board's hello.
  // chipFile: the chip file's text, when not the shipped file.
  explicit ProtoRig(const std::string& simOptions, int model = 1, const std::string& chipFile = "");

  TProjFm& Fm() { return *rig.fm; }
  ScriptedPrompts& Prompts() { return rig.prompts; }
  TestHost& Host() { return rig.host; }
  // The chip in the simulated socket (virtual time: everything runs on this thread).
  SimChip& Chip();
  // Selects a chip of the selector by name, as a user picking it.
  void Select(const std::string& name);
  // Runs until the program is idle again (no reply awaited); false on time-out.
  bool RunUntilIdle(int64_t maxMs = 600000);
  // The texts of the message boxes shown since the last Clear.
  std::vector<std::string> Texts() { return rig.prompts.Texts(); }

  CoreRig rig;
  WireLog wire;
  std::string options;
};

// The program against a fake line the test feeds byte by byte.
class LineRig {
public:
  explicit LineRig(int model = 1);
  ~LineRig() { rig.fm.reset(); }  // the program closes its port while the line still exists

  TProjFm& Fm() { return *rig.fm; }
  // Feeds bytes as one event and lets the program take them.
  void Feed(const std::string& bytes);
  void Select(const std::string& name);

  CoreRig rig;
  FakeLine line{rig.host};
};
