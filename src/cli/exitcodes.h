// The exit status of korvanta-cli: 0 only when the operation finished with its good result.
// The table is the program's own (protocol/outcome.h), which quiet mode uses as well.
#pragma once

#include "engine/outcome.h"

using CliExit = ExitStatus;
