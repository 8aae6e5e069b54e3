// Packing and unpacking word sequences.
#include "world/packed_words.h"

namespace grainbox {

void PackedWords::WriteNumber(uint32_t number) {
  while (number >= 0x80u) {
    bytes_.push_back(static_cast<uint8_t>(number | 0x80u));
    number >>= 7;
  }
  bytes_.push_back(static_cast<uint8_t>(number));
}

void PackedWords::FlushLiterals() {
  if (pending_.empty()) return;
  WriteNumber(static_cast<uint32_t>(pending_.size()) << 1);
  for (const uint32_t value : pending_) WriteNumber(value);
  pending_.clear();
}

void PackedWords::FlushRepeat() {
  if (repeatCount_ >= 3) {
    FlushLiterals();
    // A run longer than a header can count is written as several runs.
    std::size_t left = repeatCount_;
    while (left > 0) {
      const std::size_t piece = left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30);
      WriteNumber((static_cast<uint32_t>(piece) << 1) | 1u);
      WriteNumber(repeatValue_);
      left -= piece;
    }
  } else {
    for (std::size_t i = 0; i < repeatCount_; ++i) {
      pending_.push_back(repeatValue_);
      if (pending_.size() == kLiteralLimit) FlushLiterals();
    }
  }
  repeatCount_ = 0;
}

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

void PackedWords::Shrink() {
  bytes_.shrink_to_fit();
  pending_.clear();
  pending_.shrink_to_fit();
}

uint32_t PackedWords::Reader::ReadNumber() {
  uint32_t number = 0;
  for (int shift = 0; shift < 35 && at_ < words_.bytes_.size(); shift += 7) {
    const uint8_t byte = words_.bytes_[at_++];
    number |= static_cast<uint32_t>(byte & 0x7Fu) << shift;
    if ((byte & 0x80u) == 0) break;
  }
  return number;
}

uint32_t PackedWords::Reader::Next() {
  while (left_ == 0) {
    if (at_ >= words_.bytes_.size()) return 0;
    const uint32_t header = ReadNumber();
    left_ = header >> 1;
    run_ = (header & 1u) != 0;
    if (run_) runValue_ = ReadNumber();
  }
  --left_;
  return run_ ? runValue_ : ReadNumber();
}

}  // namespace grainbox
