// The project: what the program works on, without a window. The chip (the chip list, the
// selected chip's ChipInfo and its fuse options), the image (ROM, EEPROM, fuse words, the ID
// digits), the files it came from with merging, overlap and the recent files, the calibration
// values, and the settings that the work goes by, as a value. Its functions are the program's
// rules for them (Parts of the design keep their names: ResetCodeMemory, LoadTheHexFile,
// LoadMultipleHexFiles...); what they tell and ask goes through ProjectEvents. The main window
// (TProjFm) owns one and shows it; korvanta-cli drives one directly.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/questions.h"
#include "base/textfile.h"
#include "chipdb/chipinfo.h"
#include "engine/outcome.h"
#include "fuses/fusemodel.h"
#include "image/deviceimage.h"
#include "image/hex.h"

// The settings the work goes by (pro.dat keeps them; the window's menu shows them as check
// marks, the command line sets them from its options).
struct ProjectSettings {
  bool AutoUpdate = true;       // the files are loaded again before each programming run
  bool IgnoreBlank = false;     // a chip that is not blank is programmed without asking
  int CalInsertStyle = 1;       // the chip's calibration against the image's: 0 ask, 1 the chip's, 2 the file's
  bool EepromOverride = false;  // EEPROM records of the HEX files at half their addresses
  bool Icsp = false;            // the chip is programmed over ICSP
  bool ReadCheck = false;       // a read reads the chip twice and compares
};

// What the project tells and asks. Every call comes on the main thread.
class ProjectEvents {
public:
  virtual ~ProjectEvents() = default;
  // A message with its one OK button.
  virtual void Message(const std::string& text, TMsgDlgType type) = 0;
  // A message that an unattended run does not stop for (it is logged instead).
  virtual void Notice(const std::string& text, TMsgDlgType type) { Message(text, type); }
  // Information that an unattended run does not show at all (it is logged as not shown).
  virtual void Remark(const std::string& text) { Message(text, mtInformation); }
  // A question by its name.
  virtual TModalResult Ask(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type) = 0;
  // No one answers questions: a question that is only asked of a person is not asked.
  virtual bool Unattended() const { return false; }
  virtual void Status(const std::string& text) {}
  virtual void Repaint() {}
  // The image is shown anew (CreateCodeData): before its lines are made, and once they are
  // to be made; then shown (DisplayCodeLines).
  virtual void CodeDataStarting() {}
  virtual void CodeDataBuilt() {}
  virtual void DisplayCodeLines() {}
  // The image has been emptied or blanked (ResetCodeMemory).
  virtual void ImageReset() {}
  // The files of the image changed (the caption names them).
  virtual void FilesChanged() {}
  // The fuse words changed: the fuse editor shows their options.
  virtual void FusesChanged() {}
  // The recent files changed.
  virtual void RecentFilesChanged() {}
  // The settings changed (a question turned the automatic reload off).
  virtual void SettingsChanged() {}
  // The code editor's grids take this many rows (a file opened, or none loaded).
  virtual void EditorRows(int romRows, int eepromRows) {}
  // A file's load has ended (the window goes back to its own folder).
  virtual void LoadEnded() {}
};

// The calibration values as the OSCAL dialog holds them: the OSCAL word's instruction byte and
// calibration byte (-1: not hexadecimal), and the two bandgap bits as "0" and "1" characters.
struct CalibrationValues {
  int instruction = -1;
  int oscal = -1;
  std::string bandgap;
};

class Project {
public:
  // appDir: the executable's directory, ending in "/".
  Project(ProjectEvents& events, std::string appDir);
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  ProjectEvents& events;
  std::string AppDir;
  ProjectSettings Options;

  // ---- The chip ------------------------------------------------------------------------------
  TextLines ChipList;
  std::string SyntaxErrorChip;
  // The chips offered (the first 8 characters of each offered entry's name), and the one chosen
  // (-1: none) with its name.
  std::vector<std::string> ChipNames;
  int ChipIndex = -1;
  std::string ChipName;
  ChipInfo Chip;
  FuseModel Fuses;  // the fuse lists of the selected chip
  // The chip file to use in place of the program's own (the command line's --file); empty:
  // the program's own (ChipFileToRead).
  std::string ChipFilePath;
  std::string ChipFileName() const;

  // Loads and checks the chip file for the board model; false (the message shown) when it has no
  // chip to offer. The image is left empty and no chip is selected.
  bool CheckAndLoadChipData(int model);
  // The index of a chip name among ChipNames (a "PIC" in front is dropped), or -1.
  int FindChipCBText(const std::string& name) const;
  // Selects the offered chip at this index, of this name as the selector shows it (the first 8
  // characters of the entry's): ChipInfo and the fuse lists from its entry, ICSP off. The image
  // is not touched (the caller resets it).
  void SelectTheChip(int index, const std::string& name);
  // A chip that can only be programmed over ICSP while ICSP is off: says so (unless starting
  // up) and true; the caller switches ICSP on.
  bool NeedsIcspSwitchedOn(bool startingUp);
  // The chip a device ID belongs to, as the chip file names it: "a chip with ID 0F80 (12F629)".
  std::string ChipWithIdText(int id) const;
  bool ChipIdReadable() const { return Chip.ChipId != 0xFFFF && Chip.Family().readsChipId; }
  // The offered chips that can be found by their chip ID (one there, on a core that reads it),
  // in the selector's order, each with its parameters as selecting it would set them.
  struct ChipWithId {
    std::string name;
    ChipInfo chip;
  };
  std::vector<ChipWithId> ChipsWithReadableId() const;

  // ---- The image -----------------------------------------------------------------------------
  DeviceImage Image;
  // ROM words and EEPROM bytes a programming run sends (and a save writes).
  int RomCount = 0;
  int EepromCount = 0;
  void SetProgrammingDataSize() { Image.ProgrammingCounts(Chip, RomCount, EepromCount); }
  // Empties the image, or blanks it for the chip; the loaded files go too when asked.
  void ResetCodeMemory(bool fillBlank, bool clearFiles);
  // The ID text padded on the left with "F" to its length.
  void UpdateIDedit();
  // The image is shown anew: the status of that, and the owner's code view rebuilt.
  void CreateCodeData();

  // ---- HEX files -----------------------------------------------------------------------------
  TextLines WorkList;
  // Load buffers of the HEX reader.
  std::vector<int> FileRomData;
  std::vector<int> FileEepromData;
  std::string FileIdText;
  std::array<int, 8> FileFuseValue{};
  OutsideData FileOutside;  // what the file last read holds outside the chip
  // Merging asks before it merges a file that disagrees with the loaded files (the command
  // line checks every file itself first and clears this).
  bool AskMergeOverlap = true;
  // A HEX file that is not whole (cut short, empty, without its end record): the window asks
  // before it loads one; an unattended run refuses it; the command line refuses it, or loads it
  // when told to.
  enum class IncompleteHex { Ask, Refuse, Load };
  IncompleteHex IncompleteHexFiles = IncompleteHex::Ask;
  // The files read for that check, by name: the load that follows takes these very lines, so a
  // file rewritten in between is not loaded in another state than the one checked; and it need
  // not check their records again where the check found every one well formed.
  struct CheckedFile {
    TextLines lines;
    bool recordsWellFormed = false;
  };
  std::map<std::string, CheckedFile> CheckedFiles;
  // The folder of the file loaded or saved last.
  std::string LastDir;
  std::array<std::string, 4> RecentFiles{"?", "?", "?", "?"};
  bool SaveFailed = false;  // the last save chose a file but could not write it

  // Reads one file into the load buffers (messages for a file the reader refuses).
  bool LoadTheHexFile(const std::string& fileName);
  // Loads one file into the image: opened, or merged into it. chosen: the user chose the file
  // (it is checked for wholeness and overlap first, an open blanks the image first, and the file
  // joins the loaded files and the recent files). A failed open or reload empties the image; a
  // failed merge of a chosen file keeps it.
  bool DoLoadProcedure(bool merge, const std::string& name, bool chosen);
  // The image made again from the loaded files (true when there are none).
  bool LoadMultipleHexFiles();
  // Whether a file may be loaded as far as its wholeness goes.
  bool IncompleteFileAccepted(const std::string& fileName);
  // Whether a file chosen to be merged may be (where it and the loaded files both define an
  // address with different data, the question naming the ranges must be answered Yes).
  bool MergeOverlapAccepted(const std::string& fileName);
  void ReportOutsideData(const std::string& fileName);
  void AddToRecentFileNamesMenu(const std::string& name, bool merge);
  // LastDir from the newest recent entry (the window's captions follow RecentFilesChanged).
  void SetRecentFileNames();
  void SetFileNamesListFromFile(const std::string& entry);
  bool CheckFileNames(const std::string& entry) const;
  std::string FullRecentEntry(const std::string& entry) const;
  std::string MissingFile(const std::vector<std::string>& names) const;
  // The image saved: "Nothing to save" for an empty one; chooseFile names the file (empty: the
  // save is cancelled).
  void SaveImage(const std::function<std::string()>& chooseFile);
  bool SaveINHX8MFile(const std::string& fileName);
  bool SaveINHX32File(const std::string& fileName);

  static std::string IncompleteHexText(const std::string& name, const std::string& why);
  static std::string OutsideDataText(const std::string& fileName, const OutsideData& outside);
  static std::string MissingFileText(const std::string& name);
  static std::vector<std::string> SplitEntry(const std::string& entry);
  // The name chosen to save to, with ".hex" added when it has no extension.
  static std::string WithHexExtension(const std::string& name);

  // ---- Fuses ---------------------------------------------------------------------------------
  // The fuse command's rules around its editor: "No fuse data" for an empty image, the question
  // about the automatic reload, and Cancel (edit returns false) puts the fuse words and the ID
  // text back as they were. edit runs the editor and, on OK, takes its choice into the image.
  void EditFuses(const std::function<bool()>& edit);
  // While Auto File Update is on, what an editor changes (`data`, "Any ID / FUSE data") is loaded
  // over at the next programming run: the question that offers to turn it off, Yes turning it
  // off. Its answer; mrNone, asking nothing, when the setting is off.
  TModalResult OfferAutoUpdateOff(const std::string& data, TMsgDlgButtons buttons);
  // The fuse words are still the chip's erased ones.
  bool FusesAreDefaults() const;

  // ---- Calibration ---------------------------------------------------------------------------
  int OscalWord() const;  // the last program word of the image
  void SetOscalWord(int word);
  // The form of the image's OSCAL instruction; false when the question is answered Cancel.
  // `answer`: the question's answer given beforehand (mrNone: it is asked).
  bool CheckOscalValue(TModalResult answer = mrNone);
  // The image's calibration set from the OSCAL dialog's values (false when the ROM image is
  // empty).
  bool SetCalibrationValues(const CalibrationValues& values);

  // ---- Programming ---------------------------------------------------------------------------
  // What a programming run checks before it starts: an image, the files loaded again when
  // asked, beforeProgramming (false refuses; it has said why), the code protection question,
  // the erased fuses question (editFuses on Yes), the OSCAL instruction. false: refused, with
  // the outcome.
  bool PrepareProgramming(const std::function<bool()>& beforeProgramming, const std::function<void()>& editFuses,
                          Outcome& refusal);
};

// The index of a chip name among the names a chip selector offers (a "PIC" in front is
// dropped; the comparison is exact), or -1.
int FindChipName(const std::vector<std::string>& names, const std::string& name);

// The question a programming run asks when the fuses are still at their erased values.
extern const char* const kDefaultFusesQuestion;
extern const char* const kIcspRequiredText;
