// The HEX path and the chip file in the program's own process (Google Benchmark): what
// opening and saving a HEX file and loading the chip file cost, as throughput of the file.
// The whole programs, korvanta-cli hex next to srec_cat on the same files, are timed by
// bench_process.
//
//   bench_hex [--dir=FOLDER] [Google Benchmark's options]
//
// --dir: where the files are written (default $TMPDIR; a tmpfs keeps the disk out).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "benchsupport.h"
#include "base/loophost.h"
#include "base/textfile.h"
#include "chipdb/chipfile.h"
#include "image/checksum.h"
#include "project/project.h"
#include "shell/tprojfm.h"

namespace {

struct Files {
  explicit Files(const std::string& parent) : folder(parent) {
    bench::CopyFile(bench::ProgramDir() + "chipinfo.cid", folder.File("chipinfo.cid"));
    bench::WriteFile(folder.File("full.hex"), bench::FullImageHex());
    bench::WriteFile(folder.File("tenfold.hex"), bench::TenfoldHex());
    bench::WriteFile(folder.File("types.hex"), bench::EveryRecordTypeHex());
  }
  bench::Folder folder;
};
std::unique_ptr<Files> files;

// The project with the 18F4620 selected, as korvanta-cli has it before a file: the chip file
// loaded and the chip selected as its session does (korvanta-cli builds no code view).
struct CommandLine : ProjectEvents {
  CommandLine() : project(*this, files->folder.Path()) {
    project.CheckAndLoadChipData(1);
    Select();
    project.Options.AutoUpdate = false;
    project.IncompleteHexFiles = Project::IncompleteHex::Load;  // korvanta-cli checks its files itself first
  }
  void Select() {
    const int index = project.FindChipCBText("18F4620");
    project.SelectTheChip(index, project.ChipNames[static_cast<size_t>(index)]);
    project.ResetCodeMemory(false, true);
  }
  void Message(const std::string&, TMsgDlgType) override {}
  TModalResult Ask(Question, const std::string&, TMsgDlgButtons, TMsgDlgType) override { return mrYes; }
  Project project;
};

// The main window's core with the 18F4620 selected, as the window has it (with its code view).
struct Window {
  Window() : fm(host, prompts, files->folder.Path()) {
    fm.StartupPending = false;
    fm.Timer1.SetEnabled(false);
    fm.CheckAndLoadChipData();
    fm.ChipSelect.ItemIndex = fm.FindChipCBText("18F4620");
    fm.ChipSelectChange();
    fm.Options.AutoUpdate = false;
  }
  LoopHost host;
  bench::SilentPrompts prompts;
  TProjFm fm;
};

int64_t FileSize(const std::string& path) {
  std::string bytes;
  ReadFileBytes(path, bytes);
  return static_cast<int64_t>(bytes.size());
}

// The syntax check of the shipped chip file, from its text in memory.
void BM_ChipFileCheck(benchmark::State& state) {
  std::string text;
  ReadFileBytes(files->folder.File("chipinfo.cid"), text);
  for (auto _ : state) {
    TextLines lines(text);
    std::string chip;
    benchmark::DoNotOptimize(SyntaxCheckChipList(lines, chip));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ChipFileCheck)->Unit(benchmark::kMicrosecond);

// What korvanta-cli does to find one chip: read and check the chip file, fill the selector,
// select the chip.
void BM_ChipFileLoadAndSelect(benchmark::State& state) {
  CommandLine c;
  for (auto _ : state) {
    c.project.CheckAndLoadChipData(1);
    c.Select();
  }
  state.SetBytesProcessed(state.iterations() * FileSize(files->folder.File("chipinfo.cid")));
}
BENCHMARK(BM_ChipFileLoadAndSelect)->Unit(benchmark::kMicrosecond);

// Opening a HEX file as the Open command of korvanta-cli does: read, check, take apart, and
// the figures it prints (checksum, SHA-256).
void BM_OpenHex(benchmark::State& state, const char* name) {
  CommandLine c;
  const std::string path = files->folder.File(name);
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.project.DoLoadProcedure(false, path, true));
    benchmark::DoNotOptimize(FiguresOf(c.project.Image.Content(c.project.Image.IdText), c.project.Chip));
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK_CAPTURE(BM_OpenHex, full, "full.hex")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenHex, tenfold, "tenfold.hex")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenHex, every_record_type, "types.hex")->Unit(benchmark::kMicrosecond);

// The same in the window: read, check, take apart, the code view's lines (its figures are
// worked out only when its hint is shown).
void BM_OpenHexInTheWindow(benchmark::State& state) {
  Window w;
  const std::string path = files->folder.File("full.hex");
  for (auto _ : state) benchmark::DoNotOptimize(w.fm.DoLoadProcedure(false, path));
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_OpenHexInTheWindow)->Unit(benchmark::kMicrosecond);

// Saving the full image as the Save command does (INHX32, written safely).
void BM_SaveHex(benchmark::State& state) {
  Window w;
  w.fm.DoLoadProcedure(false, files->folder.File("full.hex"));
  const std::string out = files->folder.File("saved.hex");
  w.fm.SetProgrammingDataSize();
  for (auto _ : state) benchmark::DoNotOptimize(w.fm.SaveINHX32File(out));
  state.SetBytesProcessed(state.iterations() * FileSize(out));
}
BENCHMARK(BM_SaveHex)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  files = std::make_unique<Files>(bench::TakeDirOption(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  files.reset();
  return 0;
}
