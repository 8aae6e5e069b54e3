// A sequence of 32-bit words held packed: runs of one value as the value and a count, other
// values one by one, each number in as few bytes as it needs. What the undo history keeps of
// the grids and the particle table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grainbox {

// The bytes are tokens: a header number h, then n = h / 4 values by its low two bits: 1, a run,
// one number that repeats n times; 0, a literal stretch of n numbers; 2, a literal stretch of n
// values of three bytes each, low byte first (pixels, whose top byte is 0, where numbers would
// take four); 3, a literal stretch of n values below 16, two to a byte, the first in the low
// half (grain kinds, flags). A number is written seven bits to a byte, low bits first, the top bit
// set on all but its last byte, so a value below 128 takes one byte and none more than five. Three
// or more equal values in a row make a run; a literal stretch is cut every kLiteralLimit values so
// that the writer's buffer stays small, and is written in whichever of its two forms is shorter.
//
// Why not a general-purpose compressor: the grids hold long runs (empty cells, barriers, a
// background) and the particle table small numbers (kinds, positions), which this packs to about
// what a dictionary coder reaches at a small fraction of its time, and a snapshot is taken while
// the player waits for a restart or an open.
class PackedWords {
 public:
  static constexpr std::size_t kLiteralLimit = 4096;

  void Add(uint32_t value);
  // Writes out what is still pending; Add may follow, starting a new token.
  void Finish();

  std::size_t Count() const { return count_; }
  std::size_t SizeInBytes() const { return bytes_.capacity() + pending_.capacity() * 4; }
  // Gives back the memory the writer reserved beyond what the bytes need.
  void Shrink();

  // Reads the words back in order; past the end it gives 0. The sequence must be finished.
  class Reader {
   public:
    explicit Reader(const PackedWords& words) : words_(words) {}
    uint32_t Next();

   private:
    uint32_t ReadNumber();

    const PackedWords& words_;
    std::size_t at_ = 0;    // next byte
    std::size_t left_ = 0;  // values left in the current token
    uint32_t form_ = 0;     // the low two bits of its header
    uint32_t runValue_ = 0;
    bool highHalf_ = false;  // in a stretch of halves: the next value is the byte's high half
  };

 private:
  void WriteNumber(uint32_t number);
  void FlushLiterals();
  void FlushRepeat();

  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> pending_;       // literal values not yet written
  std::size_t pendingNumberBytes_ = 0;  // what they take as numbers
  uint32_t pendingLargest_ = 0;
  uint32_t repeatValue_ = 0;  // the latest value, and how often it came in a row
  std::size_t repeatCount_ = 0;
  std::size_t count_ = 0;
};

// A signed number as an unsigned one with small magnitudes small: 0, -1, 1, -2 ... become
// 0, 1, 2, 3 ...
constexpr uint32_t ZigZag(int32_t value) {
  return (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
}
constexpr int32_t UnZigZag(uint32_t value) {
  return static_cast<int32_t>((value >> 1) ^ (0u - (value & 1u)));
}

}  // namespace grainbox
