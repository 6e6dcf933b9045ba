// The board models' table.
#include "base/boardmodels.h"

#include "base/strutil.h"

const BoardModel BoardModelTable[kBoardModels] = {
    // menu item, caption, full name, short name, polarity, reset failure line, flash only,
    // ICSP picture, 8-pin and 14-pin pictures
    {"RT11", "RT-1", "Tarn RT-1", "RT-1", false, "", true, "icsp128", "pin813", "pin1413"},
    {"RT21", "RT_21", "Tarn RT-21", "RT-21", true, "Serial / USB switch\r", false, "icsp", "pin811", "pin1411"},
    {"RT22", "RT_22(ovaRT2)", "Tarn RT-22", "RT-22", true, "Serial / USB switch\r", false, "icsp", "pin813", "pin1413"},
    {"RT31", "RT-3", "Tarn RT-3", "RT-3", false, "", false, "icsp", "pin813", "pin1413"},
    {"RT41", "RT-4", "Tarn RT-4", "RT-4", false, "", false, "icsp", "pin813", "pin1413"},
    {"RT51", "RT-5", "Tarn RT-5", "RT-5", false, "", true, "icsp182", "pin813", "pin1413"},
};

int FindBoardModel(const std::string& text) {
  std::string upper = UpperCase(text);
  for (int m = 0; m < kBoardModels; ++m)
    if (upper == BoardModelTable[m].ShortName || upper == std::to_string(m)) return m;
  return -1;
}
