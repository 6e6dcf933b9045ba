// When the enabled timers of the windows next tick, for hosts that drive them themselves (the
// command-line loop and the test host in virtual time).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/host.h"

class TimerSchedule {
public:
  // A timer was enabled (its interval starts afresh at `now`) or disabled.
  void Changed(TTimer& timer, int64_t now) {
    if (timer.Enabled())
      due[&timer] = now + timer.Interval();
    else
      due.erase(&timer);
  }

  // Fires every timer due by `now` once, each starting its next interval at `now`; a timer that
  // a tick before it stops or restarts is left to its new state. `ticked` hears of each tick first.
  void FireDue(int64_t now, const std::function<void(TTimer&)>& ticked = {}) {
    std::vector<TTimer*> ready;
    for (auto& [timer, when] : due)
      if (when <= now) ready.push_back(timer);
    for (TTimer* timer : ready) {
      auto it = due.find(timer);
      if (it == due.end() || it->second > now) continue;  // stopped or restarted meanwhile
      it->second = now + timer->Interval();
      if (ticked) ticked(*timer);
      if (timer->OnTimer) timer->OnTimer();
    }
  }

  // The earliest tick, or `fallback` when no timer runs (or a later one is due).
  int64_t Next(int64_t fallback = std::numeric_limits<int64_t>::max()) const {
    int64_t next = fallback;
    for (auto& [timer, when] : due) next = when < next ? when : next;
    return next;
  }

  bool Running(const std::string& name) const {
    for (auto& [timer, when] : due)
      if (timer->Name == name) return true;
    return false;
  }

private:
  std::map<TTimer*, int64_t> due;
};
