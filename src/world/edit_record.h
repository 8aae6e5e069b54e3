// What one edit of the player changed in the world, kept so that the edit can be taken back
// (undone) and made again (redone).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/packed_words.h"
#include "world/records.h"
#include "world/selection.h"
#include "world/world.h"
#include "world/world_snapshot.h"

namespace grainbox {

// What the player did; a restart and an opened game replace the whole world.
enum class EditKind : int32_t {
  Stroke,           // a drag of the pen that draws barriers
  Erase,            // a drag of the eraser
  Spout,            // a spout made by double-click
  Stamp,            // a picture stamped by double-click
  SelectionErase,   // an "Erase ..." of the selection menu
  Barriers,         // the default barriers added, or all barriers removed
  Streams,          // the default streams added, the latest or all removed
  RemoveParticles,  // every grain removed
  Line,             // a straight line of the pen
  Rectangle,        // a rectangle outline of the pen
  Restart,
  Open,
};

constexpr bool ReplacesWorld(EditKind kind) {
  return kind == EditKind::Restart || kind == EditKind::Open;
}

// The rule of undo and redo, cell by cell. A record holds, for every cell the edit changed, what
// the cell held before and after the edit: its pixel, its state, and for a grain the grain's
// colour, kind and reserved words. Taking the edit back puts the "before" into each such cell,
// making it again puts the "after"; grains that moved meanwhile are not moved back:
// - a cell that held a grain gets a grain again (a new record in a free slot, with the old
//   colour, kind and reserved words, at this cell) only when no grain is in the cell now; when
//   one is, that grain stays, and when the table has no free slot, the cell is left empty;
// - any other cell gets its old state and pixel, and a grain that has since come into it is
//   removed, as the pen removes the grains it draws over;
// - an empty cell that showed the background shows the background of now, so a background
//   chosen since is kept.
// The stream and barrier tables are put back whole when the edit changed them. An edit that
// replaced the world (ReplacesWorld) keeps the whole world before and after it, and taking it
// back or making it again puts that world back exactly, every record and counter included.
class EditRecord {
 public:
  // Opens the record of an edit about to start on `world`, whose empty cells show `background`:
  // the stream and barrier tables are remembered, and for an edit that replaces the world, the
  // whole world.
  EditRecord(const World& world, EditKind kind, uint32_t background);
  EditRecord(EditRecord&&) noexcept;
  EditRecord& operator=(EditRecord&&) noexcept;
  ~EditRecord();

  // Around each world operation of the edit: BeginChange copies the cells of `area` (cut to the
  // grid), EndChange keeps those the operation changed; a cell changed twice in one record keeps
  // its first "before" and its last "after". Cells outside the area must not change in between.
  // The operation may kill grains but must leave their slots as they are (no emission, no
  // compaction): the colour and kind of a killed grain are read from its dead record afterwards.
  void BeginChange(const World& world, CellRect area);
  void EndChange(const World& world);

  // Closes the record: the cells are packed, the tables compared, the whole world taken again
  // after an edit that replaced it. Whether the edit changed anything.
  bool Close(const World& world);

  // The rule above, on a closed record. Empty cells that showed the background at the time of
  // the edit are given `background`.
  void Undo(World& world, uint32_t background) const;
  void Redo(World& world, uint32_t background) const;

  EditKind Kind() const { return kind_; }
  std::size_t ChangedCells() const { return cellCount_; }
  // Memory the record holds.
  std::size_t SizeInBytes() const;

  // The game file the world was read from, before and after an opened game, for the program to
  // put back with the world.
  std::string fileNameBefore;
  std::string fileNameAfter;

 private:
  struct Capture;  // the working state while the record is open

  // One side, before or after, of every changed cell.
  struct Side {
    PackedWords pixels;       // a grain's as its difference (exclusive or) from the grain's colour
    PackedWords states;       // ZigZag of the state
    PackedWords grains;       // 1 where the cell held a grain
    ParticleColumns records;  // one per grain: colour, kind and reserved words
    std::optional<std::vector<Stream>> streams;
    std::optional<std::vector<BarrierRect>> barriers;
    std::optional<WorldSnapshot> world;
    std::size_t SizeInBytes() const;
  };

  void Apply(World& world, const Side& side, uint32_t background) const;

  EditKind kind_;
  uint32_t background_;
  std::array<uint32_t, kKindCount> kindColours_{};  // what the grain colours were packed against
  std::size_t cellCount_ = 0;
  PackedWords cells_;  // the changed cells' indices, each as its distance from the previous one
  Side before_;
  Side after_;
  std::unique_ptr<Capture> capture_;
};

}  // namespace grainbox
