// Driving the simulated board's firmware directly with scripted host bytes, on a clock of
// the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "boardlogic.h"
#include "base/strutil.h"

// "50 03 04 00" for readable failures.
inline std::string HexBytes(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += HexDigits(c, 2);
  }
  return out;
}

inline std::string Bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

inline std::string WordHighFirst(unsigned w) { return Bytes({static_cast<int>((w >> 8) & 0xFF), static_cast<int>(w & 0xFF)}); }
inline std::string WordLowFirst(unsigned w) { return Bytes({static_cast<int>(w & 0xFF), static_cast<int>((w >> 8) & 0xFF)}); }

// The 11-byte programming variables block.
inline std::string VariablesBlock(unsigned romSize, unsigned eepromSize, int coreType, unsigned flags, unsigned delay = 10,
                                  unsigned power = 1, unsigned erase = 1, unsigned tries = 1, unsigned over = 0) {
  return WordHighFirst(romSize) + WordHighFirst(eepromSize) +
         Bytes({coreType, static_cast<int>(flags), static_cast<int>(delay), static_cast<int>(power), static_cast<int>(erase),
                static_cast<int>(tries), static_cast<int>(over)});
}

// A small chip file for the simulated board's tests.
inline const char* kSimTestChipFile =
    "CHIPNAME=16F84A\nINCLUDE=Y\nSOCKETIMAGE=18PIN\nERASEMODE=1\nFLASHCHIP=Y\nPOWERSEQUENCE=VCCVPP1\n"
    "PROGRAMDELAY=10\nPROGRAMTRIES=1\nOVERPROGRAM=0\nCORETYPE=BIT14_A\nROMSIZE=0400\nEEPROMSIZE=0040\n"
    "FUSEBLANK=3FFF\nCPWARN=N\nCALWORD=N\nBANDGAP=N\nICSPONLY=N\nCHIPID=0560\n"
    "LIST1 FUSE1 \"WDT\" \"Enabled\"=3FFF \"Disabled\"=3FFB\n"
    "\n"
    "chipname = 12c508a\nINCLUDE=Y\nSOCKETIMAGE=8PIN\nERASEMODE=0\nFLASHCHIP=N\nPOWERSEQUENCE=VPP1VCC\n"
    "PROGRAMDELAY=20\nPROGRAMTRIES=25\nOVERPROGRAM=11\nCORETYPE=BIT12_A\nROMSIZE=0200\nEEPROMSIZE=00\n"
    "FUSEBLANK=0FFF\nCPWARN=Y\nCALWORD=Y\nBANDGAP=N\nICSPONLY=N\nCHIPID=FFFF\n"
    "\n"
    "CHIPNAME=12F675\nINCLUDE=Y\nSOCKETIMAGE=8PIN\nERASEMODE=2\nFLASHCHIP=Y\nPOWERSEQUENCE=VPP2VCC\n"
    "PROGRAMDELAY=10\nPROGRAMTRIES=1\nOVERPROGRAM=0\nCORETYPE=BIT14_C\nROMSIZE=0400\nEEPROMSIZE=0080\n"
    "FUSEBLANK=31FF\nCPWARN=N\nCALWORD=Y\nBANDGAP=Y\nICSPONLY=N\nCHIPID=0FC0\n"
    "\n"
    "CHIPNAME=12F508\nINCLUDE=Y\nSOCKETIMAGE=8PIN\nERASEMODE=3\nFLASHCHIP=Y\nPOWERSEQUENCE=VPP2VCC\n"
    "PROGRAMDELAY=10\nPROGRAMTRIES=1\nOVERPROGRAM=0\nCORETYPE=BIT14_H\nROMSIZE=0200\nEEPROMSIZE=00\n"
    "FUSEBLANK=0FFF\nCPWARN=N\nCALWORD=Y\nBANDGAP=N\nICSPONLY=N\nCHIPID=FFFF\n"
    "\n"
    "CHIPNAME=18F452\nINCLUDE=Y\nSOCKETIMAGE=40PIN\nERASEMODE=4\nFLASHCHIP=Y\nPOWERSEQUENCE=VCCVPP1\n"
    "PROGRAMDELAY=10\nPROGRAMTRIES=1\nOVERPROGRAM=0\nCORETYPE=BIT16_A\nROMSIZE=4000\nEEPROMSIZE=000100\n"
    "FUSEBLANK=2700 0F0F 0100 0085 C00F E00F 400F\nCPWARN=N\nCALWORD=N\nBANDGAP=N\nICSPONLY=N\nCHIPID=0420\n"
    "LIST1 FUSE1 \"OSC\" \"HS\"=FAFF \"RC\"=FFFF\n"
    "\n"
    "CHIPNAME=24C16\nINCLUDE=Y\nSOCKETIMAGE=8PIN\nERASEMODE=5\nFLASHCHIP=Y\nPOWERSEQUENCE=VCC\n"
    "PROGRAMDELAY=10\nPROGRAMTRIES=1\nOVERPROGRAM=0\nCORETYPE=BIT14_A\nROMSIZE=0000\nEEPROMSIZE=000800\n"
    "FUSEBLANK=3FFF\nCPWARN=N\nCALWORD=N\nBANDGAP=N\nICSPONLY=N\nCHIPID=FFFF\n";

class BoardRig {
public:
  explicit BoardRig(const std::string& options, const std::string& exeDir = "") {
    SimOptions parsed;
    std::string error;
    if (!ParseSimOptions(options, parsed, error)) ADD_FAILURE() << error;
    board = SimBoard::Create(parsed, exeDir, error);
    if (!board) ADD_FAILURE() << error;
  }

  // Sends the bytes and returns the replies that have arrived once the board is done
  // (with instant timing: all of them, at once).
  std::string Send(const std::string& bytes) {
    board->HostBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
    return Drain();
  }
  std::string Drain() { return board->TakeReplies(now); }
  void AdvanceMs(int64_t ms) { now += ms * 1000; }
  // Resets the board, enters command mode as a read or programming run does, with the
  // geometry given, and switches the voltages on; false (with a failure) when the board does not answer so.
  bool Start(const std::string& block, bool programRunsHigh = false) {
    ResetPulse(programRunsHigh);
    std::string pi = Send(Bytes({0x50, 0x03}) + block);
    std::string v = Send(Bytes({0x04}));
    EXPECT_EQ(HexBytes(pi + v), HexBytes("PIV"));
    return pi + v == "PIV";
  }

  // The reset pulse of the program: DTR to the reset level for a second, then back to the
  // level the program thinks the board runs with. Returns what arrived meanwhile and after.
  std::string ResetPulse(bool programRunsHigh) {
    board->SetDtr(!programRunsHigh, now);
    AdvanceMs(1000);
    std::string during = Drain();
    board->SetDtr(programRunsHigh, now);
    return during + Drain();
  }

  SimChip& Chip() { return *board->Chip(); }

  std::unique_ptr<SimBoard> board;
  int64_t now = 0;
};

// Expects the exchange: what the board answers to sent is exactly expected.
#define EXPECT_EXCHANGE(rig, sent, expected) \
  EXPECT_EQ(HexBytes((rig).Send(sent)), HexBytes(expected)) << "after sending " << HexBytes(sent)
