// Start-up and shutdown of the main window, and the settings file.
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "base/programfiles.h"
#include "base/strutil.h"
#include "base/textfile.h"
#include "shell/settings.h"
#include "shell/tprojfm.h"

void TProjFm::FormCreate() {
  LastDir = AppDir;
  if (char* cwd = ::getcwd(nullptr, 0)) {
    StartDir = cwd;
    std::free(cwd);
    if (StartDir.back() != '/') StartDir += '/';
  }
  StartupPending = true;
  QuietMode = false;
  ResetLevel = 1;
  CalInsertStyle = 1;
  MplabPath = "none";
  Image.DataChanged = false;
  Protocol.Resetting = false;
  Protocol.ProbeSent = false;
  ProgrammerModel = 1;
  QuietRequested = ParamStr.size() > 3 && ParamStr[3] == "/Q";

  Serial1.SetBaudrate(19200);
  Serial1.SetDataBits(d8bit);
  Serial1.SetCheckParity(false);
  Serial1.NotifyErrors = neEvent;
  Serial1.WaitOnTxFull = true;
  Serial1.OnRxData = [this](TSerial&) { Serial1RxData(); };

  FlyForm.OnProgram = [this] { ProgButtClick(); };
  FlyForm.OnVerify = [this] { VerfButtClick(); };
  FlyForm.OnClosed = [this] { FlyFormClosed(); };
  auto help = [this](int topic) { ShowHelpTopic(topic); };
  EraseFm.OnHelp = help;
  FuseEditFM.OnHelp = help;
  OscCalFm.OnHelp = help;
  EditFm.OnHelp = help;
  EditCodeFm.OnHelp = help;
  FuseValFm.OnHelp = help;
  DebugFm.OnHelp = help;
  PortFm.ShowMessage = [this](const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    MessageDlg(text, type, buttons);
  };
  PortFm.BeepSound = [this] { prompts.Beep(); };
  OscCalFm.ShowMessage = [this](const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return MessageDlg(text, type, buttons);
  };
  OscCalFm.OnRead = [this] { ReadCalibrationAndBG(); };
  EditFm.ShowMessage = OscCalFm.ShowMessage;
  EditCodeFm.ShowMessage = OscCalFm.ShowMessage;
  FlyForm.FormCreate();
  EditCodeFm.FormCreate();

  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer2.OnTimer = [this] { Timer2Timer(); };
  Timer1.Attach(&host);
  Timer2.Attach(&host);
}

void TProjFm::FormDestroy() {
  Image.RomData.clear();
  Proj.WorkList.clear();
  Image.EepromData.clear();
  ChipList.clear();
  CodeLines.clear();
  Image.LoadedFiles.clear();
  FileRomData.clear();
  FileEepromData.clear();
}

void TProjFm::Timer1Timer() {
  if (!StartupPending) {
    WatchdogTick();
    return;
  }
  Timer1.SetEnabled(false);
  if (!ExecuteStartupProcedures()) QuietMode = false;
  Timer2.SetEnabled(true);
  StartupPending = false;
}

void TProjFm::Timer2Timer() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%X", &tm);  // the time of day in the system's format
  TimeLabel.Caption = buffer;
}

bool TProjFm::ExecuteStartupProcedures() {
  // 1, 2: no files loaded; the recent files and the values of this run come with the settings
  // (their defaults when there is no pro.dat).
  Image.LoadedFiles.clear();
  bool flyRequest = false;
  std::string commandLineFile;

  // 3: the settings: the window's marks and values at once, the chip, the port and the ignore
  // blank check switch later in the start-up.
  Settings saved;
  if (!ReadSettingsFile(SettingsFileToRead(AppDir), saved)) LastDir = AppDir;
  ApplySettings(saved);
  int port = saved.Port;
  const int savedCount = saved.ChipCount;
  int savedIndex = saved.ChipIndex;
  std::string savedName = saved.ChipName;
  const bool ignoreBlank = saved.IgnoreBlank;

  // 4, 5: the board model and the socket.
  SetProgramVersion(ProgrammerModel, false);
  DrawTheSocket();

  bool chipFileGood = CheckAndLoadChipData();
  bool missingFile = false;
  if (!chipFileGood) {
    // 6: the chip file has shown its message; the program ends once start-up is done.
    if (QuietRequested) QuietOutcome.result = Result::ChipFile;
    Close();
  } else {
    // 7: the command line.
    std::string chipParam;
    if (!ParamStr.empty()) {
      if (FileExists(ParamStr[0]) && !IsNotAFile(ParamStr[0])) {
        commandLineFile = ParamStr[0];
        if (ParamStr.size() > 1) chipParam = ParamStr[1];
        if (ParamStr.size() > 2 && ParamStr[2] == "/F") flyRequest = true;
        if (QuietRequested) QuietMode = true;
        if (ParamStr.size() > 4) port = StrToIntDef(ParamStr[4], -1);
      } else {
        // The file the caller named, and no other: loading the recent files in its place could
        // program another project's firmware.
        missingFile = true;
        const std::string text = IsNotAFile(ParamStr[0]) ? "Error loading file\r\r" + NotAFileText(ParamStr[0])
                                                         : Project::MissingFileText(ParamStr[0]);
        if (QuietRequested) {
          QuietOutcome = Outcome{Result::HexFile, "", -1, 0, 0, text};
          QuietMessage(QuietOutcome.text, mtError, true);
          Close();
          return false;  // an unattended run ends here, before the board is touched
        }
        QuietMessage(text, mtError);
      }
    }

    // 8: the chip choice. A chip named on the command line is the caller's choice: it is
    // selected by its name whatever pro.dat says (a first run has none, another chip list
    // another count). Otherwise the saved chip, when pro.dat describes this chip list; but
    // never for an unattended run whose named chip the list lacks (it would program the chip
    // of an earlier run): no chip is selected, and the run is refused.
    std::string chipName = UpperCase(chipParam);
    int found = FindChipCBText(chipName);
    if (found != -1) {
      savedName = StartsWith(chipName, "PIC") ? chipName.substr(3) : chipName;
      savedIndex = found;
    }
    const bool unknownQuietChip = QuietMode && !chipParam.empty() && found == -1;
    const int count = static_cast<int>(ChipSelect.Items.size());
    if (found != -1 ||
        (!unknownQuietChip && savedCount != -1 && savedCount == count && savedIndex < count && savedIndex >= 0 &&
         ChipSelect.Items[savedIndex] == savedName)) {
      ChipSelect.ItemIndex = savedIndex;
      if (savedIndex != -1) PreSelectChip();
    }

    // 9: recent entries whose files are gone become "?"; leading "?" entries move out.
    for (auto& entry : RecentFiles) {
      entry = Proj.FullRecentEntry(entry);  // a hand-edited relative name, resolved once
      if (!CheckFileNames(entry)) entry = "?";
    }
    for (int pass = 0; pass < 4; ++pass) {
      if (RecentFiles[0] == "?") {
        RecentFiles[0] = RecentFiles[1];
        RecentFiles[1] = RecentFiles[2];
        RecentFiles[2] = RecentFiles[3];
        RecentFiles[3] = "?";
      }
    }

    // 10, 11: the menu of recent files and the files last used.
    SetRecentFileNames();
    if (!missingFile) {
      SetFileNamesListFromFile(commandLineFile.empty() ? RecentFiles[0] : commandLineFile);
      if (!LoadMultipleHexFiles() && QuietMode && ChipSelected()) {
        // The unattended run's file did not load (its message has said why): the run ends
        // here, before the board is touched, rather than programming nothing.
        QuietOutcome = Outcome{Result::HexFile, "", -1, 0, 0, "the HEX file did not load"};
        Close();
        return false;
      }
    }
  }

  // 12 to 15.
  if (!ActivateSerialPort(port) && QuietMode) SetOutcome(Result::Port, "There appears to be a problem accessing the COM Port");
  Options.IgnoreBlank = ignoreBlank;
  ShowOptions();
  // (The code editor's headings, translated as that dialog's.)
  EditCodeFm.ROMGrid.SetCell(0, 0, KORVANTA_CAPTION_OF("TEditCodeFm", "Address", "ROMGrid"));
  EditCodeFm.ROMGrid.SetCell(1, 0, KORVANTA_CAPTION_OF("TEditCodeFm", "Code", "ROMGrid"));
  EditCodeFm.EEPROMGrid.SetCell(0, 0, KORVANTA_CAPTION_OF("TEditCodeFm", "Address", "EEPROMGrid"));
  EditCodeFm.EEPROMGrid.SetCell(1, 0, KORVANTA_CAPTION_OF("TEditCodeFm", "Data", "EEPROMGrid"));
  SetCalInsertStyle();
  SettingsApplied = true;

  // 16: with a port, reset the board (after minimising, starting the IDE or the fly window).
  if (Serial1.Active()) {
    if (QuietMode) {
      Minimized = true;
    } else if (mplabAuto1.Checked) {
      Options.AutoUpdate = true;
      ShowOptions();
      Start1Click();
    } else if (flyRequest) {
      FlyWindow1Click();
    }
    ResetProgrammer();
  }
  return Serial1.Active();
}

bool TProjFm::FormCloseQuery() { return FileSaveQuery(true); }

void TProjFm::FormClose() {
  CurrentDirectory(AppDir);
  if (SettingsApplied) WriteSettings();
  prompts.HelpQuit();
}

void TProjFm::Exit1Click() { Close(); }

Settings TProjFm::CurrentSettings() const {
  Settings s;
  s.Port = Serial1.Port();
  s.ChipCount = static_cast<int>(ChipSelect.Items.size());
  s.ChipIndex = ChipSelect.ItemIndex;
  s.ChipName = ChipSelect.Text();
  s.AutoUpdate = Options.AutoUpdate;
  s.Model = ProgrammerModel;
  s.Positive = Positive1.Checked;
  s.IgnoreBlank = Options.IgnoreBlank;
  s.CalInsertStyle = Options.CalInsertStyle;
  s.EepOverride = Options.EepromOverride;
  s.Icsp = Options.Icsp;
  s.MplabAuto = mplabAuto1.Checked;
  s.MplabPath = MplabPath;
  s.Recent = RecentFiles;
  s.Language = Language;
  s.WindowWidth = WindowWidth;
  s.WindowHeight = WindowHeight;
  s.WindowMaximized = WindowMaximized;
  s.TracePane = TracePane1.Checked;
  s.TraceBytes = TraceBytes;
  s.ReadCheck = Options.ReadCheck;
  s.OtherNamed = OtherNamedSettings;
  return s;
}

void TProjFm::ApplySettings(const Settings& s) {
  Options.AutoUpdate = s.AutoUpdate;
  ProgrammerModel = s.Model;
  Positive1.Checked = s.Positive;
  Negative1.Checked = !s.Positive;
  Options.CalInsertStyle = s.CalInsertStyle;
  Options.EepromOverride = s.EepOverride;
  Options.Icsp = s.Icsp;
  mplabAuto1.Checked = s.MplabAuto;
  MplabPath = s.MplabPath;
  if (FileExists(MplabPath)) Path1.Checked = true;
  RecentFiles = s.Recent;
  ApplyWindowSettings(s);
  Options.ReadCheck = s.ReadCheck;
  ShowOptions();
  OtherNamedSettings = s.OtherNamed;
}

void TProjFm::ShowOptions() {
  AutoUpdateFiles1.Checked = Options.AutoUpdate;
  IgnoreBlankCheck1.Checked = Options.IgnoreBlank;
  EepLineMode.Checked = Options.EepromOverride;
  ICSPMode1.Checked = Options.Icsp;
  ReadCheck1.Checked = Options.ReadCheck;
}

void TProjFm::WriteSettings() {
  const std::string path = SettingsFileToWrite(AppDir);
  std::string reason;
  if (!WriteSettingsFile(path, CurrentSettings(), &reason))
    ErrorBox("The settings could not be saved to " + path + "\r\r" + reason);
}
