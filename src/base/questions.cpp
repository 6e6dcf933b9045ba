#include "base/questions.h"

std::string DebugVectorQuestion(const std::string& vectorText) {
  return "Code to be programmed into debug vector...\r\r" + vectorText + "\r\r" +
         "To program the DEBUG vector, the DEBUG option must have\r" +
         "been enabled in the fuses when the 18F452 chip was programmed.\r" + "The DEBUG location must be blank.\r" +
         "Code protection must be disabled.\r\r" + "Proceed...";
}

const char* MsgDlgTypeName(TMsgDlgType type) {
  switch (type) {
    case mtInformation: return "information";
    case mtError: return "error";
    case mtConfirmation: return "confirmation";
  }
  return "?";
}

std::string MsgDlgButtonsName(TMsgDlgButtons buttons) {
  std::string out;
  auto add = [&](TMsgDlgBtn b, const char* name) {
    if (buttons & b) {
      if (!out.empty()) out += ",";
      out += name;
    }
  };
  add(mbYes, "Yes");
  add(mbNo, "No");
  add(mbOK, "OK");
  add(mbCancel, "Cancel");
  return out;
}

const char* ModalResultName(TModalResult result) {
  switch (result) {
    case mrNone: return "None";
    case mrOk: return "OK";
    case mrCancel: return "Cancel";
    case mrYes: return "Yes";
    case mrNo: return "No";
  }
  return "?";
}

const char* QuestionName(Question question) {
  switch (question) {
    case Question::ChipId: return "chip-id";
    case Question::CoreType: return "core-type";
    case Question::IncompleteHex: return "incomplete-hex";
    case Question::CodeProtection: return "code-protection";
    case Question::DefaultFuses: return "default-fuses";
    case Question::OscalForm: return "oscal-form";
    case Question::Calibration: return "calibration";
    case Question::NotBlank: return "not-blank";
    case Question::Erase: return "erase";
    case Question::DebugVector: return "debug-vector";
    case Question::SaveChanges: return "save-changes";
    case Question::MergeOverlap: return "merge-overlap";
    case Question::AutoUpdate: return "auto-update";
    case Question::Other: return "other";
  }
  return "?";
}
