#include "gui/keyfilter.h"

#include <QAction>
#include <QClipboard>
#include <QColor>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <optional>

#include "gui/skinstyle.h"
#include "shell/insertedtext.h"

int KeyChar(const QKeyEvent& event) {
  // These keys are decided by key code before the text is looked at, because Tab and Delete can
  // carry a control character as text and would otherwise reach the filter.
  switch (event.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return -1;
    default: break;
  }
  const QString text = event.text();
  if (text.isEmpty()) return -1;
  const char16_t c = text.at(0).unicode();
  // "a" gives 97. "é" is one character but above the range, so it falls through to 0x7F, as does a
  // text of several characters.
  if (text.size() == 1 && c < 0x7F) return static_cast<int>(c);
  return 0x7F;
}

namespace {

// Puts the text in at [from, to) of the edit when the filter takes it; the edit then emits
// textEdited as for typing. Refused text leaves the edit as it was.
void InsertFiltered(QLineEdit* edit, int from, int to, const QString& text, const KeyPressFilter& filter,
                    const std::function<void(const std::string&)>& show) {
  const QString current = edit->text();
  // The text is cut by QString positions first and then converted, so start and end count chars of
  // the std::string the filter works on. With "12AB", from 1 and to 3, the pieces are "1", "2A"
  // and "B", giving start 1 and end 3.
  const std::string left = S(current.left(from)), middle = S(current.mid(from, to - from)), right = S(current.mid(to));
  // SyncEdit sets 32767 for a model without a limit; such an edit passes 0 here.
  const size_t maxLength = edit->maxLength() < 32767 ? static_cast<size_t>(edit->maxLength()) : 0;
  const size_t start = left.size(), end = start + middle.size();
  const std::optional<std::string> taken =
      FilterInsertedText(left + middle + right, start, end, S(text), maxLength, filter, show);
  if (!taken) return;
  // QLineEdit::insert replaces the selection, so the range to be replaced is selected first.
  if (to > from)
    edit->setSelection(from, to - from);
  else
    edit->setCursorPosition(from);
  edit->insert(Q(*taken));  // emits textEdited
}

// The selection that a paste replaces, or the cursor.
std::pair<int, int> PasteRange(const QLineEdit* edit) {
  // Both ends are equal when nothing is selected, which makes the paste a plain insertion. Three
  // characters selected from position 1 give {1, 4}.
  if (!edit->hasSelectedText()) return {edit->cursorPosition(), edit->cursorPosition()};
  return {edit->selectionStart(), edit->selectionStart() + static_cast<int>(edit->selectedText().size())};
}

class EditKeyFilter : public QObject {
public:
  EditKeyFilter(QLineEdit* edit, TEdit& model, KeyPressFilter filter)
      : QObject(edit), edit(edit), model(model), filter(std::move(filter)) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (FilterEditInsert(edit, event, filter, [this](const std::string& text) { model.Text = text; })) return true;
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) return false;  // the dialog's Cancel
    return FilterEditKey(edit, *key, filter, [this](const std::string& text) { model.Text = text; });
  }

private:
  QLineEdit* edit;
  TEdit& model;
  KeyPressFilter filter;
};

}  // namespace

bool FilterEditKey(QLineEdit* edit, const QKeyEvent& event, const KeyPressFilter& filter,
                   const std::function<void(const std::string&)>& show) {
  // Selecting, copying and cutting work as in any edit (Paste goes through FilterEditInsert).
  if (event.matches(QKeySequence::SelectAll) || event.matches(QKeySequence::Copy) ||
      event.matches(QKeySequence::Cut))
    return false;
  const int c = KeyChar(event);
  if (c < 0 || !filter) return false;
  if (c >= 0x20 && c < 0x7F) {
    // A typed character replaces the selection: the filter judges the text without it, as for
    // a paste of that one character.
    const auto [from, to] = PasteRange(edit);
    InsertFiltered(edit, from, to, QString(QChar(c)), filter, show);
    return true;
  }
  const char result = filter(static_cast<char>(c));
  if (result == 0) return true;
  if (result == static_cast<char>(c)) return false;
  if (static_cast<unsigned char>(result) >= 0x20 && static_cast<unsigned char>(result) < 0x7F) {
    // The filter typed another character (an upper-case letter) in place of the key.
    edit->insert(QString(QChar(result)));  // emits textEdited
    return true;
  }
  return false;
}


bool FilterEditInsert(QLineEdit* edit, QEvent* event, const KeyPressFilter& filter,
                      const std::function<void(const std::string&)>& show) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
      const auto [from, to] = PasteRange(edit);
      InsertFiltered(edit, from, to, QGuiApplication::clipboard()->text(QClipboard::Clipboard), filter, show);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      // X11: the middle button pastes the selection at the cursor.
      if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton) return false;
      if (QGuiApplication::clipboard()->supportsSelection() && !edit->isReadOnly()) {
        edit->deselect();
        InsertFiltered(edit, edit->cursorPosition(), edit->cursorPosition(),
                       QGuiApplication::clipboard()->text(QClipboard::Selection), filter, show);
      }
      return true;
    }
    case QEvent::ContextMenu: {
      // The edit's menu, with a Paste that goes through the filter. Undo and Redo are left out,
      // as their keys are.
      QMenu menu(edit);
      const bool selected = edit->hasSelectedText(), writable = !edit->isReadOnly();
      // The words of Qt's own menu of an edit, in Qt's own translation.
      static const char* const kWords[] = {"Cu&t", "&Copy", "&Paste", "Delete", "Select All"};
      static const char* const kNames[] = {"edit-cut", "edit-copy", "edit-paste", "edit-delete", "edit-select-all"};
      auto named = [](QAction* action, int i) {
        action->setText(QCoreApplication::translate("QLineEdit", kWords[i]));
        action->setObjectName(QLatin1String(kNames[i]));
        return action;
      };
      named(menu.addAction(QString(), edit, &QLineEdit::cut), 0)->setEnabled(selected && writable);
      named(menu.addAction(QString(), edit, &QLineEdit::copy), 1)->setEnabled(selected);
      QAction* paste = named(menu.addAction(QString(), edit, [edit, filter, show] {
        const auto [from, to] = PasteRange(edit);
        InsertFiltered(edit, from, to, QGuiApplication::clipboard()->text(QClipboard::Clipboard), filter, show);
      }), 2);
      paste->setEnabled(writable && !QGuiApplication::clipboard()->text().isEmpty());
      named(menu.addAction(QString(), edit, &QLineEdit::del), 3)->setEnabled(selected && writable);
      menu.addSeparator();
      named(menu.addAction(QString(), edit, &QLineEdit::selectAll), 4)->setEnabled(!edit->text().isEmpty());
      menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasText() || edit->isReadOnly()) {
        drop->ignore();
        return true;
      }
      const int at = edit->cursorPositionAt(drop->position().toPoint());
      const QString before = edit->text();
      edit->deselect();
      InsertFiltered(edit, at, at, drop->mimeData()->text(), filter, show);
      // A drop is a copy: the text dragged from this edit or another stays where it was.
      drop->setDropAction(Qt::CopyAction);
      if (edit->text() != before)
        drop->accept();
      else
        drop->ignore();
      return true;
    }
    default:
      return false;
  }
}

void WireEdit(QLineEdit* edit, TEdit& model, KeyPressFilter filter, std::function<void()> changed) {
  edit->setObjectName(Q(model.Name));
  if (filter) {
    // Every character goes through the filter, typed, pasted or dropped; no input method.
    edit->installEventFilter(new EditKeyFilter(edit, model, std::move(filter)));
    // An input method delivers its text in events of its own, not as key presses, and would pass
    // by the filter.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
  // textEdited, unlike textChanged, is not raised by setText. So SyncEdit can show the model's
  // text without writing it back or running `changed`. The model is captured by reference.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [&model, changed = std::move(changed)](const QString& text) {
    model.Text = S(text);
    if (changed) changed();
  });
  SyncEdit(edit, model);
}

void SyncEdit(QLineEdit* edit, const TEdit& model) {
  const int maxLength = model.MaxLength > 0 ? model.MaxLength : 32767;
  // The limit is set before the text, because QLineEdit cuts a new text at the limit in force.
  if (edit->maxLength() != maxLength) edit->setMaxLength(maxLength);
  const QString text = Q(model.Text);
  // setText moves the cursor to the end, so an equal text is left alone and otherwise the cursor
  // is put back. With the cursor at 5 and a new text of 3 characters it ends at 3.
  if (edit->text() != text) {
    const int cursor = edit->cursorPosition();
    edit->setText(text);
    edit->setCursorPosition(std::min(cursor, static_cast<int>(text.size())));
  }
  ApplyControl(edit, model);
}

GridModel::GridModel(TStringGrid& grid, int fixedCols, bool editable, QObject* parent)
    : QAbstractTableModel(parent), grid(grid), fixedCols(fixedCols), editable(editable) {
  shownRows = rowCount();
  shownCols = columnCount();
}

int GridModel::rowCount(const QModelIndex& parent) const {
  // A table cell has no children, so a valid parent gives 0. A grid of 9 rows with 1 fixed row
  // shows 8, and view row 0 is then grid row 1.
  return parent.isValid() ? 0 : std::max(0, grid.RowCount - grid.FixedRows);
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid.ColCount; }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The edit role gives the same text as the display, so an editor starts with what the cell
  // shows.
  if (role == Qt::DisplayRole || role == Qt::EditRole) return Q(grid.Cell(index.column(), GridRow(index.row())));
  if (role == Qt::BackgroundRole && index.column() < fixedCols) return QColor(192, 192, 192);
  return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || grid.FixedRows < 1) return {};
  return context.isEmpty() ? Q(grid.Cell(section, 0)) : Tr(context.constData(), grid.Cell(section, 0), grid.Name);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (index.column() < fixedCols) return Qt::ItemIsEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) f |= Qt::ItemIsEditable;
  return f;
}

// Stores the text as given, without the key filter; GridKeyDelegate has put the keys through it by
// then.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  grid.SetCell(index.column(), GridRow(index.row()), S(value.toString()));
  emit dataChanged(index, index);
  return true;
}

void GridModel::Refresh() {
  // The core changes the grid directly, so the size last announced to the view is kept to notice a
  // difference. A reset closes an open cell editor and drops the selection; with the size
  // unchanged, dataChanged keeps both.
  if (rowCount() != shownRows || columnCount() != shownCols) {
    beginResetModel();
    shownRows = rowCount();
    shownCols = columnCount();
    endResetModel();
    return;
  }
  if (shownRows > 0 && shownCols > 0) emit dataChanged(index(0, 0), index(shownRows - 1, shownCols - 1));
  if (shownCols > 0) emit headerDataChanged(Qt::Horizontal, 0, shownCols - 1);
}

GridKeyDelegate::GridKeyDelegate(GridModel& model, KeyPressFilter filter, std::function<void()> changed,
                                 QObject* parent)
    : QStyledItemDelegate(parent), model(model), filter(std::move(filter)), changed(std::move(changed)) {}

QWidget* GridKeyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  // The event filter and the textEdited handler get the editor without a model index, so the
  // cell's place travels with it. The row is a grid row, with the fixed rows already added.
  edit->setProperty("gridColumn", index.column());
  edit->setProperty("gridRow", model.GridRow(index.row()));
  connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
    model.grid.SetCell(edit->property("gridColumn").toInt(), edit->property("gridRow").toInt(), S(text));
    if (changed) changed();
  });
  return edit;
}

void GridKeyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // Only a text that differs reaches the editor, so that the cursor stays where it is while
  // the cell is written as the user types.
  auto* edit = qobject_cast<QLineEdit*>(editor);
  const QString text = index.data(Qt::EditRole).toString();
  if (edit && edit->text() != text) edit->setText(text);
}

// Called when the view commits the editor. Typing has already written the cell through textEdited;
// going through setData also tells the views.
void GridKeyDelegate::setModelData(QWidget* editor, QAbstractItemModel* itemModel, const QModelIndex& index) const {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (edit) itemModel->setData(index, edit->text(), Qt::EditRole);
}

bool GridKeyDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(object);
  if (edit) {
    const int col = edit->property("gridColumn").toInt(), row = edit->property("gridRow").toInt();
    auto show = [this, col, row](const std::string& text) { model.grid.SetCell(col, row, text); };
    if (FilterEditInsert(edit, event, filter, show)) return true;
  }
  if (edit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int c = KeyChar(*key);
    if (c == 13 || c == 27) {
      // The filter checks or restores the cell; the editor then shows the cell's text and
      // the key closes it.
      const char result = filter ? filter(static_cast<char>(c)) : static_cast<char>(c);
      const QString cell = Q(model.grid.Cell(edit->property("gridColumn").toInt(), edit->property("gridRow").toInt()));
      if (edit->text() != cell) edit->setText(cell);
      if (changed) changed();
      if (result == 0) return true;
    } else if (FilterEditKey(edit, *key, filter,
                             [this, edit](const std::string& text) {
                               model.grid.SetCell(edit->property("gridColumn").toInt(),
                                                  edit->property("gridRow").toInt(), text);
                             })) {
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}
