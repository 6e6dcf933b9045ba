// The core on the test host with scripted prompts, in a folder of its own that stands for
// the executable's folder (with a copy of the shipped chip file, unless told otherwise).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scriptedprompts.h"
#include "shell/tprojfm.h"
#include "sourcetree.h"
#include "tempdir.h"
#include "testhost.h"


// Selects the chip of that name in the chip selector, as a user picking it; a name that is not
// offered fails the test.
void SelectByName(TProjFm& fm, const std::string& name);

// The first lines of pro.dat (COM1, then the chip count, index and name) that select `chip` as
// the shipped chip file lists it.
std::string ProDatChipLines(const std::string& chip);

// The tag of the fuse editor's list with this label; above kFuseLists when none has it.
int FuseListTag(const TProjFm& fm, const std::string& label);

struct CoreRig {
  TempDir dir;
  TestHost host;
  ScriptedPrompts prompts;
  std::unique_ptr<TProjFm> fm;
  // What port n opens: a device spec ("sim:model=3", a pty path). A port named neither here
  // nor by KORVANTA_COM<n> has no device, so no test ever touches a real serial port.
  std::map<int, std::string> ports;

  explicit CoreRig(bool withChipFile = true);
  ~CoreRig();
  // Creates the main window (and its dialogs) with these command-line parameters.
  TProjFm& Create(std::vector<std::string> params = {});
  // Runs the first Timer1 tick: the start-up procedure.
  void StartUp();
  // Creates and starts up.
  TProjFm& Launch(std::vector<std::string> params = {}) {
    Create(std::move(params));
    StartUp();
    return *fm;
  }
};
