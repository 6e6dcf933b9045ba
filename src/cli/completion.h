// Shell completion for korvanta-cli, made from its command table and each command's switches
// as the parser knows them (a switch added later is completed without more ado). Chip names
// come from the chip file at completion time ("korvanta-cli chips", with the --file and
// --model given on the line). The build writes the scripts (tools/completion) and the package
// installs them.
#pragma once

#include <string>

std::string BashCompletionScript();
std::string ZshCompletionScript();
