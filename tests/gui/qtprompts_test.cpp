// The Qt prompts: message boxes with their button sets and answers, file dialog filters,
// the key filters of the edits, and the help document and its viewer.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "gui/helpviewer.h"
#include "gui/keyfilter.h"
#include "gui/qtprompts.h"
#include "guirig.h"

// The dialog type decides the icon and the button set decides the rest. Escape lands on the
// mildest answer the set offers: Cancel where there is one, otherwise No, and OK when it is the
// sole button.
TEST(QtPrompts, MessageBoxLooks) {
  const struct {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons qt;
    QMessageBox::StandardButton defaultButton, escape;
  } cases[] = {
      {mtInformation, mbOK, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok},
      {mtError, mbOK, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok},
      {mtConfirmation, mbYesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
       QMessageBox::No},
      {mtConfirmation, mbYesNoCancel, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::Yes, QMessageBox::Cancel},
      {mtInformation, mbYesNoCancel, QMessageBox::Information,
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Cancel},
      {mtInformation, mbYesNo, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
       QMessageBox::No},
  };
  for (const auto& c : cases) {
    const MessageBoxLook look = LookOfMessageBox(c.type, c.buttons);
    // The trace names the button set but not the type, so a failure under Yes/No may come from
    // either the confirmation row or the information row.
    SCOPED_TRACE(MsgDlgButtonsName(c.buttons));
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.buttons, c.qt);
    EXPECT_EQ(look.defaultButton, c.defaultButton);
    EXPECT_EQ(look.escapeButton, c.escape);
  }
  // The way back: the Qt button that closed the box becomes the modal result the core compares
  // against.
  EXPECT_EQ(AnswerOfButton(QMessageBox::Ok), mrOk);
  EXPECT_EQ(AnswerOfButton(QMessageBox::Yes), mrYes);
  EXPECT_EQ(AnswerOfButton(QMessageBox::No), mrNo);
  EXPECT_EQ(AnswerOfButton(QMessageBox::Cancel), mrCancel);
}

TEST(QtPrompts, MessageBoxShowsTheTextAndReturnsTheButtonPressed) {
  const struct {
    TMsgDlgButtons buttons;
    QMessageBox::StandardButton press;  // NoButton: Escape
    TModalResult answer;
  } cases[] = {{mbOK, QMessageBox::Ok, mrOk},
               {mbYesNo, QMessageBox::Yes, mrYes},
               {mbYesNo, QMessageBox::No, mrNo},
               {mbYesNo, QMessageBox::NoButton, mrNo},
               {mbYesNoCancel, QMessageBox::Cancel, mrCancel},
               {mbYesNoCancel, QMessageBox::NoButton, mrCancel},
               {mbYesNoCancel, QMessageBox::No, mrNo}};
  PrepareApplication();
  QtPrompts prompts;
  for (const auto& c : cases) {
    SCOPED_TRACE(MsgDlgButtonsName(c.buttons));
    QString shownText;
    int shownButtons = 0;
    // Set up before MessageDlg is called, because that call does not return until the box is
    // closed. The lambda must return void, since a failed ASSERT returns from it.
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shownText = box->text();
      shownButtons = box->buttons().size();
      // Escape is sent as a key, not as a click, so the answer depends on the box's escape button:
      // mrNo for Yes/No, mrCancel for Yes/No/Cancel.
      if (c.press == QMessageBox::NoButton)
        SendKey(box, Qt::Key_Escape, "\x1b");
      else
        box->button(c.press)->click();
    });
    // The core separates lines with carriage returns; the box must get line feeds instead, so \r\r
    // arrives as one blank line.
    EXPECT_EQ(prompts.MessageDlg("Chip list has changed.\r\rSave changes?", mtConfirmation, c.buttons), c.answer);
    EXPECT_EQ(shownText, "Chip list has changed.\n\nSave changes?");
    // A button set is a bit mask with one bit for each button, so the number of set bits is the
    // number of buttons expected: three for Yes/No/Cancel.
    EXPECT_EQ(shownButtons, __builtin_popcount(c.buttons));
  }
}

// The core's filter alternates label and pattern between bars. Semicolons become spaces, and *.*
// becomes *, because in Qt *.* would leave out names without a dot. An empty filter gives an empty
// list, not one blank entry.
TEST(QtPrompts, FileDialogFiltersInQtForm) {
  EXPECT_EQ(NameFiltersOf("Hex Files|*.hex|Object Files|*.obj|All Files|*.*"),
            (QStringList{"Hex Files (*.hex)", "Object Files (*.obj)", "All Files (*)"}));
  EXPECT_EQ(NameFiltersOf("Programs|*.exe;*.bat"), QStringList{"Programs (*.exe *.bat)"});
  EXPECT_TRUE(NameFiltersOf("").isEmpty());
}

// Settings travel from the TFileDialog into the Qt dialog, and on acceptance the chosen path
// travels back into FileName. The checks on the settings run inside the callback, while the dialog
// is still open.
TEST(QtPrompts, FileDialogsTakeTheirSettingsAndGiveTheChosenFile) {
  PrepareApplication();
  TempDir dir;
  QtPrompts prompts;
  TFileDialog save;
  save.Title = "Save HEX File";
  save.Filter = "Hex Files|*.hex|Object Files|*.obj|All Files|*.*";
  save.DefaultExt = "hex";
  save.InitialDir = dir.Path();
  save.OverwritePrompt = true;
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Save HEX File");
    EXPECT_EQ(box->nameFilters(), (QStringList{"Hex Files (*.hex)", "Object Files (*.obj)", "All Files (*)"}));
    EXPECT_EQ(box->defaultSuffix(), "hex");
    EXPECT_EQ(box->acceptMode(), QFileDialog::AcceptSave);
    // The sense is reversed: Qt asks before overwriting unless this option is set, so
    // OverwritePrompt = true must leave it off.
    EXPECT_FALSE(box->testOption(QFileDialog::DontConfirmOverwrite));
    // Both sides are made canonical because a temporary directory may be reached through a
    // symbolic link, and the plain strings could then differ.
    EXPECT_EQ(QDir(box->directory()).canonicalPath(), QDir(QString::fromStdString(dir.Path())).canonicalPath());
    box->selectFile(QString::fromStdString(dir.File("blink")));
    // QFileDialog makes accept() protected, so it is called through the base class; being virtual,
    // it still runs the file dialog's own version, which settles the chosen name.
    static_cast<QDialog*>(box)->accept();
  });
  ASSERT_TRUE(prompts.ExecuteSave(save));
  EXPECT_EQ(save.FileName, dir.File("blink.hex"));  // the default extension was added

  TFileDialog open;
  open.Filter = save.Filter;
  open.InitialDir = dir.Path();
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->fileMode(), QFileDialog::ExistingFile);
    box->reject();
  });
  EXPECT_FALSE(prompts.ExecuteOpen(open));
}

// The open dialog is wide enough for a file's name, size, type and date.
TEST(QtPrompts, FileDialogShowsWholeNamesSizesAndDates) {
  PrepareApplication();
  TempDir dir;
  // Gives the list a row whose name needs a wide column; with an empty directory there would be
  // nothing to measure.
  dir.Write("a-firmware-file-with-a-rather-long-name.hex", std::string(180, 'x'));
  QtPrompts prompts;
  TFileDialog open;
  open.Filter = "Hex Files|*.hex|Object Files|*.obj|All Files|*.*";
  open.InitialDir = dir.Path();
  bool loaded = false;
  WhenModal([&](QWidget* modal) {
    // "treeView" is the object name inside Qt's own file dialog, so this finds nothing in a native
    // one. The pointer is to the base class because QTreeView makes sizeHintForColumn() protected.
    QAbstractItemView* list = modal->findChild<QTreeView*>("treeView");
    ASSERT_NE(list, nullptr);
    QHeaderView* header = static_cast<QTreeView*>(list)->header();
    // The file model reads the directory in the background, so rows and column widths settle only
    // after the dialog is open. The wait keeps events running for up to 5 seconds and ends as soon
    // as there is a row and no column is narrower than its contents.
    loaded = QTest::qWaitFor([&] {
      if (list->model()->rowCount(list->rootIndex()) == 0) return false;
      for (int c = 0; c < header->count(); ++c)
        if (header->sectionSize(c) < list->sizeHintForColumn(c)) return false;
      return true;
    }, 5000);
    // Repeats the width condition as separate expectations, so that after a timeout the message
    // gives the column. The headings must fit as well as the contents.
    for (int c = 0; c < header->count(); ++c) {
      EXPECT_GE(header->sectionSize(c), list->sizeHintForColumn(c)) << c;
      EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
    }
    EXPECT_GE(header->length(), list->viewport()->width() - 1);  // and no column runs off the view
    static_cast<QDialog*>(modal)->reject();
  });
  EXPECT_FALSE(prompts.ExecuteOpen(open));
  EXPECT_TRUE(loaded);
}

// A form that has no matching Qt dialog must not block or fail: the caller gets the same answer as
// if the user had cancelled.
TEST(QtPrompts, UnknownDialogModelIsCancelled) {
  QtPrompts prompts;
  TForm stray("Stray");
  EXPECT_EQ(prompts.ShowModal(stray), mrCancel);
}

TEST(QtPrompts, StartProgramRunsNoShell) {
  QtPrompts prompts;
  EXPECT_FALSE(prompts.StartProgram("/nonexistent/program"));
  // A command line is a file name here, not something a shell would run.
  EXPECT_FALSE(prompts.StartProgram("true; touch /tmp/korvanta-should-not-exist"));
  // A shell would have run the touch after the semicolon and left this file behind, so its absence
  // shows more than the false result does.
  EXPECT_FALSE(QFile::exists("/tmp/korvanta-should-not-exist"));
  EXPECT_TRUE(prompts.StartProgram("/bin/true"));
}

// WireEdit puts the filter between the keyboard and both the edit and its model: the filter
// returns the character to insert, perhaps changed, or 0 to drop it. Of "1g-a", 1 passes, g and -
// are dropped, and a goes in as A.
TEST(KeyFilter, TypedKeysGoThroughTheModelsFilter) {
  TEdit model;
  model.Name = "Edit";
  model.MaxLength = 4;
  QLineEdit edit;
  std::string seen;
  int changes = 0;
  // Hexadecimal digits, upper-cased; everything else but Backspace dropped.
  WireEdit(&edit, model, [&](char key) -> char {
    // Recorded before the decision, so seen also holds the keys that are dropped.
    seen += key;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    // Backspace (8) and Enter (13) must pass too; a filter that returned 0 for Backspace would
    // stop the user from deleting.
    if (key == 8 || key == 13 || (up >= '0' && up <= '9') || (up >= 'A' && up <= 'F')) return up;
    return 0;
  }, [&] { ++changes; });
  EXPECT_EQ(edit.maxLength(), 4);
  TypeText(&edit, "1g-a");
  EXPECT_EQ(model.Text, "1A");
  EXPECT_EQ(edit.text(), "1A");
  SendKey(&edit, Qt::Key_Backspace, "\b");
  EXPECT_EQ(model.Text, "1");
  SendKey(&edit, Qt::Key_Left, "");  // types nothing: never reaches the filter
  // A character outside ASCII does not fit the filter's single char and reaches it as 0x7f, which
  // this filter drops like any other non-digit.
  SendKey(&edit, Qt::Key_Eacute, QString::fromUtf8("é"));
  EXPECT_EQ(seen, std::string("1g-a\b") + '\x7f');
  EXPECT_EQ(model.Text, "1");
  // At least one change each for the 1, the A and the Backspace.
  EXPECT_GE(changes, 3);

  model.Text = "BEEF";  // the core changes the text; the edit follows
  // Assigning to the model does not touch the widget by itself; SyncEdit carries the text across.
  SyncEdit(&edit, model);
  EXPECT_EQ(edit.text(), "BEEF");
}

TEST(HelpDocument, HasContentsAndTopicsOneToSevenWithWorkingLinks) {
  QFile file(QString::fromStdString(SourcePath("resources/korvanta.hlp")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const HelpDocument doc = HelpDocument::Parse(QString::fromUtf8(file.readAll()));
  ASSERT_NE(doc.Find("contents"), nullptr);
  const char* titles[] = {"Code editor",           "Chip list editor", "Erase dialog", "Debug vector dialog",
                          "Fuse editor",           "OSCAL dialog",     "Value viewer"};
  for (int topic = 1; topic <= 7; ++topic) {
    // Topics are numbered from 1 and the titles array from 0, hence topic - 1 below.
    const HelpPage* page = doc.Find(HelpDocument::TopicId(topic));
    ASSERT_NE(page, nullptr) << topic;
    EXPECT_EQ(page->title, titles[topic - 1]);
    // A lower limit on the text, so that a page with a title and hardly any body fails.
    EXPECT_GT(page->lines.join(' ').size(), 300) << topic;
  }
  for (const char* id : {"main-window", "board-models", "ports", "command-line"}) EXPECT_NE(doc.Find(id), nullptr) << id;
  // Goes through the links of each page in the file, so renaming or removing a page id fails here
  // until the links to it are changed too.
  for (const HelpPage& page : doc.Pages())
    for (const QString& link : doc.LinksOf(page.id)) EXPECT_NE(doc.Find(link), nullptr) << link.toStdString();
  EXPECT_EQ(HelpDocument::TopicId(0), "contents");
}

// The sample covers the markup: # starts a comment, @page takes an id and a title, == is a
// heading, - a list item, and [[id]] or [[id|text]] a link.
TEST(HelpDocument, RendersHeadingsListsLinksAndEscapesText) {
  const HelpDocument doc = HelpDocument::Parse(
      "# comment\n@page contents Help\nIntro <b> & more\n\n== Part\n- [[x]]\n- [[x|other text]]\n@page x The X\nBody\n");
  const QString html = doc.Html("contents");
  EXPECT_TRUE(html.contains("<h2>Help</h2>"));
  EXPECT_TRUE(html.contains("Intro &lt;b&gt; &amp; more"));
  EXPECT_TRUE(html.contains("<h3>Part</h3>"));
  // A link without text of its own shows the target's title. Page x comes after the link in the
  // source, so the title cannot be settled while the link's line is being read.
  EXPECT_TRUE(html.contains("<a href=\"help:x\">The X</a>"));
  EXPECT_TRUE(html.contains("<a href=\"help:x\">other text</a>"));
  EXPECT_FALSE(html.contains("comment"));
  EXPECT_TRUE(doc.Html("nowhere").contains("<h2>Help</h2>"));  // unknown page: the contents
}

// One viewer serves all the ShowHelp calls. The pointer taken after the first call is used to the
// end, so HelpQuit must hide the window and not delete it.
TEST(HelpViewer, OpensAtATopicFollowsLinksAndQuits) {
  PrepareApplication();
  QtPrompts prompts;
  const std::string file = SourcePath("resources/korvanta.hlp");
  prompts.ShowHelp(file, 0);
  HelpViewer* viewer = prompts.Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->CurrentPage(), "contents");
  EXPECT_TRUE(viewer->Browser()->toPlainText().contains("Code editor"));
  // Uses the same help: address that the rendered links carry, so this takes the path of a
  // followed link.
  viewer->Browser()->setSource(QUrl("help:5"));
  EXPECT_TRUE(viewer->Browser()->toPlainText().contains("Fuse editor"));
  prompts.ShowHelp(file, 3);
  EXPECT_EQ(viewer->CurrentPage(), "3");
  EXPECT_TRUE(viewer->Browser()->toPlainText().contains("Erase dialog"));
  prompts.ShowHelp(file, 99);  // a topic the file lacks: the contents
  EXPECT_EQ(viewer->CurrentPage(), "contents");
  prompts.HelpQuit();
  EXPECT_FALSE(viewer->isVisible());

  // Another file name after closing: the viewer must not go on showing the pages of the file it
  // had loaded before, but say that this one could not be opened.
  prompts.ShowHelp("/nonexistent/korvanta.hlp", 1);
  EXPECT_TRUE(viewer->Browser()->toPlainText().contains("could not be opened"));
  prompts.HelpQuit();
}
