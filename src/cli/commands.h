// The commands of korvanta-cli; each returns the exit status.
#pragma once

#include "cli/console.h"
#include "cli/options.h"

int RunChips(const CliOptions& options, Console& console);
int RunHex(const CliOptions& options, Console& console);
int RunRead(const CliOptions& options, Console& console);
int RunVerify(const CliOptions& options, Console& console);
int RunBlank(const CliOptions& options, Console& console);
int RunErase(const CliOptions& options, Console& console);
