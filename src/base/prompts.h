// Prompts: everything modal that a person answers, and the two ways out of the program
// (the help viewer and starting another program). Message texts are UTF-8; "\r" is one
// carriage return and separates lines.
#pragma once

#include <string>

#include "base/questions.h"

// A dialog window's model. The skin shows it modally; its controls write into the model as
// the user works, its buttons run the model's handlers, and ModalResult ends the run.
class TForm {
public:
  explicit TForm(std::string name) : Name(std::move(name)) {}
  virtual ~TForm() = default;

  const std::string Name;
  std::string Caption;
  bool Visible = false;
  TModalResult ModalResult = mrNone;

  // Called by the core around a modal run, in the toolkit's order.
  virtual void FormShow() {}
  virtual void FormActivate() {}
  virtual void FormCloseQuery() {}
  virtual void FormClose() {}

  // The close query, once a modal run: a window runs it as it closes, while it is still on
  // screen (a question it asks stands over the dialog); the core runs it after the run when no
  // window did.
  void QueryClose() {
    if (closeQueried) return;
    closeQueried = true;
    FormCloseQuery();
  }
  void BeginModalRun() {
    ModalResult = mrNone;
    closeQueried = false;
  }

private:
  bool closeQueried = false;
};

// The open and save dialogs.
struct TFileDialog {
  std::string Name;        // "OpenDialog1", "SaveDialog1", "OpenDialog2"
  std::string Title;
  std::string Filter;      // "Hex Files|*.hex|Object Files|*.obj|All Files|*.*"
  std::string DefaultExt;  // without the dot; empty: none added
  std::string InitialDir;  // empty: the current directory
  std::string FileName;    // in: proposed name; out: the chosen full name
  bool OverwritePrompt = false;
  bool PathMustExist = false;
  bool HideReadOnly = true;
};

class Prompts {
public:
  virtual ~Prompts() = default;

  virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
  // A question of the program, with its name: a box like any other, unless the prompts answer
  // it by its name.
  virtual TModalResult Ask(Question, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return MessageDlg(text, type, buttons);
  }
  // Runs the dialog modally; returns its ModalResult.
  virtual TModalResult ShowModal(TForm& form) = 0;
  // true when the user chose a file (dialog.FileName holds it), false on Cancel.
  virtual bool ExecuteOpen(TFileDialog& dialog) = 0;
  virtual bool ExecuteSave(TFileDialog& dialog) = 0;
  // Opens the help file at its contents page (topic 0) or at a topic; HelpQuit closes the viewer.
  virtual void ShowHelp(const std::string& helpFile, int topic) = 0;
  virtual void HelpQuit() = 0;
  // Starts the program as a separate process, with no shell in between; true when it started.
  virtual bool StartProgram(const std::string& path) = 0;
  // The beep of a refused key.
  virtual void Beep() = 0;
};
