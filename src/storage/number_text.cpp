// Reading numbers from texts and writing them back.
#include "storage/number_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "world/rounding.h"

namespace grainbox {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The digit's value in any radix up to 16, or 16 for a character that is no digit.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 16;
}

int32_t ReadRadixNumber(std::string_view digits, int radix) {
  // Saturates far above the 32-bit range, so that any number of digits stays exact enough.
  constexpr uint64_t kCap = uint64_t{1} << 40;
  uint64_t value = 0;
  for (char c : digits) {
    const int digit = DigitValue(c);
    if (digit >= radix) break;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
    if (value > kCap) value = kCap;
  }
  constexpr uint64_t kHigh = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value > kHigh ? kHigh : value);
}

// A value beyond the 32-bit range on either side, exact in a double.
constexpr double kBeyondRange = 4294967296.0;

int32_t ReadDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  const std::size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::string_view intDigits = text.substr(intStart, i - intStart);
  std::string_view fracDigits;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fracStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fracDigits = text.substr(fracStart, i - fracStart);
  }
  if (intDigits.empty() && fracDigits.empty()) return 0;

  // The exponent belongs to the number only when at least one digit follows the letter (and its
  // sign). It is held within a bound far beyond any double's range, so it cannot overflow.
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
    if (j < text.size() && IsDigit(text[j])) {
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        exponent = exponent * 10 + (text[j] - '0');
        if (exponent > 100000) exponent = 100000;
      }
      if (expNegative) exponent = -exponent;
    }
  }

  // A canonical copy for from_chars, which reads the same way whatever the process's locale.
  std::string canonical;
  canonical.reserve(intDigits.size() + fracDigits.size() + 10);
  canonical.append(intDigits.empty() ? std::string_view("0") : intDigits);
  if (!fracDigits.empty()) {
    canonical.push_back('.');
    canonical.append(fracDigits);
  }
  canonical.push_back('e');
  canonical.append(std::to_string(exponent));

  double value = 0;
  const auto [end, error] =
      std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: which one follows from the position of the first
    // significant digit relative to the decimal point.
    int64_t magnitude = exponent;
    const std::size_t firstInt = intDigits.find_first_not_of('0');
    if (firstInt != std::string_view::npos) {
      magnitude += static_cast<int64_t>(intDigits.size() - firstInt);
    } else {
      const std::size_t firstFrac = fracDigits.find_first_not_of('0');
      if (firstFrac == std::string_view::npos) return 0;
      magnitude -= static_cast<int64_t>(firstFrac);
    }
    if (magnitude <= 0) return 0;
    value = kBeyondRange;
  } else if (error != std::errc()) {
    return 0;
  }
  // Anything past the 32-bit range rounds to its bound; infinities are kept from the rounding,
  // which takes finite values only.
  value = std::min(value, kBeyondRange);
  return RoundHalfEven(negative ? -value : value);
}

}  // namespace

int32_t ReadNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  text.remove_prefix(start);
  if (text.empty()) return 0;
  if (text[0] != '&') return ReadDecimalNumber(text);
  if (text.size() < 2) return 0;
  switch (text[1]) {
    case 'H':
    case 'h':
      return ReadRadixNumber(text.substr(2), 16);
    case 'B':
    case 'b':
      return ReadRadixNumber(text.substr(2), 2);
    case 'O':
    case 'o':
    case 'Q':
    case 'q':
      return ReadRadixNumber(text.substr(2), 8);
    default:
      return 0;
  }
}

std::string WriteNumber(int32_t value) {
  char buffer[16];
  buffer[0] = ' ';
  // A negative number brings its own minus sign in place of the blank.
  char* const start = value < 0 ? buffer : buffer + 1;
  const auto result = std::to_chars(start, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace grainbox
