// A host in virtual time: a wait costs nothing, the timers and the port events are stepped
// by the test, one millisecond at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <vector>

#include "base/host.h"
#include "base/timerschedule.h"

class TestHost : public Host {
public:
  int64_t NowMs() override { return now; }
  void Sleep(int ms) override;
  void ProcessEvents() override;
  void RunOnMainThread(const std::function<void()>& fn) override { fn(); }
  void TimerChanged(TTimer& timer) override;
  void Repaint() override { ++repaints; }
  void Quit() override { quitRequested = true; }
  std::unique_ptr<Worker> StartWorker(std::function<void(int maxWaitMs)> step) override;

  // Steps virtual time by ms milliseconds: at each step the workers run once, then every
  // timer that is due fires.
  void Advance(int64_t ms);
  // Steps until pred holds or maxMs have passed; true when pred held.
  bool RunUntil(const std::function<bool()>& pred, int64_t maxMs = 60000);
  // Runs the workers once without moving time.
  void Pump();

  bool TimerRunning(const std::string& name) const;

  int64_t now = 0;
  int repaints = 0;
  bool quitRequested = false;
  std::vector<int> sleeps;                // every Sleep, in order
  std::vector<std::pair<int64_t, std::string>> ticks;  // (time, timer) of every tick

private:
  TimerSchedule schedule;
  std::list<std::function<void(int)>*> workers;
  friend class TestWorker;
};
