// The kinds of message box, their buttons and answers, and the questions the program asks by
// name. Shared by the seam that shows them (Prompts) and the engine that asks its questions
// (Decisions); plain values, no window.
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

// The question that confirms an erase (the Blank command with "erase" chosen), and the one
// that confirms a debug vector write of the vector shown as text ("0x EF F0 12 00").
constexpr const char* kEraseQuestion = "This will totally erase the chip.\r\rDo you wish to continue?";
std::string DebugVectorQuestion(const std::string& vectorText);

const char* MsgDlgTypeName(TMsgDlgType type);
std::string MsgDlgButtonsName(TMsgDlgButtons buttons);
const char* ModalResultName(TModalResult result);
