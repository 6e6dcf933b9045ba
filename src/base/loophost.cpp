#include "base/loophost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <vector>

#include "base/trace.h"

namespace {
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

class LoopWorker : public Worker {
public:
  LoopWorker(LoopHost& host, std::function<void(int)> step) : host(host), step(std::move(step)) {
    thread = std::thread([this] {
      while (!stop) this->step(-1);
      done = true;
      std::lock_guard<std::mutex> lock(this->host.mutex);
      this->host.wake.notify_all();
    });
  }

  // Keeps running the calls the thread hands over while it comes to its end, so that a
  // thread waiting for the main thread can finish.
  ~LoopWorker() override {
    stop = true;
    while (!done) {
      host.RunQueued();
      std::unique_lock<std::mutex> lock(host.mutex);
      if (done) break;
      host.wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return done || !host.queue.empty(); });
    }
    thread.join();
  }

private:
  LoopHost& host;
  std::function<void(int)> step;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::thread thread;
};

// A worker on the virtual clock: its step runs on the main thread, between the turns.
class VirtualWorker : public Worker {
public:
  VirtualWorker(LoopHost& host, std::function<void(int)> step) : host(host), step(std::move(step)) {
    host.workers.push_back(&this->step);
  }
  ~VirtualWorker() override { std::erase(host.workers, &step); }

private:
  LoopHost& host;
  std::function<void(int)> step;
};

LoopHost::LoopHost() : mainThread(std::this_thread::get_id()) {}
LoopHost::~LoopHost() {
  if (virtualClock) trace::SetClock(nullptr);
}

void LoopHost::UseVirtualClock() {
  if (virtualClock) return;
  virtualNow = SteadyMs();
  virtualClock = true;
  // The trace log's times are the virtual clock's, from the time of day it started at.
  const int64_t start = virtualNow, wall = trace::WallClockMs();
  trace::SetClock([this, start, wall] { return wall + (virtualNow.load() - start); });
}

int64_t LoopHost::NowMs() { return virtualClock ? virtualNow.load() : SteadyMs(); }

void LoopHost::Sleep(int ms) {
  if (ms <= 0) return;
  if (virtualClock)
    virtualNow += ms;
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void LoopHost::ProcessEvents() { RunQueued(); }

void LoopHost::RunOnMainThread(const std::function<void()>& fn) {
  if (OnMainThread()) {
    ++handedOver;
    fn();
    return;
  }
  Call call{&fn};
  std::unique_lock<std::mutex> lock(mutex);
  queue.push_back(&call);
  // The main thread is woken with the lock already free, so that it need not wait for it.
  lock.unlock();
  wake.notify_all();
  lock.lock();
  finished.wait(lock, [&] { return call.done; });
}

bool LoopHost::RunQueued() {
  bool ran = false;
  for (;;) {
    Call* call;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (queue.empty()) return ran;
      call = queue.front();
      queue.pop_front();
    }
    (*call->fn)();
    ran = true;
    {
      std::lock_guard<std::mutex> lock(mutex);
      call->done = true;
    }
    finished.notify_all();  // outside the lock, as above
  }
}

void LoopHost::TimerChanged(TTimer& timer) { schedule.Changed(timer, NowMs()); }

void LoopHost::FireDueTimers() { schedule.FireDue(NowMs()); }

bool LoopHost::StepWorkers() {
  const int before = handedOver;
  const std::vector<std::function<void(int)>*> snapshot = workers;
  for (auto* step : snapshot)
    if (std::find(workers.begin(), workers.end(), step) != workers.end()) (*step)(0);
  return handedOver != before;
}

void LoopHost::Turn(int64_t until) {
  if (virtualClock) {
    const bool handed = StepWorkers();
    const bool ran = RunQueued();
    FireDueTimers();
    if (NowMs() >= until) return;
    // A millisecond a turn while something runs: a timer, or a port whose board may still
    // have something coming (for up to kVirtualIdleMs after it last handed something over).
    if (handed || ran) virtualIdleMs = 0;
    if (schedule.Next() != std::numeric_limits<int64_t>::max() || (!workers.empty() && virtualIdleMs < kVirtualIdleMs)) {
      ++virtualNow;
      ++virtualIdleMs;
      return;
    }
    // Nothing runs that the clock could hurry (a board that waits for a person): wait in real
    // time, a little at a time for the workers, and the clock goes with it.
    const int64_t start = SteadyMs();
    {
      std::unique_lock<std::mutex> lock(mutex);
      const int64_t wait = std::min<int64_t>(until - NowMs(), 10);
      if (queue.empty() && wait > 0)
        wake.wait_for(lock, std::chrono::milliseconds(wait), [this] { return !queue.empty() || quitRequested; });
    }
    virtualNow += std::max<int64_t>(SteadyMs() - start, 1);
    return;
  }
  const int64_t next = schedule.Next(until);
  {
    std::unique_lock<std::mutex> lock(mutex);
    const int64_t wait = next - NowMs();
    if (queue.empty() && wait > 0)
      wake.wait_for(lock, std::chrono::milliseconds(wait), [this] { return !queue.empty(); });
  }
  RunQueued();
  FireDueTimers();
}

void LoopHost::Quit() {
  quitRequested = true;
  std::lock_guard<std::mutex> lock(mutex);
  wake.notify_all();
}

void LoopHost::Run() {
  while (!quitRequested) Turn(NowMs() + 1000);
}

void LoopHost::RunFor(int ms) {
  const int64_t end = NowMs() + ms;
  while (!quitRequested && NowMs() < end) Turn(end);
}

bool LoopHost::RunUntil(const std::function<bool()>& pred, int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  while (!pred()) {
    if (quitRequested || NowMs() >= end) return pred();
    Turn(end);
  }
  return true;
}

std::unique_ptr<Worker> LoopHost::StartWorker(std::function<void(int maxWaitMs)> step) {
  if (virtualClock) return std::make_unique<VirtualWorker>(*this, std::move(step));
  return std::make_unique<LoopWorker>(*this, std::move(step));
}
