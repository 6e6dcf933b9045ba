// Prompts: everything modal that a person answers, and the two ways out of the program
// (the help viewer and starting another program). Message texts are UTF-8; "\r" is one
// carriage return and separates lines.
#pragma once

#include <string>

enum TMsgDlgType { mtInformation, mtError, mtConfirmation };

enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The questions the program asks (boxes with a Yes button), each by a name of its own, so that
// whoever answers can tell them apart without reading their texts: the command line answers
// the routine ones with --yes or --no and a few only with options of their own.
enum class Question {
  ChipId,          // the chip in the socket is not the selected chip: continue anyway?
  CoreType,        // the HEX file holds words wider than the chip's: cut them and load?
  IncompleteHex,   // the HEX file is not whole (cut short, no end record): load it anyway?
  CodeProtection,  // the chip has code protection that cannot be erased: continue?
  DefaultFuses,    // the fuses are the erased ones: edit them first?
  OscalForm,       // the image's OSCAL word is not a MOVLW/RETLW: change it?
  Calibration,     // the chip's calibration differs from the file's: program the file's?
  NotBlank,        // the blank check found data: erase and program anyway?
  Erase,           // erase the chip?
  DebugVector,     // write the debug vector?
  SaveChanges,     // the image has changed: save it?
  MergeOverlap,    // the merged file gives loaded addresses other data: merge anyway?
  AutoUpdate,      // the files are reloaded before programming: switch that off?
  Other,           // any other question
};
// "chip-id", "core-type", ... as the command line and its JSON name them.
const char* QuestionName(Question question);

const char* MsgDlgTypeName(TMsgDlgType type);
std::string MsgDlgButtonsName(TMsgDlgButtons buttons);
const char* ModalResultName(TModalResult result);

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
