// The undo history: the player's latest edits as records to take back and make again, within a
// memory budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "world/edit_record.h"
#include "world/selection.h"
#include "world/world.h"

namespace grainbox {

// What the history may hold in all, undo and redo steps together. On a 1920 x 1080 playfield
// holding 1,000,000 grains (bench/undo_bench.cpp measures it) a full-width pen stroke of width 50
// across the grains holds 0.07 MiB, a restart 3.4 MiB (the world before it), a game of as many
// grains opened over them 6.8 MiB (both worlds) and the heaviest stamp, a 1920 x 1080 picture of
// noise over everything, 6.7 MiB; so the budget keeps at least 56 steps of the heaviest kinds,
// and thousands of ordinary ones.
inline constexpr std::size_t kUndoBudgetBytes = std::size_t{384} << 20;

class UndoHistory {
 public:
  explicit UndoHistory(std::size_t budgetBytes = kUndoBudgetBytes) : budget_(budgetBytes) {}

  // Opens a step for an edit about to start (closing one still open first).
  void Begin(const World& world, EditKind kind, uint32_t background);
  bool IsOpen() const { return open_.has_value(); }
  // The open step, for the program to note the game file of an opened game; nullptr if none.
  EditRecord* OpenStep() { return open_ ? &*open_ : nullptr; }

  // Around each world operation of the open step (EditRecord::BeginChange); nothing without one.
  void BeginChange(const World& world, CellRect area);
  void EndChange(const World& world);

  // Closes the open step. One that changed something becomes the newest undo step, and the redo
  // steps are dropped; then the oldest steps go until the history fits its budget (a step larger
  // than the whole budget is not kept at all).
  void End(const World& world);
  // Drops the open step: the edit did not happen.
  void Cancel() { open_.reset(); }

  // Takes back the newest undo step, or makes again the newest redo step (EditRecord's rule),
  // and returns it; nullptr when there is none. A step still open is closed first, and a new
  // one of its kind is opened after, so that the rest of a drag under way is a step of its own.
  const EditRecord* Undo(World& world, uint32_t background);
  const EditRecord* Redo(World& world, uint32_t background);

  std::size_t UndoSteps() const { return undo_.size(); }
  std::size_t RedoSteps() const { return redo_.size(); }
  // Memory the kept steps hold.
  std::size_t SizeInBytes() const { return bytes_; }
  std::size_t Budget() const { return budget_; }

 private:
  // Closes the open step for Undo and Redo; what to open again afterwards.
  struct Reopen {
    EditKind kind;
    uint32_t background;
  };
  std::optional<Reopen> Interrupt(const World& world);
  void Resume(const World& world, const std::optional<Reopen>& reopen);

  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::optional<EditRecord> open_;
  uint32_t openBackground_ = 0;
  std::deque<EditRecord> undo_;  // oldest first
  std::deque<EditRecord> redo_;  // the step taken back last at the back
};

}  // namespace grainbox
