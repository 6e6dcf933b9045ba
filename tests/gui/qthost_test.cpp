// The Qt host: timers following the core's TTimer, the blocking wait, the hand-off to the
// main thread, the workers, and leaving the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <thread>

#include "gui/qthost.h"

namespace {
// Processes events until pred holds or ms have passed.
bool SpinUntil(const std::function<bool()>& pred, int ms = 2000) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return pred();
}
}  // namespace

TEST(QtHost, TimersFollowTheCoresTimer) {
  QtHost host;
  TTimer timer("T", 20, false);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  int syncs = 0;
  host.AfterEvent = [&] { ++syncs; };
  timer.Attach(&host);
  EXPECT_FALSE(host.TimerActive(timer));
  timer.SetEnabled(true);
  EXPECT_TRUE(host.TimerActive(timer));
  EXPECT_EQ(host.TimerInterval(timer), 20);
  EXPECT_TRUE(SpinUntil([&] { return ticks >= 2; }));
  EXPECT_GE(syncs, 2);  // every tick brings the windows up to date
  timer.SetInterval(35);
  EXPECT_EQ(host.TimerInterval(timer), 35);
  timer.SetEnabled(false);
  EXPECT_FALSE(host.TimerActive(timer));
  const int stopped = ticks;
  SpinUntil([] { return false; }, 80);
  EXPECT_EQ(ticks, stopped);
  host.ForgetTimers();
  timer.Attach(nullptr);
}

TEST(QtHost, SleepBlocksTheMainThread) {
  QtHost host;
  TTimer timer("T", 5, true);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.Attach(&host);
  const int64_t start = host.NowMs();
  host.Sleep(60);
  EXPECT_GE(host.NowMs() - start, 60);
  EXPECT_EQ(ticks, 0);  // no tick was handled during the wait
  host.ForgetTimers();
  timer.Attach(nullptr);
}

TEST(QtHost, RunOnMainThreadWaitsForTheCallOnTheMainThread) {
  QtHost host;
  const auto mainId = std::this_thread::get_id();
  std::thread::id ranOn;
  std::atomic<bool> returned{false};
  int value = 0;
  std::thread worker([&] {
    host.RunOnMainThread([&] {
      ranOn = std::this_thread::get_id();
      value = 42;
    });
    returned = true;
  });
  EXPECT_TRUE(SpinUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(ranOn, mainId);
  EXPECT_EQ(value, 42);

  bool direct = false;
  host.RunOnMainThread([&] { direct = true; });  // on the main thread: at once
  EXPECT_TRUE(direct);
}

TEST(QtHost, AHandOverFromAWorkerBringsTheWindowsUpToDate) {
  QtHost host;  // no timer runs: nothing else would bring them up to date
  int syncs = 0;
  host.AfterEvent = [&] { ++syncs; };
  std::atomic<int> handed{0};
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) {
      host.RunOnMainThread([] {});
      ++handed;
    }
  });
  EXPECT_TRUE(SpinUntil([&] { return handed.load() == 20 && syncs > 0; }));
  worker.join();
}

TEST(QtHost, WorkerRunsUntilDestroyed) {
  QtHost host;
  std::atomic<int> steps{0};
  std::atomic<int> maxWait{0};
  auto worker = host.StartWorker([&](int wait) {
    maxWait = wait;
    ++steps;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_TRUE(SpinUntil([&] { return steps.load() > 3; }));
  worker.reset();
  const int after = steps.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(steps.load(), after);
  EXPECT_EQ(maxWait.load(), -1);
}

TEST(QtHost, DestroyingAWorkerThatWaitsForTheMainThreadDoesNotHang) {
  QtHost host;
  std::atomic<bool> waiting{false};
  bool ran = false;
  auto worker = host.StartWorker([&](int) {
    waiting = true;
    host.RunOnMainThread([&] { ran = true; });
  });
  while (!waiting.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  worker.reset();  // the main thread never ran the call; the worker gives it up
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);  // and the call does not run later either
}

TEST(QtHost, QuitLeavesTheEventLoopOnceControlReturnsToIt) {
  QtHost host;
  host.Quit();  // before the loop runs
  EXPECT_TRUE(host.QuitRequested());
  QTimer guard;
  bool timedOut = false;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timedOut = true;
    QCoreApplication::exit(1);
  });
  guard.start(3000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(timedOut);
}

TEST(QtHost, RepaintBringsTheWindowsUpToDate) {
  QtHost host;
  int syncs = 0;
  host.AfterEvent = [&] { ++syncs; };
  host.Repaint();
  EXPECT_EQ(syncs, 1);
}
