// Files that korvanta-cli keeps for the user (the record, the serial number file), opened
// safely where others may write: in a world-writable folder (/tmp) a symbolic link is not
// followed, so that nobody can make the program write to a file of their choice.
#pragma once

#include <sys/types.h>

#include <string>

// open(path, flags | O_CLOEXEC, mode); in a world-writable folder with O_NOFOLLOW, and a
// symbolic link there is refused. The descriptor, or -1 with the reason in error.
int OpenOwnFile(const std::string& path, int flags, mode_t mode, std::string& error);
