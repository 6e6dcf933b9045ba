#include "base/strutil.h"

std::string LeftChars(const std::string& text, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) {
      if (count == n) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void AppendHexDigits(std::string& text, unsigned value, int digits) {
  static const char* hex = "0123456789ABCDEF";
  const size_t start = text.size();
  text.resize(start + static_cast<size_t>(digits));
  for (int i = digits - 1; i >= 0; --i) {
    text[start + static_cast<size_t>(i)] = hex[value & 15];
    value >>= 4;
  }
}

std::string HexDigits(unsigned value, int digits) {
  std::string out;
  AppendHexDigits(out, value, digits);
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string Plural(long long count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

char DecToASCII(int n) {
  if (n >= 0 && n <= 9) return static_cast<char>('0' + n);
  if (n >= 10 && n <= 14) return static_cast<char>('A' + n - 10);
  return 'F';
}

std::string DecToBinary(int value, int count) {
  std::string out;
  for (int bit = count - 1; bit >= 0; --bit) out += (value >> bit) & 1 ? '1' : '0';
  return out;
}

char HexEditKey(char key) {
  if (key >= 'a' && key <= 'f') key = static_cast<char>(key - 'a' + 'A');
  if (key == 8 || key == 13 || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F')) return key;
  return 0;
}
