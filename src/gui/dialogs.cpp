#include "gui/dialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QTableView>
#include <tuple>

#include "gui/skinstyle.h"
#include "shell/tprojfm.h"

// ---- The common part -------------------------------------------------------------------

DialogWindow::DialogWindow(Skin& skin, TForm& form, QWidget* parent)
    : QDialog(parent), skin(skin), form(form), context(QByteArray("T") + QByteArray::fromStdString(form.Name)) {
  setObjectName(Q(form.Name));
  // A fixed dialog frame: a title with a close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(Tr(Context(), form.Caption));
  setModal(true);
}

void DialogWindow::SetClientSize(int width, int height) { setFixedSize(width, height); }

// The result is read from the form, not from exec(), and a form left at mrNone counts as
// cancelled.
TModalResult DialogWindow::RunModal() {
  Sync();
  exec();
  return form.ModalResult != mrNone ? form.ModalResult : mrCancel;
}

void DialogWindow::Sync() {
  setWindowTitle(Tr(Context(), form.Caption));
  for (const Shown& s : shown) {
    if (s.caption) {
      const QString text = Tr(Context(), s.model->Caption, s.model->Name);
      if (auto* label = qobject_cast<QLabel*>(s.widget); label && label->text() != text) label->setText(text);
      if (auto* button = qobject_cast<QAbstractButton*>(s.widget); button && button->text() != text)
        button->setText(text);
    }
    ApplyControl(s.widget, *s.model, Context());
  }
  for (auto& [widget, model] : edits) SyncEdit(widget, *model);
  SyncMore();
}

void DialogWindow::Forward(const std::function<void()>& handler) {
  skin.Forward(handler);
  // The visibility check keeps done() from running a second time when the handler has already
  // closed the window.
  if (form.ModalResult != mrNone && isVisible()) done(form.ModalResult);
}

void DialogWindow::reject() {
  Forward([this] { form.ModalResult = mrCancel; });
  // Forward normally closes the window through done(), as the result is now set; this covers a
  // window that is still up afterwards.
  if (isVisible()) QDialog::reject();
}

// Every close made through Forward ends here. The handler goes to skin.Forward and not to this
// class's own Forward, which would find ModalResult set on a visible window and call done() again.
void DialogWindow::done(int result) {
  skin.Forward([this] {
    // Filled in before QueryClose, so that the query sees a result and not mrNone.
    if (form.ModalResult == mrNone) form.ModalResult = mrCancel;
    form.QueryClose();
  });
  QDialog::done(result);
}

QLabel* DialogWindow::AddLabel(const TLabel& model, QRect geometry, QWidget* parent) {
  auto* label = new QLabel(Tr(Context(), model.Caption, model.Name), parent ? parent : this);
  label->setObjectName(Q(model.Name));
  label->setGeometry(geometry);
  label->setTextFormat(Qt::PlainText);
  shown.push_back({label, &model, true});
  return label;
}

QPushButton* DialogWindow::AddButton(const TButton& model, QRect geometry, std::function<void()> onClick,
                                     QWidget* parent) {
  auto* button = new QPushButton(Tr(Context(), model.Caption, model.Name), parent ? parent : this);
  button->setObjectName(Q(model.Name));
  button->setGeometry(geometry);
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, onClick = std::move(onClick)] { Forward(onClick); });
  shown.push_back({button, &model, true});
  return button;
}

QPushButton* DialogWindow::AddResultButton(const TButton& model, QRect geometry, TModalResult result,
                                           QWidget* parent) {
  // The handler only stores the result. Forward sees it afterwards and closes the window, so these
  // buttons take the same path as those with a model handler.
  return AddButton(model, geometry, [this, result] { form.ModalResult = result; }, parent);
}

QPushButton* DialogWindow::AddHelpButton(const TButton& model, QRect geometry, const std::function<void(int)>& onHelp,
                                         int topic, QWidget* parent) {
  // onHelp is held by reference, so a handler assigned after the window was built is still found.
  // The function object must therefore live as long as the button, which is why callers pass the
  // form's own member.
  return AddButton(model, geometry, [&onHelp, topic] {
    if (onHelp) onHelp(topic);
  }, parent);
}

QLineEdit* DialogWindow::AddEdit(TEdit& model, QRect geometry, KeyPressFilter filter, QWidget* parent) {
  auto* edit = new QLineEdit(parent ? parent : this);
  edit->setGeometry(geometry);
  // The empty handler is deliberate: it has nothing to run on the model, but Forward still syncs
  // the windows and checks ModalResult.
  WireEdit(edit, model, std::move(filter), [this] { Forward([] {}); });
  edits.emplace_back(edit, &model);
  return edit;
}

// ---- TPortFm ----------------------------------------------------------------------------

PortWindow::PortWindow(Skin& skin, QWidget* parent) : DialogWindow(skin, skin.fm.PortFm, parent) {
  TPortFm& m = skin.fm.PortFm;
  SetClientSize(420, 250);
  AddLabel(m.Label1, QRect(12, 12, 110, 18));
  portEdit = AddEdit(m.PortEdit, QRect(126, 9, 282, 22), [&m](char key) { return m.PortEditKeyPress(key); });
  portList = new QListWidget(this);
  portList->setObjectName(Q(m.PortList.Name));
  portList->setGeometry(12, 40, 396, 160);
  connect(portList, &QListWidget::itemClicked, this, [this, &m](QListWidgetItem* item) {
    const int row = portList->row(item);
    Forward([&m, row] { m.PortListClick(row); });
  });
  connect(portList, &QListWidget::itemDoubleClicked, this, [this, &m](QListWidgetItem* item) {
    const int row = portList->row(item);
    Forward([&m, row] { m.PortListDblClick(row); });
  });
  AddButton(m.BitBtn1, QRect(118, 212, 80, 27), [&m] { m.BitBtn1Click(); })->setDefault(true);
  AddButton(m.BitBtn2, QRect(222, 212, 80, 27), [&m] { m.BitBtn2Click(); });
}

void PortWindow::SyncMore() {
  const TComboBox& list = skin.fm.PortFm.PortList;
  QStringList items;
  for (const std::string& item : list.Items) items << Q(item);
  QStringList shown;
  for (int i = 0; i < portList->count(); ++i) shown << portList->item(i)->text();
  if (shown != items) {
    portList->clear();
    portList->addItems(items);
  }
  if (portList->currentRow() != list.ItemIndex) portList->setCurrentRow(list.ItemIndex);
  ApplyControl(portList, list);
}

void PortWindow::showEvent(QShowEvent* event) {
  DialogWindow::showEvent(event);
  // Comes after the base class has handled the event, and only if the model asks for the focus to
  // be in the edit.
  if (skin.fm.PortFm.PortEditFocused) portEdit->setFocus();
}

// ---- TEraseFm ---------------------------------------------------------------------------

EraseWindow::EraseWindow(Skin& skin, QWidget* parent) : DialogWindow(skin, skin.fm.EraseFm, parent) {
  TEraseFm& m = skin.fm.EraseFm;
  SetClientSize(232, 112);
  auto radio = [&](TRadioButton& model, int y) {
    auto* button = new QRadioButton(Tr(Context(), model.Caption, model.Name), this);
    button->setObjectName(Q(model.Name));
    button->setGeometry(24, y, 180, 22);
    connect(button, &QRadioButton::clicked, this, [this, &m] {
      Forward([&] {
        m.Echeck.Checked = echeck->isChecked();
        m.Echip.Checked = echip->isChecked();
      });
    });
    return button;
  };
  echeck = radio(m.Echeck, 14);
  echip = radio(m.Echip, 42);
  AddResultButton(m.OKButt, QRect(8, 78, 68, 27), mrOk)->setDefault(true);
  AddResultButton(m.CancelButt, QRect(82, 78, 68, 27), mrCancel);
  AddHelpButton(m.HelpButt, QRect(156, 78, 68, 27), m.OnHelp, 3);
}

void EraseWindow::SyncMore() {
  const TEraseFm& m = skin.fm.EraseFm;
  for (auto [widget, model] : {std::pair<QRadioButton*, const TRadioButton*>{echeck, &m.Echeck},
                               std::pair<QRadioButton*, const TRadioButton*>{echip, &m.Echip}}) {
    // Both marks come from the model, so the buttons must not exclude each other themselves.
    widget->setAutoExclusive(false);
    widget->setChecked(model->Checked);
    widget->setAutoExclusive(true);
    widget->setText(Tr(Context(), model->Caption, model->Name));
    ApplyControl(widget, *model, Context());
  }
}

// ---- TFuseEditFM --------------------------------------------------------------------------

FuseEditWindow::FuseEditWindow(Skin& skin, QWidget* parent) : DialogWindow(skin, skin.fm.FuseEditFM, parent) {
  TFuseEditFM& m = skin.fm.FuseEditFM;
  const int left = 8, gap = 4, columnGap = 8, top = 8;
  const int columnWidth = LabelWidth + gap + ListWidth;
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    // Odd tags go left and even tags right, two to a row. Tag 5 lands in column 0, row 3, at x 8
    // and y 54; tag 6 in column 1 of the same row, at x 294.
    const int column = (tag % 2 == 1) ? 0 : 1;
    const int row = (tag + 1) / 2;  // 1..17
    const int x = left + column * (columnWidth + columnGap);
    const int y = top + (row - 1) * RowPitch;
    listLabels[tag] = AddLabel(m.Labels[tag], QRect(x, y + 2, LabelWidth, 18));
    listLabels[tag]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* list = new QComboBox(this);
    list->setObjectName(Q(m.Lists[tag].Name));
    list->setGeometry(x + LabelWidth + gap, y, ListWidth, 21);
    list->setEditable(false);
    // activated fires for a choice made by the user, not for setCurrentIndex, so SyncMore cannot
    // set it off.
    connect(list, qOverload<int>(&QComboBox::activated), this, [this, &m, tag](int index) {
      Forward([&] { m.Lists[tag].ItemIndex = index; });
    });
    lists[tag] = list;
  }
  const int width = left * 2 + columnWidth * 2 + columnGap;
  const int bottom = top + 17 * RowPitch + 8;
  AddLabel(m.IDLabel, QRect(left, bottom + 4, 20, 18));
  AddEdit(m.IDedit, QRect(left + 22, bottom + 2, 80, 22), [&m](char key) { return m.IDeditKeyPress(key); });
  // Right-aligns the button row: three buttons of 75, one of 105 and three gaps of 6 make 348.
  // With a width of 580 the row starts at 224, and Help ends at 572, leaving the margin of 8. The
  // steps of 81 and 111 below are a button's width plus its gap.
  int x = width - left - (4 * 75 + 30 + 3 * 6);
  AddResultButton(m.OKButt, QRect(x, bottom, 75, 27), mrOk)->setDefault(true);
  x += 81;
  AddResultButton(m.CancelButt, QRect(x, bottom, 75, 27), mrCancel);
  x += 81;
  AddButton(m.DefButt, QRect(x, bottom, 105, 27), [&m] { m.DefButtClick(); });
  x += 111;
  AddHelpButton(m.HelpButt, QRect(x, bottom, 75, 27), m.OnHelp, 5);
  SetClientSize(width, bottom + 27 + 8);
}

void FuseEditWindow::SyncMore() {
  const TFuseEditFM& m = skin.fm.FuseEditFM;
  // Tags count from 1, so slot 0 of the arrays stays unused.
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    QComboBox* list = lists[tag];
    const TFuseList& model = m.Lists[tag];
    // Rebuilding a list moves its current index; the blocker keeps those signals from listeners
    // until the end of this pass.
    const QSignalBlocker block(list);
    // shownItems remembers what the combo box was last filled with, so it is rebuilt only when the
    // model's items change.
    if (shownItems[tag] != model.Items) {
      list->clear();
      for (const std::string& item : model.Items) list->addItem(Q(item));
      shownItems[tag] = model.Items;
    }
    // An index past the end shows no selection: with three items, ItemIndex 3 becomes -1. The
    // model keeps its own value.
    const int index = model.ItemIndex < list->count() ? model.ItemIndex : -1;
    if (list->currentIndex() != index) list->setCurrentIndex(index);
    ApplyControl(list, model);
  }
}

// ---- TOscCalFm ----------------------------------------------------------------------------

OscCalWindow::OscCalWindow(Skin& skin, QWidget* parent) : DialogWindow(skin, skin.fm.OscCalFm, parent) {
  TOscCalFm& m = skin.fm.OscCalFm;
  SetClientSize(260, 146);
  panel1 = new QFrame(this);
  panel1->setObjectName(Q(m.Panel1.Name));
  panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel1->setGeometry(4, 4, 252, 98);
  AddLabel(m.OscalLabel, QRect(12, 12, 84, 18), panel1);
  // The high byte is a label, so the user can edit only the low byte next to it.
  QLabel* retlw = AddLabel(m.RetlwLab, QRect(104, 12, 22, 18), panel1);
  QFont bold = retlw->font();
  bold.setBold(true);
  retlw->setFont(bold);
  retlw->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
  retlw->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  AddEdit(m.OscEdit, QRect(130, 10, 40, 22), [&m](char key) { return m.OscEditKeyPress(key); }, panel1);
  AddLabel(m.BandGapLabel, QRect(12, 40, 84, 18), panel1);
  AddEdit(m.BGedit, QRect(130, 38, 40, 22), [&m](char key) { return m.BGeditKeyPress(key); }, panel1);
  // This button runs the model's checks, which may leave ModalResult at mrNone and so keep the
  // window open. Cancel sets its result directly.
  AddButton(m.OKbutt, QRect(8, 66, 74, 25), [&m] { m.OKbuttClick(); }, panel1)->setDefault(true);
  AddResultButton(m.CanButt, QRect(89, 66, 74, 25), mrCancel, panel1);
  AddButton(m.ReadButt, QRect(170, 66, 74, 25), [&m] { m.ReadButtClick(); }, panel1);
  auto* panel2 = new QFrame(this);
  panel2->setObjectName(QStringLiteral("Panel2"));
  panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel2->setGeometry(4, 106, 252, 36);
  // Help sits on a panel of its own, so it stays usable while ReadButtClick has panel1 disabled.
  AddHelpButton(m.HelpButt, QRect(170, 5, 74, 25), m.OnHelp, 6, panel2);
}

// Qt disables child widgets along with their parent, so this one call covers the edits and buttons
// placed on panel1.
void OscCalWindow::SyncMore() { ApplyControl(panel1, skin.fm.OscCalFm.Panel1); }

// ---- TEditFm ------------------------------------------------------------------------------

namespace {

void SetUpGrid(QTableView* grid, int rowHeight) {
  grid->verticalHeader()->hide();
  // The minimum is lowered first, because a style's larger minimum section size could otherwise
  // override the requested row height.
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(rowHeight);
  grid->horizontalHeader()->setMinimumSectionSize(1);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->horizontalHeader()->setFixedHeight(rowHeight);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The bar is always present, so callers can subtract or add its width once and the columns fit
  // whatever the row count.
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->setShowGrid(true);
  grid->setWordWrap(false);
}

}  // namespace

EditWindow::EditWindow(Skin& skin, QWidget* parent) : DialogWindow(skin, skin.fm.EditFm, parent) {
  TEditFm& m = skin.fm.EditFm;
  grid = new QTableView(this);
  grid->setObjectName(Q(m.ChipGrid.Name));
  gridModel = new GridModel(m.ChipGrid, 0, false, grid);
  gridModel->SetContext(Context());
  grid->setModel(gridModel);
  SetUpGrid(grid, 24);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setColumnWidth(0, 135);
  grid->setColumnWidth(1, 67);
  const int gridWidth = 135 + 67 + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth();
  grid->setGeometry(8, 8, gridWidth, 24 * 11 + 2 * grid->frameWidth());
  connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this, &m](const QModelIndex& current) {
            if (selecting || !current.isValid()) return;
            Forward([&] { m.ChipGridSelectCell(current.column(), gridModel->GridRow(current.row())); });
          });
  connect(grid, &QTableView::doubleClicked, this, [this, &m] { Forward([&] { m.ChipGridDblClick(); }); });
  const int y = grid->geometry().bottom() + 10;
  const int width = gridWidth + 16;
  AddResultButton(m.CloseButt, QRect(8, y, (width - 24) / 2, 27), mrCancel);
  AddHelpButton(m.HelpButt, QRect(width / 2 + 4, y, (width - 24) / 2, 27), m.OnHelp, 2);
  SetClientSize(width, y + 27 + 8);
}

void EditWindow::SyncMore() {
  // Raised around the refresh, so that a change of current cell it may cause does not reach
  // ChipGridSelectCell.
  selecting = true;
  gridModel->Refresh();
  grid->setColumnWidth(0, 135);
  grid->setColumnWidth(1, 67);
  selecting = false;
}

void EditWindow::showEvent(QShowEvent* event) {
  DialogWindow::showEvent(event);
  // The grid opens with no cell selected; the first selection is the user's.
  selecting = true;
  grid->selectionModel()->clear();
  grid->setCurrentIndex(QModelIndex());
  selecting = false;
}

// ---- TEditCodeFm --------------------------------------------------------------------------

EditCodeWindow::EditCodeWindow(Skin& skin, QWidget* parent) : DialogWindow(skin, skin.fm.EditCodeFm, parent) {
  TEditCodeFm& m = skin.fm.EditCodeFm;
  SetClientSize(ClientWidth, ClientHeight);
  AddLabel(m.Label1, QRect(73, 8, 60, 14));
  AddLabel(m.Label2, QRect(208, 8, 60, 14));
  romGrid = MakeGrid(m.ROMGrid, QRect(8, 24, 150, 232), romModel,
                     [&m](int col, int row) { m.ROMGridSelectCell(col, row); },
                     [&m](char key) { return m.ROMGridKeyPress(key); });
  eepromGrid = MakeGrid(m.EEPROMGrid, QRect(160, 24, 150, 232), eepromModel,
                        [&m](int col, int row) { m.EEPROMGridSelectCell(col, row); },
                        [&m](char key) { return m.EEPROMGridKeyPress(key); });
  AddButton(m.SpeedButton1, QRect(24, 272, 75, 25), [&m] { m.SpeedButton1Click(); });
  AddButton(m.SpeedButton2, QRect(116, 272, 75, 25), [&m] { m.SpeedButton2Click(); });
  AddHelpButton(m.BitBtn2, QRect(208, 272, 75, 25), m.OnHelp, 1);
}

QTableView* EditCodeWindow::MakeGrid(TStringGrid& model, QRect geometry, GridModel*& gridModel,
                                     std::function<void(int, int)> selectCell, KeyPressFilter keyPress) {
  auto* grid = new QTableView(this);
  grid->setObjectName(Q(model.Name));
  grid->setFont(CodeFont());
  gridModel = new GridModel(model, 1, true, grid);
  gridModel->SetContext(Context());
  grid->setModel(gridModel);
  SetUpGrid(grid, 18);
  grid->setGeometry(geometry);
  const int inner = geometry.width() - 2 * grid->frameWidth() - grid->verticalScrollBar()->sizeHint().width();
  grid->setColumnWidth(0, inner * 3 / 5);
  grid->setColumnWidth(1, inner - inner * 3 / 5);
  grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                        QAbstractItemView::EditKeyPressed);
  GridModel* itemModel = gridModel;
  grid->setItemDelegate(new GridKeyDelegate(*itemModel, keyPress, [this] { Forward([] {}); }, grid));
  connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this, itemModel, selectCell](const QModelIndex& current) {
            if (selecting || !current.isValid()) return;
            Forward([&] { selectCell(current.column(), itemModel->GridRow(current.row())); });
          });
  // Enter and Escape on a cell that is not being edited also reach the grid's key filter.
  // Neither closes the dialog: an Escape meant for a cell must not throw away every edit.
  // A grid the user enters (by mouse or Tab) reports its current cell when the core holds
  // another, so that the core edits the cell the user sees even when the grid's current cell
  // has not changed.
  class GridKeys : public QObject {
  public:
    GridKeys(QTableView* grid, KeyPressFilter filter, std::function<void()> changed, std::function<void()> entered)
        : QObject(grid), grid(grid), filter(std::move(filter)), changed(std::move(changed)),
          entered(std::move(entered)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
          entered();
        return false;
      }
      if (event->type() != QEvent::KeyPress) return false;  // an editor takes its own keys
      const int c = KeyChar(*static_cast<QKeyEvent*>(event));
      if (c != 13 && c != 27) return false;
      if (filter) filter(static_cast<char>(c));
      changed();
      return true;
    }

  private:
    QTableView* grid;
    KeyPressFilter filter;
    std::function<void()> changed;
    std::function<void()> entered;
  };
  auto entered = [this, grid, itemModel, selectCell] {
    const QModelIndex current = grid->currentIndex();
    if (selecting || !current.isValid()) return;
    const TStringGrid& cells = itemModel->grid;
    if (cells.Col == current.column() && cells.Row == itemModel->GridRow(current.row())) return;
    Forward([&] { selectCell(current.column(), itemModel->GridRow(current.row())); });
  };
  grid->installEventFilter(new GridKeys(grid, keyPress, [this] { Forward([] {}); }, entered));
  return grid;
}

void EditCodeWindow::SyncMore() {
  // Covers the refreshes and the setCurrentIndex calls below; without it, following the core's
  // selection would be reported back to the core as a new one.
  selecting = true;
  romModel->Refresh();
  eepromModel->Refresh();
  // The cell the core has selected (the first cell OK found wrong) becomes the grid's current.
  const TEditCodeFm& m = skin.fm.EditCodeFm;
  for (auto [grid, model, cells] :
       {std::tuple{romGrid, romModel, &m.ROMGrid}, std::tuple{eepromGrid, eepromModel, &m.EEPROMGrid}}) {
    const QModelIndex wanted = model->index(model->ViewRow(cells->Row), cells->Col);
    // Rows below FixedRows are headers and are never made current. A cell that is already current
    // is left alone, so the view does not scroll on each sync.
    if (cells->Row >= cells->FixedRows && wanted.isValid() && grid->currentIndex() != wanted) {
      grid->setCurrentIndex(wanted);
      grid->scrollTo(wanted);
    }
  }
  selecting = false;
}

void EditCodeWindow::showEvent(QShowEvent* event) {
  DialogWindow::showEvent(event);
  // RunModal syncs before the window is shown, so a current cell set by that sync is dropped here
  // and both grids open at the top with none.
  selecting = true;
  for (QTableView* grid : {romGrid, eepromGrid}) {
    grid->selectionModel()->clear();
    grid->setCurrentIndex(QModelIndex());
    grid->scrollToTop();
  }
  selecting = false;
}

// ---- TFuseValFm ---------------------------------------------------------------------------

FuseValWindow::FuseValWindow(Skin& skin, QWidget* parent) : DialogWindow(skin, skin.fm.FuseValFm, parent) {
  TFuseValFm& m = skin.fm.FuseValFm;
  // The seven rows are 22 apart from y 12, so the last starts at 144 and ends at 162, above the
  // buttons at 172. Later changes to the values arrive through the base Sync, as AddLabel
  // registers each label.
  for (int i = 0; i < 7; ++i) {
    const int y = 12 + i * 22;
    AddLabel(m.CaptionLabels[i], QRect(16, y, 60, 18));
    QLabel* value = AddLabel(m.FuseLabels[i], QRect(84, y, 56, 18));
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    value->setAlignment(Qt::AlignCenter);
    value->setFont(StatusFont());
  }
  AddResultButton(m.OKButt, QRect(12, 172, 64, 27), mrOk)->setDefault(true);
  AddHelpButton(m.HelpButt, QRect(84, 172, 64, 27), m.OnHelp, 7);
  SetClientSize(160, 208);
}

// ---- TDebugFm -----------------------------------------------------------------------------

DebugWindow::DebugWindow(Skin& skin, QWidget* parent) : DialogWindow(skin, skin.fm.DebugFm, parent) {
  TDebugFm& m = skin.fm.DebugFm;
  SetClientSize(236, 96);
  AddLabel(m.Label1, QRect(40, 20, 56, 18));
  // The edit is tied to its model as the user types, so OK only has to set the result and copies
  // no text.
  AddEdit(m.DbEdit, QRect(98, 17, 64, 22), [&m](char key) { return m.DbEditKeyPress(key); });
  AddResultButton(m.OKButt, QRect(8, 60, 70, 27), mrOk)->setDefault(true);
  AddResultButton(m.CancelButt, QRect(83, 60, 70, 27), mrCancel);
  AddHelpButton(m.HelpButt, QRect(158, 60, 70, 27), m.OnHelp, 4);
}
