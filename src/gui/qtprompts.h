// The prompts of the program as Qt shows them: message boxes, the dialogs' modal runs, the
// file dialogs, the help viewer, starting another program and the beep.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "base/prompts.h"

class HelpViewer;
class QWidget;

// A window that shows a dialog model modally (the skin's dialog windows).
class ModalWindow {
public:
  virtual ~ModalWindow() = default;
  virtual TModalResult RunModal() = 0;
};

// The message box of a kind with a set of buttons, as the program shows it.
struct MessageBoxLook {
  QMessageBox::Icon icon;
  QString title;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton;
  QMessageBox::StandardButton escapeButton;  // also the answer of the close box
};
MessageBoxLook LookOfMessageBox(TMsgDlgType type, TMsgDlgButtons buttons);
TModalResult AnswerOfButton(QMessageBox::StandardButton button);
// "Hex Files|*.hex|All Files|*.*" as Qt's name filters: "Hex Files (*.hex)", "All Files (*)".
QStringList NameFiltersOf(const std::string& filter);

class QtPrompts : public Prompts {
public:
  QtPrompts();
  ~QtPrompts() override;

  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  TModalResult ShowModal(TForm& form) override;
  bool ExecuteOpen(TFileDialog& dialog) override;
  bool ExecuteSave(TFileDialog& dialog) override;
  void ShowHelp(const std::string& helpFile, int topic) override;
  void HelpQuit() override;
  bool StartProgram(const std::string& path) override;
  void Beep() override;

  // The window that runs a dialog model, or what makes it the first time it is run.
  void RegisterDialog(TForm& form, ModalWindow& window);
  void RegisterDialog(TForm& form, std::function<ModalWindow&()> make);
  void ForgetDialogs() { dialogs.clear(); }
  // The window boxes and dialogs are centred on while no other window is active.
  void SetMainWindow(QWidget* window) { mainWindow = window; }
  HelpViewer* Viewer() const;
  // Runs before every box, dialog and file dialog: the skin brings its windows up to date,
  // so that what stands behind the box is the program's current state.
  std::function<void()> BeforeModal;

private:
  QWidget* Owner() const;
  bool RunFileDialog(TFileDialog& dialog, bool save);

  std::map<TForm*, std::function<ModalWindow&()>> dialogs;
  QWidget* mainWindow = nullptr;
  QPointer<HelpViewer> viewer;  // owned here, or by the dialog it was last opened from
  // Message boxes that Qt's own windows raise (the file dialogs' questions) reach the trace log
  // as the program's boxes do.
  std::unique_ptr<QObject> boxTracer;
};

// The trace line of a message box Qt raised by itself: its kind, buttons and answer as the
// program's boxes are traced (kind "confirmation" for a box with Yes or No).
void TraceQtMessageBox(const QMessageBox& box);
