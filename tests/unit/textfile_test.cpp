// Text files as lines: the split of a text, the lines held in one buffer (TextLines), and both
// written back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/textfile.h"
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

}  // namespace
