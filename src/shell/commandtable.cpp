// The window's commands, one row each: the menu tree, the buttons and the command map are
// all made from these tables (and the skin draws each control's icon by the name given here).
#include "base/boardmodels.h"
#include "shell/tprojfm.h"

namespace {

using Item = TMenuItem TProjFm::*;

}  // namespace

// The handler name, and its function, from the member's name.
#define KORVANTA_H(fn) TProjFm::CommandHandler{#fn, &TProjFm::fn, nullptr}
// Fills the tagged slot instead of the plain one, for a handler that takes an int. The four recent
// file items use it to share one function.
#define KORVANTA_HT(fn) TProjFm::CommandHandler{#fn, nullptr, &TProjFm::fn}
// Both function pointers are null, which is how BuildCommands knows to register nothing for
// submenus and separators.
#define KORVANTA_NONE TProjFm::CommandHandler{"", nullptr, nullptr}

const std::vector<TProjFm::MenuRow>& TProjFm::MenuTable() {
  // In menu order: member, its name, caption, the menu it belongs to (none: the menu bar),
  // handler, shortcut, icon. "-" is a separator line.
#define ITEM(member, caption, parent, handler, shortcut, icon) \
  {&TProjFm::member, #member, caption, parent, handler, shortcut, icon}
#define SEP(member, name, parent) {&TProjFm::member, name, "-", parent, KORVANTA_NONE, "", ""}
#define SUB(member, caption, parent) {&TProjFm::member, #member, caption, parent, KORVANTA_NONE, "", ""}
  const Item top = nullptr;
  const Item file = &TProjFm::File1, style = &TProjFm::ProgrammerStyle1, polarity = &TProjFm::ResetPolarity1,
             recent = &TProjFm::RecentFiles1, mplab = &TProjFm::MPLABmenu, prog = &TProjFm::Programmer1,
             debug = &TProjFm::DebugVector1, options = &TProjFm::Options1, cal = &TProjFm::CalOptions1,
             language = &TProjFm::Language1, view = &TProjFm::View1, help = &TProjFm::Help1;
  static const std::vector<MenuRow> rows = {
      SUB(File1, KORVANTA_CAPTION("文件"), top),
      ITEM(Open1, KORVANTA_CAPTION("载入"), file, KORVANTA_H(LoadButtClick), "Ctrl+L", "open"),
      ITEM(Save1, KORVANTA_CAPTION("保存"), file, KORVANTA_H(SaveButtClick), "Ctrl+S", "save"),
      ITEM(Merge1, KORVANTA_CAPTION("合并"), file, KORVANTA_H(Merge1Click), "Ctrl+M", "merge"),
      ITEM(Refresh1, KORVANTA_CAPTION("刷新"), file, KORVANTA_H(Refresh1Click), "Ctrl+R", "refresh"),
      ITEM(Clear1, KORVANTA_CAPTION("清除"), file, KORVANTA_H(Clear1Click), "", ""),
      SEP(FileSep1, "N1", file),
      SUB(ProgrammerStyle1, KORVANTA_CAPTION("选择编程器硬件"), file),
      // The board models' items come from the board model table (BuildMenus).
      SUB(ResetPolarity1, KORVANTA_CAPTION("Reset Polarity"), style),
      ITEM(Positive1, KORVANTA_CAPTION("&Positive"), polarity, KORVANTA_H(Positive1Click), "", ""),
      ITEM(Negative1, KORVANTA_CAPTION("&Negative"), polarity, KORVANTA_H(Negative1Click), "", ""),
      ITEM(Port1, KORVANTA_CAPTION("选择端口"), file, KORVANTA_H(Port1Click), "", ""),
      ITEM(SerialOff1, KORVANTA_CAPTION("关闭串口"), file, KORVANTA_H(SerialOff1Click), "Ctrl+O", ""),
      SEP(FileSep2, "N2", file),
      SUB(RecentFiles1, KORVANTA_CAPTION("最近使用的文件"), file),
      ITEM(RecentFile1, "", recent, KORVANTA_HT(RecentFile1Click), "", ""),
      ITEM(RecentFile2, "", recent, KORVANTA_HT(RecentFile1Click), "", ""),
      ITEM(RecentFile3, "", recent, KORVANTA_HT(RecentFile1Click), "", ""),
      ITEM(RecentFile4, "", recent, KORVANTA_HT(RecentFile1Click), "", ""),
      SUB(MPLABmenu, KORVANTA_CAPTION("MPLA&B®"), file),
      ITEM(Start1, KORVANTA_CAPTION("开始"), mplab, KORVANTA_H(Start1Click), "", ""),
      ITEM(mplabAuto1, KORVANTA_CAPTION("自动"), mplab, KORVANTA_H(mplabAuto1Click), "", ""),
      ITEM(Path1, KORVANTA_CAPTION("按照指定的路径执行"), mplab, KORVANTA_H(Path1Click), "", ""),
      SEP(FileSep3, "N3", file),
      ITEM(Exit1, KORVANTA_CAPTION("退出"), file, KORVANTA_H(Exit1Click), "", ""),
      ITEM(DevList1, KORVANTA_CAPTION("Dev List"), file, KORVANTA_H(DevList1Click), "", ""),

      SUB(Programmer1, KORVANTA_CAPTION_OF("TProjFm", "编程", "Programmer1"), top),
      ITEM(Program1, KORVANTA_CAPTION("编程"), prog, KORVANTA_H(ProgButtClick), "F9", "program"),
      ITEM(Read1, KORVANTA_CAPTION("读出"), prog, KORVANTA_H(ReadButtClick), "F10", "read"),
      ITEM(Verify1, KORVANTA_CAPTION("校验"), prog, KORVANTA_H(VerfButtClick), "F11", "verify"),
      ITEM(Blank1, KORVANTA_CAPTION("清空"), prog, KORVANTA_H(BlankButtClick), "F12", "blank"),
      ITEM(OSCAL1, KORVANTA_CAPTION("时钟校正"), prog, KORVANTA_H(OscalButtClick), "F5", "oscal"),
      SEP(ProgSep1, "N4", prog),
      SUB(DebugVector1, KORVANTA_CAPTION("&Debug Vector"), prog),
      ITEM(ReadDebug, KORVANTA_CAPTION("&读(Read)"), debug, KORVANTA_H(ReadDebugClick), "", ""),
      ITEM(WriteDebug, KORVANTA_CAPTION("&写(Write)"), debug, KORVANTA_H(WriteDebugClick), "", ""),
      SEP(ProgSep2, "N5", prog),
      ITEM(Reset1, KORVANTA_CAPTION("复位编程器"), prog, KORVANTA_H(Reset1Click), "Ctrl+X", ""),

      SUB(Options1, KORVANTA_CAPTION("设置"), top),
      ITEM(EditHEXCode1, KORVANTA_CAPTION("编辑16进制文件"), options, KORVANTA_H(EditHEXCode1Click), "Ctrl+H", ""),
      ITEM(Edit1, KORVANTA_CAPTION("编辑器件列表"), options, KORVANTA_H(Edit1Click), "", ""),
      ITEM(FuseValue1, KORVANTA_CAPTION("&Fuse Value"), options, KORVANTA_H(FuseValue1Click), "", ""),
      ITEM(ReadCalibrationWords1, KORVANTA_CAPTION("Calibration &Word(s)"), options, KORVANTA_H(ReadCalibrationWords1Click), "", ""),
      ITEM(ReadChipID1, KORVANTA_CAPTION("读芯片信息"), options, KORVANTA_H(ReadChipID1Click), "", ""),
      ITEM(IgnoreBlankCheck1, KORVANTA_CAPTION("忽略空白检查"), options, KORVANTA_H(IgnoreBlankCheck1Click), "", ""),
      ITEM(ReadCheck1, KORVANTA_CAPTION("Read &Twice and Compare"), options, KORVANTA_H(ReadCheck1Click), "", ""),
      ITEM(FlyWindow1, KORVANTA_CAPTION("Fl&y Window"), options, KORVANTA_H(FlyWindow1Click), "Ctrl+F", ""),
      ITEM(AutoUpdateFiles1, KORVANTA_CAPTION("自动更新文件"), options, KORVANTA_H(AutoUpdateFiles1Click), "", ""),
      ITEM(ICSPMode1, KORVANTA_CAPTION("ICSP模式"), options, KORVANTA_H(ICSPMode1Click), "", ""),
      ITEM(AutoProgram, KORVANTA_CAPTION("自动编程"), options, KORVANTA_H(AutoProgramClick), "", ""),
      SUB(CalOptions1, KORVANTA_CAPTION("Cal Program &Options"), options),
      ITEM(ErrorMessage1, KORVANTA_CAPTION("&Message Prompt"), cal, KORVANTA_H(ErrorMessage1Click), "", ""),
      ITEM(InsertOriginalIntoFile1, KORVANTA_CAPTION("Insert &Original Into File"), cal, KORVANTA_H(InsertOriginalIntoFile1Click), "", ""),
      ITEM(InsertFileIntoOriginal1, KORVANTA_CAPTION("&Use File"), cal, KORVANTA_H(InsertFileIntoOriginal1Click), "", ""),
      ITEM(EepLineMode, KORVANTA_CAPTION("EEPROM Override"), options, KORVANTA_H(EepLineModeClick), "", ""),
      SEP(OptionsSep1, "N6", options),
      // The language of the captions; the languages offered follow LanguageAuto1 (SetLanguages).
      SUB(Language1, KORVANTA_CAPTION("语言"), options),
      ITEM(LanguageAuto1, KORVANTA_CAPTION("跟随系统"), language, KORVANTA_HT(LanguageClick), "", ""),

      SUB(View1, KORVANTA_CAPTION("查看"), top),
      ITEM(TracePane1, KORVANTA_CAPTION("跟踪窗口"), view, KORVANTA_H(TracePane1Click), "", ""),

      SUB(Help1, KORVANTA_CAPTION("帮助"), top),
      ITEM(Contents1, KORVANTA_CAPTION("帮助内容"), help, KORVANTA_H(Contents1Click), "", ""),
      ITEM(About1, KORVANTA_CAPTION("关于本软件"), help, KORVANTA_H(About1Click), "", ""),
      ITEM(Version1, KORVANTA_CAPTION("协议"), help, KORVANTA_H(Version1Click), "", ""),
  };
#undef ITEM
#undef SEP
#undef SUB
  return rows;
}

const std::vector<TProjFm::ButtonRow>& TProjFm::ButtonTable() {
  // member, its name, caption, hint (none: no hint shown), handler, icon
#define BUTTON(member, caption, hint, handler, icon) {&TProjFm::member, #member, caption, hint, handler, icon}
  static const std::vector<ButtonRow> rows = {
      BUTTON(LoadButt, KORVANTA_CAPTION("载入"), KORVANTA_CAPTION("Load a file"), KORVANTA_H(LoadButtClick), "open"),
      BUTTON(MergeButt, KORVANTA_CAPTION("合并"), KORVANTA_CAPTION("Merge HEX files"), KORVANTA_H(Merge1Click), "merge"),
      BUTTON(RefreshButt, KORVANTA_CAPTION("刷新"), KORVANTA_CAPTION("Reload HEX Files"), KORVANTA_H(Refresh1Click), "refresh"),
      BUTTON(SaveButt, KORVANTA_CAPTION("保存"), KORVANTA_CAPTION("Save a file"), KORVANTA_H(SaveButtClick), "save"),
      BUTTON(ProgButt, KORVANTA_CAPTION("编程"), KORVANTA_CAPTION("Program chip"), KORVANTA_H(ProgButtClick), "program"),
      BUTTON(VerfButt, KORVANTA_CAPTION("校验"), KORVANTA_CAPTION("Verify chip"), KORVANTA_H(VerfButtClick), "verify"),
      BUTTON(OscalButt, KORVANTA_CAPTION("时钟校正"), KORVANTA_CAPTION("Set/Read OSCAL"), KORVANTA_H(OscalButtClick), "oscal"),
      BUTTON(ReadButt, KORVANTA_CAPTION("读出"), KORVANTA_CAPTION("Read chip"), KORVANTA_H(ReadButtClick), "read"),
      BUTTON(BlankButt, KORVANTA_CAPTION("清空"), KORVANTA_CAPTION("Blank test chip"), KORVANTA_H(BlankButtClick), "blank"),
      BUTTON(FuseButt, KORVANTA_CAPTION("配置位"), "", KORVANTA_H(FuseButtClick), "fuse"),
      BUTTON(CanButt, KORVANTA_CAPTION("取消"), "", KORVANTA_H(CanButtClick), "cancel"),
  };
#undef BUTTON
  return rows;
}

const std::vector<TProjFm::CommandHandler>& TProjFm::OtherHandlers() {
  // The window's events that no menu item or button names.
  static const std::vector<CommandHandler> rows = {
      KORVANTA_H(ChipSelectChange), KORVANTA_H(CodeImageDblClick), KORVANTA_H(CodeScrollChange),
      KORVANTA_H(CodeScrollEnter),  KORVANTA_H(CodeScrollExit),    KORVANTA_H(ComLabelDblClick),
      KORVANTA_H(Timer1Timer),      KORVANTA_H(Timer2Timer),       KORVANTA_H(Serial1RxData),
  };
  return rows;
}

#undef KORVANTA_H
#undef KORVANTA_HT
#undef KORVANTA_NONE

// Meant to run once per window: items are appended, so a second run would list every one twice. It
// must come before SetProgramVersion, which reads the Positive1 tick set below to choose the reset
// level.
void TProjFm::BuildMenus() {
  for (const MenuRow& row : MenuTable()) {
    TMenuItem& item = this->*row.item;
    item.Name = row.name;
    item.Caption = row.caption;
    item.Handler = row.handler.name;
    item.ShortCut = row.shortcut;
    item.Icon = row.icon;
    // Compared as a std::string because == on two const char pointers would compare addresses, not
    // text.
    item.IsSeparator = std::string(row.caption) == "-";
    // Parents hold pointers to members of this window, so a child can be added before or after its
    // parent's own row is handled, and later changes to an item show through the menu.
    if (row.parent)
      (this->*row.parent).Items.push_back(&item);
    else
      MainMenu.push_back(&item);
  }
  // The board models' items, from their table, ahead of the reset polarity submenu.
  auto& styleItems = ProgrammerStyle1.Items;
  // The table loop has already put ResetPolarity1 in this list. Inserting model m at position m
  // pushes it back one place each time: it starts at 0 and ends at 6, behind models 0 to 5 in
  // table order.
  for (int m = 0; m < kBoardModels; ++m) {
    const BoardModel& model = BoardModelTable[m];
    TMenuItem& item = ModelItem(m);
    item.Name = model.MenuItem;
    item.Caption = model.MenuCaption;
    // For row 1 this gives "RT21Click", which must match a name in OtherHandlers letter for
    // letter.
    item.Handler = std::string(model.MenuItem) + "Click";
    styleItems.insert(styleItems.begin() + m, &item);
  }

  // Initial states.
  Positive1.Checked = true;
  // The four items share RecentFile1Click, so the tag, counted from 0, is what tells them apart.
  RecentFile1.Tag = 0;
  RecentFile2.Tag = 1;
  RecentFile3.Tag = 2;
  RecentFile4.Tag = 3;
  // Hidden only: its handler is still registered, as BuildCommands does not look at Visible.
  DevList1.Visible = false;
  AutoUpdateFiles1.Checked = true;
  ErrorMessage1.Checked = true;
}

// Only assigns fields and appends nothing, so unlike BuildMenus it can be repeated without
// doubling anything.
void TProjFm::BuildButtons() {
  for (const ButtonRow& row : ButtonTable()) {
    TButton& button = this->*row.button;
    button.Name = row.name;
    button.Caption = row.caption;
    button.Hint = row.hint;
    // Set for every button because ShowHint starts out true in TControl.
    button.ShowHint = std::string(row.hint).size() > 0;
    button.Handler = row.handler.name;
    button.Icon = row.icon;
  }
}

void TProjFm::BuildCommands() {
  auto add = [this](const CommandHandler& h) {
    if (h.plain)
      commands[h.name] = [this, fn = h.plain](int) { (this->*fn)(); };
    else if (h.tagged)
      commands[h.name] = [this, fn = h.tagged](int tag) { (this->*fn)(tag); };
  };
  for (const MenuRow& row : MenuTable()) add(row.handler);
  for (const ButtonRow& row : ButtonTable()) add(row.handler);
  for (const CommandHandler& h : OtherHandlers()) add(h);
  // The board models' items (RT11Click...): one handler, the model by the item's row.
  for (int m = 0; m < kBoardModels; ++m)
    commands[std::string(BoardModelTable[m].MenuItem) + "Click"] = [this, m](int) { ModelItemClick(m); };
}
