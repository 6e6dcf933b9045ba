// Text pasted or dropped into an edit that has a key filter.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The edit's text is `before`; the insertion replaces its characters [from, to) (the
// selection; from == to inserts at from). Each inserted character is offered to the edit's key
// filter in turn, as the same key typed there would be, with the field showing the text typed
// so far (`show` writes it where the filter reads it, and is left showing `before`). The text
// is taken only when every character is a printable one that the filter passes and the result
// fits `maxLength` (0: no limit); then the characters to insert, as the filter gives them (an
// upper-case letter for a lower-case one). Otherwise nullopt: the text is refused whole.
std::optional<std::string> FilterInsertedText(const std::string& before, size_t from, size_t to,
                                              const std::string& inserted, size_t maxLength,
                                              const std::function<char(char)>& filter,
                                              const std::function<void(const std::string&)>& show);
