#include "netboard.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>


namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

}  // namespace

int FreeTcpPort() {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

bool WaitForListener(int port, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port);
    const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (up) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

NetBoard::NetBoard(const std::string& kind, const std::vector<std::string>& options, const std::string& outputFile,
                   int wanted)
    : process([&] {
        std::vector<std::string> args{"--listen", kind + ":" + std::to_string(wanted)};
        args.insert(args.end(), options.begin(), options.end());
        return args;
      }(),
              outputFile) {
  if (!process.WaitForOutput("listening on ", 5000)) return;
  std::smatch m;
  const std::string out = process.Output();
  static const std::regex listening("listening on ((rfc2217|tcp)://127\\.0\\.0\\.1:([0-9]+))");
  if (!std::regex_search(out, m, listening)) return;
  address = m[1];
  port = std::stoi(m[3]);
}

void NetBoard::Command(const std::string& line) {
  const std::string text = line + "\n";
  ssize_t n = ::write(process.input, text.data(), text.size());
  (void)n;
}

std::string Ser2netPath() {
  for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"})
    if (::access(path, X_OK) == 0) return path;
  return "";
}

Ser2net::Ser2net(const std::string& dir, const std::string& kind, const std::string& connector) {
  const std::string program = Ser2netPath();
  if (program.empty()) return;
  const int port = FreeTcpPort();
  const std::string accepter = (kind == "rfc2217" ? "telnet(rfc2217),tcp,127.0.0.1," : "tcp,127.0.0.1,") + std::to_string(port);
  const std::string config = dir + "ser2net.yaml";
  std::ofstream(config) << "%YAML 1.1\n---\nconnection: &board\n  accepter: " << accepter << "\n  connector: " << connector
                         << "\n  options:\n    kickolduser: true\n    chardelay: false\n";
  // -n: in the foreground (its process is this one); -u: no UUCP lock files.
  process = std::make_unique<BoardProcess>(
      std::vector<std::string>{"-n", "-u", "-c", config, "-P", dir + "ser2net.pid"}, dir + "ser2net.out", program);
  started = process->pid > 0 && WaitForListener(port, 5000);
  address = (kind == "rfc2217" ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:") + std::to_string(port);
}
