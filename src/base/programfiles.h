// Where the program's files live, for a given folder of the executable (ending in "/").
//
// The files shipped with the program (chipinfo.cid, korvanta.hlp) stand beside the
// executable, as in a build folder or an unpacked copy, or, for an installed program
// (bin/korvanta), in ../share/korvanta/.
//
// The files the user changes (pro.dat, ports.dat, a chip list changed by the chip list
// editor) live beside the executable while the shipped files are there and that folder is
// writable; otherwise in $XDG_CONFIG_HOME/korvanta/ (~/.config/korvanta/ by default). An
// installed program therefore never writes into bin/, not even when run as root.
#pragma once

#include <string>

// This user's login name and home folder from the password database ("" when it has no entry).
std::string UserLoginName();
std::string UserHomeFolder();

// The folder of the user's own files, ending in "/".
std::string UserFilesDir(const std::string& exeDir);
// The executable is an installed one: its shipped files are in ../share/korvanta/.
bool InstalledLayout(const std::string& exeDir);

// The files the program reads. A file the user can change is read from the user's folder
// when it is there, else from the shipped files (the chip file before its first change).
std::string SettingsFileToRead(const std::string& exeDir);  // pro.dat
std::string PortsFileToRead(const std::string& exeDir);     // ports.dat
std::string ChipFileToRead(const std::string& exeDir);      // chipinfo.cid
std::string HelpFileToRead(const std::string& exeDir, const std::string& name = "korvanta.hlp");

// The files the program writes, always in the user's folder; the folder is made (mode 0700)
// when it is missing. The chip list editor's first save thereby makes the user's own copy of
// the shipped chip file.
std::string SettingsFileToWrite(const std::string& exeDir);  // pro.dat
std::string ChipFileToWrite(const std::string& exeDir);      // chipinfo.cid
