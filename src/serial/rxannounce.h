// Which received bytes a port has announced with a "bytes received" event. The bytes at the
// front of the receive queue that an event has already covered are counted; a byte behind
// them is new and gets an event, once. A read takes bytes from the front, so what it takes is
// never announced again, and whatever arrives after a read is new however the count stands.
// Both port devices (the tty and the simulated board) decide their events by this one rule;
// call it under the lock that also guards the device's reads.
#pragma once

#include <cstddef>

class RxAnnounce {
public:
  // queued: the bytes in the receive queue now. True when some of them have not been
  // announced yet; they count as announced from now on.
  bool Announce(size_t queued) {
    if (queued <= covered) {
      covered = queued;  // the queue shrank without a read (dropped by the driver)
      return false;
    }
    covered = queued;
    return true;
  }
  // A read took n bytes from the front of the queue.
  void Taken(size_t n) { covered = n >= covered ? 0 : covered - n; }
  // The queue was emptied.
  void Dropped() { covered = 0; }

private:
  size_t covered = 0;
};
