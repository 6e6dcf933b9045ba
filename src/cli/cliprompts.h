// The prompts of korvanta-cli: every message box becomes lines on standard error, a
// question is answered by its option, by --yes or --no, or asked on the terminal; the file
// dialogs take the files of the command line and the erase dialog the command's choice.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/options.h"
#include "shell/prompts.h"

// How each question of the program is answered on the command line: the table that the help
// and the README show.
struct CliQuestion {
  Question question;
  const char* asks;     // what the question is about
  const char* answers;  // the options that answer it
  bool routine;         // --yes and --no answer it (else only its own option does)
};
const std::vector<CliQuestion>& CliQuestions();
// The table as help text, a line per question.
std::string CliQuestionsHelp();

// A box as it was shown and answered. For a question: its name, and who answered it ("--yes",
// "--no", an option, "command", "terminal", "refused"; empty when nobody could).
struct ShownBox {
  TMsgDlgType type;
  std::string text;
  TModalResult answer;
  const char* question = nullptr;
  std::string by;
};

class CliPrompts : public Prompts {
public:
  CliPrompts(Console& console, const CliOptions& options) : console(console), options(options) {}

  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  TModalResult Ask(Question question, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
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
  std::function<void(const ShownBox&)> AfterBox;
  // A question that only its own option answers came up without that option: refused (No).
  std::function<void(Question)> OnRefused;
  // The open dialog's answers, in order; the save dialog's answer.
  std::deque<std::string> openFiles;
  std::string saveFile;
  // The erase dialog's choice: the erase (Echip) rather than the blank check (Echeck).
  bool eraseChosen = false;
  // The debug vector dialog is answered OK (its address set by the command).
  bool debugVectorChosen = false;
  // Questions the command itself answers: the answer and who gives it ("command", or the
  // option that means it).
  struct Preset {
    TModalResult answer;
    std::string by;
  };
  std::map<Question, Preset> preset;

  // A question came up that nobody could answer (it got the cautious answer).
  bool unanswered = false;
  int unansweredCount = 0;
  // The text of that question.
  std::string unansweredText;

private:
  Console& console;
  const CliOptions& options;
};
