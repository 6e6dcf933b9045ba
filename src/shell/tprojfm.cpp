#include "shell/tprojfm.h"

#include <unistd.h>

#include "base/strutil.h"
#include "base/trace.h"
#include "engine/programmer.h"
#include "engine/wire.h"

// The engine's reports become the window's state and boxes, its questions the window's
// boxes (answered at once).
class TProjFm::EngineLink : public ProgrammerEvents, public Decisions {
public:
  explicit EngineLink(TProjFm& fm) : fm(fm) {}

  void Status(const std::string& text) override { fm.SetStatus(text); }
  void Progress(int position) override { fm.SetProgress(position); }
  void ProgressMax(int maximum) override { fm.SetProgressMax(maximum); }
  void Message(const std::string& text, TMsgDlgType type) override { fm.MessageDlg(text, type, mbOK); }
  void Notice(const std::string& text) override {
    if (fm.QuietMode)
      trace::Line(text);
    else
      fm.InfoBox(text);
  }
  void Repaint() override { fm.Repaint(); }
  void OutcomeSet(const Outcome& outcome) override {
    if (fm.QuietMode) fm.QuietOutcome = outcome;
  }
  void Busy() override { fm.DisableUserButtons(); }
  void Idle() override { fm.BoardIdle(); }
  void Greeting(int model) override { fm.BoardGreeted(model); }
  void IdRead(const std::string& id) override { fm.SetIdText(id); }
  void ImageRead() override {
    fm.SetOscalFmValues(false);
    fm.CreateCodeData();
    fm.DisplayCodeLines();
  }
  void CodeChanged() override {
    fm.CreateCodeData();
    fm.DisplayCodeLines();
  }
  void FusesChanged() override { fm.UpdateFuses1214(); }
  void ReadDiscarded() override {
    fm.ResetCodeMemory(false, true);
    fm.Image.DataChanged = false;
    fm.CreateCodeData();
    fm.DisplayCodeLines();
    fm.SetCaption();
  }
  void ConnectionLost() override { fm.ClosePortAfterLoss(); }
  void CalibrationRead(const std::string& block) override {
    fm.OscCalFm.OscEdit.Text = HexDigits(static_cast<unsigned>(wire::ConfigOscal(block)), 2);
    fm.OscCalFm.BGedit.Text = wire::BandgapText(wire::ConfigFuseWord(block, 1));
  }
  void WaitingForChip(const std::string& status) override { fm.FlyForm.StatusLabel.Caption = status; }
  void ChipInserted() override { fm.StartProgramming(true); }
  // An unattended run has no one to try again: it ends where a chain ends.
  bool EndHere(const Outcome&) override {
    if (!fm.QuietMode) return false;
    fm.Close();
    return true;
  }

  void Ask(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type,
           std::function<void(TModalResult answer)> answered) override {
    answered(fm.Ask(question, text, buttons, type));
  }

private:
  TProjFm& fm;
};

// The project's messages and questions are the window's boxes; its changes are shown.
class TProjFm::ProjectLink : public ProjectEvents {
public:
  explicit ProjectLink(TProjFm& fm) : fm(fm) {}

  void Message(const std::string& text, TMsgDlgType type) override { fm.MessageDlg(text, type, mbOK); }
  void Notice(const std::string& text, TMsgDlgType type) override { fm.QuietMessage(text, type); }
  void Remark(const std::string& text) override {
    if (fm.QuietMode)
      trace::Message(MsgDlgTypeName(mtInformation), MsgDlgButtonsName(mbOK), text, "not shown (quiet mode)");
    else
      fm.InfoBox(text);
  }
  TModalResult Ask(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type) override {
    return fm.Ask(question, text, buttons, type);
  }
  bool Unattended() const override { return fm.QuietMode; }
  void Status(const std::string& text) override { fm.SetStatus(text); }
  void Repaint() override { fm.Repaint(); }
  void CodeDataStarting() override {
    fm.RefreshImageHint();
    fm.CodeImage.PaintWhite();
  }
  void CodeDataBuilt() override {
    fm.BuildCodeLines();
    fm.CodeScroll.Position = 0;
    const int lines = static_cast<int>(fm.CodeLines.size());
    fm.CodeScroll.Max = lines > fm.CodeVisibleLines ? lines - fm.CodeVisibleLines : 0;
  }
  void DisplayCodeLines() override { fm.DisplayCodeLines(); }
  void ImageReset() override {
    fm.CodeLines.clear();
    fm.FuseEditFM.IDedit.MaxLength = fm.Image.IdMaxLength;
    fm.CodeImage.PaintWhite();
    // No figures yet: a blank image is filled only for the load that follows, which shows its own.
    fm.RefreshImageHint(false);
    fm.CodeScroll.Max = 0;
    if (fm.CodeScroll.Position > fm.CodeScroll.Max) fm.CodeScroll.Position = fm.CodeScroll.Max;
    fm.FuseEditFM.SelectFirstOptions();
  }
  void FilesChanged() override { fm.SetCaption(); }
  void FusesChanged() override { fm.UpdateFuses16(); }
  void RecentFilesChanged() override { fm.ShowRecentFiles(); }
  void SettingsChanged() override { fm.ShowOptions(); }
  void EditorRows(int romRows, int eepromRows) override {
    fm.EditCodeFm.ROMGrid.SetRowCount(romRows);
    fm.EditCodeFm.EEPROMGrid.SetRowCount(eepromRows);
  }
  void LoadEnded() override { fm.CurrentDirectory(fm.AppDir); }

private:
  TProjFm& fm;
};

TProjFm::TProjFm(Host& host, Prompts& prompts, std::string appDir, std::vector<std::string> params)
    : host(host),
      prompts(prompts),
      Serial1(host),
      engineLink(std::make_unique<EngineLink>(*this)),
      Engine(std::make_unique<Programmer>(host, Serial1, *engineLink, *engineLink, &Timer1)),
      projectLink(std::make_unique<ProjectLink>(*this)),
      Proj(*projectLink, std::move(appDir)),
      Options(Proj.Options),
      AppDir(Proj.AppDir),
      LastDir(Proj.LastDir),
      ParamStr(std::move(params)),
      ResetLevel(Engine->ResetLevel),
      CalInsertStyle(Proj.Options.CalInsertStyle),
      RecentFiles(Proj.RecentFiles),
      ProgrammerModel(Engine->Model),
      Protocol(Engine->Protocol),
      RomCount(Proj.RomCount),
      EepromCount(Proj.EepromCount),
      ChipList(Proj.ChipList),
      Chip(Proj.Chip),
      Fuses(Proj.Fuses),
      ChipFilePath(Proj.ChipFilePath),
      Image(Proj.Image),
      FileRomData(Proj.FileRomData),
      FileEepromData(Proj.FileEepromData),
      FileIdText(Proj.FileIdText),
      FileFuseValue(Proj.FileFuseValue),
      SaveFailed(Proj.SaveFailed) {
  // The serial component's errors, where it is set to report them in a box.
  Serial1.OnErrorMessage = [this](const std::string& text) { ErrorBox(text); };
  BuildControls();
  BuildButtons();
  BuildMenus();
  BuildCommands();
  DisableChipCommands();  // the chip-dependent commands stay off until a chip is selected
  FormCreate();
}

TProjFm::~TProjFm() {
  FormDestroy();
  Timer1.Attach(nullptr);
  Timer2.Attach(nullptr);
}

void TProjFm::BuildControls() {
  NameControls({KORVANTA_CONTROL(Panel1), KORVANTA_CONTROL(Panel2), KORVANTA_CONTROL(Panel3),
                KORVANTA_CONTROL(Panel4, KORVANTA_CAPTION("芯片选择")), KORVANTA_CONTROL(ButtonPanel),
                KORVANTA_CONTROL(ChipLabel, KORVANTA_CAPTION("芯片选择")), KORVANTA_CONTROL(TimeLabel),
                KORVANTA_CONTROL(ComLabel, KORVANTA_CAPTION("COM x"), KORVANTA_CAPTION("Double click to change port")),
                KORVANTA_CONTROL(ICSPLabel, "", KORVANTA_CAPTION("Serial counter disabled")),
                KORVANTA_CONTROL(AutoLabel, "", KORVANTA_CAPTION("端口被关闭")), KORVANTA_CONTROL(StatusLabel),
                KORVANTA_CONTROL(ProgressBar1), KORVANTA_CONTROL(CodeScroll),
                ControlRow{&CodeImageCtl, "CodeImage", "", KORVANTA_CAPTION("Double click to edit")},
                KORVANTA_CONTROL(ChipSelect)});
  ComLabel.ShowHint = false;
  ChipSelect.DropDownCount = 9;

  OpenDialog1.Name = "OpenDialog1";
  OpenDialog1.Filter = KORVANTA_CAPTION("Hex Files|*.hex|Object Files|*.obj|All Files|*.*");
  SaveDialog1.Name = "SaveDialog1";
  SaveDialog1.Filter = OpenDialog1.Filter;
  SaveDialog1.Title = KORVANTA_CAPTION("Save HEX File");
  SaveDialog1.OverwritePrompt = true;
  OpenDialog2.Name = "OpenDialog2";
  OpenDialog2.Title = KORVANTA_CAPTION("Set MPLAB Path");
  // No default extension: the IDE's program file on Linux has none.
  OpenDialog2.PathMustExist = true;
}

bool TProjFm::CommandAllowed(const std::string& handler) const {
  // While the board works only Cancel, the timers, the received data, the view's own scrolling
  // and the trace pane go on; every other command waits (the lock of the buttons and menus,
  // here for every path: double clicks, shortcuts, the command table).
  static const char* const kAlwaysAllowed[] = {"CanButtClick",    "Timer1Timer",      "Timer2Timer",
                                               "Serial1RxData",   "CodeScrollChange", "CodeScrollEnter",
                                               "CodeScrollExit",  "ComLabelDblClick", "TracePane1Click"};
  if (!OperationRunning()) return true;
  for (const char* name : kAlwaysAllowed)
    if (handler == name) return true;
  return false;
}

// False means only that the name is unknown; a locked command returns true as well, so the result
// does not tell whether the handler ran.
bool TProjFm::RunCommand(const std::string& handler, int tag) {
  auto it = commands.find(handler);
  if (it == commands.end()) return false;
  if (!CommandAllowed(handler)) {
    trace::Line("command " + handler + " (locked while the board works)");
    return true;  // taken and ignored
  }
  trace::Line("command " + handler);
  it->second(tag);
  return true;
}

TModalResult TProjFm::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  TModalResult result = prompts.MessageDlg(text, type, buttons);
  // Traced after the prompt returns, because the line includes the button chosen.
  trace::Message(MsgDlgTypeName(type), MsgDlgButtonsName(buttons), text, ModalResultName(result));
  return result;
}

TModalResult TProjFm::Ask(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type) {
  TModalResult result = prompts.Ask(question, text, type, buttons);
  trace::Message(MsgDlgTypeName(type), MsgDlgButtonsName(buttons), text, ModalResultName(result));
  return result;
}

TModalResult TProjFm::ShowModal(TForm& form) {
  form.BeginModalRun();
  form.Visible = true;
  form.FormShow();
  form.FormActivate();
  TModalResult result = prompts.ShowModal(form);
  // Stored before QueryClose and FormClose, so that both can see how the dialog ended.
  form.ModalResult = result;
  form.QueryClose();
  form.FormClose();
  form.Visible = false;
  return result;
}

void TProjFm::QuietMessage(const std::string& text, TMsgDlgType type, bool quiet) {
  if (quiet)
    trace::Line("quiet run: " + trace::Escape(text));
  else
    MessageDlg(text, type, mbOK);
}

void TProjFm::SetOutcome(Result result, const std::string& text) {
  Outcome o;
  o.result = result;
  o.text = text;
  SetOutcome(o);
}

void TProjFm::SetOutcome(const Outcome& outcome) { Engine->SetOutcome(outcome); }

void TProjFm::ShowOutcome(const Outcome& outcome, TMsgDlgType type) {
  // Recorded before the box opens, so the outcome is already in place while the user reads it.
  SetOutcome(outcome);
  MessageDlg(outcome.text, type, mbOK);
}

void TProjFm::ShowOutcome(Result result, const std::string& text, TMsgDlgType type) {
  SetOutcome(result, text);
  MessageDlg(text, type, mbOK);
}

// Tests QuietRequested rather than QuietMode, so a quiet start still reports its result after
// quiet mode has been turned off.
int TProjFm::ExitStatus() const { return QuietRequested ? ExitStatusOf(QuietOutcome.result) : kExitOk; }

void TProjFm::DisableChipCommands() {
  for (TButton* b : {&SaveButt, &ReadButt, &VerfButt, &OscalButt, &FuseButt}) b->Enabled = false;
  for (TMenuItem* m : {&Save1, &Read1, &Verify1, &OSCAL1, &FlyWindow1, &ReadDebug, &WriteDebug}) m->Enabled = false;
}

void TProjFm::SetStatus(const std::string& text) {
  StatusLabel.Caption = text;
  trace::Status(text);
  // Called last, so a listener that reads StatusLabel finds the new text.
  if (OnStatusChanged) OnStatusChanged();
}

// A repeated call does nothing once the window has closed, and a refused close query leaves it
// open with nothing changed. The host is told to quit last, after FormClose has run and both
// windows are hidden.
void TProjFm::Close() {
  if (Closed) return;
  if (!FormCloseQuery()) return;
  FormClose();
  Closed = true;
  if (QuietRequested)
    trace::Line("quiet run: " + DescribeOutcome(QuietOutcome) + ", exit status " + std::to_string(ExitStatus()));
  Visible = false;
  FlyForm.Visible = false;
  host.Quit();
}

// The folder changes for the whole process, so relative paths used afterwards resolve against it;
// an empty name fails without a chdir.
bool TProjFm::CurrentDirectory(const std::string& dir) { return !dir.empty() && ::chdir(dir.c_str()) == 0; }
