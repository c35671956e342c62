// Byte-string helpers over string_view: no locale, no NUL termination, so fields
// holding NUL or non-UTF-8 bytes are handled like any others.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spine {

// Position of the first occurrence of needle in hay, or npos. An empty needle is
// found at 0.
std::size_t findText(std::string_view hay, std::string_view needle) noexcept;

inline bool containsText(std::string_view hay, std::string_view needle) noexcept {
    return findText(hay, needle) != std::string_view::npos;
}
inline bool containsChar(std::string_view hay, char c) noexcept {
    return hay.find(c) != std::string_view::npos;
}

// Removes every occurrence of needle (non-empty) in one left-to-right pass over
// non-overlapping matches; the result is not scanned again, so
// "2_2_HomBlock_HomBlock_5" loses only its inner "2_HomBlock_". Returns a view of
// s itself when nothing is removed, otherwise a view of scratch.
std::string_view removeAll(std::string_view s, std::string_view needle, std::string& scratch);

// Splits at tabs into at most maxFields fields, each exactly one field (the rest
// of the line past field maxFields-1 is not looked at). Returns how many were
// filled; a result below maxFields is the line's whole field count. n tabs give
// n + 1 fields; adjacent tabs give an empty field.
std::size_t splitTabs(std::string_view line, std::string_view* fields, std::size_t maxFields) noexcept;

// Number of tab-separated fields: tabs + 1.
std::size_t countFields(std::string_view line) noexcept;

// Appends a name as one table cell: tab, line feed, carriage return and
// backslash are written as \t, \n, \r and \\, so the row stays one row.
void appendCell(std::string& s, std::string_view text);

}  // namespace spine
