// The host of the program on Qt's event loop: the core's timers as QTimers, the blocking
// waits, the hand-off from the serial event thread to the main thread, and the repaint.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "base/host.h"

class QTimer;

class QtHost : public QObject, public Host {
  Q_OBJECT
public:
  QtHost();
  ~QtHost() override;

  int64_t NowMs() override;
  void Sleep(int ms) override;
  void ProcessEvents() override;
  void RunOnMainThread(const std::function<void()>& fn) override;
  void TimerChanged(TTimer& timer) override;
  void Repaint() override;
  void Quit() override;
  std::unique_ptr<Worker> StartWorker(std::function<void(int maxWaitMs)> step) override;

  // Runs after every timer tick and on every Repaint: brings the windows up to date with
  // the core. Set by the skin once its windows exist.
  std::function<void()> AfterEvent;
  // Stops and forgets every timer (before the core that owns them goes away).
  void ForgetTimers();

  bool QuitRequested() const { return quitRequested; }
  bool TimerActive(const TTimer& timer) const;
  int TimerInterval(const TTimer& timer) const;

private:
  struct Task;
  friend class QtWorker;
  void RunTask(const std::shared_ptr<Task>& task);
  void RefreshSoon();
  static constexpr int kRefreshDelayMs = 20;
  bool refreshPending = false;

  std::map<TTimer*, QTimer*> timers;
  bool quitRequested = false;
  std::mutex mutex;
  std::condition_variable taskDone;
};
