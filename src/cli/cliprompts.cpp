#include "cli/cliprompts.h"

#include "shell/debugform.h"
#include "shell/eraser.h"

const std::vector<CliQuestion>& CliQuestions() {
  static const std::vector<CliQuestion> table = {
      {Question::ChipId, "the chip in the socket has another chip's ID",
       "--force-chip (Yes); without it the command is refused, status 1", false},
      {Question::CoreType, "a HEX file holds words wider than the chip's (made for another core)",
       "--force-core (Yes: the words are cut); without it the file is not loaded, status 4", false},
      {Question::NotBlank, "the chip is not blank: erase (flash) and program it anyway?",
       "--ignore-blank (not asked), --yes, --no", true},
      {Question::DefaultFuses, "the fuses are the erased ones: edit them first?",
       "--default-fuses-ok (No: programmed as they are), --yes, --no", true},
      {Question::Calibration, "the chip's calibration is not the file's (--calibration ask)",
       "--calibration keep|file (not asked), --yes, --no", true},
      {Question::OscalForm, "the image's OSCAL word is not a MOVLW/RETLW: change it?", "--yes, --no", true},
      {Question::CodeProtection, "the chip's code protection cannot be erased: continue?", "--yes, --no", true},
      {Question::Erase, "erase the chip?", "the erase command itself (Yes)", true},
      {Question::DebugVector, "write the debug vector?", "debug-vector --write itself (Yes)", true},
  };
  return table;
}

std::string CliQuestionsHelp() {
  // The answers wrapped at 80 columns under the question.
  auto wrapped = [](const std::string& words, size_t indent) {
    std::string text, line(indent, ' ');
    size_t from = 0;
    while (from < words.size()) {
      size_t to = words.find(' ', from);
      if (to == std::string::npos) to = words.size();
      const std::string word = words.substr(from, to - from);
      if (line.size() > indent && line.size() + 1 + word.size() > 79) {
        text += line + "\n";
        line = std::string(indent, ' ');
      } else if (line.size() > indent) {
        line += ' ';
      }
      line += word;
      from = to + 1;
    }
    return text + line + "\n";
  };
  std::string text;
  for (const CliQuestion& q : CliQuestions()) {
    const std::string name = QuestionName(q.question);
    // The name, then at least two blanks, so that the manual page takes it as the tag.
    text += "  " + name + std::string(name.size() < 16 ? 18 - name.size() : 2, ' ') + q.asks + "\n" +
            wrapped(std::string("answered by: ") + q.answers, 20);
  }
  return text;
}

TModalResult CliPrompts::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  if (buttons & mbYes) return Ask(Question::Other, text, type, buttons);
  if (BeforeBox) BeforeBox();
  console.Box(type, text);
  const TModalResult result = (buttons & mbOK) ? mrOk : (buttons & mbCancel) ? mrCancel : mrNo;
  if (AfterBox) AfterBox({type, text, result, nullptr, ""});
  return result;
}

TModalResult CliPrompts::Ask(Question question, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  if (BeforeBox) BeforeBox();
  // The cautious answer when nobody can give one: Cancel where offered, else No.
  const TModalResult cautious = (buttons & mbCancel) ? mrCancel : mrNo;
  TModalResult result = cautious;
  std::string by;
  const char* own = question == Question::ChipId ? "--force-chip" : question == Question::CoreType ? "--force-core" : nullptr;
  const bool forced = question == Question::ChipId ? options.forceChip : options.forceCore;
  if (auto it = preset.find(question); it != preset.end()) {
    result = it->second.answer;
    by = it->second.by;
  } else if (own != nullptr) {
    // A wrong chip, or a file for another one, is never taken on a general answer.
    result = forced ? mrYes : mrNo;
    by = forced ? own : "refused";
  } else if (options.answer == CliAnswer::Yes) {
    result = mrYes;
    by = "--yes";
  } else if (options.answer == CliAnswer::No) {
    result = mrNo;
    by = "--no";
  } else {
    result = console.Ask(text, buttons);
    if (result == mrNone) {
      console.Box(mtError, text);
      console.Error("this question needs an answer, and there is no terminal to ask on: give --yes or --no");
      unanswered = true;
      ++unansweredCount;
      unansweredText = text;
      result = cautious;
    } else {
      by = "terminal";
    }
  }
  if (by == "refused")
    console.Box(mtConfirmation, text + "\r-> No (only " + own + " answers this question)");
  else if (!by.empty() && by != "terminal")
    console.Box(mtConfirmation, text + "\r-> " + ModalResultName(result) + " (" + (by == "command" ? "the command" : by) + ")");
  if (AfterBox) AfterBox({type, text, result, QuestionName(question), by});
  if (by == "refused" && OnRefused) OnRefused(question);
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
