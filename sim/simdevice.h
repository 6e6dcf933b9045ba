// The simulated board as a PortDevice in the program's own process ("sim", "sim:<options>").
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "boardlogic.h"
#include "serial/portdevice.h"

// One board with its chip. It outlives the port devices opened on it, so that closing and
// opening the port again finds the chip as it was (as with a real board on the desk).
struct SimSession {
  std::mutex mutex;                 // guards everything here; lock it to look at the board
  std::condition_variable changed;  // wakes a waiting WaitEvent
  std::unique_ptr<SimBoard> board;
  bool inUse = false;               // a device has it open
  std::string options;
};

// The session behind options on this host, created on first use; nullptr with a message
// in error when the options cannot be met.
std::shared_ptr<SimSession> SimSessionFor(const std::string& options, Host& host, std::string& error);
// The session of the last sim device created (nullptr before any), for tests and tools.
std::shared_ptr<SimSession> LastSimSession();
// Forgets every session (RegisterSimBoard does this).
void ForgetSimSessions();

// A port device on the simulated board. With bad options it still exists but cannot be
// opened (EINVAL); the reason goes to the trace log and to standard error.
std::unique_ptr<PortDevice> CreateSimPortDevice(const std::string& options, Host& host);

// Microseconds of the host's clock.
int64_t SimNowUs(Host& host);
