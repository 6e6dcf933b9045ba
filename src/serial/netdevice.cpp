// The network port device. Like the tty device it is non-blocking: the socket's bytes are
// taken in (their telnet commands acted on) by whichever call looks first, the wait on the
// event thread or a read on the main thread, into a receive queue that RxAnnounce watches.
#include "serial/netdevice.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "serial/rxannounce.h"
#include "serial/telnet.h"

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int Remaining(int64_t deadline) {
  if (deadline < 0) return -1;
  return static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
}

// A connection that stops carrying data (the network gone without a word from the far end)
// fails once what was sent has waited this long for its acknowledgement.
constexpr int kUnacknowledgedMs = 5000;
// How often a wait looks again for the transmit queue to run empty.
constexpr int kLookPeriodMs = 20;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

const char* const kKinds[] = {"tcp://", "rfc2217://"};

class NetPortDevice : public PortDevice {
public:
  explicit NetPortDevice(std::string name) : name(std::move(name)) {
    valid = ParseNetAddress(this->name, address, parseError);
  }
  ~NetPortDevice() override {
    Close();
    for (int& end : wakePipe)
      if (end >= 0) ::close(end);
  }
  NetPortDevice(const NetPortDevice&) = delete;
  NetPortDevice& operator=(const NetPortDevice&) = delete;

  std::string Name() const override { return name; }
  bool HasResetLine() const override { return address.kind == NetKind::Rfc2217; }

  std::string Lost() const override {
    std::lock_guard<std::mutex> lock(mutex);
    return lostText;
  }

  std::string OpenErrorText(int error) const override {
    if (!openFailure.empty()) return openFailure;
    std::string text = PortOpenErrorText(error);
    if (error == ECONNREFUSED) text += " (no server listens on " + address.HostPort() + ")";
    if (error == ETIMEDOUT) text += " (" + address.HostPort() + " does not answer)";
    return text;
  }

  int Open() override {
    openFailure.clear();
    if (!valid) {
      openFailure = parseError;
      return EINVAL;
    }
    if (fd >= 0) return EBUSY;
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) return errno;
    const int64_t deadline = NowMs() + kNetConnectTimeoutMs;
    int s = -1;
    if (int error = Connect(deadline, s)) return error;
    {
      std::lock_guard<std::mutex> sendLock(sendMutex);
      std::lock_guard<std::mutex> lock(mutex);
      fd = s;
      closed = false;
      mask = 0;
      rxQueue.clear();
      rxAnnounced.Dropped();
      txPending = false;
      lostText.clear();
      lostError = 0;
      lostReported = false;
      modemBits = 0;
      pendingEvents = 0;
      decoder = telnet::Decoder();
      negotiator = telnet::Negotiator({telnet::OptBinary, telnet::OptSuppressGoAhead, telnet::OptComPort},
                                      {telnet::OptBinary, telnet::OptSuppressGoAhead});
    }
    if (address.kind == NetKind::Rfc2217) {
      if (int error = Negotiate()) {
        CloseSocket();
        return error;
      }
    }
    return 0;
  }

  int Close() override {
    CloseSocket();
    return 0;
  }

  int SetQueueSizes(int, int) override { return Usable(); }

  int ApplySettings(const LineSettings& s) override {
    if (int error = Usable()) return error;
    if (address.kind != NetKind::Rfc2217) return 0;  // the server's own settings hold
    using namespace telnet;
    static const uint8_t kParity[] = {1, 2, 3, 4, 5};  // none, odd, even, mark, space
    const uint8_t flow = s.FlowMode == 1 ? ctlHardwareFlow : s.FlowMode == 2 ? 19 /* DSR */ : s.FlowMode == 3 ? ctlXonXoff : ctlNoFlowControl;
    std::string bytes = ComPort(cpSetBaudrate, BaudValue(static_cast<uint32_t>(std::max(s.Baudrate, 1))));
    bytes += ComPortByte(cpSetDatasize, static_cast<uint8_t>(s.DataBits));
    bytes += ComPortByte(cpSetParity, kParity[std::clamp(s.Parity, 0, 4)]);
    bytes += ComPortByte(cpSetStopsize, static_cast<uint8_t>(s.StopBits == 2 ? 2 : 1));
    bytes += ComPortByte(cpSetControl, flow);
    return SendAll(bytes, kNetConnectTimeoutMs);
  }

  int SetWriteTimeout(int) override { return Usable(); }

  int Write(const uint8_t* data, size_t size, int timeoutMs, size_t& written) override {
    written = 0;
    if (int error = Usable()) return error;
    const std::string bytes = address.kind == NetKind::Rfc2217
                                  ? telnet::Escape(data, size)
                                  : std::string(reinterpret_cast<const char*>(data), size);
    size_t sent = 0;
    int error = SendAll(bytes, timeoutMs, &sent);
    written = error == 0 ? size : std::min(size, sent);
    if (written > 0) {
      std::lock_guard<std::mutex> lock(mutex);
      txPending = true;
    }
    return error;
  }

  int Read(uint8_t* buffer, size_t size, size_t& got) override {
    got = 0;
    std::string replies;
    int error = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (fd < 0) return EBADF;
      replies = PumpLocked();
      got = std::min(size, rxQueue.size());
      std::memcpy(buffer, rxQueue.data(), got);
      rxQueue.erase(0, got);
      rxAnnounced.Taken(got);
      // Bytes already received are handed out even after the connection has gone.
      if (got == 0 && !lostText.empty()) error = lostError;
    }
    if (!replies.empty()) SendAll(replies, kNetConnectTimeoutMs);
    return error;
  }

  int QueueCounts(int& rxWaiting, int& txWaiting) override {
    rxWaiting = txWaiting = 0;
    std::string replies;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (fd < 0) return EBADF;
      replies = PumpLocked();
      rxWaiting = static_cast<int>(rxQueue.size());
      int unsent = 0;
      if (lostText.empty() && ::ioctl(fd, SIOCOUTQNSD, &unsent) == 0) txWaiting = unsent;
    }
    if (!replies.empty()) SendAll(replies, kNetConnectTimeoutMs);
    return 0;
  }

  int Purge(bool rx, bool tx) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (fd < 0) return EBADF;
      if (rx) {
        std::string replies = PumpLocked();  // what has come by now goes too
        rxQueue.clear();
        rxAnnounced.Dropped();
        (void)replies;  // answers to negotiation after the open are not needed
      }
      if (!lostText.empty()) return lostError;
    }
    if (address.kind != NetKind::Rfc2217 || (!rx && !tx)) return 0;
    // The server drops what it holds too: 1 its receive buffer, 2 its transmit buffer.
    return SendAll(telnet::ComPortByte(telnet::cpPurgeData, static_cast<uint8_t>(rx && tx ? 3 : rx ? 1 : 2)),
                   kNetConnectTimeoutMs);
  }

  int SetModemLine(int line, bool on) override {
    if (int error = Usable()) return error;
    if (address.kind != NetKind::Rfc2217 || (line != 0 && line != 1)) return 0;
    using namespace telnet;
    const uint8_t value = line == 1 ? (on ? ctlDtrOn : ctlDtrOff) : (on ? ctlRtsOn : ctlRtsOff);
    return SendAll(ComPortByte(cpSetControl, value), kNetConnectTimeoutMs);
  }

  int GetModemStatus(ModemStatus& status) override {
    status = {};
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0) return EBADF;
    status.Cts = modemBits & telnet::msCts;
    status.Dsr = modemBits & telnet::msDsr;
    status.Rlsd = modemBits & telnet::msCarrier;
    status.Ring = modemBits & telnet::msRing;
    return 0;
  }

  int SetEventMask(unsigned newMask) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0) return EBADF;
    mask = newMask;
    Wake();
    return 0;
  }

  int WaitEvent(unsigned& events, int maxWaitMs) override {
    events = 0;
    const int64_t deadline = maxWaitMs < 0 ? -1 : NowMs() + maxWaitMs;
    for (;;) {
      pollfd p[2] = {{wakePipe[0], POLLIN, 0}, {-1, POLLIN, 0}};
      int timeout = Remaining(deadline);
      std::string replies;
      int error = 0;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed || fd < 0) return 0;
        replies = PumpLocked();
        if (!lostText.empty() && !lostReported) {
          // The loss is reported once; the wait then lasts until the port is closed.
          lostReported = true;
          error = lostError;
        } else if (mask != 0) {
          events = FoundLocked();
          if (events == 0 && txPending) timeout = timeout < 0 ? kLookPeriodMs : std::min(timeout, kLookPeriodMs);
        }
        if (lostText.empty()) p[1].fd = fd;
      }
      if (!replies.empty()) SendAll(replies, kNetConnectTimeoutMs);
      if (error != 0 || events != 0) return error;
      int n = ::poll(p, p[1].fd >= 0 ? 2 : 1, timeout);
      if (n < 0 && errno != EINTR) return errno;
      if (p[0].revents & POLLIN) {
        char drain[64];
        while (::read(wakePipe[0], drain, sizeof drain) > 0) {
        }
        return 0;
      }
      if (n == 0 && Remaining(deadline) == 0) return 0;
    }
  }

private:
  // 0 while the port can be used; otherwise the error of a closed or lost port.
  int Usable() const {
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0) return EBADF;
    return lostText.empty() ? 0 : lostError;
  }

  int Connect(int64_t deadline, int& s) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(address.port);
    if (int rc = ::getaddrinfo(address.host.c_str(), service.c_str(), &hints, &list); rc != 0) {
      openFailure = address.host + ": " + (rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc));
      return ENXIO;
    }
    int error = ECONNREFUSED;
    for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
      s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (s < 0) {
        error = errno;
        continue;
      }
      error = 0;
      if (::connect(s, a->ai_addr, a->ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
          pollfd p{s, POLLOUT, 0};
          int n;
          while ((n = ::poll(&p, 1, Remaining(deadline))) < 0 && errno == EINTR) {
          }
          socklen_t len = sizeof error;
          if (n == 0)
            error = ETIMEDOUT;
          else if (n < 0 || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
            error = errno;
        }
      }
      if (error == 0) break;
      ::close(s);
      s = -1;
      if (Remaining(deadline) == 0) break;
    }
    ::freeaddrinfo(list);
    if (error != 0) return error;
    // Each byte goes at once (replies are a few bytes), and a dead connection is noticed.
    const int one = 1, idle = 2, interval = 1, count = 3, unacknowledged = kUnacknowledgedMs;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    ::setsockopt(s, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
    return 0;
  }

  // Offers binary data and asks for the COM port option, and waits for the server's answer.
  // What the board sends meanwhile (its greeting as the server opens its port) is kept.
  int Negotiate() {
    std::string ask;
    {
      std::lock_guard<std::mutex> lock(mutex);
      ask = negotiator.AskWill(telnet::OptBinary) + negotiator.AskDo(telnet::OptBinary) +
            negotiator.AskWill(telnet::OptSuppressGoAhead) + negotiator.AskDo(telnet::OptSuppressGoAhead) +
            negotiator.AskWill(telnet::OptComPort);
    }
    if (int error = SendAll(ask, kNetConnectTimeoutMs)) return error;
    const int64_t deadline = NowMs() + kNetNegotiationTimeoutMs;
    for (;;) {
      std::string replies;
      bool accepted = false, refused = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        replies = PumpLocked();
        accepted = negotiator.Ours(telnet::OptComPort);
        refused = negotiator.RefusedOurs(telnet::OptComPort);
        if (!lostText.empty()) {
          openFailure = "the server at " + address.HostPort() + " closed the connection (is another program using the port?)";
          return ECONNRESET;
        }
      }
      if (!replies.empty())
        if (int error = SendAll(replies, kNetConnectTimeoutMs)) return error;
      if (refused) {
        openFailure = "the server at " + address.HostPort() +
                      " does not offer RFC 2217 (COM-PORT-OPTION); a raw TCP port is tcp://" + address.HostPort();
        return EPROTONOSUPPORT;
      }
      if (accepted) break;
      int left = Remaining(deadline);
      if (left == 0) {
        openFailure = "the server at " + address.HostPort() +
                      " does not answer the telnet negotiation of RFC 2217; a raw TCP port is tcp://" +
                      address.HostPort();
        return ETIMEDOUT;
      }
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, left);
    }
    // The port starts with DTR and RTS dropped, as a port device does.
    return SendAll(telnet::ComPortByte(telnet::cpSetControl, telnet::ctlDtrOff) +
                       telnet::ComPortByte(telnet::cpSetControl, telnet::ctlRtsOff),
                   kNetConnectTimeoutMs);
  }

  void CloseSocket() {
    std::lock_guard<std::mutex> sendLock(sendMutex);
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0) return;
    closed = true;
    Wake();
    ::close(fd);
    fd = -1;
  }

  void Wake() {
    if (wakePipe[1] < 0) return;
    const char byte = 1;
    ssize_t n = ::write(wakePipe[1], &byte, 1);
    (void)n;
  }

  void MarkLostLocked(int error) {
    if (!lostText.empty()) return;
    lostError = error == 0 ? ECONNRESET : error;
    lostText = "the connection to " + address.HostPort() + " was lost";
  }

  // Takes in what the socket holds. The answers that the telnet commands among it need are
  // returned for sending once the lock is released.
  std::string PumpLocked() {
    std::string replies;
    if (fd < 0 || !lostText.empty()) return replies;
    uint8_t buffer[4096];
    for (;;) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        if (address.kind == NetKind::Raw) {
          rxQueue.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
          continue;
        }
        std::vector<telnet::Decoder::Command> commands;
        decoder.Feed(buffer, static_cast<size_t>(n), rxQueue, commands);
        for (const auto& command : commands) replies += Act(command);
        continue;
      }
      if (n == 0) {
        MarkLostLocked(ECONNRESET);  // the server closed the connection
      } else if (errno == EINTR) {
        continue;
      } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        MarkLostLocked(errno);
      }
      return replies;
    }
  }

  std::string Act(const telnet::Decoder::Command& command) {
    using namespace telnet;
    if (command.verb != SB) return negotiator.Receive(command.verb, command.option);
    if (command.option != OptComPort || command.payload.empty()) return {};
    const uint8_t what = static_cast<uint8_t>(command.payload[0]);
    if (what == cpServerOffset + cpNotifyModemstate && command.payload.size() >= 2) {
      const uint8_t bits = static_cast<uint8_t>(command.payload[1]);
      const uint8_t changed = bits ^ modemBits;
      if (changed & msCts) pendingEvents |= evCTS;
      if (changed & msDsr) pendingEvents |= evDSR;
      if (changed & msCarrier) pendingEvents |= evRLSD;
      if ((changed & msRing) && (bits & msRing)) pendingEvents |= evRing;
      modemBits = bits;
    }
    return {};
  }

  unsigned FoundLocked() {
    unsigned found = pendingEvents & mask;
    pendingEvents &= ~found;
    if ((mask & evRxChar) && rxAnnounced.Announce(rxQueue.size())) found |= evRxChar;
    if (txPending) {
      int unsent = 0;
      if (::ioctl(fd, SIOCOUTQNSD, &unsent) != 0 || unsent == 0) {
        txPending = false;
        if (mask & evTxEmpty) found |= evTxEmpty;
      }
    }
    return found;
  }

  // Sends all the bytes, waiting at most timeoutMs (-1: no limit) for room. A failure of the
  // connection marks it lost.
  int SendAll(const std::string& bytes, int timeoutMs, size_t* sentOut = nullptr) {
    std::lock_guard<std::mutex> sendLock(sendMutex);
    const int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
    size_t sent = 0;
    int error = 0;
    int s;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (fd < 0) return EBADF;
      if (!lostText.empty()) return lostError;
      s = fd;  // stays open while sendMutex is held
    }
    while (sent < bytes.size()) {
      ssize_t n = ::send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        error = errno;
        std::lock_guard<std::mutex> lock(mutex);
        MarkLostLocked(error);
        error = lostError;
        break;
      }
      int left = Remaining(deadline);
      if (left == 0) {
        error = ETIMEDOUT;
        break;
      }
      pollfd p{s, POLLOUT, 0};
      if (::poll(&p, 1, left) < 0 && errno != EINTR) {
        error = errno;
        break;
      }
    }
    if (sentOut) *sentOut = sent;
    return error;
  }

  const std::string name;
  NetAddress address;
  bool valid = false;
  std::string parseError;
  std::string openFailure;  // why the last open failed, when the error number alone does not say
  int wakePipe[2] = {-1, -1};

  std::mutex sendMutex;       // one sender at a time; held while fd is used for sending
  mutable std::mutex mutex;   // everything below
  int fd = -1;
  bool closed = true;
  unsigned mask = 0;
  std::string rxQueue;
  RxAnnounce rxAnnounced;
  bool txPending = false;
  unsigned pendingEvents = 0;  // modem line changes not yet reported
  uint8_t modemBits = 0;
  std::string lostText;
  int lostError = 0;
  bool lostReported = false;
  telnet::Decoder decoder;
  telnet::Negotiator negotiator{{}, {}};
};

}  // namespace

std::string NetAddress::HostPort() const {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string NetAddress::Text() const { return std::string(kKinds[kind == NetKind::Rfc2217]) + HostPort(); }

bool IsNetworkPortName(const std::string& name) {
  for (const char* kind : kKinds)
    if (StartsWithNoCase(name, kind)) return true;
  return false;
}

bool ParseNetAddress(const std::string& name, NetAddress& address, std::string& error) {
  address = NetAddress{};
  std::string rest;
  if (StartsWithNoCase(name, kKinds[0])) {
    address.kind = NetKind::Raw;
    rest = name.substr(std::strlen(kKinds[0]));
  } else if (StartsWithNoCase(name, kKinds[1])) {
    address.kind = NetKind::Rfc2217;
    rest = name.substr(std::strlen(kKinds[1]));
  } else {
    error = "not a network port (rfc2217://HOST:PORT or tcp://HOST:PORT)";
    return false;
  }
  auto bad = [&](const std::string& why) {
    error = why + " (the form is " + std::string(kKinds[address.kind == NetKind::Rfc2217]) + "HOST:PORT)";
    return false;
  };
  size_t colon;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) return bad("the IPv6 address has no closing bracket");
    address.host = rest.substr(1, close - 1);
    if (close + 1 >= rest.size() || rest[close + 1] != ':') return bad("no port after the address");
    colon = close + 1;
  } else {
    colon = rest.rfind(':');
    if (colon == std::string::npos) return bad("no port");
    address.host = rest.substr(0, colon);
    if (address.host.find(':') != std::string::npos) return bad("an IPv6 address goes in brackets");
  }
  if (address.host.empty()) return bad("no host");
  for (char c : address.host)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '@') return bad("not a host name");
  const std::string port = rest.substr(colon + 1);
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return bad("the port is not a number");
  address.port = std::stoi(port);
  if (address.port < 1 || address.port > 65535) return bad("the port lies outside 1-65535");
  return true;
}

std::unique_ptr<PortDevice> CreateNetPortDevice(const std::string& name) { return std::make_unique<NetPortDevice>(name); }
