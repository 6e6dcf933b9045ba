// The engine stands on its own: it includes nothing of the window, its dialogs, the prompts, the
// skin or the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.h"

TEST(EngineLayer, IncludesNothingOfTheWindowOrTheFrontEnds) {
  const char* const forbidden[] = {"shell/tprojfm.h", "shell/prompts.h", "shell/eraser.h", "shell/debugform.h",
                                   "shell/flyform.h", "serial/tportfm.h", "gui/", "cli/", "fuses/"};
  const std::filesystem::path engine = SourcePath("src/engine");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(engine)) {
    std::ifstream in(entry.path());
    ++files;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("#include \"", 0) != 0) continue;
      for (const char* f : forbidden)
        EXPECT_EQ(line.find(f), std::string::npos) << entry.path().filename().string() << ": " << line;
    }
  }
  EXPECT_GT(files, 10);
}
