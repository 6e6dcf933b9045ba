// "-" on the command line: standard input as a HEX file, standard output for -o. The program
// reads and writes its files by name (the writer's safe save among them), so standard input
// is first kept in a private folder of the system's temporary folder, and an image for
// standard output is saved there and then copied out. The folder goes when the run ends.
#pragma once

#include <string>

class StandardStreams {
public:
  StandardStreams() = default;
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // Reads all of standard input into the folder: the file's path, or "" with the reason.
  std::string TakeInput(std::string& error);
  // The file an image for standard output is saved as: its path, or "" with the reason.
  std::string OutputPath(std::string& error);

private:
  bool MakeFolder(std::string& error);
  std::string dir;  // "" until made
};

// Copies the file's bytes to standard output (and removes it): false with the reason.
bool CopyToStandardOutput(const std::string& path, std::string& error);
