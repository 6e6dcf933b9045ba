// The prompts of korvanta-cli: every message box becomes lines on standard error, a
// question is answered by its option, by --yes or --no, or asked on the terminal.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/questions.h"
#include "cli/console.h"
#include "cli/options.h"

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

class CliPrompts {
public:
  CliPrompts(Console& console, const CliOptions& options) : console(console), options(options) {}

  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
  TModalResult Ask(Question question, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);

  // Run before a box is shown, so that the status line leading to it is on screen first, and
  // after it with its answer.
  std::function<void()> BeforeBox;
  std::function<void(const ShownBox&)> AfterBox;
  // A question that only its own option answers came up without that option: refused (No).
  std::function<void(Question)> OnRefused;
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
