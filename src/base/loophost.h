// A host in real time without a toolkit: a main-thread loop that runs the timers and the
// calls workers hand to the main thread. Used by the command line and by tests on real ports.
//
// On a virtual clock (the command line on the in-process simulated board), the fixed waits and
// the timers' intervals pass at once, in their order and with their lengths: the clock moves on
// a millisecond a turn while a timer runs or a port is open (up to 10 s after it last had
// something), and a worker's step runs on the main thread between the turns (no thread of its
// own), as in the tests' host. With nothing running it waits in real time, and the clock goes
// with it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/host.h"
#include "base/timerschedule.h"

class LoopHost : public Host {
public:
  // The thread that creates the host is its main thread.
  LoopHost();
  ~LoopHost() override;

  int64_t NowMs() override;
  // A real sleep: nothing is handled meanwhile.
  void Sleep(int ms) override;
  // Runs the calls workers have handed over, without waiting for more.
  void ProcessEvents() override;
  void RunOnMainThread(const std::function<void()>& fn) override;
  void TimerChanged(TTimer& timer) override;
  void Repaint() override { ++repaints; }
  void Quit() override;
  // A thread of its own that calls step(-1) until the worker is destroyed. The step must
  // come back within a short time once its owner has ended what it waits for.
  std::unique_ptr<Worker> StartWorker(std::function<void(int maxWaitMs)> step) override;

  // Runs the loop until Quit.
  void Run();
  // Runs the loop for ms milliseconds (or until Quit).
  void RunFor(int ms);
  // Runs the loop until pred holds (checked after every call and tick), Quit, or timeoutMs.
  bool RunUntil(const std::function<bool()>& pred, int timeoutMs);

  // From now on the clock is virtual. Before the first worker starts; there is no way back.
  void UseVirtualClock();
  bool VirtualClock() const { return virtualClock; }

  bool QuitRequested() const { return quitRequested; }
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread; }
  int repaints = 0;

private:
  struct Call {
    const std::function<void()>* fn;
    bool done = false;
  };
  friend class LoopWorker;
  friend class VirtualWorker;

  // One turn: waits until a call is queued, a timer is due or `until` has come, then runs
  // the queued calls and the due timers.
  void Turn(int64_t until);
  bool RunQueued();
  void FireDueTimers();
  // Virtual clock: the workers' steps, once each; true when one handed something over.
  bool StepWorkers();

  const std::thread::id mainThread;
  std::mutex mutex;
  std::condition_variable wake;      // the main thread: a call was queued
  std::condition_variable finished;  // a worker: its call has run
  std::deque<Call*> queue;
  TimerSchedule schedule;  // main thread only
  std::atomic<bool> quitRequested{false};
  bool virtualClock = false;
  std::atomic<int64_t> virtualNow{0};
  std::vector<std::function<void(int)>*> workers;  // virtual clock: stepped on the main thread
  int handedOver = 0;  // virtual clock: calls run on the main thread (a step's events)
  int64_t virtualIdleMs = 0;  // virtual clock: since a worker last handed something over
  static constexpr int64_t kVirtualIdleMs = 10000;
};
