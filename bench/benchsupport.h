// What the benchmarks share: a folder of their own, the HEX files they measure on, and whole
// programs run and timed as a person starts them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/textfile.h"
#include "serial/portnames.h"
#include "base/prompts.h"

namespace bench {

// Prompts for a run in which nothing is asked: a box that comes anyway is printed and
// answered OK, a file dialog is cancelled.
class SilentPrompts : public Prompts {
public:
  TModalResult MessageDlg(const std::string& text, TMsgDlgType, TMsgDlgButtons) override;
  TModalResult ShowModal(TForm&) override { return mrCancel; }
  bool ExecuteOpen(TFileDialog&) override { return false; }
  bool ExecuteSave(TFileDialog&) override { return false; }
  void ShowHelp(const std::string&, int) override {}
  void HelpQuit() override {}
  bool StartProgram(const std::string&) override { return false; }
  void Beep() override {}
};

int64_t NowNs();

// A fresh folder (under $TMPDIR, or under `parent` when given), removed with everything in
// it when the object goes.
class Folder {
public:
  explicit Folder(const std::string& parent = "");
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& Path() const { return path; }  // ends in "/"
  std::string File(const std::string& name) const { return path + name; }

private:
  std::string path;
};

// Takes --dir=FOLDER out of the arguments (before Google Benchmark sees them); "" without.
std::string TakeDirOption(int& argc, char** argv);

// The folder of the running benchmark (where the programs and chipinfo.cid are), ending in "/".
std::string ProgramDir();

bool WriteFile(const std::string& path, const std::string& bytes);
bool CopyFile(const std::string& from, const std::string& to, bool executable = false);  // piece by piece

// HEX files for the 18F4620, the largest PIC18 of the chip file (32 K words of ROM, 1 KB of
// EEPROM), in the program's own layout (CR LF, 16 data bytes a record, extended linear
// addresses): every ROM word and EEPROM byte set, the ID and the fuses (about 187 KB; the
// oscillator fuse is not at its erased value, so a programming run asks nothing); the same data records ten
// times over (about 1.9 MB, the same image); and the full image with a record of every other
// type (02 extended segment address, 03 start segment address, 05 start linear address).
std::string FullImageHex();
std::string TenfoldHex();
std::string EveryRecordTypeHex();

// A whole program run: wall time from the start to its end, and the exit status.
struct Run {
  int64_t wallNs = 0;
  int status = -1;  // the exit status; -1 when it did not exit normally
};
// Runs argv[0] (found on PATH) with the arguments, extra environment entries ("NAME=value")
// added to this program's; standard input from /dev/null, standard output and error to
// `output` (empty: /dev/null).
Run RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               const std::string& output = "");
// The same run through bench_peak_rss: the program's peak resident set in kB (-1 on failure).
long PeakRssKb(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// A program started in the background (korvanta-board), stopped with SIGTERM.
class Background {
public:
  Background(const std::vector<std::string>& argv, const std::string& output);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

private:
  pid_t pid = -1;
};
// Waits until path exists (a link the background program makes); false after ms.
bool WaitForPath(const std::string& path, int ms);

double Median(std::vector<double> values);

}  // namespace bench
