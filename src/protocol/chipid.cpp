// Chip ID and calibration read, and the OSCAL command.
#include "shell/tprojfm.h"

void TProjFm::ReadChipID1Click() {}
void TProjFm::ReadCalibrationAndBG() {}
void TProjFm::OscalButtClick() {}
