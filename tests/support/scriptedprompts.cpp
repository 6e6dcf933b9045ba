#include "scriptedprompts.h"

TModalResult ScriptedPrompts::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  PromptRecord record{type, buttons, text, mrNone};
  // Runs before the queue is looked at, so the callback can still call Answer for this very box.
  // The record it gets holds mrNone.
  if (onMessage) onMessage(record);
  if (!answers.empty()) {
    record.answer = answers.front();
    answers.pop_front();
  } else if (buttons & mbOK) {
    record.answer = mrOk;
  } else {
    unanswered.push_back(text);
    record.answer = (buttons & mbCancel) ? mrCancel : mrNo;
  }
  shown.push_back(record);
  return record.answer;
}

TModalResult ScriptedPrompts::ShowModal(TForm& form) {
  dialogsShown.push_back(form.Name);
  auto it = dialogScripts.find(form.Name);
  if (it == dialogScripts.end() || it->second.empty()) return mrCancel;
  // The script leaves the queue before it runs, so it can queue another one or show the same form
  // again.
  auto script = std::move(it->second.front());
  it->second.pop_front();
  return script(form);
}

bool ScriptedPrompts::ExecuteOpen(TFileDialog& dialog) {
  fileDialogs.push_back(dialog);
  if (openChoices.empty() || !openChoices.front()) {
    // A queued std::nullopt is used up by the dialog it cancels; left in place it would cancel the
    // following ones too.
    if (!openChoices.empty()) openChoices.pop_front();
    return false;
  }
  dialog.FileName = *openChoices.front();
  openChoices.pop_front();
  return true;
}

bool ScriptedPrompts::ExecuteSave(TFileDialog& dialog) {
  fileDialogs.push_back(dialog);
  if (saveChoices.empty() || !saveChoices.front()) {
    if (!saveChoices.empty()) saveChoices.pop_front();
    return false;
  }
  dialog.FileName = *saveChoices.front();
  saveChoices.pop_front();
  return true;
}

bool ScriptedPrompts::StartProgram(const std::string& path) {
  startedPrograms.push_back(path);
  return startSucceeds;
}

std::vector<std::string> ScriptedPrompts::Texts() const {
  std::vector<std::string> texts;
  for (const auto& r : shown) texts.push_back(r.text);
  return texts;
}

void ScriptedPrompts::ClearScripts() {
  answers.clear();
  dialogScripts.clear();
  openChoices.clear();
  saveChoices.clear();
}

// Empties the records only. Queued answers, scripts and file choices stay, and so do the beeps and
// helpQuits counts.
void ScriptedPrompts::Clear() {
  shown.clear();
  unanswered.clear();
  dialogsShown.clear();
  fileDialogs.clear();
  helpCalls.clear();
  startedPrograms.clear();
}
