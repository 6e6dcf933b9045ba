// Serial numbers written into each chip's image: where a number goes (the ID digits, EEPROM
// bytes, or RETLW instructions in program memory), whether that place is free in the image,
// and the number put there. Pure functions over the image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chipdb/chipinfo.h"
#include "image/deviceimage.h"

struct SerialPlace {
  enum Kind { Id, Eeprom, Rom } kind = Id;
  int64_t address = 0;    // EEPROM byte address; program address as the assembler gives it
                          // (words on 12- and 14-bit cores, bytes on 16-bit cores)
  int bytes = 2;          // EEPROM bytes or RETLW words
  bool bigEndian = true;  // the most significant byte first
  std::string text;       // as it was given
};

// "id", "eeprom:ADDR[:BYTES][:be|le]", "rom:ADDR[:BYTES][:be|le]"; ADDR and BYTES decimal or
// 0x hexadecimal, BYTES 1 to 4 (default 2).
bool ParseSerialPlace(const std::string& text, SerialPlace& place, std::string& error);

// The first number and the step of "START[:STEP]" (decimal or 0x hexadecimal; step 1 by
// default); hex tells how the numbers are to be shown.
struct SerialSeries {
  uint64_t start = 0;
  uint64_t step = 1;
  bool hex = false;
};
bool ParseSerialSeries(const std::string& text, SerialSeries& series, std::string& error);
// A number of the series as it is shown ("0x1000" or "4096").
std::string SerialText(uint64_t number, bool hex);
// A number as written by SerialText or by hand; false for anything else.
bool ParseSerialNumber(const std::string& text, uint64_t& number, bool* hex = nullptr);

// Empty when the place fits the chip, else why not.
std::string CheckSerialPlace(const SerialPlace& place, const ChipInfo& chip);
// The largest number the place holds.
uint64_t SerialCapacity(const SerialPlace& place, const ChipInfo& chip);
// The words and bytes of the image's own data the place would overwrite ("EEPROM 0x0000 = 0x01",
// "ROM 0x0010 = 0x3412", "ID 12AF"): those that are not blank.
std::vector<std::string> SerialOverlaps(const SerialPlace& place, const ChipInfo& chip, const DeviceImage& image,
                                        const std::string& idText);
// Puts the number into the image (the ID digits into idText). The number must fit.
void PlaceSerial(const SerialPlace& place, const ChipInfo& chip, uint64_t number, DeviceImage& image,
                 std::string& idText);
