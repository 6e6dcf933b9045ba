// The HEX file reader.
#include "shell/tprojfm.h"

bool TProjFm::LoadTheHexFile(const std::string&) { return false; }
int TProjFm::ScanHexFile() { return -1; }
int TProjFm::NewExtractROMData() { return -1; }
int TProjFm::NewExtractEEPROMData() { return -1; }
int TProjFm::NewExtractIDData() { return -1; }
int TProjFm::NewExtractFuseData() { return -1; }
