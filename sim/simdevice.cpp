#include "simdevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <iostream>
#include <map>

#include "base/host.h"
#include "base/textfile.h"
#include "base/trace.h"
#include "serial/rxannounce.h"

namespace {

// The key is the host's address plus the normalised option text. The shared pointers here keep a
// board alive while no device holds it.
struct Registry {
  std::mutex mutex;
  std::map<std::pair<Host*, std::string>, std::shared_ptr<SimSession>> sessions;
  std::shared_ptr<SimSession> last;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// "sim", "sim:..." and the bare list all name the same board.
std::string NormaliseOptions(const std::string& options) {
  // The rest is compared as plain text, so "model=3,rom=400" and "rom=400,model=3" become two
  // separate boards.
  if (options == "sim") return "";
  if (options.rfind("sim:", 0) == 0) return options.substr(4);
  return options;
}

class SimPortDevice : public PortDevice {
public:
  SimPortDevice(std::shared_ptr<SimSession> session, Host& host, std::string name, std::string error)
      : session(std::move(session)), host(host), name(std::move(name)), error(std::move(error)) {}
  ~SimPortDevice() override { Close(); }

  std::string Name() const override { return name; }

  int Open() override {
    if (!session) return EINVAL;
    std::lock_guard lock(session->mutex);
    // Opening an open device again succeeds and leaves queue and board alone; a second device on
    // the same session gets EBUSY below.
    if (open) return 0;
    if (session->inUse) return EBUSY;
    session->inUse = true;
    open = true;
    rxQueue.clear();
    rxAnnounced.Dropped();
    pending = 0;
    mask = 0;
    txBusy = false;
    session->board->SetDtr(false, SimNowUs(host));
    return 0;
  }

  int Close() override {
    if (!session) return 0;
    std::lock_guard lock(session->mutex);
    if (!open) return 0;
    // Closing a port drops its modem lines.
    session->board->SetDtr(false, SimNowUs(host));
    // The state is saved before inUse is released and under the same lock, so the next opener
    // cannot change the board first.
    session->board->SaveState();
    open = false;
    session->inUse = false;
    rxQueue.clear();
    rxAnnounced.Dropped();
    // A WaitEvent asleep in another thread sees the new number and returns without events, even if
    // the port has been opened again before it wakes and the open flag looks unchanged.
    ++generation;
    session->changed.notify_all();
    return 0;
  }

  int SetQueueSizes(int rxSize, int txSize) override {
    std::lock_guard lock(Mutex());
    // Zero or a negative size keeps the present limit. A limit below the current fill drops
    // nothing; Pump just adds no more until Read has made room.
    if (rxSize > 0) rxQueueSize = static_cast<size_t>(rxSize);
    return 0;
  }
  int ApplySettings(const LineSettings&) override { return 0; }
  int SetWriteTimeout(int) override { return 0; }

  int Write(const uint8_t* data, size_t size, int, size_t& written) override {
    written = 0;
    if (!session) return EBADF;
    std::lock_guard lock(session->mutex);
    if (!open) return EBADF;
    session->board->HostBytes(data, size, SimNowUs(host));
    written = size;
    txBusy = true;
    pieceRead = false;
    // What is due now is in the receive queue before the write returns, as from a board that
    // answers the moment it has the command (with instant timing: the first piece of it).
    Pump();
    session->changed.notify_all();
    return 0;
  }

  int Read(uint8_t* buffer, size_t size, size_t& got) override {
    got = 0;
    if (!session) return EBADF;
    std::lock_guard lock(session->mutex);
    if (!open) return EBADF;
    // With instant timing a read takes the piece that has been handed on; once it has all been
    // read, the next one comes with the next look at the line (an event of its own).
    if (!Pieces() || (rxQueue.empty() && !pieceRead)) Pump();
    while (got < size && !rxQueue.empty()) {
      buffer[got++] = rxQueue.front();
      rxQueue.pop_front();
      if (rxQueue.empty()) {
        if (Pieces())
          pieceRead = true;
        else
          Pump();
      }
    }
    rxAnnounced.Taken(got);
    if (!rxQueue.empty()) session->changed.notify_all();  // more arrived meanwhile
    return 0;
  }

  int QueueCounts(int& rxWaiting, int& txWaiting) override {
    rxWaiting = txWaiting = 0;
    if (!session) return EBADF;
    std::lock_guard lock(session->mutex);
    if (!open) return EBADF;
    Pump();
    rxWaiting = static_cast<int>(rxQueue.size());
    txWaiting = static_cast<int>(session->board->HostBytesInFlight(SimNowUs(host)));
    return 0;
  }

  int Purge(bool rx, bool tx) override {
    if (!session) return EBADF;
    std::lock_guard lock(session->mutex);
    if (!open) return EBADF;
    if (rx) {
      // What has arrived by now goes too, however much of it the queue has been handed yet.
      session->board->TakeReplies(SimNowUs(host));
      rxQueue.clear();
      rxAnnounced.Dropped();
    }
    if (tx) session->board->DropHostBytesInFlight(SimNowUs(host));
    return 0;
  }

  int SetModemLine(int line, bool on) override {
    if (!session) return EBADF;
    std::lock_guard lock(session->mutex);
    if (!open) return EBADF;
    // Only DTR reaches the board (its reset); RTS is not wired.
    if (line == 1) session->board->SetDtr(on, SimNowUs(host));
    // A DTR change can move the board's next due time, so a sleeping WaitEvent has to work it out
    // again.
    session->changed.notify_all();
    return 0;
  }

  int GetModemStatus(ModemStatus& status) override {
    status = ModemStatus{};
    return open ? 0 : EBADF;
  }

  int SetEventMask(unsigned newMask) override {
    if (!session) return EBADF;
    std::lock_guard lock(session->mutex);
    mask = newMask;
    // Ends a wait in progress, even when the mask is the same as before. Pending events are kept,
    // so one that occurred while masked out is reported once the mask admits it.
    ++generation;
    session->changed.notify_all();
    return 0;
  }

  int WaitEvent(unsigned& events, int maxWaitMs) override {
    events = 0;
    if (!session) return EBADF;
    std::unique_lock lock(session->mutex);
    if (!open) return EBADF;
    const uint64_t startGeneration = generation;
    pieceRead = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(maxWaitMs, 0));
    while (true) {
      Pump();
      unsigned occurred = pending & mask;
      if ((mask & evRxChar) && rxAnnounced.Announce(rxQueue.size())) occurred |= evRxChar;
      if (occurred) {
        pending &= ~occurred;
        events = occurred;
        return 0;
      }
      if (!open || mask == 0 || generation != startGeneration || maxWaitMs == 0) return 0;
      auto until = std::chrono::steady_clock::time_point::max();
      if (maxWaitMs > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        until = deadline;
      }
      // Sleep until the board has something due, a call changes things, or the wait ends.
      int64_t now = SimNowUs(host);
      int64_t next = session->board->NextEventUs(now);
      if (next != SimBoard::kNever)
        until = std::min(until, std::chrono::steady_clock::now() +
                                    std::chrono::microseconds(std::max<int64_t>(next - now, 0) + 1000));
      if (until == std::chrono::steady_clock::time_point::max())
        session->changed.wait(lock);
      else
        session->changed.wait_until(lock, until);
    }
  }

private:
  // SetQueueSizes also works on a device without a session, which then locks its own mutex.
  std::mutex& Mutex() { return session ? session->mutex : ownMutex; }

  // With instant timing a whole reply is due the moment its command has arrived; the line
  // still hands it on in pieces, as a UART does at 19200 baud: at most a FIFO's worth waits to
  // be read, and what follows comes once that has been read, at the next look at the line (in
  // virtual time a piece a step). A program that stops taking a long reply early thus sees
  // its rest arrive afterwards, as it does from hardware and with real timing.
  bool Pieces() const { return !session->board->Options().realTiming; }

  // Runs the board up to now and moves the reply bytes that have arrived into the receive
  // queue, as far as it has room (the board waits rather than losing bytes); with instant
  // timing the next piece, once the queue has been emptied.
  void Pump() {
    if (!open) return;
    int64_t now = SimNowUs(host);
    SimBoard& board = *session->board;
    board.Run(now);
    const size_t limit = Pieces() ? std::min(rxQueueSize, SimBoard::kFifoTrigger) : rxQueueSize;
    const size_t room = rxQueue.size() < limit ? limit - rxQueue.size() : 0;
    if (room > 0) {
      std::string bytes = board.TakeReplies(now, room);
      rxQueue.insert(rxQueue.end(), bytes.begin(), bytes.end());
    }
    if (txBusy && board.HostBytesInFlight(now) == 0) {
      txBusy = false;
      pending |= evTxEmpty;
    }
  }

  std::shared_ptr<SimSession> session;
  Host& host;
  std::string name;
  std::string error;
  std::mutex ownMutex;
  bool open = false;
  std::deque<uint8_t> rxQueue;
  RxAnnounce rxAnnounced;  // decides the "bytes received" events, as on a tty
  size_t rxQueueSize = 4096;
  unsigned mask = 0;
  unsigned pending = 0;
  bool txBusy = false;
  bool pieceRead = false;  // instant timing: the piece handed on has been read; the next waits
  uint64_t generation = 0;
};

}  // namespace

int64_t SimNowUs(Host& host) { return host.NowMs() * 1000; }

std::shared_ptr<SimSession> SimSessionFor(const std::string& options, Host& host, std::string& error) {
  const std::string key = NormaliseOptions(options);
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.sessions.find({&host, key});
  if (it != r.sessions.end()) {
    r.last = it->second;
    return it->second;
  }
  SimOptions parsed;
  // A failure registers nothing, so a later call with the same options tries again. The registry
  // lock is held throughout, so two callers cannot build two boards for one key.
  if (!ParseSimOptions(key, parsed, error)) return nullptr;
  auto board = SimBoard::Create(parsed, SimExecutableDir(), error);
  if (!board) return nullptr;
  auto session = std::make_shared<SimSession>();
  session->board = std::move(board);
  session->options = key;
  r.sessions[{&host, key}] = session;
  r.last = session;
  return session;
}

std::shared_ptr<SimSession> LastSimSession() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.last;
}

void ForgetSimSessions() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Devices that still hold a session keep it alive; the next request for the same options builds
  // a new board.
  r.sessions.clear();
  r.last.reset();
}

std::unique_ptr<PortDevice> CreateSimPortDevice(const std::string& options, Host& host) {
  std::string error;
  auto session = SimSessionFor(options, host, error);
  std::string key = NormaliseOptions(options);
  std::string name = key.empty() ? "sim" : "sim:" + key;
  if (!session) {
    trace::Line("simulated board " + name + ": " + error);
    std::cerr << "korvanta: simulated board " << name << ": " << error << "\n";
  }
  return std::make_unique<SimPortDevice>(std::move(session), host, name, error);
}
