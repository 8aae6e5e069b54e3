// Packing and unpacking word sequences.
#include "world/packed_words.h"

#include <algorithm>

namespace grainbox {
namespace {

// Packs words in two stages and decodes them again. Add only counts repeats of the latest value;
// when the value changes, FlushRepeat writes a long repeat as a run or moves a short one into
// pending_, which FlushLiterals writes as one stretch. Finish drains both stages in that order,
// and until then the last values are missing from bytes_. Reader walks the same tokens, keeping
// its place within one between calls.
constexpr uint32_t kFormNumbers = 0;
constexpr uint32_t kFormRun = 1;
constexpr uint32_t kFormThreeBytes = 2;
constexpr uint32_t kFormHalves = 3;

// Must agree with WriteNumber, since FlushLiterals compares forms by this size: 127 gives 1, 300
// gives 2.
std::size_t NumberBytes(uint32_t number) {
  std::size_t bytes = 1;
  while (number >= 0x80u) {
    number >>= 7;
    ++bytes;
  }
  return bytes;
}

}  // namespace

void PackedWords::WriteNumber(uint32_t number) {
  // 300 becomes 0xAC, then 0x02.
  while (number >= 0x80u) {
    bytes_.push_back(static_cast<uint8_t>(number | 0x80u));
    number >>= 7;
  }
  bytes_.push_back(static_cast<uint8_t>(number));
}

void PackedWords::FlushLiterals() {
  if (pending_.empty()) return;
  const std::size_t n = pending_.size();
  uint32_t form = kFormNumbers;
  // A tie keeps plain numbers: one value of 5 takes a byte either way, while five such values take
  // three bytes as halves instead of five.
  if (pendingLargest_ < 16u && (n + 1) / 2 < pendingNumberBytes_) {
    form = kFormHalves;
  } else if (pendingLargest_ < (1u << 24) && 3 * n < pendingNumberBytes_) {
    form = kFormThreeBytes;
  }
  WriteNumber((static_cast<uint32_t>(n) << 2) | form);
  if (form == kFormHalves) {
    for (std::size_t i = 0; i < n; i += 2) {
      const uint32_t high = i + 1 < n ? pending_[i + 1] : 0;
      bytes_.push_back(static_cast<uint8_t>(pending_[i] | (high << 4)));
    }
  } else {
    for (const uint32_t value : pending_) {
      if (form == kFormThreeBytes) {
        bytes_.push_back(static_cast<uint8_t>(value));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
        bytes_.push_back(static_cast<uint8_t>(value >> 16));
      } else {
        WriteNumber(value);
      }
    }
  }
  pending_.clear();
  pendingNumberBytes_ = 0;
  pendingLargest_ = 0;
}

void PackedWords::FlushRepeat() {
  if (repeatCount_ >= 3) {
    // The pending values came before the run, so they must be written first to keep the order.
    FlushLiterals();
    // A run longer than a header can count is written as several runs.
    std::size_t left = repeatCount_;
    while (left > 0) {
      const std::size_t piece = left < (std::size_t{1} << 29) ? left : (std::size_t{1} << 29);
      WriteNumber((static_cast<uint32_t>(piece) << 2) | kFormRun);
      WriteNumber(repeatValue_);
      left -= piece;
    }
  } else {
    // One or two equal values join the stretch, as a run token would take at least two bytes and
    // split it.
    for (std::size_t i = 0; i < repeatCount_; ++i) {
      pending_.push_back(repeatValue_);
      pendingNumberBytes_ += NumberBytes(repeatValue_);
      pendingLargest_ = std::max(pendingLargest_, repeatValue_);
      if (pending_.size() == kLiteralLimit) FlushLiterals();
    }
  }
  repeatCount_ = 0;
}

// The value is held back, not written: after 7, 7, 7, 9 the bytes are 13, 7, and the 9 waits.
void PackedWords::Add(uint32_t value) {
  ++count_;
  if (repeatCount_ > 0 && value == repeatValue_) {
    ++repeatCount_;
    return;
  }
  FlushRepeat();
  repeatValue_ = value;
  repeatCount_ = 1;
}

void PackedWords::Finish() {
  FlushRepeat();
  FlushLiterals();
}

// Drops pending_ unwritten, so call Finish first.
void PackedWords::Shrink() {
  bytes_.shrink_to_fit();
  pending_.clear();
  pending_.shrink_to_fit();
}

uint32_t PackedWords::Reader::ReadNumber() {
  uint32_t number = 0;
  // Stops after five bytes or at the end of the data, returning the bits gathered so far.
  for (int shift = 0; shift < 35 && at_ < words_.bytes_.size(); shift += 7) {
    const uint8_t byte = words_.bytes_[at_++];
    number |= static_cast<uint32_t>(byte & 0x7Fu) << shift;
    if ((byte & 0x80u) == 0) break;
  }
  return number;
}

uint32_t PackedWords::Reader::Next() {
  // Loops so that a header with a count of zero is passed over.
  while (left_ == 0) {
    if (at_ >= words_.bytes_.size()) return 0;
    const uint32_t header = ReadNumber();
    left_ = header >> 2;
    form_ = header & 3u;
    highHalf_ = false;
    if (form_ == kFormRun) runValue_ = ReadNumber();
  }
  --left_;
  if (form_ == kFormRun) return runValue_;
  if (form_ == kFormHalves) {
    if (at_ >= words_.bytes_.size()) return 0;
    const uint8_t byte = words_.bytes_[at_];
    if (highHalf_ || left_ == 0) ++at_;  // the byte's last value, or the stretch's
    const uint32_t value = highHalf_ ? byte >> 4 : byte & 0x0Fu;
    highHalf_ = !highHalf_;
    return value;
  }
  if (form_ != kFormThreeBytes) return ReadNumber();
  const std::vector<uint8_t>& bytes = words_.bytes_;
  // A cut-off value moves at_ to the end, so later calls give 0 too.
  if (at_ + 3 > bytes.size()) {
    at_ = bytes.size();
    return 0;
  }
  const uint32_t value =
      bytes[at_] | (uint32_t{bytes[at_ + 1]} << 8) | (uint32_t{bytes[at_ + 2]} << 16);
  at_ += 3;
  return value;
}

}  // namespace grainbox
