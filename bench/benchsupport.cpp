/*
 * Supplies the benchmarks with scratch folders, HEX images to measure on, and child processes to
 * time. The public HEX builders share one generator of data records, repeat or extend its text,
 * and append the end record themselves. Timed runs and background programs are started by the same
 * spawn routine; the first waits for the child at once, the second in its destructor. The memory
 * measurement is a normal run with a helper program in front, its result handed back through a
 * temporary file. Most failures come back as false or -1, but a folder that cannot be made throws.
 */
#include "benchsupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace bench {

TModalResult SilentPrompts::MessageDlg(const std::string& text, TMsgDlgType, TMsgDlgButtons) {
  std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
  return mrOk;
}

// The steady clock does not jump when the system time is set, so only differences between two
// calls mean anything.
int64_t NowNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

Folder::Folder(const std::string& parent) {
  const std::string base = parent.empty() ? std::filesystem::temp_directory_path().string() : parent;
  std::string tmpl = base + "/korvanta-bench-XXXXXX";
  // mkdtemp replaces the X's in place, so afterwards tmpl holds the real name.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder in " + base);
  path = tmpl + "/";
}

Folder::~Folder() {
  // With an error code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::string TakeDirOption(int& argc, char** argv) {
  std::string dir;
  // Arguments that stay are shifted down over the removed ones: "prog --dir=/x --foo" becomes
  // "prog --foo" with argc 2. When --dir= is repeated, the last one wins.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dir=", 6) == 0)
      dir = argv[i] + 6;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return dir;
}

std::string ProgramDir() {
  const std::string dir = ExecutableDir();
  return dir.empty() ? std::string("./") : dir;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; it also flushes, so a
  // full disk may only show here.
  return std::fclose(f) == 0 && ok;
}

bool CopyFile(const std::string& from, const std::string& to, bool executable) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  size_t n;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
  std::fclose(in);
  if (out && std::fclose(out) != 0) ok = false;
  // fopen creates files without execute permission, so a copied program needs the chmod before it
  // can be started.
  return ok && (!executable || ::chmod(to.c_str(), 0755) == 0);
}

// ---- HEX files ------------------------------------------------------------------------------

namespace {

std::string Record(int type, int address, const std::vector<int>& data) {
  static const char* digits = "0123456789ABCDEF";
  std::string line = ":";
  int sum = 0;
  auto put = [&](int byte) {
    byte &= 0xFF;
    line += digits[byte >> 4];
    line += digits[byte & 15];
    sum += byte;
  };
  put(static_cast<int>(data.size()));
  put(address >> 8);
  put(address);
  put(type);
  for (int b : data) put(b);
  // The checksum brings the sum of all bytes to 0 modulo 256. For type 4 with data 00 20 the sum
  // is 2+4+32 = 38, so it is 218, or DA. The outer modulo turns 256 into 0 when the sum is already
  // a multiple.
  put((256 - sum % 256) % 256);
  return line + "\r\n";
}

// The data records of the full image (without the end record).
std::string FullImageRecords() {
  uint32_t seed = 18;  // a fixed sequence: every run measures the same file
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    return static_cast<int>(seed >> 24);
  };
  std::string text = Record(4, 0, {0x00, 0x00});
  for (int a = 0; a < 0x10000; a += 16) {
    std::vector<int> bytes;
    for (int i = 0; i < 16; ++i) bytes.push_back(next());
    text += Record(0, a, bytes);
  }
  // A type 4 record sets the upper 16 address bits for the records after it, so 0x0020 moves
  // offset 0 to 0x200000 and each region counts from 0 again.
  text += Record(4, 0, {0x00, 0x20});
  text += Record(0, 0, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
  text += Record(4, 0, {0x00, 0x30});
  // The 18F4620's erased fuse words, low byte first, but for the oscillator (HS rather than
  // RCIO6): a run with every fuse at its erased value would first ask whether to edit them.
  text += Record(0, 0, {0x00, 0x02, 0x1F, 0x1F, 0x00, 0x83, 0x85, 0x00, 0x0F, 0xC0, 0x0F, 0xE0, 0x0F, 0x40});
  text += Record(4, 0, {0x00, 0xF0});
  for (int a = 0; a < 0x400; a += 16) {
    std::vector<int> bytes;
    for (int i = 0; i < 16; ++i) bytes.push_back(next());
    text += Record(0, a, bytes);
  }
  return text;
}

const std::string kEnd = ":00000001FF\r\n";

}  // namespace

std::string FullImageHex() { return FullImageRecords() + kEnd; }

std::string TenfoldHex() {
  const std::string records = FullImageRecords();
  std::string text;
  // Each repeat opens with its own type 4 record for address 0, so it lands on the same addresses
  // as the one before. The end record must come only once, after the last.
  for (int i = 0; i < 10; ++i) text += records;
  return text + kEnd;
}

std::string EveryRecordTypeHex() {
  std::string text = FullImageRecords();
  // After the first extended linear address: an extended segment address of 0.
  const size_t second = text.find("\r\n") + 2;
  text.insert(second, Record(2, 0, {0x00, 0x00}));
  text += Record(3, 0, {0x00, 0x00, 0x00, 0x00});
  text += Record(5, 0, {0x00, 0x00, 0x00, 0x00});
  return text + kEnd;
}

// ---- Programs -------------------------------------------------------------------------------

namespace {

// The pointers lead into the given strings, which must stay alive and unchanged while the array is
// used. The closing null marks the end for the spawn call.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& output) {
  std::vector<std::string> argv = args;
  std::vector<std::string> envp;
  for (char** e = environ; *e; ++e) envp.emplace_back(*e);
  envp.insert(envp.end(), env.begin(), env.end());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string out = output.empty() ? std::string("/dev/null") : output;
  // O_APPEND without truncation means that runs given the same output file add to it.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The actions run in this order in the child: descriptor 1 must be open before 2 is made a copy
  // of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  std::vector<char*> cargv = CStrings(argv), cenv = CStrings(envp);
  if (posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

Run RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output) {
  Run run;
  // The clock starts before the spawn, so the wall time includes creating the process.
  const int64_t start = NowNs();
  const pid_t pid = Start(argv, env, output);
  if (pid < 0) return run;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  run.wallNs = NowNs() - start;
  // A program ended by a signal also gives -1, but with its wall time set; one that never started
  // leaves wallNs at 0.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

long PeakRssKb(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::string name = std::filesystem::temp_directory_path().string() + "/korvanta-bench-rss-XXXXXX";
  // mkstemp creates the file to reserve a unique name; the helper then opens it by that name.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  ::close(fd);
  std::vector<std::string> args = {ProgramDir() + "bench_peak_rss", name};
  args.insert(args.end(), argv.begin(), argv.end());
  long kb = -1;
  std::string text;
  // The helper exits with the measured program's own status, so a program that fails yields -1
  // even if a figure was written.
  if (RunProgram(args, env).status == 0 && ReadFileBytes(name, text)) kb = std::atol(text.c_str());
  ::unlink(name.c_str());
  return kb;
}

Background::Background(const std::vector<std::string>& argv, const std::string& output) : pid(Start(argv, {}, output)) {}

Background::~Background() {
  // Without this check a failed start would call kill with -1, which signals every process the
  // user may signal.
  if (pid < 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

bool WaitForPath(const std::string& path, int ms) {
  // The limit counts the sleeps, not the clock: 5000 ms allows 1000 looks 5 ms apart. With ms at 0
  // or below the path is not looked at.
  for (int waited = 0; waited < ms; waited += 5) {
    if (::access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Sorts its own copy, so the caller's order is kept. For 4, 1, 3, 2 it averages the middle values
// 2 and 3 to 2.5; an empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
