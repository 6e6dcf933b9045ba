// The dialog windows, one per dialog model of the core. Each shows its model, writes what
// the user types into it (through the model's key filters), runs the model's handlers from
// its buttons, and ends its modal run once the model's ModalResult is set.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "gui/keyfilter.h"
#include "gui/qtprompts.h"
#include "gui/skin.h"

struct TControl;
struct TButton;
struct TLabel;
struct TEdit;
class TForm;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;

class DialogWindow : public QDialog, public SkinWindow, public ModalWindow {
  Q_OBJECT
public:
  DialogWindow(Skin& skin, TForm& form, QWidget* parent);
  TModalResult RunModal() override;
  void Sync() override;
  TForm& Form() const { return form; }

protected:
  // The model's state beyond the captions, hints and flags of the registered controls.
  virtual void SyncMore() {}
  // Runs a model handler, brings every window up to date and ends the run once the
  // model's ModalResult is set.
  void Forward(const std::function<void()>& handler);
  // Escape and the close box: the Cancel result.
  void reject() override;
  // The model's close query runs before the window goes.
  void done(int result) override;

  // Controls shown from their models (caption, hint, enabled, visible).
  QLabel* AddLabel(const TLabel& model, QRect geometry, QWidget* parent = nullptr);
  QPushButton* AddButton(const TButton& model, QRect geometry, std::function<void()> onClick,
                         QWidget* parent = nullptr);
  // A button whose click ends the run with a fixed result (OK, Cancel, Close).
  QPushButton* AddResultButton(const TButton& model, QRect geometry, TModalResult result, QWidget* parent = nullptr);
  // The Help button of a dialog opens its topic of the help file.
  QPushButton* AddHelpButton(const TButton& model, QRect geometry, const std::function<void(int)>& onHelp,
                             int topic, QWidget* parent = nullptr);
  QLineEdit* AddEdit(TEdit& model, QRect geometry, KeyPressFilter filter, QWidget* parent = nullptr);
  void SetClientSize(int width, int height);

  // The context of the dialog's captions: its core class ("T" and the form's name).
  const char* Context() const { return context.constData(); }

  Skin& skin;
  TForm& form;

private:
  QByteArray context;
  struct Shown {
    QWidget* widget;
    const TControl* model;
    bool caption;
  };
  std::vector<Shown> shown;
  std::vector<std::pair<QLineEdit*, TEdit*>> edits;
};

// The port dialog (TPortFm).
class PortWindow : public DialogWindow {
  Q_OBJECT
public:
  PortWindow(Skin& skin, QWidget* parent);

  QListWidget* List() const { return portList; }

protected:
  void SyncMore() override;
  void showEvent(QShowEvent* event) override;

private:
  QLineEdit* portEdit;
  QListWidget* portList;
};

// The erase dialog (TEraseFm).
class EraseWindow : public DialogWindow {
  Q_OBJECT
public:
  EraseWindow(Skin& skin, QWidget* parent);

protected:
  void SyncMore() override;

private:
  QRadioButton* echeck;
  QRadioButton* echip;
};

// The fuse editor (TFuseEditFM): 34 lists in two columns of 17 rows.
class FuseEditWindow : public DialogWindow {
  Q_OBJECT
public:
  static constexpr int LabelWidth = 144;
  static constexpr int ListWidth = 130;
  static constexpr int RowPitch = 23;
  FuseEditWindow(Skin& skin, QWidget* parent);
  QComboBox* List(int tag) const { return lists[tag]; }
  QLabel* ListLabel(int tag) const { return listLabels[tag]; }

protected:
  void SyncMore() override;

private:
  std::array<QLabel*, 35> listLabels{};
  std::array<QComboBox*, 35> lists{};
  std::array<std::vector<std::string>, 35> shownItems;
};

// The OSCAL dialog (TOscCalFm).
class OscCalWindow : public DialogWindow {
  Q_OBJECT
public:
  OscCalWindow(Skin& skin, QWidget* parent);

protected:
  void SyncMore() override;

private:
  QFrame* panel1;
};

// The chip list editor (TEditFm).
class EditWindow : public DialogWindow {
  Q_OBJECT
public:
  EditWindow(Skin& skin, QWidget* parent);
  QTableView* Grid() const { return grid; }

protected:
  void SyncMore() override;
  void showEvent(QShowEvent* event) override;

private:
  QTableView* grid;
  GridModel* gridModel;
  bool selecting = false;
};

// The code editor (TEditCodeFm): the ROM and EEPROM grids.
class EditCodeWindow : public DialogWindow {
  Q_OBJECT
public:
  static constexpr int ClientWidth = 315;
  static constexpr int ClientHeight = 303;
  EditCodeWindow(Skin& skin, QWidget* parent);
  QTableView* RomGrid() const { return romGrid; }
  QTableView* EepromGrid() const { return eepromGrid; }

protected:
  void SyncMore() override;
  void showEvent(QShowEvent* event) override;

private:
  QTableView* MakeGrid(TStringGrid& model, QRect geometry, GridModel*& gridModel,
                       std::function<void(int, int)> selectCell, KeyPressFilter keyPress);
  QTableView* romGrid;
  QTableView* eepromGrid;
  GridModel* romModel;
  GridModel* eepromModel;
  bool selecting = false;
};

// The fuse and calibration value viewer (TFuseValFm).
class FuseValWindow : public DialogWindow {
  Q_OBJECT
public:
  FuseValWindow(Skin& skin, QWidget* parent);
};

// The debug vector dialog (TDebugFm).
class DebugWindow : public DialogWindow {
  Q_OBJECT
public:
  DebugWindow(Skin& skin, QWidget* parent);
};
