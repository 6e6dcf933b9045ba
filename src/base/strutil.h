// Small text helpers shared by the core.
#pragma once

#include <string>
#include <string_view>

// The first n characters of a UTF-8 text (whole characters, never half of one).
std::string LeftChars(const std::string& text, size_t n);
std::string UpperCase(const std::string& text);  // a..z only
// value as `digits` upper-case hexadecimal digits (the low digits of value).
std::string HexDigits(unsigned value, int digits);
// Appends the same digits to `text`.
void AppendHexDigits(std::string& text, unsigned value, int digits);
bool StartsWith(std::string_view text, std::string_view prefix);
// "1 chip", "3 chips": a count with its noun (plural with "s").
std::string Plural(long long count, const std::string& noun);
// The key an edit of hexadecimal digits takes: a digit (a..f upper-cased), Backspace or Enter;
// 0 (refused) for any other.
char HexEditKey(char key);
// The hexadecimal digit of n: "0".."9", "A".."E", "F" for any other value.
char DecToASCII(int n);
// The low `count` bits of value as "0"/"1", most significant first.
std::string DecToBinary(int value, int count);
