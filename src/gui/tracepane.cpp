#include "gui/tracepane.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/textfile.h"
#include "gui/qtprompts.h"
#include "gui/skin.h"
#include "gui/skinstyle.h"
#include "shell/tprojfm.h"

TracePane::TracePane(Skin& skin, QWidget* parent) : QDockWidget(parent), skin(skin) {
  setObjectName(QStringLiteral("TracePane"));
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  resize(width(), 160);
  Retranslate();

  // The log's lines, on whatever thread writes them, reach the pane on the main thread: they
  // wait in the inbox, and one call takes all that came meanwhile.
  QPointer<TracePane> pane(this);
  trace::SetListener([pane, box = inbox](trace::Kind kind, const std::string& line) {
    std::lock_guard<std::mutex> lock(box->mutex);
    box->lines.emplace_back(kind, line);
    if (box->posted) return;
    box->posted = true;
    QMetaObject::invokeMethod(pane.data(), [pane] { if (pane) pane->TakeInbox(); }, Qt::QueuedConnection);
  });
}

TracePane::~TracePane() { trace::SetListener(nullptr); }

void TracePane::MakeBody() {
  // The pane's view and buttons are made when it is first shown (or looked at): a window that
  // starts without the pane shown does not build them. The lines are kept from the start.
  if (view) return;
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 2, 4, 4);
  view = new QPlainTextEdit(body);
  view->setObjectName(QStringLiteral("TraceView"));
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(StatusFont());
  view->setMinimumHeight(60);
  layout->addWidget(view);
  auto* row = new QHBoxLayout;
  bytes = new QCheckBox(body);
  bytes->setObjectName(QStringLiteral("TraceBytes"));
  copy = new QPushButton(body);
  copy->setObjectName(QStringLiteral("TraceCopy"));
  save = new QPushButton(body);
  save->setObjectName(QStringLiteral("TraceSave"));
  clear = new QPushButton(body);
  clear->setObjectName(QStringLiteral("TraceClear"));
  for (QPushButton* button : {copy, save, clear}) button->setAutoDefault(false);
  row->addWidget(bytes);
  row->addStretch(1);
  row->addWidget(copy);
  row->addWidget(save);
  row->addWidget(clear);
  layout->addLayout(row);
  setWidget(body);
  Retranslate();
  bytes->setChecked(skin.fm.TraceBytes);

  connect(bytes, &QCheckBox::toggled, this, [this](bool on) {
    this->skin.fm.TraceBytes = on;
    Render();
  });
  connect(copy, &QPushButton::clicked, this, [this] { Copy(); });
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  connect(clear, &QPushButton::clicked, this, [this] {
    lines.clear();
    Render();
  });
  Render();
}

QPlainTextEdit* TracePane::View() {
  MakeBody();
  return view;
}

void TracePane::setVisible(bool visible) {
  if (visible) MakeBody();
  QDockWidget::setVisible(visible);
}


void TracePane::Retranslate() {
  setWindowTitle(tr("跟踪记录"));
  if (!view) return;
  bytes->setText(tr("线路上的字节"));
  copy->setText(tr("复制"));
  save->setText(tr("保存..."));
  clear->setText(tr("清空"));
}

void TracePane::changeEvent(QEvent* event) {
  QDockWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) Retranslate();
}

bool TracePane::Shown(trace::Kind kind) const { return kind != trace::Kind::Bytes || shownBytes; }

void TracePane::TakeInbox() {
  std::vector<std::pair<trace::Kind, std::string>> taken;
  {
    std::lock_guard<std::mutex> lock(inbox->mutex);
    taken.swap(inbox->lines);
    inbox->posted = false;
  }
  QStringList shown;
  for (auto& [kind, line] : taken) {
    lines.emplace_back(kind, QString::fromStdString(line));
    if (Shown(kind)) shown << lines.back().second;
  }
  if (lines.size() > kMaxLines) {
    while (lines.size() > kMaxLines) lines.pop_front();
    Render();
    return;
  }
  if (shown.isEmpty() || !view) return;
  QScrollBar* bar = view->verticalScrollBar();
  const bool atEnd = bar->value() == bar->maximum();
  view->appendPlainText(shown.join(QChar('\n')));
  if (atEnd) bar->setValue(bar->maximum());
}

void TracePane::Render() {
  shownBytes = skin.fm.TraceBytes;
  if (!view) return;
  QStringList text;
  for (const auto& [kind, line] : lines)
    if (Shown(kind)) text << line;
  view->setPlainText(text.join(QChar('\n')));
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

void TracePane::Sync() {
  if (!view) {
    shownBytes = skin.fm.TraceBytes;
    return;
  }
  if (bytes->isChecked() != skin.fm.TraceBytes) bytes->setChecked(skin.fm.TraceBytes);
  if (shownBytes != skin.fm.TraceBytes) Render();
}

void TracePane::Copy() {
  // The selection, or every line shown.
  const QString selected = view->textCursor().selectedText().replace(QChar(0x2029), QChar('\n'));
  QGuiApplication::clipboard()->setText(selected.isEmpty() ? view->toPlainText() : selected);
}

void TracePane::Save() {
  TFileDialog dialog;
  dialog.Name = "TraceSaveDialog";
  dialog.Title = S(tr("保存跟踪记录"));
  dialog.Filter = S(tr("文本文件|*.txt|所有文件|*"));
  dialog.DefaultExt = "txt";
  dialog.OverwritePrompt = true;
  dialog.InitialDir = skin.fm.FileDialogDir();
  dialog.FileName = "korvanta-trace.txt";
  if (!skin.prompts.ExecuteSave(dialog)) return;
  std::vector<std::string> out;
  for (const QString& line : view->toPlainText().split(QChar('\n'))) out.push_back(S(line));
  std::string reason;
  if (!WriteTextLinesSafely(dialog.FileName, out, &reason))
    skin.prompts.MessageDlg("The trace could not be saved to " + dialog.FileName + "\r\r" + reason, mtError, mbOK);
}

void TracePane::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  emit closedByUser();
}
