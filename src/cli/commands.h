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
int RunProgram(const CliOptions& options, Console& console);
int RunAuto(const CliOptions& options, Console& console);
int RunId(const CliOptions& options, Console& console);
int RunCalibration(const CliOptions& options, Console& console);
int RunDebugVector(const CliOptions& options, Console& console);
// The command on each of several ports, at the same time.
int RunOnPorts(const CliOptions& options, Console& console);

class Session;
struct ImageFigures;
class Project;
// The image's checksum, SHA-256 and fuse words as the result event and the record hold them.
void AddFigures(Json& j, const ImageFigures& figures, const Project& project);
// Tells the image's checksum and SHA-256 (a note, and the result event's fields).
void ReportFigures(Session& s, const std::string& what, const ImageFigures& figures);
void ReportFigures(Session& s, const std::string& what);
