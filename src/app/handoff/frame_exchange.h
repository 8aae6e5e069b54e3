// Three frame slots passed between a writer thread (the simulation's, which copies each batch's
// picture) and a reader thread (the window's, which shows it), so that neither waits for the
// other and an old frame never replaces a newer one.
#pragma once

#include <cstdint>
#include <mutex>

namespace grainbox {

// Keeps the numbers 0, 1 and 2 of three slots that the caller allocates: one is the writer's,
// one the reader's, and one holds the newest published frame. A slot is touched only by the
// thread it belongs to; publishing and taking trade slots under a lock, with no copying.
class FrameExchange {
 public:
  // The slot the writer fills next. Writer's thread only.
  int WriterSlot() const { return writer_; }
  // The writer's slot becomes the newest frame, numbered one above the previous one; the writer
  // gets the slot that held the previous newest frame, whether or not it was taken.
  uint64_t Publish();

  // The slot the reader shows. Reader's thread only.
  int ReaderSlot() const { return reader_; }
  // Trades the reader's slot for the newest frame when one newer than what the reader has seen
  // was published since; true when it did.
  bool TakeNewest();
  // The frames published so far will not be taken: the reader has drawn something newer into
  // its own slot (a blanked playfield).
  void DiscardPublished();
  // The number of the frame in the reader's slot (0 before the first).
  uint64_t ReaderFrame() const { return readerFrame_; }

 private:
  std::mutex mutex_;
  int writer_ = 0;
  int ready_ = 1;
  int reader_ = 2;
  uint64_t published_ = 0;    // frames published so far; the newest one sits in ready_
  uint64_t readyFrame_ = 0;   // the number of the frame in ready_
  uint64_t readerFrame_ = 0;  // the newest frame the reader has taken or discarded
};

}  // namespace grainbox
