// The Save command and the save question. Writing the HEX file is the project's.
#include "base/strutil.h"
#include "shell/tprojfm.h"

bool TProjFm::IsChipSelected() {
  if (ChipSelect.ItemIndex == -1) {
    QuietMessage("Please select a processor", mtInformation);
    return false;
  }
  return true;
}

void TProjFm::SaveButtClick() {
  SaveFailed = false;
  if (!IsChipSelected()) return;
  const bool empty = Image.Empty();  // "Nothing to save": the folder stays
  if (!empty) SetTheCurrentDirectory();
  Proj.SaveImage([this] {
    SaveDialog1.Title = "Save HEX File";
    SaveDialog1.Filter = "Hex Files|*.hex|Object Files|*.obj|All Files|*.*";
    SaveDialog1.OverwritePrompt = true;
    SaveDialog1.HideReadOnly = true;
    SaveDialog1.DefaultExt = "hex";  // the dialog itself asks before it overwrites "fw.hex"
    SaveDialog1.InitialDir = FileDialogDir();
    if (!prompts.ExecuteSave(SaveDialog1)) return std::string();
    SaveDialog1.FileName = Project::WithHexExtension(SaveDialog1.FileName);
    return SaveDialog1.FileName;
  });
  if (!empty) CurrentDirectory(AppDir);
}

bool TProjFm::FileSaveQuery(bool withCancel) {
  if (!Image.DataChanged) return true;
  const std::string question = "Data file has changed. Do you wish to save it?";
  if (withCancel) {
    const TModalResult answer = Ask(Question::SaveChanges, question, mbYesNoCancel);
    if (answer == mrYes) {
      SaveButtClick();
      // A save that could not write its file keeps the caller from throwing the data away.
      return !SaveFailed;
    }
    return answer == mrNo;
  }
  if (AskYesNo(Question::SaveChanges, question)) SaveButtClick();
  return true;
}
