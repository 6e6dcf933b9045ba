// Fuses by name on the command line: the settings of --fuse, the fuses command, and the fuse
// words of a verify difference named option by option.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/options.h"
#include "engine/outcome.h"
#include "fuses/fusemodel.h"

class Project;

// The settings of --fuse for the selected chip; false with the reason (the lists or options
// there are named) for a name or value the chip's lists do not hold.
bool ResolveFuseSettings(const Project& project, const std::vector<std::string>& settings,
                         std::vector<FuseSettingChoice>& chosen, std::string& error);
// The program address of fuse word n as the verify names it ("2007", "300004").
std::string FuseWordLabel(const ChipInfo& chip, int n);
// A verify difference as one line: "ROM 0x0010-0x0013 (4 words): first file 0x1234, chip
// 0x3FFF", "CONFIG 2007: Oscillator file XT, chip HS; WDT file Disabled, chip Enabled"; block:
// the chip's configuration block (its ID digits and fuse words).
std::string DescribeDifference(const Project& project, const Difference& d, const std::string& block);
// The same as a JSON object, a fuse word's differing options by name.
Json DifferenceJson(const Project& project, const Difference& d, const std::string& block);

// korvanta-cli fuses, and --fuse list on any command that takes --fuse.
int RunFuses(const CliOptions& options, Console& console);
int RunFuseList(const CliOptions& options, Console& console);
