// The port dialog TPortFm: the ports found on this machine and in the port settings, and a
// field for a port number, a device or a network address.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "serial/portnames.h"
#include "shell/caption.h"
#include "shell/controls.h"
#include "base/prompts.h"

class TPortFm : public TForm {
  KORVANTA_CAPTIONS(TPortFm)

public:
  TPortFm();

  TLabel Label1;
  TEdit PortEdit;
  TComboBox PortList;  // the ports found; choosing one fills PortEdit
  TButton BitBtn1;     // OK
  TButton BitBtn2;     // Cancel
  bool PortEditFocused = false;

  // Where the serial devices are looked for (tests point it at a folder of their own).
  std::string DeviceFolder = "/dev";

  // Fills the list; the entry of the port in PortEdit is selected.
  void SetChoices(std::vector<PortChoice> choices);
  const std::vector<PortChoice>& Choices() const { return choices; }

  // The key as it reaches the edit, or 0 when it is refused with a beep.
  char PortEditKeyPress(char key);
  // An entry of the list chosen: its port goes into the field. A double click is OK as well.
  void PortListClick(int index);
  void PortListDblClick(int index);
  void BitBtn1Click();
  void BitBtn2Click();
  void FormActivate() override;

  std::function<void(const std::string&, TMsgDlgType, TMsgDlgButtons)> ShowMessage;
  std::function<void()> BeepSound;

private:
  std::vector<PortChoice> choices;
};
