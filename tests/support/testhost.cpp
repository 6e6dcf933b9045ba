/*
 * Runs workers and timers on the calling thread against a clock that Sleep and Advance move.
 * Advance goes one millisecond at a time, so each tick is logged at its step.
 */
#include "testhost.h"

#include <algorithm>

class TestWorker : public Worker {
public:
  TestWorker(TestHost& host, std::function<void(int)> step) : host(host), step(std::move(step)) {
    // The list holds the address of this object's own step, so the destructor must take it out
    // again.
    host.workers.push_back(&this->step);
  }
  ~TestWorker() override { host.workers.remove(&step); }

private:
  TestHost& host;
  std::function<void(int)> step;
};

void TestHost::Sleep(int ms) {
  sleeps.push_back(ms);
  // Moves the clock without running workers or timers. Called from within a step, it uses up part
  // of the running Advance.
  now += ms;
}

void TestHost::ProcessEvents() { Pump(); }

void TestHost::TimerChanged(TTimer& timer) { schedule.Changed(timer, now); }

std::unique_ptr<Worker> TestHost::StartWorker(std::function<void(int maxWaitMs)> step) {
  return std::make_unique<TestWorker>(*this, std::move(step));
}

void TestHost::Pump() {
  // A step may start or destroy workers, so the loop walks a copy and looks each one up again
  // before calling it.
  std::vector<std::function<void(int)>*> snapshot(workers.begin(), workers.end());
  for (auto* step : snapshot)
    if (std::find(workers.begin(), workers.end(), step) != workers.end()) (*step)(0);
}

void TestHost::Advance(int64_t ms) {
  const int64_t end = now + ms;
  while (now < end) {
    ++now;
    Pump();
    schedule.FireDue(now, [this](TTimer& timer) { ticks.emplace_back(now, timer.Name); });
  }
}

bool TestHost::RunUntil(const std::function<bool()>& pred, int64_t maxMs) {
  const int64_t end = now + maxMs;
  while (!pred()) {
    if (now >= end) return false;
    Advance(1);
  }
  return true;
}

bool TestHost::TimerRunning(const std::string& name) const { return schedule.Running(name); }
