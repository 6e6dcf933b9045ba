/*
 * Turns the prompt enums into fixed English words, with "?" for a type or result outside the
 * listed values.
 */
#include "shell/prompts.h"

const char* MsgDlgTypeName(TMsgDlgType type) {
  switch (type) {
    case mtInformation: return "information";
    case mtError: return "error";
    case mtConfirmation: return "confirmation";
  }
  return "?";
}

std::string MsgDlgButtonsName(TMsgDlgButtons buttons) {
  std::string out;
  // Names follow the order of the add calls, with a comma only between two: mbYesNoCancel, 1 + 2 +
  // 8 = 11, gives "Yes,No,Cancel".
  auto add = [&](TMsgDlgBtn b, const char* name) {
    if (buttons & b) {
      if (!out.empty()) out += ",";
      out += name;
    }
  };
  add(mbYes, "Yes");
  add(mbNo, "No");
  add(mbOK, "OK");
  add(mbCancel, "Cancel");
  return out;
}

const char* ModalResultName(TModalResult result) {
  switch (result) {
    case mrNone: return "None";
    case mrOk: return "OK";
    case mrCancel: return "Cancel";
    case mrYes: return "Yes";
    case mrNo: return "No";
  }
  return "?";
}
