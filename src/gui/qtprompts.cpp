#include "gui/qtprompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>

#include "base/trace.h"
#include "gui/helpviewer.h"
#include "gui/skinstyle.h"

MessageBoxLook LookOfMessageBox(TMsgDlgType type, TMsgDlgButtons buttons) {
  MessageBoxLook look{};
  switch (type) {
    case mtInformation:
      look.icon = QMessageBox::Information;
      look.title = QCoreApplication::translate("MessageBox", "Information");
      break;
    case mtError:
      look.icon = QMessageBox::Critical;
      look.title = QCoreApplication::translate("MessageBox", "Error");
      break;
    case mtConfirmation:
      look.icon = QMessageBox::Question;
      look.title = QCoreApplication::translate("MessageBox", "Confirm");
      break;
  }
  if (buttons == 0) buttons = mbOK;
  look.buttons = {};
  if (buttons & mbYes) look.buttons |= QMessageBox::Yes;
  if (buttons & mbNo) look.buttons |= QMessageBox::No;
  if (buttons & mbOK) look.buttons |= QMessageBox::Ok;
  if (buttons & mbCancel) look.buttons |= QMessageBox::Cancel;
  // The default button is OK, else Yes; Escape and the close box give Cancel, else No,
  // else OK.
  look.defaultButton = (buttons & mbOK)    ? QMessageBox::Ok
                       : (buttons & mbYes) ? QMessageBox::Yes
                                           : QMessageBox::NoButton;
  look.escapeButton = (buttons & mbCancel) ? QMessageBox::Cancel
                      : (buttons & mbNo)   ? QMessageBox::No
                      : (buttons & mbOK)   ? QMessageBox::Ok
                                           : QMessageBox::NoButton;
  return look;
}

// The reverse of the button mapping in LookOfMessageBox. Anything outside the four, NoButton
// included, counts as a cancel.
TModalResult AnswerOfButton(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Cancel: return mrCancel;
    default: return mrCancel;
  }
}

// Parts are taken in pairs of name and patterns, so "Hex|*.hex;*.bin" gives "Hex (*.hex *.bin)". A
// last name without patterns is dropped, and an empty filter gives an empty list.
QStringList NameFiltersOf(const std::string& filter) {
  const QStringList parts = Q(filter).split(QChar('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QChar(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      // Qt takes "*.*" literally, which would hide files whose names have no dot.
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    out << parts[i] + QStringLiteral(" (") + patterns.join(QChar(' ')) + QChar(')');
  }
  return out;
}

namespace {

// Marks the boxes the program raises itself: the core traces those with their answers.
const char* const kProgramBox = "korvantaProgramBox";

// Sees the events of the whole application and picks out message boxes as they are shown. It
// returns false throughout, so it watches without holding any event back.
class BoxTracer : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box || box->property(kProgramBox).toBool() || box->property("korvantaTraced").toBool()) return false;
    // The mark stays on the box, so one that is hidden and shown again isn't connected twice and
    // logged twice for one answer.
    box->setProperty("korvantaTraced", true);
    QObject::connect(box, &QDialog::finished, box, [box] { TraceQtMessageBox(*box); });
    return false;
  }
};

}  // namespace

void TraceQtMessageBox(const QMessageBox& box) {
  if (!trace::Active()) return;
  // The box in the words the core traces its own boxes with: its kind, its buttons (Yes, No,
  // OK, Cancel, then any others by their text) and the answer.
  const QMessageBox::StandardButtons standard = box.standardButtons();
  const QMessageBox::StandardButtons named = QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel;
  TMsgDlgButtons known = 0;
  for (const auto& [button, btn] : {std::pair{QMessageBox::Yes, mbYes}, std::pair{QMessageBox::No, mbNo},
                                    std::pair{QMessageBox::Ok, mbOK}, std::pair{QMessageBox::Cancel, mbCancel}})
    if (standard & button) known |= btn;
  std::string buttons = MsgDlgButtonsName(known);
  for (QAbstractButton* button : box.buttons())
    if (!(named & box.standardButton(button))) buttons += (buttons.empty() ? "" : ",") + S(button->text());
  const TMsgDlgType type = (standard & (QMessageBox::Yes | QMessageBox::No)) ? mtConfirmation
                           : box.icon() == QMessageBox::Critical || box.icon() == QMessageBox::Warning ? mtError
                                                                                                       : mtInformation;
  std::string answer = "(closed)";
  if (QAbstractButton* clicked = box.clickedButton()) {
    const QMessageBox::StandardButton sb = box.standardButton(clicked);
    answer = (named & sb) ? std::string(ModalResultName(AnswerOfButton(sb))) : S(clicked->text());
  }
  trace::Message(MsgDlgTypeName(type), buttons, S(box.text()), answer);
}

QtPrompts::QtPrompts() : boxTracer(std::make_unique<BoxTracer>()) {
  if (qApp) qApp->installEventFilter(boxTracer.get());
}

// The viewer may already have been destroyed along with a dialog that was its parent; the QPointer
// is then null and the delete does nothing.
QtPrompts::~QtPrompts() {
  if (qApp) qApp->removeEventFilter(boxTracer.get());
  delete viewer.data();
}

HelpViewer* QtPrompts::Viewer() const { return viewer.data(); }

// The innermost modal window comes first, so that a box raised from an open dialog stands over
// that dialog and not behind it.
QWidget* QtPrompts::Owner() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  if (mainWindow && mainWindow->isVisible()) return mainWindow;
  return nullptr;
}

TModalResult QtPrompts::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  if (BeforeModal) BeforeModal();
  const MessageBoxLook look = LookOfMessageBox(type, buttons);
  QMessageBox box(look.icon, look.title, DisplayText(text), look.buttons, Owner());
  // Must be set before exec, which shows the box: the tracer checks it at the Show event and would
  // otherwise log this box too.
  box.setProperty(kProgramBox, true);
  // Keeps text that looks like markup, such as a name in angle brackets, from being rendered as
  // rich text.
  box.setTextFormat(Qt::PlainText);
  if (look.defaultButton != QMessageBox::NoButton) box.setDefaultButton(look.defaultButton);
  if (look.escapeButton != QMessageBox::NoButton) box.setEscapeButton(look.escapeButton);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // With no clicked button the escape button's answer is used; if the look has none either, the
  // result is mrCancel.
  if (!clicked) return AnswerOfButton(look.escapeButton);
  return AnswerOfButton(box.standardButton(clicked));
}

void QtPrompts::RegisterDialog(TForm& form, ModalWindow& window) {
  dialogs[&form] = [&window]() -> ModalWindow& { return window; };
}

void QtPrompts::RegisterDialog(TForm& form, std::function<ModalWindow&()> make) { dialogs[&form] = std::move(make); }

TModalResult QtPrompts::ShowModal(TForm& form) {
  auto it = dialogs.find(&form);
  if (it == dialogs.end()) return mrCancel;
  ModalWindow& window = it->second();
  if (BeforeModal) BeforeModal();
  return window.RunModal();
}

bool QtPrompts::RunFileDialog(TFileDialog& dialog, bool save) {
  if (BeforeModal) BeforeModal();
  const QString dir = dialog.InitialDir.empty() ? QDir::currentPath() : QFile::decodeName(dialog.InitialDir.c_str());
  // The dialogs are the main window's: their titles and filter names are its captions.
  QFileDialog box(Owner(), Tr("TProjFm", dialog.Title), dir);
  box.setOption(QFileDialog::DontUseNativeDialog);
  box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save && !dialog.OverwritePrompt) box.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = NameFiltersOf(S(Tr("TProjFm", dialog.Filter)));
  if (!filters.isEmpty()) box.setNameFilters(filters);
  if (!dialog.DefaultExt.empty()) box.setDefaultSuffix(Q(dialog.DefaultExt));
  if (!dialog.FileName.empty()) box.selectFile(QFile::decodeName(dialog.FileName.c_str()));
  // Room for a file's name, size, type and date: the columns other than the name take the
  // width of what they show, the name the rest.
  box.setViewMode(QFileDialog::Detail);
  box.resize(box.sizeHint().expandedTo(QSize(780, 460)));
  if (auto* list = box.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.FileName = QFile::encodeName(box.selectedFiles().first()).toStdString();
  return true;
}

bool QtPrompts::ExecuteOpen(TFileDialog& dialog) { return RunFileDialog(dialog, false); }
bool QtPrompts::ExecuteSave(TFileDialog& dialog) { return RunFileDialog(dialog, true); }

void QtPrompts::ShowHelp(const std::string& helpFile, int topic) {
  if (!viewer) viewer = new HelpViewer;
  // A modal dialog blocks every window but its own: the viewer becomes a window of the
  // dialog whose Help button opened it, so that it can be used while the dialog is open,
  // and a window of its own again when no dialog is open.
  QWidget* owner = QApplication::activeModalWidget();
  if (viewer->parentWidget() != owner) {
    // Visibility and position are read before the change of parent, which would lose them.
    const bool shown = viewer->isVisible();
    const QRect place = viewer->geometry();
    viewer->setParent(owner, Qt::Window);  // hides it
    if (shown) viewer->setGeometry(place);
  }
  viewer->Open(QFile::decodeName(helpFile.c_str()), topic);
}

// Doesn't create a viewer just to close it.
void QtPrompts::HelpQuit() {
  if (viewer) viewer->close();
}

// The started program runs detached and can outlive this one; the result tells only whether it
// started.
bool QtPrompts::StartProgram(const std::string& path) {
  // The program itself, with no arguments and no shell in between.
  return QProcess::startDetached(QFile::decodeName(path.c_str()), {});
}

void QtPrompts::Beep() { QApplication::beep(); }
