// The one rule by which the program reads a number out of a text, and the one by which it writes
// a number as text: settings values, typed answers and server replies all go through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace grainbox {

// Leading blanks (spaces, tabs, line breaks) are skipped. Then either "&" with a radix letter
// (H hexadecimal, B binary, O or Q octal, either case) and the longest run of digits of that
// radix, or the longest prefix that reads as a decimal number: sign, digits, fraction, exponent.
// The value is rounded to the nearest whole number, halves to the even one, and kept inside the
// signed 32-bit range. A text with no number in front reads as 0, and so does "&H" without
// digits.
int32_t ReadNumber(std::string_view text);

// A blank followed by the digits, or a minus sign followed by the digits: 400 is " 400".
std::string WriteNumber(int32_t value);

}  // namespace grainbox
