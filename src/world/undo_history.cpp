// The undo and redo steps and their budget.
#include "world/undo_history.h"

namespace grainbox {

void UndoHistory::Begin(const World& world, EditKind kind, uint32_t background) {
  // The open step must be closed first, since emplace would destroy it and its edit could no
  // longer be undone.
  if (open_) End(world);
  open_.emplace(world, kind, background);
  openBackground_ = background;
}

void UndoHistory::BeginChange(const World& world, CellRect area) {
  if (open_) open_->BeginChange(world, area);
}

void UndoHistory::EndChange(const World& world) {
  if (open_) open_->EndChange(world);
}

void UndoHistory::End(const World& world) {
  if (!open_) return;
  // Moved out and reset first, so no step is open any more, whichever way this method returns.
  EditRecord record = std::move(*open_);
  open_.reset();
  // A step without changes ends here, which leaves the redo steps usable.
  if (!record.Close(world)) return;
  for (const EditRecord& dropped : redo_) bytes_ -= dropped.SizeInBytes();
  redo_.clear();
  bytes_ += record.SizeInBytes();
  undo_.push_back(std::move(record));
  // With a budget of 384 and steps of 200, 150 and 100, oldest first, the total of 450 drops the
  // 200 and stops at 250.
  while (!undo_.empty() && bytes_ > budget_) {
    bytes_ -= undo_.front().SizeInBytes();
    undo_.pop_front();
  }
}

std::optional<UndoHistory::Reopen> UndoHistory::Interrupt(const World& world) {
  if (!open_) return std::nullopt;
  // Copied before End, which empties `open_`.
  const Reopen reopen{open_->Kind(), openBackground_};
  End(world);
  if (ReplacesWorld(reopen.kind)) return std::nullopt;
  return reopen;
}

void UndoHistory::Resume(const World& world, const std::optional<Reopen>& reopen) {
  if (reopen) Begin(world, reopen->kind, reopen->background);
}

const EditRecord* UndoHistory::Undo(World& world, uint32_t background) {
  const std::optional<Reopen> reopen = Interrupt(world);
  const EditRecord* done = nullptr;
  if (!undo_.empty()) {
    // If Interrupt just kept a step, that is the one taken back here. `bytes_` covers both deques,
    // so moving a record between them leaves it alone.
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    redo_.back().Undo(world, background);
    done = &redo_.back();
  }
  Resume(world, reopen);
  return done;
}

const EditRecord* UndoHistory::Redo(World& world, uint32_t background) {
  const std::optional<Reopen> reopen = Interrupt(world);
  const EditRecord* done = nullptr;
  // Empty too when Interrupt has just kept a changed step, since End then drops the redo steps.
  if (!redo_.empty()) {
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    undo_.back().Redo(world, background);
    done = &undo_.back();
  }
  Resume(world, reopen);
  return done;
}

}  // namespace grainbox
