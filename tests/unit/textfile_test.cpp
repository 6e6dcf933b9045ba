// Text files as lines: the split of a text, the lines held in one buffer (TextLines), and both
// written back the same; saves killed at any point.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/textfile.h"
#include "tempdir.h"

namespace {

std::vector<std::string> Strings(const TextLines& lines) {
  std::vector<std::string> out;
  for (std::string_view line : lines) out.emplace_back(line);
  return out;
}

TEST(TextLines, SplitAsTheTextsLinesAre) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"a\rb", {"a", "b"}},                    // a lone CR ends a line
      {"a\r\r\nb", {"a", "", "b"}},            // so does the CR before a CR LF
      {"\r\n\r\n", {"", ""}},
      {"x\ry\nz\r\n\n", {"x", "y", "z", ""}},  // every kind in one text
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
    EXPECT_EQ(Strings(TextLines(c.text)), c.lines) << c.text;
  }
}

// Shortening a line in place, moving lines down, cutting the list and appending, as the chip
// list's check and filter and the HEX writer use them.
TEST(TextLines, ShortenMoveCutAndAppend) {
  TextLines lines(std::string("one\r\ntwo\r\nthree\r\nfour"));
  ASSERT_EQ(lines.size(), 4u);
  lines.Data(2)[0] = 'T';
  lines.SetLength(2, 3);
  EXPECT_EQ(lines[2], "Thr");
  lines.Move(1, 3);
  lines.resize(2);
  EXPECT_EQ(Strings(lines), (std::vector<std::string>{"one", "four"}));
  lines.push_back(lines[0]);  // a line of the list itself
  lines.push_back("five");
  EXPECT_EQ(Strings(lines), (std::vector<std::string>{"one", "four", "one", "five"}));
  EXPECT_EQ(lines.back(), "five");
  const std::vector<std::string> copy = {"a", "", "bc"};
  EXPECT_EQ(Strings(TextLines(copy)), copy);
}

// Both kinds of line list are written and read back the same, also past the writer's buffer.
TEST(TextLines, WrittenAndReadLikeAVectorOfLines) {
  TempDir dir;
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) lines.push_back(":10" + std::to_string(i) + std::string(i % 50, 'F'));
  ASSERT_TRUE(WriteTextLinesSafely(dir.File("vector.txt"), lines));
  ASSERT_TRUE(WriteTextLinesSafely(dir.File("lines.txt"), TextLines(lines)));
  const std::string written = dir.Read("vector.txt");
  EXPECT_GT(written.size(), 65536u);
  EXPECT_EQ(dir.Read("lines.txt"), written);
  std::string expected;
  for (const auto& line : lines) expected += line + "\r\n";
  EXPECT_EQ(written, expected);

  TextLines read;
  std::vector<std::string> readVector;
  ASSERT_TRUE(ReadTextLines(dir.File("lines.txt"), read));
  ASSERT_TRUE(ReadTextLines(dir.File("lines.txt"), readVector));
  EXPECT_EQ(Strings(read), lines);
  EXPECT_EQ(readVector, lines);
  std::string why;
  EXPECT_FALSE(ReadTextLines(dir.Path(), read, &why));  // a folder
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(read.empty());
}

// The names in a folder, but "." and "..".
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
  ::closedir(dir);
  return names;
}

// A process that saves one file again and again is killed at random points: the file is
// always whole (one of the versions written), and once the next save in the folder has run
// no temporary file is left. Both ways of saving: through an unnamed file, and with a named
// temporary file from the start (file systems without unnamed files).
TEST(SafeSave, KilledSavesLeaveTheFileWholeAndNoStrayFile) {
  std::vector<std::string> versions;
  for (char c : std::string("ABCD")) {
    std::string text;
    for (int line = 0; line < 4000; ++line) text += std::string(30, c) + "\r\n";
    versions.push_back(text);
  }
  std::mt19937 random(20240531);
  for (const auto& [unnamed, kills] : {std::pair{true, 200}, std::pair{false, 100}}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    UseUnnamedTempFiles(unnamed);
    TempDir dir;
    const std::string target = dir.File("image.hex");
    ASSERT_TRUE(WriteFileSafely(target, versions[0]));
    // How long a save takes here, so that the kills fall anywhere within a few of them.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(WriteFileSafely(target, versions[i % 4]));
    const auto perSave = std::max<int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() / 5, 50);
    int leftBehind = 0;
    for (int k = 0; k < kills; ++k) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (size_t v = 1;; ++v) WriteFileSafely(target, versions[v % versions.size()]);
      }
      std::uniform_int_distribution<int64_t> delay(0, 3 * perSave);
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      ::kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      const std::string now = dir.Read("image.hex");
      bool whole = false;
      for (const std::string& v : versions) whole = whole || now == v;
      ASSERT_TRUE(whole) << "kill " << k << ": " << now.size() << " bytes";
      if (Entries(dir.Path()).size() > 1) ++leftBehind;
      // The next save removes what the killed one left.
      ASSERT_TRUE(WriteFileSafely(target, versions[0]));
      ASSERT_EQ(Entries(dir.Path()), std::set<std::string>{"image.hex"}) << "kill " << k;
    }
    // With unnamed files a killed save leaves nothing in nearly every case (only between
    // giving the whole file its name and the rename); named ones stay until the next save.
    if (unnamed) EXPECT_LT(leftBehind, kills / 10);
    RecordProperty(unnamed ? "left_behind_unnamed" : "left_behind_named", leftBehind);
  }
  UseUnnamedTempFiles(true);
}

// The temporary file of a save still running is not touched, nor files that merely look like
// one: only those of processes that have ended on this host.
TEST(SafeSave, OnlyTheTemporaryFilesOfEndedProcessesAreRemoved) {
  TempDir dir;
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string prefix = ".r.hex.korvanta." + std::string(host) + ".";
  const std::string endedName = prefix + std::to_string(ended) + ".aB3xYz";
  const std::set<std::string> kept = {
      prefix + std::to_string(::getppid()) + ".aB3xYz",             // a process still running
      ".r.hex.korvanta.otherhost." + std::to_string(ended) + ".aB3xYz",  // another host's
      prefix + std::to_string(ended) + ".toolong",                  // not a name of ours
      ".r.hex.9xQvLT",                                              // nothing says whose it is
      "r.hex"};
  dir.Write(endedName, "half");
  for (const std::string& name : kept) dir.Write(name, "x");
  ASSERT_TRUE(WriteFileSafely(dir.File("other.hex"), "new"));
  std::set<std::string> expected = kept;
  expected.insert("other.hex");
  EXPECT_EQ(Entries(dir.Path()), expected);
}

// A name near the file system's limit leaves room for the temporary file's.
TEST(SafeSave, ANameOf250CharactersIsSaved) {
  TempDir dir;
  const std::string name = std::string(246, 'n') + ".hex";
  std::string why;
  ASSERT_TRUE(WriteFileSafely(dir.File(name), "x", &why)) << why;
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{name});
}

}  // namespace
