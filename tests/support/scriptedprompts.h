// Prompts answered by a script; every box, dialog and help call is recorded.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/prompts.h"

struct PromptRecord {
  TMsgDlgType type;
  TMsgDlgButtons buttons;
  std::string text;
  TModalResult answer;
};

class ScriptedPrompts : public Prompts {
public:
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  TModalResult ShowModal(TForm& form) override;
  bool ExecuteOpen(TFileDialog& dialog) override;
  bool ExecuteSave(TFileDialog& dialog) override;
  void ShowHelp(const std::string& helpFile, int topic) override { helpCalls.emplace_back(helpFile, topic); }
  void HelpQuit() override { ++helpQuits; }
  bool StartProgram(const std::string& path) override;
  void Beep() override { ++beeps; }

  // The answers to the next message boxes, in order. A box without a scripted answer gets OK
  // when it has an OK button; any other unscripted box is recorded in `unanswered`.
  void Answer(TModalResult result) { answers.push_back(result); }
  // What the next modal run of the named dialog does (it may change the form's fields and
  // call its handlers); without a script a dialog returns Cancel.
  void OnDialog(const std::string& formName, std::function<TModalResult(TForm&)> script) {
    dialogScripts[formName].push_back(std::move(script));
  }
  // The file the next open or save dialog chooses; std::nullopt cancels it.
  void ChooseOpen(std::optional<std::string> file) { openChoices.push_back(std::move(file)); }
  void ChooseSave(std::optional<std::string> file) { saveChoices.push_back(std::move(file)); }

  // Called while each box is shown, before it is answered.
  std::function<void(const PromptRecord&)> onMessage;

  std::vector<PromptRecord> shown;
  std::vector<std::string> unanswered;
  std::vector<std::string> dialogsShown;
  std::vector<TFileDialog> fileDialogs;
  std::vector<std::pair<std::string, int>> helpCalls;
  std::vector<std::string> startedPrograms;
  bool startSucceeds = true;
  int helpQuits = 0;
  int beeps = 0;

  // Texts of all boxes shown, in order.
  std::vector<std::string> Texts() const;
  std::string LastText() const { return shown.empty() ? std::string() : shown.back().text; }
  void Clear();
  // Drops the answers, dialog scripts and file choices not used yet.
  void ClearScripts();

private:
  std::deque<TModalResult> answers;
  std::map<std::string, std::deque<std::function<TModalResult(TForm&)>>> dialogScripts;
  std::deque<std::optional<std::string>> openChoices;
  std::deque<std::optional<std::string>> saveChoices;
};
