// Whole programs, timed from their start to their end as a person waits for them, each next to
// its peer in the same run (Google Benchmark with the wall time of each run):
//
//   hex       korvanta-cli hex --chip 18F4620 FILE -o OUT, and srec_cat and objcopy on the same
//             FILE (the full image, the same records ten times over, every record type)
//   read      korvanta-cli read of a full 18F4620 on the instant simulated board; the peer is
//             the design's fixed wait (the 1000 ms reset pulse)
//   quiet     the program's /Q programming run of the full image on the instant board; the
//             peer is the fixed waits (the reset pulse and the 1000 ms before a quiet run)
//   realtime  korvanta-cli read over a pseudo-terminal from korvanta-board with the timing of
//             real hardware; the peer is the wire time of the bytes exchanged at 19200 baud
//   network   the same of an 18F452 over ser2net in RFC 2217 mode and korvanta-board --listen,
//             next to the pty and the wire time
//   gui       the program's window up to its first idle event (offscreen), and a bare Qt
//             window of the same size
// Peak resident sets are counters of each run. A summary of medians follows the table.
//
//   bench_process [--dir=FOLDER] [Google Benchmark's options]
//
// --dir: where the files and programs' folders go (default $TMPDIR). The HEX files are written
// safely (flushed to the disk) by korvanta-cli, not by srec_cat or objcopy: on a tmpfs the
// comparison is of the work alone.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "benchsupport.h"

namespace {

constexpr double kResetPulseMs = 1000;
constexpr double kQuietWaitMs = 1000;
constexpr double kByteUs = 1e6 * 10 / 19200;  // 8N1 at 19200 baud

struct Context {
  explicit Context(const std::string& parent) : work(parent), bin(bench::ProgramDir()) {
    bench::WriteFile(work.File("full.hex"), bench::FullImageHex());
    bench::WriteFile(work.File("tenfold.hex"), bench::TenfoldHex());
    bench::WriteFile(work.File("types.hex"), bench::EveryRecordTypeHex());
    // The program as an IDE starts it: a folder of its own, where it keeps pro.dat.
    ::mkdir(work.File("program").c_str(), 0755);
    bench::CopyFile(bin + "korvanta", work.File("program/korvanta"), true);
    bench::CopyFile(bin + "chipinfo.cid", work.File("program/chipinfo.cid"));
    bench::CopyFile(bin + "korvanta.hlp", work.File("program/korvanta.hlp"));
    ::mkdir(work.File("runtime").c_str(), 0700);
    qtEnv = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + work.File("runtime")};
  }
  std::string Cli() const { return bin + "korvanta-cli"; }
  std::string FullState() const { return work.File("full.state"); }

  bench::Folder work;
  std::string bin;
  std::vector<std::string> qtEnv;
  std::map<std::string, std::vector<double>> wallMs;  // every run of a benchmark
  std::map<std::string, double> extra;
  std::map<std::string, double> peakMb;  // the peak resident set of one run
};
std::unique_ptr<Context> ctx;

// Runs the program once per iteration and reports its wall time.
bool Time(benchmark::State& state, const std::string& name, const std::vector<std::string>& argv,
          const std::vector<std::string>& env = {}) {
  for (auto _ : state) {
    const bench::Run run = bench::RunProgram(argv, env);
    if (run.status != 0) {
      state.SkipWithError((argv[0] + " failed (status " + std::to_string(run.status) + ")").c_str());
      return false;
    }
    state.SetIterationTime(run.wallNs / 1e9);
    ctx->wallMs[name].push_back(run.wallNs / 1e6);
  }
  // The memory, from one run more outside the timing.
  double& rss = ctx->peakMb[name];
  if (rss == 0) rss = bench::PeakRssKb(argv, env) / 1024.0;
  state.counters["peak_rss_MB"] = rss;
  return true;
}

const char* const kFiles[] = {"full.hex", "tenfold.hex", "types.hex"};

void BM_KorvantaCliHex(benchmark::State& state) {
  const std::string file = kFiles[state.range(0)];
  Time(state, "korvanta-cli hex " + file,
       {ctx->Cli(), "hex", "--chip", "18F4620", ctx->work.File(file), "-o", ctx->work.File("cli-out.hex")});
}
void BM_SrecCat(benchmark::State& state) {
  const std::string file = kFiles[state.range(0)];
  // Repeated records hold the same values: srec_cat is told so, rather than warning of each.
  Time(state, "srec_cat " + file,
       {"srec_cat", "-redundant-bytes=ignore", ctx->work.File(file), "-intel", "-o", ctx->work.File("srec-out.hex"),
        "-intel"});
}
void BM_Objcopy(benchmark::State& state) {
  const std::string file = kFiles[state.range(0)];
  Time(state, "objcopy " + file,
       {"objcopy", "-I", "ihex", "-O", "ihex", ctx->work.File(file), ctx->work.File("objcopy-out.hex")});
}
// How long each runs is left to --benchmark_min_time (the smoke run's is short).
BENCHMARK(BM_KorvantaCliHex)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SrecCat)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Objcopy)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

// A full chip for the reads: the quiet run programs the full image into the state file once.
bool MakeFullChip() {
  static int made = -1;
  if (made < 0) {
    ::unlink(ctx->FullState().c_str());
    std::vector<std::string> env = ctx->qtEnv;
    env.push_back("KORVANTA_COM1=sim:chip=18F4620,timing=instant,state=" + ctx->FullState());
    made = bench::RunProgram({ctx->work.File("program/korvanta"), ctx->work.File("full.hex"), "18F4620", "/F", "/Q", "1"}, env)
                   .status == 0;
  }
  return made == 1;
}

void BM_InstantRead(benchmark::State& state) {
  if (!MakeFullChip()) return state.SkipWithError("the full chip could not be programmed");
  if (Time(state, "read (instant board)",
           {ctx->Cli(), "read", "-q", "--chip", "18F4620", "--port",
            "sim:chip=18F4620,timing=instant,state=" + ctx->FullState(), "-o", ctx->work.File("read.hex")}))
    state.counters["fixed_ms"] = kResetPulseMs;
}
BENCHMARK(BM_InstantRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_QuietRun(benchmark::State& state) {
  std::vector<std::string> env = ctx->qtEnv;
  env.push_back("KORVANTA_COM1=sim:chip=18F4620,timing=instant");  // a fresh chip every run
  ::unlink(ctx->work.File("program/pro.dat").c_str());
  if (Time(state, "quiet run (instant board)",
           {ctx->work.File("program/korvanta"), ctx->work.File("full.hex"), "18F4620", "/F", "/Q", "1"}, env))
    state.counters["fixed_ms"] = kResetPulseMs + kQuietWaitMs;
}
BENCHMARK(BM_QuietRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The read in the trace log: from the first byte sent after the greeting to the last byte
// received, and the bytes exchanged meanwhile.
bool ReadSpan(const std::string& log, double& spanMs, long& bytes) {
  std::istringstream in(log);
  std::string line;
  bool greeted = false;
  double first = -1, last = -1;
  bytes = 0;
  auto ms = [](const std::string& l) {
    int h = 0, m = 0;
    double s = 0;
    std::sscanf(l.c_str(), "%d:%d:%lf", &h, &m, &s);
    return ((h * 60.0 + m) * 60.0 + s) * 1000.0;
  };
  while (std::getline(in, line)) {
    if (line.find("board connected") != std::string::npos) greeted = true;
    if (line.size() < 16) continue;
    const bool tx = line.compare(12, 4, " tx ") == 0, rx = line.compare(12, 4, " rx ") == 0;
    if (!greeted || !(tx || rx)) continue;
    if (tx && first < 0) first = ms(line);
    if (first < 0) continue;
    bytes += static_cast<long>((line.size() - 15) / 3);  // " xx" a byte
    if (rx) last = ms(line);
  }
  spanMs = last - first;
  return first >= 0 && last > first;
}

void BM_RealTimeRead(benchmark::State& state) {
  if (!MakeFullChip()) return state.SkipWithError("the full chip could not be programmed");
  const std::string link = ctx->work.File("com1"), log = ctx->work.File("realtime.log");
  bench::Background board({ctx->bin + "korvanta-board", link, "chip=18F4620", "timing=real", "state=" + ctx->FullState()},
                          ctx->work.File("board.out"));
  if (!bench::WaitForPath(link, 5000)) return state.SkipWithError("korvanta-board did not start");
  for (auto _ : state) {
    ::unlink(log.c_str());
    const bench::Run run = bench::RunProgram(
        {ctx->Cli(), "read", "-q", "--chip", "18F4620", "--port", link, "--log", log, "-o", ctx->work.File("rt.hex")});
    std::string text;
    double spanMs = 0;
    long bytes = 0;
    if (run.status != 0 || !ReadFileBytes(log, text) || !ReadSpan(text, spanMs, bytes))
      return state.SkipWithError("the read over the pseudo-terminal failed");
    const double wireMs = bytes * kByteUs / 1000;
    state.SetIterationTime(spanMs / 1000);
    state.counters["wire_ms"] = wireMs;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["over_wire_pct"] = (spanMs - wireMs) / wireMs * 100;
    ctx->wallMs["read over a pty (real timing)"].push_back(spanMs);
    ctx->extra["wire time of the read (ms)"] = wireMs;
  }
}
BENCHMARK(BM_RealTimeRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A TCP port of 127.0.0.1 nothing listens on now; and waiting until something does.
int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}
bool WaitForListener(int port, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (up) return true;
    ::usleep(10000);
  }
  return false;
}

// A full read of an 18F452 with the timing of real hardware over a network port on loopback,
// timed as the real-time read above, next to its peer, the same read over the pseudo-terminal:
// 0 the pty itself, 1 ser2net in RFC 2217 mode serving the pty (chardelay off, as the README
// configures it), 2 ser2net with its default chardelay, 3 korvanta-board --listen rfc2217.
void BM_NetworkRead(benchmark::State& state) {
  static const char* const kNames[] = {"18F452 read over a pty", "18F452 read over ser2net (RFC 2217)",
                                       "18F452 read over ser2net, default chardelay",
                                       "18F452 read over korvanta-board --listen rfc2217"};
  const int kind = static_cast<int>(state.range(0));
  const std::string link = ctx->work.File("com452"), log = ctx->work.File("net.log");
  const std::vector<std::string> options = {"chip=18F452", "timing=real"};
  std::unique_ptr<bench::Background> board, server;
  std::string port = link;
  if (kind == 3) {
    const int tcp = FreePort();
    std::vector<std::string> argv = {ctx->bin + "korvanta-board", "--listen", "rfc2217:" + std::to_string(tcp)};
    argv.insert(argv.end(), options.begin(), options.end());
    board = std::make_unique<bench::Background>(argv, ctx->work.File("board.out"));
    if (!WaitForListener(tcp, 5000)) return state.SkipWithError("korvanta-board --listen did not start");
    port = "rfc2217://127.0.0.1:" + std::to_string(tcp);
  } else {
    std::vector<std::string> argv = {ctx->bin + "korvanta-board", link};
    argv.insert(argv.end(), options.begin(), options.end());
    board = std::make_unique<bench::Background>(argv, ctx->work.File("board.out"));
    if (!bench::WaitForPath(link, 5000)) return state.SkipWithError("korvanta-board did not start");
  }
  if (kind == 1 || kind == 2) {
    const int tcp = FreePort();
    const std::string config = ctx->work.File("ser2net.yaml");
    bench::WriteFile(config, "%YAML 1.1\n---\nconnection: &board\n  accepter: telnet(rfc2217),tcp,127.0.0.1," +
                                 std::to_string(tcp) + "\n  connector: serialdev," + link + ",19200n81,local\n" +
                                 (kind == 1 ? "  options:\n    chardelay: false\n" : ""));
    server = std::make_unique<bench::Background>(
        std::vector<std::string>{"/usr/sbin/ser2net", "-n", "-u", "-c", config, "-P", ctx->work.File("ser2net.pid")},
        ctx->work.File("ser2net.out"));
    if (!WaitForListener(tcp, 5000)) return state.SkipWithError("ser2net did not start (apt-get install ser2net)");
    port = "rfc2217://127.0.0.1:" + std::to_string(tcp);
  }
  for (auto _ : state) {
    ::unlink(log.c_str());
    const bench::Run run =
        bench::RunProgram({ctx->Cli(), "read", "-q", "--chip", "18F452", "--port", port, "--log", log, "-o", ctx->work.File("net.hex")});
    std::string text;
    double spanMs = 0;
    long bytes = 0;
    if (run.status != 0 || !ReadFileBytes(log, text) || !ReadSpan(text, spanMs, bytes))
      return state.SkipWithError("the read failed");
    const double wireMs = bytes * kByteUs / 1000;
    state.SetIterationTime(spanMs / 1000);
    state.counters["wire_ms"] = wireMs;
    state.counters["over_wire_pct"] = (spanMs - wireMs) / wireMs * 100;
    ctx->wallMs[kNames[kind]].push_back(spanMs);
    ctx->extra[std::string("wire time: ") + kNames[kind]] = wireMs;
  }
}
BENCHMARK(BM_NetworkRead)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GuiStart(benchmark::State& state) {
  std::vector<std::string> argv = {ctx->bin + "bench_gui_start", ctx->work.File("program/")};
  if (state.range(0) == 1) argv.push_back("--bare");
  std::vector<std::string> env = ctx->qtEnv;
  env.push_back("KORVANTA_COM1=sim:chip=16F628A");
  Time(state, state.range(0) == 1 ? "bare Qt window to its first idle" : "the program to its first idle", argv, env);
}
BENCHMARK(BM_GuiStart)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void Summary() {
  auto median = [](const std::string& name) {
    auto it = ctx->wallMs.find(name);
    return it == ctx->wallMs.end() ? 0.0 : bench::Median(it->second);
  };
  std::printf("\nMedians of the runs above\n");
  for (const char* file : kFiles) {
    const double cli = median(std::string("korvanta-cli hex ") + file), srec = median(std::string("srec_cat ") + file),
                 objcopy = median(std::string("objcopy ") + file);
    if (cli > 0 && srec > 0)
      std::printf("  %-12s korvanta-cli hex %7.2f ms   srec_cat %7.2f ms   ratio %.2f\n", file, cli, srec, cli / srec);
    if (cli > 0 && objcopy > 0)
      std::printf("  %-12s korvanta-cli hex %7.2f ms   objcopy  %7.2f ms   ratio %.2f\n", file, cli, objcopy, cli / objcopy);
  }
  if (double read = median("read (instant board)"))
    std::printf("  read, instant board        %7.0f ms   fixed waits %4.0f ms   beyond them %5.0f ms\n", read, kResetPulseMs,
                read - kResetPulseMs);
  if (double quiet = median("quiet run (instant board)"))
    std::printf("  /Q run, instant board      %7.0f ms   fixed waits %4.0f ms   beyond them %5.0f ms\n", quiet,
                kResetPulseMs + kQuietWaitMs, quiet - kResetPulseMs - kQuietWaitMs);
  if (double real = median("read over a pty (real timing)")) {
    const double wire = ctx->extra["wire time of the read (ms)"];
    std::printf("  read over a pty, real timing %7.0f ms   wire time %7.0f ms   over it %.2f %%\n", real, wire,
                (real - wire) / wire * 100);
  }
  for (const char* name : {"18F452 read over a pty", "18F452 read over ser2net (RFC 2217)",
                           "18F452 read over ser2net, default chardelay", "18F452 read over korvanta-board --listen rfc2217"})
    if (double read = median(name)) {
      const double wire = ctx->extra[std::string("wire time: ") + name];
      std::printf("  %-48s %7.0f ms   wire time %7.0f ms   over it %.2f %%\n", name, read, wire, (read - wire) / wire * 100);
    }
  std::printf("\nPeak resident sets\n");
  for (const auto& [name, mb] : ctx->peakMb) std::printf("  %-38s %6.1f MB\n", name.c_str(), mb);
  if (double gui = median("the program to its first idle")) {
    const double bare = median("bare Qt window to its first idle");
    std::printf("  the program to its first idle %5.1f ms   a bare Qt window %5.1f ms   ratio %.2f\n", gui, bare,
                bare > 0 ? gui / bare : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ctx = std::make_unique<Context>(bench::TakeDirOption(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Summary();
  benchmark::Shutdown();
  ctx.reset();
  return 0;
}
