// The serial numbers of a run: the next number, kept in a file when one is named, shared
// safely by every korvanta-cli that uses the same file (one per board, at the same time).
// A number is taken for a chip before it is programmed and used up only when that chip has
// verified; a chip that fails gives its number back. The file is one number (the next one),
// followed while runs are busy, or after one ended without a result, by lines that name the
// numbers held:
//   0x1005
//   taken 0x1006 4711      a run (process 4711) is programming a chip with it
//   used 0x1007            a chip has it, while a lower number is still taken
//   skipped 0x1008         its run ended without saying how the chip went; never used again
// Every change is written whole (a new file renamed over the old), under a lock.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "image/serialnumber.h"

class SerialPool {
public:
  // Without a file the numbers of this run are counted from the series' start.
  SerialPool(std::string file, SerialSeries series, bool seriesGiven);

  // The number that the next chip would take now, without taking it: the file is opened,
  // locked and read as Take does, and left as it is.
  bool Peek(uint64_t& number, std::string& error);
  // Takes the lowest free number for a chip. notes: what was found on the way (a run that
  // ended without a result).
  bool Take(uint64_t& number, std::string& error, std::vector<std::string>* notes = nullptr);
  // The chip with the number verified: the number is used up.
  bool Commit(uint64_t number, std::string& error);
  // The chip failed: the number is free again.
  bool Release(uint64_t number, std::string& error);

  std::string Text(uint64_t number) const { return SerialText(number, hex); }

private:
  // The state of a file, parsed and written.
  struct State {
    bool empty = true;  // a new file: nothing in it yet
    uint64_t next = 0;
    bool hex = false;
    std::map<uint64_t, long> taken;  // number, process
    std::set<uint64_t> used, skipped;
  };
  static bool Parse(const std::string& text, State& state, std::string& error);
  static std::string Format(const State& state);

  template <class Change>
  bool Update(Change change, std::string& error, bool write = true);

  std::string file;
  SerialSeries series;
  bool seriesGiven;
  bool hex;
  State memory;  // without a file
};
