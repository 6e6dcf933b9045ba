// The real-time host: calls handed to the main thread, timers, the loop's ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "shell/loophost.h"

namespace {

TEST(LoopHost, AWorkersCallRunsOnTheMainThreadAndTheWorkerWaitsForIt) {
  LoopHost host;
  const auto mainThread = std::this_thread::get_id();
  std::atomic<int> calls{0};
  std::atomic<bool> offMain{false}, returnedEarly{false};
  int steps = 0;
  // The worker thread runs this body over and over until the worker is destroyed. steps is touched
  // only inside the body, so it needs no atomic, while calls is also read by the main thread.
  auto worker = host.StartWorker([&](int maxWait) {
    EXPECT_EQ(maxWait, -1);
    // Three passes make one call each; later passes only sleep, which keeps calls at 3 and the
    // thread from spinning.
    if (++steps > 3) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return;
    }
    bool ran = false;
    // ran lives on the worker's stack and is captured by reference, which holds only because the
    // call blocks until it has run. The 10 ms sleep gives an early return time to show as ran
    // still false.
    host.RunOnMainThread([&] {
      if (std::this_thread::get_id() != mainThread) offMain = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ran = true;
      ++calls;
    });
    if (!ran) returnedEarly = true;
  });
  EXPECT_TRUE(host.RunUntil([&] { return calls == 3; }, 2000));
  // calls reaches 3 inside the third call, when the worker has yet to check ran, so the worker is
  // taken down before the flags are read.
  worker.reset();
  EXPECT_FALSE(offMain);
  EXPECT_FALSE(returnedEarly);
  bool direct = false;
  host.RunOnMainThread([&] { direct = true; });  // on the main thread: at once
  EXPECT_TRUE(direct);
}

TEST(LoopHost, DestroyingAWorkerWhoseCallIsStillQueuedDoesNotHang) {
  LoopHost host;
  std::atomic<bool> queued{false};
  auto worker = host.StartWorker([&](int) {
    // Set just before the call is handed over, so the loop below ends with the worker in that call
    // or about to enter it.
    queued = true;
    host.RunOnMainThread([] {});
  });
  while (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto start = std::chrono::steady_clock::now();
  worker.reset();  // the main thread never ran its loop
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(LoopHost, TimersTickInRealTimeUntilStoppedAndSleepHandlesNothing) {
  LoopHost host;
  TTimer timer("T", 20, false);
  std::vector<int64_t> ticks;
  timer.OnTimer = [&] {
    ticks.push_back(host.NowMs());
    // The handler stops its own timer. 300 ms has room for about fifteen ticks of 20 ms, so
    // exactly five shows that the stop took effect.
    if (ticks.size() == 5) timer.SetEnabled(false);
  };
  timer.Attach(&host);
  const int64_t start = host.NowMs();
  timer.SetEnabled(true);
  // Longer than two intervals, yet no tick may arrive: Sleep does not run the loop that timers
  // depend on.
  host.Sleep(50);
  EXPECT_TRUE(ticks.empty());
  host.RunFor(300);
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_GE(ticks[0] - start, 20);
  // One millisecond under the interval is allowed, as NowMs counts whole milliseconds.
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 19);
  timer.Attach(nullptr);
}

TEST(LoopHost, RunEndsOnQuitAndRunUntilOnItsTimeout) {
  LoopHost host;
  TTimer timer("T", 10, true);
  // Run has no timeout, so this tick is what ends it.
  timer.OnTimer = [&] { host.Quit(); };
  timer.Attach(&host);
  host.Run();
  EXPECT_TRUE(host.QuitRequested());
  timer.Attach(nullptr);

  LoopHost other;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(other.RunUntil([] { return false; }, 100));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
}

}  // namespace
