// TProjFm: the main window's core. It owns all state of the running program and holds every
// command as a handler. Its definition is split by concern: shell/ (start-up, settings, board
// models, window, the port and operation commands), chipdb/, image/ and fuses/. The board's
// protocol and the operations are the programmer engine's (engine/programmer.h): the window's
// handlers turn clicks into engine calls and the engine's reports into boxes, captions, the
// progress bars and the code view; quiet mode and automatic programming are its policies.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/boardmodels.h"
#include "base/host.h"
#include "base/programfiles.h"
#include "chipdb/chipinfo.h"
#include "engine/outcome.h"
#include "engine/session.h"
#include "engine/states.h"
#include "image/codeview.h"
#include "image/deviceimage.h"
#include "image/hex.h"
#include "project/project.h"
#include "serial/tserial.h"
#include "shell/caption.h"
#include "shell/chipeditor.h"
#include "shell/codeeditor.h"
#include "shell/controls.h"
#include "shell/debugform.h"
#include "shell/eraser.h"
#include "shell/flyform.h"
#include "shell/fuseedit.h"
#include "shell/fusesee.h"
#include "shell/language.h"
#include "shell/oscal.h"
#include "base/prompts.h"
#include "shell/settings.h"
#include "shell/tportfm.h"

class Programmer;
struct ChipTarget;

// What the socket picture shows: the named built-in picture over a black area, or nothing.
struct TSocketImage {
  static constexpr int Width = 114;
  static constexpr int Height = 266;
  bool Black = false;       // the area was filled with black
  std::string Picture;      // the picture pasted on top, lower case; empty: none
  int Version = 0;
};

class TProjFm {
  KORVANTA_CAPTIONS(TProjFm)

public:
  // appDir: the executable's directory, ending in "/"; params: the command-line parameters.
  TProjFm(Host& host, Prompts& prompts, std::string appDir, std::vector<std::string> params = {});
  ~TProjFm();
  TProjFm(const TProjFm&) = delete;
  TProjFm& operator=(const TProjFm&) = delete;

  Host& host;
  Prompts& prompts;

  // ---- Window -----------------------------------------------------------------------------
  std::string Caption = "Korvanta(ovaLINE)";
  static constexpr int ClientWidth = 632;
  static constexpr int ClientHeight = 384;
  bool Visible = true;
  bool Minimized = false;
  bool Closed = false;  // the window has closed (the program ends)

  TPanel Panel1, Panel2, Panel3, Panel4, ButtonPanel;
  TLabel ChipLabel, TimeLabel, ComLabel, ICSPLabel, AutoLabel, StatusLabel;
  TProgressBar ProgressBar1;
  TScrollBar CodeScroll;
  TControl CodeImageCtl;  // the code view's picture control (hint)
  bool CodeImageFigures = false;  // its hint names the image's figures
  FiguresMemo CodeImageMemo;
  TComboBox ChipSelect;
  TButton LoadButt, MergeButt, RefreshButt, SaveButt;
  TButton ProgButt, VerfButt, OscalButt, ReadButt, BlankButt, FuseButt;
  TButton CanButt;
  TCodePicture CodeImage;
  TSocketImage SocketImage;

  // Menus (the tree is built in the constructor; MainMenu holds the four top menus).
  std::vector<TMenuItem*> MainMenu;
  TMenuItem File1, Open1, Save1, Merge1, Refresh1, Clear1, FileSep1, ProgrammerStyle1, ResetPolarity1, Positive1,
      Negative1, Port1, SerialOff1, FileSep2, RecentFiles1, RecentFile1, RecentFile2, RecentFile3, RecentFile4,
      MPLABmenu, Start1, mplabAuto1, Path1, FileSep3, Exit1, DevList1;
  // The board models' items, one per row of the board model table (BuildMenus), by their
  // design names too.
  std::array<TMenuItem, kBoardModels> ModelItems;
  TMenuItem &RT11 = ModelItems[0], &RT21 = ModelItems[1], &RT22 = ModelItems[2], &RT31 = ModelItems[3],
            &RT41 = ModelItems[4], &RT51 = ModelItems[5];
  TMenuItem Programmer1, Program1, Read1, Verify1, Blank1, OSCAL1, ProgSep1, DebugVector1, ReadDebug, WriteDebug,
      ProgSep2, Reset1;
  TMenuItem Options1, EditHEXCode1, Edit1, FuseValue1, ReadCalibrationWords1, ReadChipID1, IgnoreBlankCheck1,
      FlyWindow1, AutoUpdateFiles1, ICSPMode1, AutoProgram, CalOptions1, ErrorMessage1, InsertOriginalIntoFile1,
      InsertFileIntoOriginal1, EepLineMode, ReadCheck1, OptionsSep1, Language1, LanguageAuto1;
  TMenuItem View1, TracePane1;
  TMenuItem Help1, Contents1, About1, Version1;
  // The items of the languages offered, after LanguageAuto1 (SetLanguages).
  std::deque<TMenuItem> LanguageItems;

  // The commands: one row per menu item and per button, from which the menus, the buttons
  // and the command map are made (shell/commandtable.cpp).
  struct CommandHandler {
    const char* name;             // the handler's name ("LoadButtClick"); "" for none
    void (TProjFm::*plain)();     // the handler, or
    void (TProjFm::*tagged)(int);  // one that takes the control's tag
  };
  struct MenuRow {
    TMenuItem TProjFm::*item;
    const char* name;
    const char* caption;           // "-": a separator
    TMenuItem TProjFm::*parent;    // nullptr: a menu of the menu bar
    CommandHandler handler;
    const char* shortcut;
    const char* icon;              // the name the skin draws the icon by; "" for none
  };
  struct ButtonRow {
    TButton TProjFm::*button;
    const char* name;
    const char* caption;
    const char* hint;  // "": no hint shown
    CommandHandler handler;
    const char* icon;
  };
  static const std::vector<MenuRow>& MenuTable();
  static const std::vector<ButtonRow>& ButtonTable();
  static const std::vector<CommandHandler>& OtherHandlers();
  // Runs the handler of that name; false when there is none. `tag` is passed to the
  // handlers that take one (RecentFile1Click).
  bool RunCommand(const std::string& handler, int tag = 0);
  // Whether a command may run now (the lock while the board works).
  bool CommandAllowed(const std::string& handler) const;
  const std::map<std::string, std::function<void(int tag)>>& Commands() const { return commands; }

  // Timers: Timer1 100 ms (start-up, then the reply watchdog), Timer2 1000 ms (clock).
  TTimer Timer1{"Timer1", 100, true};
  TTimer Timer2{"Timer2", 1000, false};

  // The serial component.
  TSerial Serial1;

private:
  class EngineLink;  // the engine's reports and questions, turned into the window's
  std::unique_ptr<EngineLink> engineLink;

public:
  // The programmer engine on Serial1, with Timer1 as its reply time-out.
  std::unique_ptr<Programmer> Engine;

private:
  class ProjectLink;  // the project's messages, questions and changes, turned into the window's
  std::unique_ptr<ProjectLink> projectLink;

public:
  // The project: the chip, the image, the files and the settings the work goes by. The fields
  // below by the design's names are its own.
  Project Proj;
  ProjectSettings& Options;

  // The nine dialogs, created once after the main window, in this order.
  TPortFm PortFm;
  TEraseFm EraseFm;
  TFlyForm FlyForm;
  TFuseEditFM FuseEditFM;
  TOscCalFm OscCalFm;
  TEditFm EditFm;
  TEditCodeFm EditCodeFm;
  TFuseValFm FuseValFm;
  TDebugFm DebugFm;

  // File dialogs.
  TFileDialog OpenDialog1, SaveDialog1, OpenDialog2;

  // ---- The window's own settings -----------------------------------------------------------
  // The captions' language: the choice under Settings (a code of Languages), or empty to follow
  // the locale. The skin tells which languages there are and shows the captions in
  // CurrentLanguage(); the core's captions stay the designed ones whatever it is.
  std::string Language;
  std::vector<LanguageChoice> Languages;
  void SetLanguages(std::vector<LanguageChoice> languages);
  std::string CurrentLanguage() const;
  // The language items: tag 0 follows the locale, tag n chooses Languages[n - 1].
  void LanguageClick(int tag);
  std::function<void()> OnLanguageChanged;  // the skin shows the captions again
  // The main window's size as the user left it (0: the design size), and whether maximised.
  int WindowWidth = 0;
  int WindowHeight = 0;
  bool WindowMaximized = false;
  // The trace pane (View > TracePane1) shows the bytes on the line too.
  bool TraceBytes = false;
  void TracePane1Click();
  // The window's own settings of pro.dat (language, size, trace pane), read before the window
  // is shown; the start-up reads the file whole later, as ever.
  void ReadWindowSettings();
  void ApplyWindowSettings(const Settings& settings);
  // Named lines of pro.dat that a newer program wrote, kept as they stand.
  std::vector<std::string> OtherNamedSettings;

  // ---- Shell state --------------------------------------------------------------------------
  std::string& AppDir;
  std::string& LastDir;
  // The folder the program was started from: where the file dialogs open before any file
  // was loaded or saved.
  std::string StartDir;
  // The folder the Open and Save dialogs open in: that of the last file (the newest of the
  // image's files, else the most recent entry), else StartDir.
  std::string FileDialogDir() const;
  std::vector<std::string> ParamStr;  // command-line parameters 1..n at [0..n-1]
  bool StartupPending = true;
  // The start-up has applied the settings of pro.dat; a close before that leaves the file as it
  // was (its values were never in the window, so writing them back would lose them).
  bool SettingsApplied = false;
  bool QuietMode = false;
  bool QuietRunStarted = false;  // the unattended run has begun programming (it does so once)
  bool QuietRequested = false;   // "/Q" was given (quiet mode itself may have been turned off)
  Outcome QuietOutcome;          // how the unattended run ended, or what kept it from starting
  // The program's exit status: 0, except after a "/Q" start whose run did not end well.
  int ExitStatus() const;
  int& ResetLevel;  // the engine's (the board model sets it)
  int& CalInsertStyle;
  std::string MplabPath = "none";
  std::array<std::string, 4>& RecentFiles;
  int& ProgrammerModel;  // the engine's
  std::string ModelTitle;
  std::string HelpFile = "korvanta.hlp";

  // ---- The exchange with the board ----------------------------------------------------------
  ProtocolSession& Protocol;  // the engine's state (the receive machine, the time-out, the last outcome)
  int& RomCount;     // ROM words a programming run sends (and a save writes)
  int& EepromCount;  // EEPROM bytes
  // The chip as the engine takes it for an operation: the selected chip, its name, ICSP.
  ChipTarget Target() const;
  void SetOutcome(Result result, const std::string& text = "");
  void SetOutcome(const Outcome& outcome);
  // The outcome set, then told in a box of its own text.
  void ShowOutcome(const Outcome& outcome, TMsgDlgType type);
  void ShowOutcome(Result result, const std::string& text, TMsgDlgType type);
  // No chain may start while one runs, whatever the path (fly window, menu, shortcut); only a
  // chain may start its own run (automatic programming starting each chip's run).
  bool OperationRunning() const;

  // ---- Chip database -----------------------------------------------------------------------
  TextLines& ChipList;
  ChipInfo& Chip;
  FuseModel& Fuses;  // the fuse lists of the selected chip
  // The chip file to use in place of the program's own; empty: the program's own.
  std::string& ChipFilePath;
  std::string ChipFileName() const { return Proj.ChipFileName(); }

  // ---- Device image ------------------------------------------------------------------------
  DeviceImage& Image;
  // Load buffers of the HEX reader.
  std::vector<int>& FileRomData;
  std::vector<int>& FileEepromData;
  std::string& FileIdText;
  std::array<int, 8>& FileFuseValue;
  std::vector<std::string> CodeLines;
  bool CodeScrollFocused = false;
  bool& SaveFailed;  // the last Save command chose a file but could not write it

  // The ID text of the image (the fuse editor's ID edit shows it while it is open).
  const std::string& IdText() const { return Image.IdText; }
  void SetIdText(const std::string& text) { Image.IdText = text; }

  // ---- Helpers shared by all concerns --------------------------------------------------------
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
  void InfoBox(const std::string& text) { MessageDlg(text, mtInformation, mbOK); }
  // A box of one OK button that an unattended run does not stop for: in quiet mode the text
  // goes to the trace log only.
  void QuietMessage(const std::string& text, TMsgDlgType type, bool quiet);
  void QuietMessage(const std::string& text, TMsgDlgType type) { QuietMessage(text, type, QuietMode); }
  void ErrorBox(const std::string& text) { MessageDlg(text, mtError, mbOK); }
  // A question of the program, by its name (see Question).
  TModalResult Ask(Question question, const std::string& text, TMsgDlgButtons buttons = mbYesNo,
                   TMsgDlgType type = mtConfirmation);
  bool AskYesNo(Question question, const std::string& text) { return Ask(question, text) == mrYes; }
  // Runs a dialog modally with its show, activate, close-query and close events.
  TModalResult ShowModal(TForm& form);
  void SetStatus(const std::string& text);
  // Hears of every new status text (the command line shows each one).
  std::function<void()> OnStatusChanged;
  void Repaint() { host.Repaint(); }
  // Closes the main window: the close query, then FormClose; the program then ends.
  void Close();
  bool ChipSelected() const { return ChipSelect.ItemIndex != -1; }
  bool ChipIdReadable() const { return Proj.ChipIdReadable(); }  // the chip has an ID to read
  // The commands that need a chip are off, as at start-up, until a chip is selected.
  void DisableChipCommands();
  std::string SelectedChipName() const { return ChipSelect.Text(); }
  bool CurrentDirectory(const std::string& dir);  // chdir; false on failure

  // ---- Main window events (shell/) ---------------------------------------------------------
  void FormCreate();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();
  void Timer1Timer();
  void Timer2Timer();
  bool ExecuteStartupProcedures();
  void Exit1Click();
  // The settings as the window holds them now, and the window set from settings (all but the
  // start-up's own values: port, chip, ignore blank check).
  Settings CurrentSettings() const;
  void ApplySettings(const Settings& settings);
  void WriteSettings();
  // The menu's check marks of the project's settings (Options).
  void ShowOptions();

  // Board models, caption, about, help (shell/boardmodels.cpp).
  void SetProgramVersion(int model, bool followUp);
  void SetCaption();
  // The board models' items: one handler, the model by the item's row of the table
  // (RT11Click...RT51Click are its names for each).
  void ModelItemClick(int model);
  void RT11Click() { ModelItemClick(0); }
  void RT21Click() { ModelItemClick(1); }
  void RT22Click() { ModelItemClick(2); }
  void RT31Click() { ModelItemClick(3); }
  void RT41Click() { ModelItemClick(4); }
  void RT51Click() { ModelItemClick(5); }
  TMenuItem& ModelItem(int index);  // the menu item of the board model at this index (0..5)
  void Positive1Click();
  void Negative1Click();
  void About1Click();
  std::string AboutText() const;
  void Version1Click();
  void Contents1Click();
  void ShowHelpTopic(int topic);

  // Fly window (shell/flywindow.cpp).
  void FlyWindow1Click();
  void FlyFormClosed();

  // ---- Serial link (shell/portcommands.cpp) -------------------------------------------------
  bool ActivateSerialPort(int port);
  // A port named directly: a device, "sim[:options]", "rfc2217://HOST:PORT", "tcp://HOST:PORT".
  bool ActivateSerialPortNamed(const std::string& name);
  std::string PortCaption() const;
  void SetProgrammerReset(int level);
  // dropReceived: the reset ends an exchange that was cut short; what it had sent is dropped.
  void ResetProgrammer(bool dropReceived = false);
  void ResetSerial(bool showReady);
  // The window's part of the return to idle: the commands back, the bars at 0, automatic
  // programming off.
  void BoardIdle();
  // The board greeted (the engine has said so): another model is selected; with the model
  // chosen, an unattended run begins.
  void BoardGreeted(int model);
  void WatchdogTick();
  std::string ResetFailureText() const;
  void SerialOff1Click();
  void Port1Click();
  void Reset1Click();
  void ComLabelDblClick() { Port1Click(); }
  // A network port whose connection went: it is closed, and the next command that needs the
  // board connects again first (ReconnectLostPort: true when it did, or tried and said why).
  bool PortLost = false;
  bool ReconnectLostPort();

  // ---- Operations (shell/operations.cpp) ------------------------------------------------------
  void Serial1RxData();
  void SetProgress(int position);
  void SetProgressMax(int maximum);

  // May an operation start? Not while a chain runs, unless that chain starts it (fromChain).
  bool CheckButtonsAllow(bool needChip, bool fromChain = false);
  void DisableUserButtons();
  void SetProgrammingDataSize() { Proj.SetProgrammingDataSize(); }
  void CanButtClick();
  void ICSPMode1Click();
  void IgnoreBlankCheck1Click();
  void ReadCheck1Click();

  void ReadButtClick();
  void ProgButtClick();
  // The programming run; fromChain: started by the running chain itself (automatic programming).
  void StartProgramming(bool fromChain);
  void VerfButtClick();
  void BlankButtClick();
  void ReadChipID1Click();
  void ReadCalibrationAndBG();
  void OscalButtClick();
  void WriteDebugClick();
  void ReadDebugClick();
  void AutoProgramClick();

  // ---- Chip database (chipdb/) -------------------------------------------------------------
  bool CheckAndLoadChipData();
  int FindChipCBText(const std::string& name) const;
  void ChipSelectChange();
  void PreSelectChip();
  void SelectTheChip();
  // The chip a device ID belongs to, as the chip file names it (all its entries, the ones the
  // selector leaves out too): "a chip with ID 0F80 (12F629)".
  std::string ChipWithIdText(int id) const { return Proj.ChipWithIdText(id); }
  void DrawTheSocket();
  void DrawBlankSocket();
  void PasteThePicture(const std::string& name);
  void Edit1Click();
  void DevList1Click();

  // ---- Device image and HEX files (image/) -------------------------------------------------
  void ResetCodeMemory(bool fillBlank, bool clearFiles) { Proj.ResetCodeMemory(fillBlank, clearFiles); }
  bool LoadTheHexFile(const std::string& fileName) { return Proj.LoadTheHexFile(fileName); }
  void SaveButtClick();
  bool FileSaveQuery(bool withCancel);
  bool IsChipSelected();
  bool SaveINHX8MFile(const std::string& fileName) { return Proj.SaveINHX8MFile(fileName); }
  bool SaveINHX32File(const std::string& fileName) { return Proj.SaveINHX32File(fileName); }
  // One file loaded, opened or merged: chosen in the Open dialog when no name is given.
  bool DoLoadProcedure(bool merge, const std::string& fileName);
  bool LoadMultipleHexFiles();
  void SetTheCurrentDirectory();
  // The menu's captions of the recent files (and LastDir, the project's).
  void SetRecentFileNames() { Proj.SetRecentFileNames(); }
  void ShowRecentFiles();
  void SetFileNamesListFromFile(const std::string& entry) { Proj.SetFileNamesListFromFile(entry); }
  bool CheckFileNames(const std::string& entry) const { return Proj.CheckFileNames(entry); }
  void LoadButtClick();
  void Merge1Click();
  void Refresh1Click();
  void Clear1Click();
  void RecentFile1Click(int tag);
  void AutoUpdateFiles1Click();
  void EepLineModeClick();
  void CreateCodeData() { Proj.CreateCodeData(); }
  // The code view's lines from the image, CodeWords a line (no status, no repaint).
  void BuildCodeLines();
  // The window gave the code view this size (pixels; charWidth: the width of a character of
  // its font): as many lines as fit, and more words a line where a line twice as long fits.
  void CodeImageResize(int width, int height, int charWidth);
  static constexpr int kDesignCodeLines = 16;
  static constexpr int kDesignCodeWords = 8;
  static constexpr int kMaxCodeWords = ::kMaxCodeWords;
  int CodeVisibleLines = kDesignCodeLines;
  int CodeWords = kDesignCodeWords;
  // The code view's hint, with the image's checksum and SHA-256 unless told not to. The
  // figures are worked out when the hint is shown (CodeImageHint), once per image.
  void RefreshImageHint(bool withFigures = true);
  std::string CodeImageHint();
  void DisplayCodeLines();
  void CodeScrollChange();
  void CodeScrollEnter();
  void CodeScrollExit();
  void FormMouseWheel(int wheelDelta);
  void CodeImageDblClick();
  void EditHEXCode1Click();
  void Start1Click();
  void mplabAuto1Click();
  void Path1Click();

  // ---- Fuses and calibration (fuses/) ------------------------------------------------------
  void CreateFuseValueFromFuseEdits();
  void UpdateFuses16();
  void UpdateFuses1214();
  void UpdateIDedit() { Proj.UpdateIDedit(); }
  void FuseButtClick();
  // The form of the image's OSCAL instruction; false when the question is answered Cancel.
  // `answer`: the question's answer given beforehand (mrNone: it is asked).
  bool CheckOscalValue(TModalResult answer = mrNone) { return Proj.CheckOscalValue(answer); }
  int OscalWord() const { return Proj.OscalWord(); }  // the last program word of the image
  bool SetOscalFmValues(bool check);
  bool SetCalibrationValues();
  void SetCalInsertStyle();
  void ErrorMessage1Click();
  void InsertOriginalIntoFile1Click();
  void InsertFileIntoOriginal1Click();
  void FuseValue1Click();
  void ReadCalibrationWords1Click();

private:
  // Port activation's own steps (shell/portcommands.cpp).
  bool SerialPortOpened(bool success);
  void UpdatePortCommands();
  void ClosePortAfterLoss();

  void BuildControls();
  void BuildButtons();
  void BuildMenus();
  void BuildCommands();
  std::map<std::string, std::function<void(int tag)>> commands;
};
