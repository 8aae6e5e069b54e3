// The caption's text and its number formatting.
#include "app/caption.h"

#include <cmath>
#include <cstdint>

namespace grainbox {

// Builds the statistics line of the window's caption from the options, the world's counts and the
// clock's ticks. StatusCaption turns ticks into milliseconds and minutes and passes each figure
// with its mask to FormatNumber, which works on a whole number of the mask's smallest decimal unit
// and splits it into digits. With "#00.0", 5.25 becomes 52.5, rounds to 52 and reads "05.2".
// Neither function keeps state between calls.
std::string FormatNumber(std::string_view mask, double value) {
  const std::size_t point = mask.find('.');
  const std::string_view integerMask = mask.substr(0, point);
  const int decimals =
      point == std::string_view::npos ? 0 : static_cast<int>(mask.size() - point - 1);
  int minDigits = 0;
  for (char c : integerMask) minDigits += c == '0';
  const bool grouped = integerMask.find(',') != std::string_view::npos;

  // NaN or infinity would make the cast to an integer below undefined, so both show as zero.
  if (!std::isfinite(value)) value = 0;
  const double scale = std::pow(10.0, decimals);
  double scaled = value * scale;
  scaled -= std::remainder(scaled, 1.0);  // nearest, halves to even
  const bool negative = scaled < 0;
  const double magnitude = std::fabs(scaled);
  // Beyond 2^63 no caption figure is meaningful; clamp instead of overflowing.
  const uint64_t units =
      magnitude >= 9.2e18 ? UINT64_C(9200000000000000000) : static_cast<uint64_t>(magnitude);
  const uint64_t divisor = static_cast<uint64_t>(scale);
  uint64_t whole = units / divisor;
  const uint64_t fraction = units % divisor;

  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + whole % 10));
    whole /= 10;
  } while (whole != 0);
  if (static_cast<int>(digits.size()) < minDigits) {
    digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  }
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counted from the right: in "1234567" six digits remain at i = 1 and three at i = 4, giving
    // "1,234,567".
    if (grouped && i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  if (decimals > 0) {
    std::string tail = std::to_string(fraction);
    // Restores the zeros the integer lost: with two decimals, 3.05 leaves the fraction 5, shown as
    // "05".
    tail.insert(0, static_cast<std::size_t>(decimals) - tail.size(), '0');
    text += '.';
    text += tail;
  }
  // A small negative that rounds to zero gets no sign, so "-0.0" does not appear.
  if (negative && units != 0) text.insert(text.begin(), '-');
  return text;
}

std::string StatusCaption(const Options& options, const World& world, const GameClock& clock) {
  // A frequency not yet set counts as 1, which keeps the divisions below finite.
  const double frequency =
      clock.CounterFrequency > 0 ? static_cast<double>(clock.CounterFrequency) : 1.0;
  std::string text(kTitleText);
  text += std::string(10, ' ');
  if (options.FullCount != 0) {
    text += FormatNumber("#,###,##0", world.ParticleCount) + " TotalP    ";
    text += FormatNumber("#,###,##0", world.LiveCount) + " LiveP    ";
  } else {
    // The mask has no decimals, so thousands round halves to even: 1,500 and 2,500 both read "2K".
    text += FormatNumber("#,###,##0", world.ParticleCount / 1000.0) + "K TotalP    ";
    text += FormatNumber("#,###,##0", world.LiveCount / 1000.0) + "K LiveP    ";
  }
  const double cycleMs = static_cast<double>(clock.CycleEnd - clock.CycleStart) / frequency * 1000;
  text += FormatNumber("#00.0", cycleMs) + " ms/Cycle    ";
  const double minutes = static_cast<double>(clock.CycleEnd - clock.GameStart) / frequency / 60;
  text += FormatNumber("#,##0.0", minutes) + "m Game Time    ";
  text += FormatNumber("##0", options.TimerInterval) + " ms Interval    ";
  text += FormatNumber("##0", options.GameSpeed) + " Cycle/Interval";
  if (options.ParallelMotion != 0) text += kParallelCaption;
  return text;
}

}  // namespace grainbox
