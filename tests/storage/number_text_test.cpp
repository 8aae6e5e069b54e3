// The reading and writing rule for numbers.
#include "storage/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace grainbox {
namespace {

// Checks ReadNumber against a table of texts and WriteNumber against exact strings, then feeds the
// written text back into ReadNumber. Reading has no failure result: text without a number gives 0,
// and a number outside the int32_t range gives the nearer of these two limits.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct ReadCase {
  const char* name;
  std::string text;
  int32_t value;
};

// GoogleTest finds this overload by the argument's type; without it a failing row would be printed
// as raw bytes.
void PrintTo(const ReadCase& row, std::ostream* out) {
  *out << row.name;
}

class ReadNumberTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumberTest, ReadsTheLongestNumberInFront) {
  EXPECT_EQ(ReadNumber(GetParam().text), GetParam().value) << "text: \"" << GetParam().text << '"';
}

// Reading takes the longest valid number in front and ignores the rest: 7e+ has no exponent
// digits, so it reads as 7. Fractions round to the nearest whole number and halves go to the even
// one: 25e-1 is 2.5 and gives 2, while 3.5 gives 4. Ten hex F digits clamp to the maximum and do
// not wrap to -1. Blanks may stand before a number but not after its sign or radix letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNumberTest,
    ::testing::Values(
        ReadCase{"WrittenWithItsBlank", " 400", 400},
        ReadCase{"LeadingTabsAndBlanks", "\t  12", 12}, ReadCase{"Negative", "-7", -7},
        ReadCase{"ExplicitPlus", "+7", 7}, ReadCase{"TrailingText", "12abc", 12},
        ReadCase{"NoNumber", "abc", 0}, ReadCase{"Empty", "", 0}, ReadCase{"OnlyBlanks", "   ", 0},
        ReadCase{"LoneSign", "-", 0}, ReadCase{"BlankAfterSign", "- 5", 0},
        ReadCase{"CommaEndsTheNumber", "1,5", 1}, ReadCase{"CStyleHexIsZeroThenText", "0x10", 0},
        ReadCase{"HalfRoundsDownToEven", "2.5", 2}, ReadCase{"HalfRoundsUpToEven", "3.5", 4},
        ReadCase{"NegativeHalfToEven", "-2.5", -2}, ReadCase{"HalfOfOne", "0.5", 0},
        ReadCase{"AboveHalf", "2.51", 3}, ReadCase{"FractionOnly", ".75", 1},
        ReadCase{"PointWithoutFraction", "5.", 5}, ReadCase{"Exponent", "1e3", 1000},
        ReadCase{"ExponentAfterFraction", "1.5E2", 150}, ReadCase{"NegativeExponent", "25e-1", 2},
        ReadCase{"ExponentWithoutDigits", "7e", 7}, ReadCase{"ExponentSignWithoutDigits", "7e+", 7},
        ReadCase{"ManyLeadingZeros", "000000000000000000000000000000042", 42},
        ReadCase{"AboveTheRangeIsClamped", "99999999999", kMax},
        ReadCase{"BelowTheRangeIsClamped", "-99999999999", kMin},
        ReadCase{"HalfAboveTheTopIsClamped", "2147483647.5", kMax},
        ReadCase{"Smallest", "-2147483648", kMin}, ReadCase{"BeyondDoubles", "1e400", kMax},
        ReadCase{"BeyondDoublesNegative", "-1e400", kMin}, ReadCase{"TinyIsZero", "1e-400", 0},
        ReadCase{"HugeExponentDigits", "1e99999999999999999999", kMax}, ReadCase{"Hex", "&H1F", 31},
        ReadCase{"HexLowerCase", "&h1f", 31}, ReadCase{"HexAfterBlanks", "  &HFF", 255},
        ReadCase{"HexStopsAtNonDigit", "&H1G", 1},
        ReadCase{"HexAboveTheRangeIsClamped", "&HFFFFFFFFFF", kMax},
        ReadCase{"HexWithoutDigits", "&H", 0}, ReadCase{"HexBlankBeforeDigits", "&H 1F", 0},
        ReadCase{"Binary", "&B101", 5}, ReadCase{"BinaryStopsAtTwo", "&B1012", 5},
        ReadCase{"OctalO", "&O17", 15}, ReadCase{"OctalQ", "&q17", 15},
        ReadCase{"OctalStopsAtEight", "&O18", 1}, ReadCase{"UnknownRadix", "&Z1", 0},
        ReadCase{"AmpersandAlone", "&", 0}),
    [](const ::testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

TEST(WriteNumberTest, BlankOrMinusThenDigitsAndReadsBack) {
  // The blank takes the place of the minus sign. The smallest value needs its own row because its
  // magnitude, 2147483648, does not fit in int32_t, so it cannot simply be negated and printed.
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{400, " 400"}, {0, " 0"}, {-5, "-5"}, {kMax, " 2147483647"}, {kMin, "-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(WriteNumber(c.value), c.text);
    // The round trip relies on ReadNumber skipping the leading blank.
    EXPECT_EQ(ReadNumber(WriteNumber(c.value)), c.value);
  }
}

}  // namespace
}  // namespace grainbox
