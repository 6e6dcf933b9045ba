#include "gui/qthost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <thread>

struct QtHost::Task {
  std::function<void()> fn;
  bool done = false;
  bool abandoned = false;  // the waiting worker was stopped; the call must not run any more
};

// A background loop on a thread of its own. Destroying it stops the loop: a call that the
// worker is waiting to have run on the main thread is given up, so joining never deadlocks.
class QtWorker : public Worker {
public:
  QtWorker(QtHost& host, std::function<void(int)> step) : host(host), step(std::move(step)) {
    thread = std::thread([this] {
      current = this;
      while (!stopping.load()) this->step(-1);
      current = nullptr;
    });
  }
  ~QtWorker() override {
    {
      std::lock_guard lock(host.mutex);
      stopping = true;
    }
    host.taskDone.notify_all();
    if (thread.joinable()) thread.join();
  }

  static thread_local QtWorker* current;
  std::atomic<bool> stopping{false};

private:
  QtHost& host;
  std::function<void(int)> step;
  std::thread thread;
};

thread_local QtWorker* QtWorker::current = nullptr;

namespace {
QElapsedTimer& Clock() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock;
}
}  // namespace

QtHost::QtHost() { Clock(); }

QtHost::~QtHost() { ForgetTimers(); }

int64_t QtHost::NowMs() { return Clock().elapsed(); }

void QtHost::Sleep(int ms) {
  // Blocks the main thread on purpose: no event is handled until the wait is over.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void QtHost::ProcessEvents() { QCoreApplication::processEvents(); }

void QtHost::RunOnMainThread(const std::function<void()>& fn) {
  if (QThread::currentThread() == thread()) {
    fn();
    return;
  }
  auto task = std::make_shared<Task>();
  task->fn = fn;
  QtWorker* worker = QtWorker::current;
  // Posted under the lock that RunTask takes first: the task and the queued call made here are
  // then seen whole there by anything that checks the order of memory (ThreadSanitizer does not
  // see the event queue's own lock inside Qt).
  std::unique_lock lock(mutex);
  QMetaObject::invokeMethod(this, [this, task] { RunTask(task); }, Qt::QueuedConnection);
  taskDone.wait(lock, [&] { return task->done || (worker && worker->stopping.load()); });
  if (!task->done) task->abandoned = true;
}

void QtHost::RunTask(const std::shared_ptr<Task>& task) {
  {
    std::lock_guard lock(mutex);
    if (task->abandoned) return;
  }
  task->fn();
  {
    std::lock_guard lock(mutex);
    task->done = true;
  }
  taskDone.notify_all();
  RefreshSoon();
}

// What a hand-over changed (a status text, the progress, an operation's end) is shown without
// waiting for the next timer tick, which may not come at all once the board is idle. A burst of
// hand-overs, as a long reply arrives in pieces, is shown once.
void QtHost::RefreshSoon() {
  if (refreshPending || !AfterEvent) return;
  refreshPending = true;
  QTimer::singleShot(kRefreshDelayMs, this, [this] {
    refreshPending = false;
    if (AfterEvent) AfterEvent();
  });
}

void QtHost::TimerChanged(TTimer& timer) {
  QTimer*& qt = timers[&timer];
  if (!qt) {
    qt = new QTimer(this);
    TTimer* core = &timer;
    connect(qt, &QTimer::timeout, this, [this, core] {
      if (!timers.count(core)) return;
      if (core->OnTimer) core->OnTimer();
      if (AfterEvent) AfterEvent();
    });
  }
  if (!timer.Enabled()) {
    qt->stop();
  } else if (!qt->isActive() || qt->interval() != timer.Interval()) {
    qt->start(timer.Interval());  // a stopped timer starts its interval afresh
  }
}

void QtHost::ForgetTimers() {
  for (auto& [core, qt] : timers) {
    qt->stop();
    qt->deleteLater();
  }
  timers.clear();
}

bool QtHost::TimerActive(const TTimer& timer) const {
  auto it = timers.find(const_cast<TTimer*>(&timer));
  return it != timers.end() && it->second->isActive();
}

int QtHost::TimerInterval(const TTimer& timer) const {
  auto it = timers.find(const_cast<TTimer*>(&timer));
  return it == timers.end() ? -1 : it->second->interval();
}

void QtHost::Repaint() {
  if (AfterEvent) AfterEvent();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->repaint();
}

void QtHost::Quit() {
  quitRequested = true;
  // Leaves the event loop once control is back in it (also when it has not started yet).
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

std::unique_ptr<Worker> QtHost::StartWorker(std::function<void(int maxWaitMs)> step) {
  return std::make_unique<QtWorker>(*this, std::move(step));
}
