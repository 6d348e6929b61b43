// Whole numbers as decimal text, for settings values, log lines and labels.
// Written out here rather than through the C library's wide printf family,
// whose implementation in this toolchain is a large piece of the program for
// what needs a few digits.
#ifndef TRELLUNE_ENGINE_UTIL_DECIMAL_TEXT_H_
#define TRELLUNE_ENGINE_UTIL_DECIMAL_TEXT_H_

#include <string>

// |value| in decimal digits, with a leading '-' when negative ("0", "-12").
std::wstring DecimalText(long long value);

#endif  // TRELLUNE_ENGINE_UTIL_DECIMAL_TEXT_H_
