// Starting the IDE.
#include "base/textfile.h"
#include "shell/tprojfm.h"

void TProjFm::Start1Click() {
  if (FileExists(MplabPath)) {
    if (prompts.StartProgram(MplabPath)) FlyWindow1Click();
  } else if (!StartupPending) {
    ErrorBox("The path for this file is invalid");
  }
}

void TProjFm::mplabAuto1Click() { mplabAuto1.Checked = !mplabAuto1.Checked; }

void TProjFm::Path1Click() {
  // Programs on Linux carry no extension: the dialog neither filters for nor adds ".exe".
  OpenDialog2.FileName.clear();
  OpenDialog2.DefaultExt.clear();
  if (!prompts.ExecuteOpen(OpenDialog2)) return;
  if (FileExists(OpenDialog2.FileName)) {
    MplabPath = OpenDialog2.FileName;
    Path1.Checked = true;
  } else {
    ErrorBox("The path for this file is invalid");
  }
}
