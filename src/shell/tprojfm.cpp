#include "shell/tprojfm.h"

#include <unistd.h>

#include "shell/trace.h"

namespace {

void Init(TControl& c, const char* name, const char* caption = "", const char* hint = "") {
  c.Name = name;
  c.Caption = caption;
  c.Hint = hint;
}

void InitButton(TButton& b, const char* name, const char* caption, const char* hint, const char* handler) {
  Init(b, name, caption, hint);
  b.Handler = handler;
}

void InitItem(TMenuItem& m, const char* name, const char* caption, const char* handler = "",
              const char* shortcut = "") {
  Init(m, name, caption);
  m.Handler = handler;
  m.ShortCut = shortcut;
}

void InitSeparator(TMenuItem& m, const char* name) {
  Init(m, name, "-");
  m.IsSeparator = true;
}

}  // namespace

TProjFm::TProjFm(Host& host, Prompts& prompts, std::string appDir, std::vector<std::string> params)
    : host(host), prompts(prompts), Serial1(host, prompts), AppDir(std::move(appDir)), ParamStr(std::move(params)) {
  if (!AppDir.empty() && AppDir.back() != '/') AppDir += '/';
  BuildControls();
  BuildMenus();
  BuildCommands();
  FormCreate();
}

TProjFm::~TProjFm() {
  FormDestroy();
  Timer1.Attach(nullptr);
  Timer2.Attach(nullptr);
}

void TProjFm::BuildControls() {
  Init(Panel1, "Panel1");
  Init(Panel2, "Panel2");
  Init(Panel3, "Panel3");
  Init(Panel4, "Panel4", "芯片选择");
  Init(ButtonPanel, "ButtonPanel");
  Init(ChipLabel, "ChipLabel", "芯片选择");
  Init(TimeLabel, "TimeLabel");
  Init(ComLabel, "ComLabel", "COM x", "Double click to change port");
  ComLabel.ShowHint = false;
  Init(ICSPLabel, "ICSPLabel", "", "Serial counter disabled");
  Init(AutoLabel, "AutoLabel", "", "端口被关闭");
  Init(StatusLabel, "StatusLabel");
  Init(ProgressBar1, "ProgressBar1");
  Init(CodeScroll, "CodeScroll");
  Init(CodeImageCtl, "CodeImage", "", "Double click to edit");
  Init(ChipSelect, "ChipSelect");
  ChipSelect.DropDownCount = 9;

  InitButton(LoadButt, "LoadButt", "载入", "Load a file", "LoadButtClick");
  InitButton(MergeButt, "MergeButt", "合并", "Merge HEX files", "Merge1Click");
  InitButton(RefreshButt, "RefreshButt", "刷新", "Reload HEX Files", "Refresh1Click");
  InitButton(SaveButt, "SaveButt", "保存", "Save a file", "SaveButtClick");
  InitButton(ProgButt, "ProgButt", "编程", "Program chip", "ProgButtClick");
  InitButton(VerfButt, "VerfButt", "校验", "Verify chip", "VerfButtClick");
  InitButton(OscalButt, "OscalButt", "时钟校正", "Set/Read OSCAL", "OscalButtClick");
  InitButton(ReadButt, "ReadButt", "读出", "Read chip", "ReadButtClick");
  InitButton(BlankButt, "BlankButt", "清空", "Blank test chip", "BlankButtClick");
  InitButton(FuseButt, "FuseButt", "配置位", "", "FuseButtClick");
  FuseButt.ShowHint = false;
  InitButton(CanButt, "CanButt", "取消", "", "CanButtClick");
  CanButt.ShowHint = false;

  OpenDialog1.Name = "OpenDialog1";
  OpenDialog1.Filter = "Hex Files|*.hex|Object Files|*.obj|All Files|*.*";
  SaveDialog1.Name = "SaveDialog1";
  SaveDialog1.Filter = OpenDialog1.Filter;
  SaveDialog1.Title = "Save HEX File";
  SaveDialog1.OverwritePrompt = true;
  OpenDialog2.Name = "OpenDialog2";
  OpenDialog2.Title = "Set MPLAB Path";
  // No default extension: the IDE's program file on Linux has none.
  OpenDialog2.PathMustExist = true;
}

void TProjFm::BuildMenus() {
  InitItem(File1, "File1", "文件");
  InitItem(Open1, "Open1", "载入", "LoadButtClick", "Ctrl+L");
  InitItem(Save1, "Save1", "保存", "SaveButtClick", "Ctrl+S");
  InitItem(Merge1, "Merge1", "合并", "Merge1Click", "Ctrl+M");
  InitItem(Refresh1, "Refresh1", "刷新", "Refresh1Click", "Ctrl+R");
  InitItem(Clear1, "Clear1", "清除", "Clear1Click");
  InitSeparator(FileSep1, "N1");
  InitItem(ProgrammerStyle1, "ProgrammerStyle1", "选择编程器硬件");
  InitItem(RT11, "RT11", "RT-1", "RT11Click");
  InitItem(RT21, "RT21", "RT_21", "RT21Click");
  InitItem(RT22, "RT22", "RT_22(ovaRT2)", "RT22Click");
  InitItem(RT31, "RT31", "RT-3", "RT31Click");
  InitItem(RT41, "RT41", "RT-4", "RT41Click");
  InitItem(RT51, "RT51", "RT-5", "RT51Click");
  InitItem(ResetPolarity1, "ResetPolarity1", "Reset Polarity");
  InitItem(Positive1, "Positive1", "&Positive", "Positive1Click");
  Positive1.Checked = true;
  InitItem(Negative1, "Negative1", "&Negative", "Negative1Click");
  InitItem(Port1, "Port1", "选择端口", "Port1Click");
  InitItem(SerialOff1, "SerialOff1", "关闭串口", "SerialOff1Click", "Ctrl+O");
  InitSeparator(FileSep2, "N2");
  InitItem(RecentFiles1, "RecentFiles1", "最近使用的文件");
  InitItem(RecentFile1, "RecentFile1", "", "RecentFile1Click");
  InitItem(RecentFile2, "RecentFile2", "", "RecentFile1Click");
  InitItem(RecentFile3, "RecentFile3", "", "RecentFile1Click");
  InitItem(RecentFile4, "RecentFile4", "", "RecentFile1Click");
  RecentFile1.Tag = 0;
  RecentFile2.Tag = 1;
  RecentFile3.Tag = 2;
  RecentFile4.Tag = 3;
  InitItem(MPLABmenu, "MPLABmenu", "MPLA&B®");
  InitItem(Start1, "Start1", "开始", "Start1Click");
  InitItem(mplabAuto1, "mplabAuto1", "自动", "mplabAuto1Click");
  InitItem(Path1, "Path1", "按照指定的路径执行", "Path1Click");
  InitSeparator(FileSep3, "N3");
  InitItem(Exit1, "Exit1", "退出", "Exit1Click");
  InitItem(DevList1, "DevList1", "Dev List", "DevList1Click");
  DevList1.Visible = false;

  InitItem(Programmer1, "Programmer1", "编程");
  InitItem(Program1, "Program1", "编程", "ProgButtClick", "F9");
  InitItem(Read1, "Read1", "读出", "ReadButtClick", "F10");
  InitItem(Verify1, "Verify1", "校验", "VerfButtClick", "F11");
  InitItem(Blank1, "Blank1", "清空", "BlankButtClick", "F12");
  InitItem(OSCAL1, "OSCAL1", "时钟校正", "OscalButtClick", "F5");
  InitSeparator(ProgSep1, "N4");
  InitItem(DebugVector1, "DebugVector1", "&Debug Vector");
  InitItem(ReadDebug, "ReadDebug", "&读(Read)", "ReadDebugClick");
  InitItem(WriteDebug, "WriteDebug", "&写(Write)", "WriteDebugClick");
  InitSeparator(ProgSep2, "N5");
  InitItem(Reset1, "Reset1", "复位编程器", "Reset1Click", "Ctrl+X");

  InitItem(Options1, "Options1", "设置");
  InitItem(EditHEXCode1, "EditHEXCode1", "编辑16进制文件", "EditHEXCode1Click", "Ctrl+H");
  InitItem(Edit1, "Edit1", "编辑器件列表", "Edit1Click");
  InitItem(FuseValue1, "FuseValue1", "&Fuse Value", "FuseValue1Click");
  InitItem(ReadCalibrationWords1, "ReadCalibrationWords1", "Calibration &Word(s)", "ReadCalibrationWords1Click");
  InitItem(ReadChipID1, "ReadChipID1", "读芯片信息", "ReadChipID1Click");
  InitItem(IgnoreBlankCheck1, "IgnoreBlankCheck1", "忽略空白检查", "IgnoreBlankCheck1Click");
  InitItem(FlyWindow1, "FlyWindow1", "Fl&y Window", "FlyWindow1Click", "Ctrl+F");
  InitItem(AutoUpdateFiles1, "AutoUpdateFiles1", "自动更新文件", "AutoUpdateFiles1Click");
  AutoUpdateFiles1.Checked = true;
  InitItem(ICSPMode1, "ICSPMode1", "ICSP模式", "ICSPMode1Click");
  InitItem(AutoProgram, "AutoProgram", "自动编程", "AutoProgramClick");
  InitItem(CalOptions1, "CalOptions1", "Cal Program &Options");
  InitItem(ErrorMessage1, "ErrorMessage1", "&Message Prompt", "ErrorMessage1Click");
  ErrorMessage1.Checked = true;
  InitItem(InsertOriginalIntoFile1, "InsertOriginalIntoFile1", "Insert &Original Into File",
           "InsertOriginalIntoFile1Click");
  InitItem(InsertFileIntoOriginal1, "InsertFileIntoOriginal1", "&Use File", "InsertFileIntoOriginal1Click");
  InitItem(EepLineMode, "EepLineMode", "EEPROM Override", "EepLineModeClick");

  InitItem(Help1, "Help1", "帮助");
  InitItem(Contents1, "Contents1", "帮助内容", "Contents1Click");
  InitItem(About1, "About1", "关于本软件", "About1Click");
  InitItem(Version1, "Version1", "协议", "Version1Click");

  DisableChipCommands();

  ResetPolarity1.Items = {&Positive1, &Negative1};
  ProgrammerStyle1.Items = {&RT11, &RT21, &RT22, &RT31, &RT41, &RT51, &ResetPolarity1};
  RecentFiles1.Items = {&RecentFile1, &RecentFile2, &RecentFile3, &RecentFile4};
  MPLABmenu.Items = {&Start1, &mplabAuto1, &Path1};
  File1.Items = {&Open1,     &Save1,       &Merge1,    &Refresh1, &Clear1,    &FileSep1, &ProgrammerStyle1,
                 &Port1,     &SerialOff1,  &FileSep2,  &RecentFiles1, &MPLABmenu, &FileSep3, &Exit1,
                 &DevList1};
  DebugVector1.Items = {&ReadDebug, &WriteDebug};
  Programmer1.Items = {&Program1, &Read1, &Verify1, &Blank1, &OSCAL1, &ProgSep1, &DebugVector1, &ProgSep2, &Reset1};
  CalOptions1.Items = {&ErrorMessage1, &InsertOriginalIntoFile1, &InsertFileIntoOriginal1};
  Options1.Items = {&EditHEXCode1, &Edit1,      &FuseValue1,       &ReadCalibrationWords1, &ReadChipID1,
                    &IgnoreBlankCheck1, &FlyWindow1, &AutoUpdateFiles1, &ICSPMode1, &AutoProgram,
                    &CalOptions1, &EepLineMode};
  Help1.Items = {&Contents1, &About1, &Version1};
  MainMenu = {&File1, &Programmer1, &Options1, &Help1};
}

void TProjFm::BuildCommands() {
  auto add = [this](const char* name, void (TProjFm::*fn)()) { commands[name] = [this, fn](int) { (this->*fn)(); }; };
  add("LoadButtClick", &TProjFm::LoadButtClick);
  add("SaveButtClick", &TProjFm::SaveButtClick);
  add("Merge1Click", &TProjFm::Merge1Click);
  add("Refresh1Click", &TProjFm::Refresh1Click);
  add("Clear1Click", &TProjFm::Clear1Click);
  add("RT11Click", &TProjFm::RT11Click);
  add("RT21Click", &TProjFm::RT21Click);
  add("RT22Click", &TProjFm::RT22Click);
  add("RT31Click", &TProjFm::RT31Click);
  add("RT41Click", &TProjFm::RT41Click);
  add("RT51Click", &TProjFm::RT51Click);
  add("Positive1Click", &TProjFm::Positive1Click);
  add("Negative1Click", &TProjFm::Negative1Click);
  add("Port1Click", &TProjFm::Port1Click);
  add("SerialOff1Click", &TProjFm::SerialOff1Click);
  commands["RecentFile1Click"] = [this](int tag) { RecentFile1Click(tag); };
  add("Start1Click", &TProjFm::Start1Click);
  add("mplabAuto1Click", &TProjFm::mplabAuto1Click);
  add("Path1Click", &TProjFm::Path1Click);
  add("Exit1Click", &TProjFm::Exit1Click);
  add("DevList1Click", &TProjFm::DevList1Click);
  add("ProgButtClick", &TProjFm::ProgButtClick);
  add("ReadButtClick", &TProjFm::ReadButtClick);
  add("VerfButtClick", &TProjFm::VerfButtClick);
  add("BlankButtClick", &TProjFm::BlankButtClick);
  add("OscalButtClick", &TProjFm::OscalButtClick);
  add("FuseButtClick", &TProjFm::FuseButtClick);
  add("ReadDebugClick", &TProjFm::ReadDebugClick);
  add("WriteDebugClick", &TProjFm::WriteDebugClick);
  add("Reset1Click", &TProjFm::Reset1Click);
  add("EditHEXCode1Click", &TProjFm::EditHEXCode1Click);
  add("Edit1Click", &TProjFm::Edit1Click);
  add("FuseValue1Click", &TProjFm::FuseValue1Click);
  add("ReadCalibrationWords1Click", &TProjFm::ReadCalibrationWords1Click);
  add("ReadChipID1Click", &TProjFm::ReadChipID1Click);
  add("IgnoreBlankCheck1Click", &TProjFm::IgnoreBlankCheck1Click);
  add("FlyWindow1Click", &TProjFm::FlyWindow1Click);
  add("AutoUpdateFiles1Click", &TProjFm::AutoUpdateFiles1Click);
  add("ICSPMode1Click", &TProjFm::ICSPMode1Click);
  add("AutoProgramClick", &TProjFm::AutoProgramClick);
  add("ErrorMessage1Click", &TProjFm::ErrorMessage1Click);
  add("InsertOriginalIntoFile1Click", &TProjFm::InsertOriginalIntoFile1Click);
  add("InsertFileIntoOriginal1Click", &TProjFm::InsertFileIntoOriginal1Click);
  add("EepLineModeClick", &TProjFm::EepLineModeClick);
  add("Contents1Click", &TProjFm::Contents1Click);
  add("About1Click", &TProjFm::About1Click);
  add("Version1Click", &TProjFm::Version1Click);
  add("CanButtClick", &TProjFm::CanButtClick);
  add("ChipSelectChange", &TProjFm::ChipSelectChange);
  add("CodeImageDblClick", &TProjFm::CodeImageDblClick);
  add("CodeScrollChange", &TProjFm::CodeScrollChange);
  add("CodeScrollEnter", &TProjFm::CodeScrollEnter);
  add("CodeScrollExit", &TProjFm::CodeScrollExit);
  add("ComLabelDblClick", &TProjFm::ComLabelDblClick);
  add("Timer1Timer", &TProjFm::Timer1Timer);
  add("Timer2Timer", &TProjFm::Timer2Timer);
  add("Serial1RxData", &TProjFm::Serial1RxData);
}

bool TProjFm::RunCommand(const std::string& handler, int tag) {
  auto it = commands.find(handler);
  if (it == commands.end()) return false;
  LastCommand = handler;
  it->second(tag);
  return true;
}

std::vector<TButton*> TProjFm::Buttons() {
  return {&LoadButt, &MergeButt, &RefreshButt, &SaveButt, &ProgButt, &VerfButt,
          &OscalButt, &ReadButt, &BlankButt, &FuseButt, &CanButt};
}

std::vector<TMenuItem*> TProjFm::AllMenuItems() {
  std::vector<TMenuItem*> all;
  std::function<void(TMenuItem*)> walk = [&](TMenuItem* m) {
    all.push_back(m);
    for (TMenuItem* child : m->Items) walk(child);
  };
  for (TMenuItem* top : MainMenu) walk(top);
  return all;
}

TMenuItem* TProjFm::FindMenuItem(const std::string& name) {
  for (TMenuItem* m : AllMenuItems())
    if (m->Name == name) return m;
  return nullptr;
}

TModalResult TProjFm::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  TModalResult result = prompts.MessageDlg(text, type, buttons);
  trace::Message(MsgDlgTypeName(type), MsgDlgButtonsName(buttons), text, ModalResultName(result));
  return result;
}

TModalResult TProjFm::ShowModal(TForm& form) {
  form.BeginModalRun();
  form.Visible = true;
  form.FormShow();
  form.FormActivate();
  TModalResult result = prompts.ShowModal(form);
  form.ModalResult = result;
  form.QueryClose();
  form.FormClose();
  form.Visible = false;
  return result;
}

void TProjFm::DisableChipCommands() {
  for (TButton* b : {&SaveButt, &ReadButt, &VerfButt, &OscalButt, &FuseButt}) b->Enabled = false;
  for (TMenuItem* m : {&Save1, &Read1, &Verify1, &OSCAL1, &FlyWindow1, &ReadDebug, &WriteDebug}) m->Enabled = false;
}

void TProjFm::SetStatus(const std::string& text) {
  StatusLabel.Caption = text;
  trace::Status(text);
}

void TProjFm::Close() {
  if (Closed) return;
  if (!FormCloseQuery()) return;
  FormClose();
  Closed = true;
  Visible = false;
  FlyForm.Visible = false;
  host.Quit();
}

bool TProjFm::CurrentDirectory(const std::string& dir) { return !dir.empty() && ::chdir(dir.c_str()) == 0; }
