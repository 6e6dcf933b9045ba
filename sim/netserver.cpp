#include "netserver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

std::string LineText(uint32_t baud, uint8_t dataSize, uint8_t parity, uint8_t stopSize) {
  static const char kParity[] = "?NOEMS";
  return std::to_string(baud) + " " + std::to_string(dataSize) + kParity[parity <= 5 ? parity : 0] +
         (stopSize == 3 ? "1.5" : std::to_string(stopSize));
}

}  // namespace

NetBoardServer::NetBoardServer(std::unique_ptr<SimBoard> b, NetKind kind)
    : board(std::move(b)), commands(*board), kind(kind) {
  startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // No one is connected yet: the reset line is dropped (rfc2217), or the board is held (tcp).
  if (kind == NetKind::Rfc2217)
    SetResetLine(NowUs());
  else
    board->SetResetHeld(true, NowUs());
}

NetBoardServer::~NetBoardServer() {
  if (client >= 0) ::close(client);
  if (listener >= 0) ::close(listener);
}

int64_t NetBoardServer::NowUs() const {
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return (ns - startNs) / 1000;
}

bool NetBoardServer::Listen(const std::string& listenHost, int listenPort, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(listenPort);
  if (int rc = ::getaddrinfo(listenHost.c_str(), service.c_str(), &hints, &list); rc != 0) {
    error = listenHost + ": " + ::gai_strerror(rc);
    return false;
  }
  int lastError = EADDRNOTAVAIL;
  for (addrinfo* a = list; a && listener < 0; a = a->ai_next) {
    int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (s < 0) {
      lastError = errno;
      continue;
    }
    const int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(s, a->ai_addr, a->ai_addrlen) != 0 || ::listen(s, 4) != 0) {
      lastError = errno;
      ::close(s);
      continue;
    }
    listener = s;
  }
  ::freeaddrinfo(list);
  if (listener < 0) {
    error = "cannot listen on " + listenHost + ":" + service + ": " + std::strerror(lastError);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &len);
  port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  host = listenHost;
  return true;
}

std::string NetBoardServer::Address() const {
  NetAddress a;
  a.kind = kind;
  a.host = host;
  a.port = port;
  return a.Text();
}

void NetBoardServer::Note(std::FILE* out, const std::string& text) {
  if (!out) return;
  std::fprintf(out, "korvanta-board: %s\n", text.c_str());
  std::fflush(out);
}

void NetBoardServer::Accept(std::FILE* out) {
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  int s = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s < 0) return;
  if (client >= 0) {
    ::close(s);  // as a serial port, the board has one user at a time
    Note(out, "a second connection was refused: the port is in use");
    return;
  }
  client = s;
  const int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  pending.clear();
  const int64_t now = NowUs();
  if (kind == NetKind::Rfc2217) {
    using namespace telnet;
    decoder = Decoder();
    negotiator = Negotiator({OptBinary, OptSuppressGoAhead}, {OptBinary, OptSuppressGoAhead, OptComPort});
    baud = 19200;
    dataSize = 8;
    parity = 1;
    stopSize = 1;
    flow = ctlNoFlowControl;
    dtr = rts = suspended = false;
    lineShown = LineText(baud, dataSize, parity, stopSize);
    pending = negotiator.AskDo(OptComPort) + negotiator.AskWill(OptBinary) + negotiator.AskDo(OptBinary) +
              negotiator.AskWill(OptSuppressGoAhead) + negotiator.AskDo(OptSuppressGoAhead);
    Note(out, "connected (RFC 2217), the board's reset follows DTR");
  } else {
    releasePending = true;
    releaseAt = now + kGreetDelayUs;
    Note(out, "connected, the board greets");
  }
}

void NetBoardServer::Disconnect(std::FILE* out, const std::string& why) {
  if (client < 0) return;
  ::close(client);
  client = -1;
  pending.clear();
  releasePending = false;
  const int64_t now = NowUs();
  if (kind == NetKind::Rfc2217) {
    dtr = false;
    SetResetLine(now);  // a closed port drops its modem lines
  } else {
    board->SetResetHeld(true, now);
  }
  board->SaveState();
  Note(out, why + (kind == NetKind::Rfc2217 ? ", DTR dropped" : ", the board is held in reset"));
}

void NetBoardServer::FromClient(const uint8_t* bytes, size_t size, std::FILE* out) {
  const int64_t now = NowUs();
  if (kind == NetKind::Raw) {
    board->HostBytes(bytes, size, now);
    return;
  }
  std::string data;
  std::vector<telnet::Decoder::Command> received;
  decoder.Feed(bytes, size, data, received);
  // Bytes at another speed or frame reach the board as noise it does not take for a command.
  if (!data.empty() && baud == 19200 && dataSize == 8 && parity == 1 && stopSize == 1)
    board->HostBytes(reinterpret_cast<const uint8_t*>(data.data()), data.size(), now);
  for (const auto& command : received) {
    if (command.verb != telnet::SB)
      pending += negotiator.Receive(command.verb, command.option);
    else if (command.option == telnet::OptComPort && !command.payload.empty())
      ComPortCommand(command.payload, out);
  }
}

void NetBoardServer::ComPortCommand(const std::string& payload, std::FILE* out) {
  using namespace telnet;
  const uint8_t what = static_cast<uint8_t>(payload[0]);
  const std::string value = payload.substr(1);
  const uint8_t v = value.empty() ? 0 : static_cast<uint8_t>(value[0]);
  const int64_t now = NowUs();
  auto answer = [&](const std::string& text) { pending += ComPort(static_cast<uint8_t>(what + cpServerOffset), text); };
  auto answerByte = [&](uint8_t b) { answer(std::string(1, static_cast<char>(b))); };
  switch (what) {
    case cpSignature: answer(value.empty() ? std::string("korvanta-board") : value); break;
    case cpSetBaudrate:
      if (BaudOf(value) != 0) baud = BaudOf(value);
      answer(BaudValue(baud));
      break;
    case cpSetDatasize:
      if (v >= 5 && v <= 8) dataSize = v;
      answerByte(dataSize);
      break;
    case cpSetParity:
      if (v >= 1 && v <= 5) parity = v;
      answerByte(parity);
      break;
    case cpSetStopsize:
      if (v >= 1 && v <= 3) stopSize = v;
      answerByte(stopSize);
      break;
    case cpSetControl:
      switch (v) {
        case 0: answerByte(flow); break;
        case ctlNoFlowControl:
        case ctlXonXoff:
        case ctlHardwareFlow:
          flow = v;
          answerByte(v);
          break;
        case ctlDtrRequest: answerByte(dtr ? ctlDtrOn : ctlDtrOff); break;
        case ctlDtrOn:
        case ctlDtrOff:
          dtr = v == ctlDtrOn;
          SetResetLine(now);
          answerByte(v);
          break;
        case ctlRtsRequest: answerByte(rts ? ctlRtsOn : ctlRtsOff); break;
        case ctlRtsOn:
        case ctlRtsOff:
          rts = v == ctlRtsOn;  // not wired on the board
          answerByte(v);
          break;
        default: answerByte(v); break;
      }
      break;
    case cpFlowSuspend: suspended = true; break;
    case cpFlowResume: suspended = false; break;
    case cpSetLinestateMask:
    case cpSetModemstateMask: answerByte(v); break;
    case cpPurgeData:
      // 1: what the board sent and the client has not had; 2: what the client sent and the
      // board has not had yet.
      if (v == 1 || v == 3) pending.clear();
      if (v == 2 || v == 3) board->DropHostBytesInFlight(now);
      answerByte(v);
      break;
    default: break;
  }
  const std::string line = LineText(baud, dataSize, parity, stopSize);
  if (line != lineShown) {
    lineShown = line;
    Note(out, "the line is set to " + line + (line == "19200 8N1" ? "" : ": the board runs at 19200 8N1 and hears nothing"));
  }
}

// A reset takes hold at once; the board comes out of it a moment later, as a board's supply
// and oscillator take a moment (so that a DTR raised and dropped again at once, as a port is
// opened and the reset pulse begins, is no reset of its own, whatever the timing).
void NetBoardServer::SetResetLine(int64_t now) {
  if (dtr != board->RunsWithDtrRaised()) {
    releasePending = false;
    board->SetResetHeld(true, now);
  } else if (board->ResetHeld() && !releasePending) {
    releasePending = true;
    releaseAt = now + kReleaseDelayUs;
  }
}

void NetBoardServer::Flush(std::FILE* out) {
  while (client >= 0 && !pending.empty() && !suspended) {
    ssize_t n = ::send(client, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      pending.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    Disconnect(out, std::string("the connection failed (") + std::strerror(errno) + ")");
  }
}

void NetBoardServer::Run(const std::atomic<bool>& stop, int wakeFd, int commandFd, std::FILE* out) {
  std::string typed;  // a partial command line
  bool quit = false;
  while (!stop && !quit) {
    const int64_t now = NowUs();
    if (releasePending && now >= releaseAt) {
      releasePending = false;
      board->SetResetHeld(false, releaseAt);
    }
    board->Run(now);
    const std::string replies = board->TakeReplies(now);
    if (client >= 0) pending += kind == NetKind::Rfc2217 ? telnet::Escape(replies) : replies;
    Flush(out);

    std::vector<pollfd> fds;
    if (wakeFd >= 0) fds.push_back({wakeFd, POLLIN, 0});
    if (commandFd >= 0) fds.push_back({commandFd, POLLIN, 0});
    fds.push_back({listener, POLLIN, 0});
    if (client >= 0) fds.push_back({client, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0});
    // Sleep until the next reply byte is due, to the microsecond.
    int64_t timeoutUs = 1000000;
    int64_t next = board->NextEventUs(now);
    if (releasePending) next = std::min(next, releaseAt);
    if (next != SimBoard::kNever) timeoutUs = std::clamp<int64_t>(next - now, 0, timeoutUs);
    const timespec timeout{static_cast<time_t>(timeoutUs / 1000000), static_cast<long>(timeoutUs % 1000000) * 1000};
    if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR) break;

    for (const pollfd& f : fds) {
      if (!(f.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (f.fd == wakeFd) return;
      if (f.fd == listener) {
        Accept(out);
      } else if (f.fd == client && client >= 0) {
        uint8_t buffer[4096];
        ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
          FromClient(buffer, static_cast<size_t>(n), out);
        else if (n == 0)
          Disconnect(out, "the client closed the connection");
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
          Disconnect(out, std::string("the connection failed (") + std::strerror(errno) + ")");
      } else if (f.fd == commandFd) {
        char buffer[1024];
        ssize_t n = ::read(commandFd, buffer, sizeof buffer);
        if (n <= 0) {
          commandFd = -1;  // end of input: serve on without commands
          continue;
        }
        typed.append(buffer, static_cast<size_t>(n));
        size_t nl;
        while ((nl = typed.find('\n')) != std::string::npos) {
          const std::string answer =
              commands.Run(typed.substr(0, nl), NowUs(), client >= 0 ? "connected" : "not connected", quit);
          if (!answer.empty()) Note(out, answer);
          typed.erase(0, nl + 1);
        }
      }
    }
  }
}
