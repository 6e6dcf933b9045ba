// Edits and string grids that write into their core models as the user types, each typed
// character going through the model's key filter first.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <functional>
#include <string>

#include "shell/controls.h"

class QEvent;
class QKeyEvent;
class QLineEdit;

// The model's key filter: the character as it reaches the control, or 0 to drop it.
using KeyPressFilter = std::function<char(char)>;

// The character of a key press as the filter sees it: Backspace 8, Enter 13, Escape 27,
// other control characters as typed with Ctrl, a printable ASCII character itself, and
// 0x7F for a character the filters do not know (any non-ASCII text). -1: a key that types
// nothing (cursor keys, Delete, Tab, function keys), which never reaches the filter.
int KeyChar(const QKeyEvent& event);

// Runs a key press through the filter for a line edit. A typed character replaces the
// selection, and the filter judges the text as it would be without it (`show` writes a text
// where the filter reads the field, as for FilterEditInsert); Select All, Copy and Cut are the
// edit's own. true: the event was handled here (dropped, or the character typed as the filter
// gave it); false: let the edit have it.
bool FilterEditKey(QLineEdit* edit, const QKeyEvent& event, const KeyPressFilter& filter,
                   const std::function<void(const std::string&)>& show);

// Text that reaches a filtered edit other than by typing: a paste (Shift+Insert, Ctrl+V, the
// middle button's selection, the context menu's Paste) or a drop. It goes in only when each of
// its characters passes the filter and the result fits the edit (FilterInsertedText); `show`
// writes a text where the filter reads the field. true: the event was handled here.
bool FilterEditInsert(QLineEdit* edit, QEvent* event, const KeyPressFilter& filter,
                      const std::function<void(const std::string&)>& show);

// Connects an edit to its model: typing, pasting and dropping go through the filter (Escape
// and Tab are left to the dialog), every change of the text is written into model.Text and
// `changed` runs.
void WireEdit(QLineEdit* edit, TEdit& model, KeyPressFilter filter, std::function<void()> changed);
// Shows the model's text and length limit.
void SyncEdit(QLineEdit* edit, const TEdit& model);

// A string grid's cells for a Qt view. Row 0 of the grid (its fixed heading row) is the
// view's horizontal header; columns below fixedCols are grey and cannot be selected.
class GridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  GridModel(TStringGrid& grid, int fixedCols, bool editable, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  // Shows the grid's current cells and size.
  void Refresh();
  // The headings (row 0) are captions of the window of that context, in the captions' language.
  void SetContext(QByteArray windowContext) { context = std::move(windowContext); }
  // Grid row of a view row, and back.
  int GridRow(int viewRow) const { return viewRow + grid.FixedRows; }
  int ViewRow(int gridRow) const { return gridRow - grid.FixedRows; }

  TStringGrid& grid;

private:
  int fixedCols;
  bool editable;
  QByteArray context;
  int shownRows = 0;
  int shownCols = 0;
};

// The in-place editor of a grid cell: every key, paste and drop goes through the model's key
// filter, the text is written into the cell as it is typed, and after Enter or Escape the
// editor takes the cell's text back from the model before the key closes it.
class GridKeyDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  GridKeyDelegate(GridModel& model, KeyPressFilter filter, std::function<void()> changed, QObject* parent = nullptr);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  GridModel& model;
  KeyPressFilter filter;
  std::function<void()> changed;
};
