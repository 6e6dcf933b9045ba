// The host: the event loop, time, threads and the two timers of the main window.
// The GUI host runs on Qt's event loop, the test host in virtual time, the command-line
// host on a small poll loop. The core never waits, sleeps or starts a thread on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Host;

// A timer of a window (Timer1, Timer2). Enabling a stopped timer starts its interval
// afresh; enabling a running one changes nothing.
class TTimer {
public:
  TTimer(std::string name, int intervalMs, bool enabled) : Name(std::move(name)), interval(intervalMs), enabled(enabled) {}

  void Attach(Host* host);
  bool Enabled() const { return enabled; }
  void SetEnabled(bool on);
  int Interval() const { return interval; }
  void SetInterval(int ms);

  const std::string Name;
  std::function<void()> OnTimer;

private:
  Host* host = nullptr;
  int interval;
  bool enabled;
};

// A background loop started through the host; destroying it stops the loop and waits for it.
class Worker {
public:
  virtual ~Worker() = default;
};

class Host {
public:
  virtual ~Host() = default;

  // Milliseconds on a monotonic clock (virtual in tests).
  virtual int64_t NowMs() = 0;
  // Blocks the main thread for a fixed wait; no tick and no port event is handled meanwhile.
  virtual void Sleep(int ms) = 0;
  // Handles pending user-interface events (used while a write waits for room).
  virtual void ProcessEvents() = 0;
  // Called from a worker: runs fn on the main thread and returns once it has run.
  // Called on the main thread it simply runs fn.
  virtual void RunOnMainThread(const std::function<void()>& fn) = 0;
  // A timer was enabled, disabled or given another interval.
  virtual void TimerChanged(TTimer& timer) = 0;
  // Show the windows' current state at once ("repaint now").
  virtual void Repaint() = 0;
  // The main window has closed; leave the event loop once control returns to it.
  virtual void Quit() = 0;
  // Runs step(maxWaitMs) over and over in the background until the worker is destroyed.
  // A real host gives step a thread of its own and maxWaitMs -1 (it may block); the test
  // host calls step(0) between its virtual-time steps on the main thread.
  virtual std::unique_ptr<Worker> StartWorker(std::function<void(int maxWaitMs)> step) = 0;
};

inline void TTimer::Attach(Host* h) {
  host = h;
  if (host) host->TimerChanged(*this);
}

inline void TTimer::SetEnabled(bool on) {
  if (enabled == on) return;
  enabled = on;
  if (host) host->TimerChanged(*this);
}

inline void TTimer::SetInterval(int ms) {
  if (interval == ms) return;
  interval = ms;
  if (host) host->TimerChanged(*this);
}
