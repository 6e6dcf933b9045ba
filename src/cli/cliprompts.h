// The prompts of korvanta-cli: every message box becomes lines on standard error, a
// question is answered by --yes or --no or asked on the terminal, the file dialogs take
// the files of the command line and the erase dialog the command's choice.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "cli/console.h"
#include "cli/options.h"
#include "shell/prompts.h"

class CliPrompts : public Prompts {
public:
  CliPrompts(Console& console, CliAnswer answer) : console(console), answer(answer) {}

  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  TModalResult ShowModal(TForm& form) override;
  bool ExecuteOpen(TFileDialog& dialog) override;
  bool ExecuteSave(TFileDialog& dialog) override;
  void ShowHelp(const std::string&, int) override {}
  void HelpQuit() override {}
  bool StartProgram(const std::string&) override { return false; }
  void Beep() override {}

  // Run before a box is shown, so that the status line leading to it is on screen first, and
  // after it with its answer.
  std::function<void()> BeforeBox;
  std::function<void(TMsgDlgType, const std::string&, TModalResult)> AfterBox;
  // The open dialog's answers, in order; the save dialog's answer.
  std::deque<std::string> openFiles;
  std::string saveFile;
  // The erase dialog's choice: the erase (Echip) rather than the blank check (Echeck).
  bool eraseChosen = false;
  // The debug vector dialog is answered OK (its address set by the command).
  bool debugVectorChosen = false;
  // Questions the command itself answers (by their exact text).
  std::map<std::string, TModalResult> preset;

  // A question came up that nobody could answer (it got the cautious answer).
  bool unanswered = false;

private:
  Console& console;
  CliAnswer answer;
};
