// Plain state of the controls of the windows. The core sets these; the Qt skin shows them
// and forwards the user's actions to the handler named in `Handler`.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

struct TControl {
  std::string Name;
  std::string Caption;
  std::string Hint;
  bool ShowHint = true;
  bool Enabled = true;
  bool Visible = true;
  int Tag = 0;
};

struct TButton : TControl {
  std::string Handler;  // core handler run by a click
  std::string Icon;     // the picture the skin draws on it ("open", "program"...); "" for none
};

struct TLabel : TControl {};

struct TPanel : TControl {};

struct TEdit : TControl {
  std::string Text;
  int MaxLength = 0;  // 0: no limit
};

struct TRadioButton : TControl {
  bool Checked = false;
};

struct TProgressBar : TControl {
  int Min = 0;
  int Max = 100;
  int Position = 0;
  // The bar shows a position beyond its range at the nearer end.
  int Shown() const { return Position < Min ? Min : (Position > Max ? Max : Position); }
};

struct TScrollBar : TControl {
  int Min = 0;
  int Max = 0;
  int Position = 0;
  int PageSize = 0;
};

struct TComboBox : TControl {
  std::vector<std::string> Items;
  int ItemIndex = -1;
  int DropDownCount = 8;

  std::string Text() const {
    return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()) ? Items[ItemIndex] : std::string();
  }
  void Clear() {
    Items.clear();
    ItemIndex = -1;
  }
};

// A string grid: Cells[row][col]. Rows are stored once a cell of them is set; the rows
// after the last stored one are empty.
struct TStringGrid : TControl {
  int ColCount = 2;
  int RowCount = 1;
  int FixedRows = 1;
  int Col = -1;  // the grid's current cell, -1 when none is selected
  int Row = -1;
  std::vector<std::vector<std::string>> Cells;

  void SetRowCount(int rows) {
    RowCount = rows < 0 ? 0 : rows;
    if (Cells.size() > static_cast<size_t>(RowCount)) Cells.resize(RowCount);
    for (auto& row : Cells) row.resize(ColCount);
  }
  std::string Cell(int col, int row) const {
    if (row < 0 || row >= static_cast<int>(Cells.size()) || col < 0 || col >= ColCount) return {};
    return Cells[row][col];
  }
  void SetCell(int col, int row, const std::string& text) {
    if (row < 0 || col < 0 || col >= ColCount) return;
    if (row >= static_cast<int>(Cells.size())) Cells.resize(row + 1, std::vector<std::string>(ColCount));
    Cells[row][col] = text;
  }
};

// A menu item, a submenu or a separator line ("-").
struct TMenuItem : TControl {
  std::string ShortCut;  // "Ctrl+L", "F9", ...
  std::string Handler;   // core handler run by a click; empty for submenus and separators
  std::string Icon;      // as TButton's
  bool Checked = false;
  bool IsSeparator = false;
  std::vector<TMenuItem*> Items;  // children, in order
};

// Names controls and gives them their captions and hints from one table: a dialog's
// constructor lists its controls in a row each.
struct ControlRow {
  TControl* control;
  const char* name;
  const char* caption = "";
  const char* hint = "";
};
inline void NameControls(std::initializer_list<ControlRow> rows) {
  for (const ControlRow& row : rows) {
    row.control->Name = row.name;
    row.control->Caption = row.caption;
    row.control->Hint = row.hint;
  }
}
// A row whose name is the member's own.
#define KORVANTA_CONTROL(member, ...) ControlRow{&member, #member, ##__VA_ARGS__}
