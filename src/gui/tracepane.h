// The trace pane: the trace log's lines as they are written (messages with their answers,
// status texts, commands and outcomes, and the bytes on the line when asked for), with copy and
// save. It hears the log whether or not the log has a file, from the start of the program, so
// that opening it during a run shows the run from its beginning.
#pragma once

#include <QDockWidget>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/trace.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class Skin;

class TracePane : public QDockWidget {
  Q_OBJECT
public:
  static constexpr size_t kMaxLines = 20000;  // the oldest go first
  TracePane(Skin& skin, QWidget* parent);
  ~TracePane() override;
  // Shows the core's switches (the bytes on the line) and the captions.
  void Sync();
  QPlainTextEdit* View();
  void setVisible(bool visible) override;
  // The lines the pane holds now, all kinds.
  size_t LineCount() const { return lines.size(); }

signals:
  void closedByUser();

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // The lines written since the last look, taken in one go (a run writes many).
  struct Inbox {
    std::mutex mutex;
    std::vector<std::pair<trace::Kind, std::string>> lines;
    bool posted = false;
  };
  void MakeBody();
  void TakeInbox();
  void Render();
  void Retranslate();
  void Copy();
  void Save();
  bool Shown(trace::Kind kind) const;

  Skin& skin;
  QPlainTextEdit* view = nullptr;
  QCheckBox* bytes = nullptr;
  QPushButton* copy = nullptr;
  QPushButton* save = nullptr;
  QPushButton* clear = nullptr;
  std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
  std::deque<std::pair<trace::Kind, QString>> lines;
  bool shownBytes = false;
};
