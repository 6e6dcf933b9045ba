// The captions' language: the designed Chinese captions or their English translation, from the
// locale unless chosen under Settings; every window's captions, titles and hints follow it.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QHeaderView>

#include "gui/dialogs.h"
#include "gui/flywindow.h"
#include "gui/helpviewer.h"
#include "gui/mainwindow.h"
#include "gui/translations.h"
#include "guirig.h"

namespace {

bool HasChinese(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

// Every text a window shows: its title, its menus' items, buttons, labels, hints and headings.
QStringList TextsOf(QWidget* window) {
  QStringList texts{window->windowTitle()};
  for (QAction* action : window->findChildren<QAction*>()) {
    // The language items name their languages in those languages.
    if (action->objectName().startsWith(QLatin1String("Language_"))) continue;
    texts << action->text() << action->toolTip();
  }
  for (QMenu* menu : window->findChildren<QMenu*>()) texts << menu->title();
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) texts << button->text() << button->toolTip();
  for (QLabel* label : window->findChildren<QLabel*>()) texts << label->text() << label->toolTip();
  for (QTableView* grid : window->findChildren<QTableView*>())
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      texts << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return texts;
}

QString TextOf(QWidget* window, const char* name) {
  if (auto* menu = window->findChild<QMenu*>(name)) return menu->title();
  if (auto* button = window->findChild<QAbstractButton*>(name)) return button->text();
  if (auto* label = window->findChild<QLabel*>(name)) return label->text();
  if (auto* action = window->findChild<QAction*>(name)) return action->text();
  ADD_FAILURE() << "no " << name;
  return {};
}

struct Expected {
  QWidget* (*window)(Skin&);
  const char* name;  // a control, or "" for the window's title
  const char* chinese;
  const char* english;
};

QWidget* Main(Skin& s) { return s.Main(); }
QWidget* Fly(Skin& s) { return s.Fly(); }
QWidget* Port(Skin& s) { return s.Port(); }
QWidget* Erase(Skin& s) { return s.Erase(); }
QWidget* FuseEdit(Skin& s) { return s.FuseEdit(); }
QWidget* OscCal(Skin& s) { return s.OscCal(); }
QWidget* Edit(Skin& s) { return s.Edit(); }
QWidget* EditCode(Skin& s) { return s.EditCode(); }
QWidget* FuseVal(Skin& s) { return s.FuseVal(); }
QWidget* Debug(Skin& s) { return s.Debug(); }

// The main window's menus and buttons and each dialog's title and buttons.
const Expected kCaptions[] = {
    {Main, "File1", "文件", "&File"},
    {Main, "Programmer1", "编程", "&Programmer"},
    {Main, "Options1", "设置", "&Settings"},
    {Main, "View1", "查看", "&View"},
    {Main, "Help1", "帮助", "&Help"},
    {Main, "Program1", "编程", "Program"},
    {Main, "Language1", "语言", "&Language"},
    {Main, "TracePane1", "跟踪窗口", "&Trace Pane"},
    {Main, "LoadButt", "载入", "Load"},
    {Main, "MergeButt", "合并", "Merge"},
    {Main, "RefreshButt", "刷新", "Refresh"},
    {Main, "SaveButt", "保存", "Save"},
    {Main, "ProgButt", "编程", "Program"},
    {Main, "VerfButt", "校验", "Verify"},
    {Main, "OscalButt", "时钟校正", "Calibrate"},
    {Main, "ReadButt", "读出", "Read"},
    {Main, "BlankButt", "清空", "Blank"},
    {Main, "FuseButt", "配置位", "Fuses"},
    {Main, "CanButt", "取消", "Cancel"},
    {Main, "ChipLabel", "芯片选择", "Chip Selection"},
    {Fly, "ProgButt", "编程", "Program"},
    {Fly, "VerfButt", "校验", "Verify"},
    {Port, "", "改变连接端口", "Change Port"},
    {Port, "Label1", "输入串口编号", "Port number"},
    {Port, "BitBtn1", "OK", "OK"},
    {Erase, "", "擦除", "Erase"},
    {Erase, "Echeck", "查空", "Blank Check"},
    {Erase, "Echip", "擦除", "Erase"},
    {Erase, "CancelButt", "Cancel", "Cancel"},
    {FuseEdit, "", "FUSE Edit", "FUSE Edit"},
    {FuseEdit, "DefButt", "默认值(Default)", "Default"},
    {OscCal, "", "内部时钟校正", "Oscillator Calibration"},
    {OscCal, "ReadButt", "&Read", "&Read"},
    {Edit, "", "芯片编辑", "Chip List Editor"},
    {Edit, "CloseButt", "关闭", "Close"},
    {EditCode, "", "代码编辑", "Code Editor"},
    {EditCode, "SpeedButton1", "确定", "OK"},
    {EditCode, "SpeedButton2", "取消", "Cancel"},
    {FuseVal, "", "Fuse Value(s)", "Fuse Value(s)"},
    {Debug, "", "DEBUG Vector", "Debug Vector"},
};

void ExpectCaptions(GuiRig& rig, bool english) {
  for (const Expected& e : kCaptions) {
    QWidget* window = e.window(*rig.skin);
    const QString shown = *e.name ? TextOf(window, e.name) : window->windowTitle();
    EXPECT_EQ(shown.toStdString(), english ? e.english : e.chinese) << window->objectName().toStdString() << " " << e.name;
  }
}

TEST(Language, TheLocaleDecides) {
  for (const char* lang : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
    SCOPED_TRACE(lang);
    GuiRig rig(false, lang);
    const bool english = std::string(lang) == "en_US.UTF-8";
    EXPECT_EQ(rig.fm->CurrentLanguage(), english ? "en" : "zh_CN");
    EXPECT_TRUE(rig.fm->LanguageAuto1.Checked);
    ExpectCaptions(rig, english);
    // The core keeps the designed captions whatever is shown.
    EXPECT_EQ(rig.fm->ProgButt.Caption, "编程");
    if (english) {
      // Nothing of the designed Chinese is left in any window: every caption has its English.
      rig.fm->FuseValFm.ShowLabels(6, true);
      rig.skin->SyncAll();
      std::vector<QWidget*> windows = {rig.skin->Main(), rig.skin->Fly(), rig.skin->Port(), rig.skin->Erase(),
                                       rig.skin->FuseEdit(), rig.skin->OscCal(), rig.skin->Edit(),
                                       rig.skin->EditCode(), rig.skin->FuseVal(), rig.skin->Debug()};
      for (QWidget* window : windows)
        for (const QString& text : TextsOf(window))
          EXPECT_FALSE(HasChinese(text)) << window->objectName().toStdString() << ": " << text.toStdString();
      EXPECT_EQ(rig.skin->Main()->findChild<QLabel*>("AutoLabel")->toolTip(), "Port is closed");
    }
  }
}

// The choice under Settings overrides the locale at once and after a restart; "From the system"
// gives the locale back.
TEST(Language, TheSettingsChoiceOverridesTheLocaleAndSurvivesARestart) {
  GuiRig rig(false, "zh_CN.UTF-8");
  rig.fm->Timer1Timer();  // the start-up (no port: its message is answered)
  ASSERT_EQ(rig.fm->Languages.size(), 2u);
  EXPECT_EQ(rig.fm->Languages[0].Name, "中文");
  EXPECT_EQ(rig.fm->Languages[1].Name, "English");
  auto* english = rig.skin->Main()->findChild<QAction*>("Language_en");
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(english->text(), "English");
  english->trigger();
  EXPECT_TRUE(english->isChecked());
  ExpectCaptions(rig, true);
  rig.fm->Close();

  rig.Restart();
  EXPECT_EQ(rig.fm->Language, "en");
  ExpectCaptions(rig, true);  // before the start-up reads the rest of pro.dat
  rig.fm->Timer1Timer();
  ExpectCaptions(rig, true);
  EXPECT_EQ(rig.skin->Main()->findChild<QAction*>("Language_en")->isChecked(), true);
  rig.skin->Main()->findChild<QAction*>("LanguageAuto1")->trigger();
  ExpectCaptions(rig, false);
  EXPECT_EQ(rig.fm->Language, "");
  rig.fm->Close();
  rig.Restart();
  ExpectCaptions(rig, false);
}

// The help window names itself once on its contents page, and with the page elsewhere.
TEST(Language, TheHelpWindowsTitle) {
  GuiRig rig(true, "en_US.UTF-8");
  rig.fm->ShowHelpTopic(0);  // the contents page
  HelpViewer* viewer = rig.qtPrompts.Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->windowTitle(), "Korvanta Help");
  rig.fm->ShowHelpTopic(1);
  EXPECT_EQ(viewer->windowTitle(), "Korvanta Help - Code editor");
  viewer->close();
}

}  // namespace
