// The Debian package as cpack makes it: what it holds beside the programs (the machine-readable
// copyright file, the changelog, the desktop entry with its file type and that type's
// definition), and lintian's verdict: no error.
#include <gtest/gtest.h>

#include <algorithm>

#include "clirun.h"
#include "base/textfile.h"
#include "slowtests.h"
#include "tempdir.h"

namespace {

CliResult Runs(const std::string& program, std::vector<std::string> args, int timeoutMs = 120000) {
  CliRunOptions options;
  options.program = program;
  options.timeoutMs = timeoutMs;
  return RunCli(std::move(args), options);
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

SLOW_TEST(Package, HoldsItsDocumentsAndFileTypeAndLintianFindsNoError) {
  if (!FileExists("/usr/bin/lintian")) FAIL() << "lintian is missing (Debian package lintian; ./test.sh installs it)";
  TempDir out;
  const CliResult pack = Runs(KORVANTA_CPACK_COMMAND, {"--config", std::string(KORVANTA_BUILD_DIR) + "/CPackConfig.cmake",
                                                      "-B", out.Path()});
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  std::string deb;
  for (const std::string& line : SplitLines(Runs("/usr/bin/find", {out.Path(), "-maxdepth", "1", "-name", "*.deb"}).out))
    deb = line;
  ASSERT_FALSE(deb.empty()) << pack.out;
  const std::string root = out.File("root/");
  ASSERT_EQ(Runs("/usr/bin/dpkg-deb", {"-x", deb, root}).status, 0);

  // The copyright file in the machine-readable format, every licence it names spelt out.
  std::vector<std::string> copyright;
  ASSERT_TRUE(ReadTextLines(root + "usr/share/doc/korvanta/copyright", copyright));
  ASSERT_FALSE(copyright.empty());
  EXPECT_EQ(copyright[0], "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
  for (const char* licence : {"Korvanta", "BSD-3-Clause", "Expat"})
    EXPECT_TRUE(Has(copyright, std::string("License: ") + licence)) << licence;
  EXPECT_TRUE(FileExists(root + "usr/share/doc/korvanta/changelog.gz"));

  // File managers offer Korvanta for Intel HEX files: the desktop entry names the type, and the
  // type's definition gives the database its globs.
  std::vector<std::string> desktop;
  ASSERT_TRUE(ReadTextLines(root + "usr/share/applications/korvanta.desktop", desktop));
  EXPECT_TRUE(Has(desktop, "MimeType=text/x-ihex;"));
  const std::string mime = out.File("mime/");
  ASSERT_EQ(Runs("/bin/mkdir", {"-p", mime + "packages"}).status, 0);
  ASSERT_EQ(Runs("/bin/cp", {root + "usr/share/mime/packages/korvanta.xml", mime + "packages/"}).status, 0);
  const CliResult database = Runs("/usr/bin/update-mime-database", {mime});
  ASSERT_EQ(database.status, 0) << database.err;
  std::vector<std::string> globs;
  ASSERT_TRUE(ReadTextLines(mime + "globs2", globs));
  EXPECT_TRUE(Has(globs, "50:text/x-ihex:*.hex")) << Runs("/bin/cat", {mime + "globs2"}).out;

  const CliResult lint = Runs("/usr/bin/lintian", {"--no-cfg", "--fail-on", "error", deb}, 240000);
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out.find("\nE: "), std::string::npos) << lint.out;
  EXPECT_NE(lint.out.rfind("E: ", 0), 0u) << lint.out;
}

}  // namespace
