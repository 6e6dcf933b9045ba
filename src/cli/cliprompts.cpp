/*
 * Answers the program's dialogs without a window: message boxes go to the console, while modal
 * forms and file dialogs are answered from fields the command fills in beforehand. A question with
 * a Yes button takes the first answer there is: the preset for its exact text, then --yes or --no,
 * then the terminal.
 */
#include "cli/cliprompts.h"

#include "protocol/debugvector.h"
#include "protocol/eraser.h"

TModalResult CliPrompts::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  if (BeforeBox) BeforeBox();
  TModalResult result = mrOk;
  // A box without a Yes button is shown but not asked. Its result is OK if it has that button,
  // else Cancel, else No.
  if (!(buttons & mbYes)) {
    console.Box(type, text);
    if (!(buttons & mbOK)) result = (buttons & mbCancel) ? mrCancel : mrNo;
  } else {
    // The cautious answer when nobody can give one: Cancel where offered, else No.
    const TModalResult cautious = (buttons & mbCancel) ? mrCancel : mrNo;
    const char* source = nullptr;
    if (auto it = preset.find(text); it != preset.end()) {
      result = it->second;
      source = "the command";
    } else if (answer == CliAnswer::Yes) {
      result = mrYes;
      source = "--yes";
    } else if (answer == CliAnswer::No) {
      result = mrNo;
      source = "--no";
    } else {
      result = console.Ask(text, buttons);
      if (result == mrNone) {
        console.Box(mtError, text);
        console.Error("this question needs an answer, and there is no terminal to ask on: give --yes or --no");
        unanswered = true;
        result = cautious;
      }
    }
    // source stays null when the terminal was tried: Ask has already shown the question there, or
    // the lines above have printed it.
    if (source) console.Box(mtConfirmation, text + "\r-> " + ModalResultName(result) + " (" + source + ")");
  }
  if (AfterBox) AfterBox(type, text, result);
  return result;
}

TModalResult CliPrompts::ShowModal(TForm& form) {
  if (auto* erase = dynamic_cast<TEraseFm*>(&form)) {
    erase->Echeck.Checked = !eraseChosen;
    erase->Echip.Checked = eraseChosen;
    return mrOk;
  }
  if (dynamic_cast<TDebugFm*>(&form)) return debugVectorChosen ? mrOk : mrCancel;
  return mrCancel;  // no other dialog has a command-line form
}

bool CliPrompts::ExecuteOpen(TFileDialog& dialog) {
  if (openFiles.empty()) return false;
  dialog.FileName = openFiles.front();
  // Each name serves one dialog, so a second open dialog gets the next file.
  openFiles.pop_front();
  return true;
}

bool CliPrompts::ExecuteSave(TFileDialog& dialog) {
  if (saveFile.empty()) return false;
  // The file named with -o is the user's choice, overwriting included.
  dialog.FileName = saveFile;
  return true;
}
