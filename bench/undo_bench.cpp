// Undo on a full-size playfield holding a 1,000,000-grain pile: the memory one step holds and the
// time to take it back, for the heaviest edits of each sort: a full-width pen stroke of width
// 50 across the pile, a 1920 x 1080 picture of noise stamped over everything, a restart (the
// world before it kept whole) and a game of as many grains opened over it (both worlds kept).
// The time is the undo; the counters are the step's memory, how many such steps the default
// budget holds, and the time the edit took to record (once, outside the loop).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "world/barriers.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/image_stamp.h"
#include "world/null_host.h"
#include "world/undo_history.h"
#include "world/world.h"

namespace grainbox {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kCapacity = 1000000;
constexpr int32_t kPileRows = 520;  // 998,400 grains from the floor up
constexpr ClientExtent kExtent{kWidth, kHeight + PlayfieldTop, false};

// The pile of the pen benchmark, in four kinds whose grains lie mixed as a running game leaves
// them, each grain's colour its kind's, and the default streams and barriers.
struct Pile {
  Options options;
  World world{kWidth, kHeight, kCapacity};
  NullHost host{kExtent};
  GameClock clock;

  explicit Pile(uint32_t seed = 20261221) {
    options.PMax = kCapacity;
    options.PlaySounds = 0;
    BuildKindTables(world, options);
    BuildFreshPlayfield(world, options, kExtent);
    for (int32_t x = 0; x < kWidth; ++x) world.SetCell(x, kHeight - 1, CellBarrier);
    uint32_t mix = seed;
    int32_t slot = 0;
    for (int32_t y = kHeight - 2; y > kHeight - 2 - kPileRows; --y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        mix = mix * 1664525u + 1013904223u;
        const int32_t kind = static_cast<int32_t>(mix >> 30);
        const uint32_t colour = world.KindColourTable[static_cast<std::size_t>(kind)];
        // Slots in a shuffled order, as the mixing exchange leaves them.
        world.ParticleTable.Emit(++slot, x, y, static_cast<int32_t>(colour), kind);
        world.SetCell(x, y, slot);
        world.SetPixel(x, y, colour);
      }
    }
    world.ParticleCount = slot;
    for (int32_t i = slot; i > 1; --i) {
      mix = mix * 1664525u + 1013904223u;
      const int32_t j = 1 + static_cast<int32_t>(mix % static_cast<uint32_t>(i));
      const ParticlePosition a = world.ParticleTable.Position(i);
      const ParticlePosition b = world.ParticleTable.Position(j);
      const Particle ra = world.ParticleTable.Read(i);
      const Particle rb = world.ParticleTable.Read(j);
      world.ParticleTable.Write(i, rb);
      world.ParticleTable.Write(j, ra);
      world.SetCell(b.x, b.y, i);
      world.SetCell(a.x, a.y, j);
    }
  }
};

constexpr int32_t kPileClientRow = PlayfieldTop + kHeight - 2 - kPileRows / 2;

// Records `edit` as one step, then takes it back every iteration (and makes it again untimed).
void MeasureUndo(benchmark::State& state, EditKind kind, CellRect area,
                 const std::function<void(Pile&)>& edit) {
  Pile pile;
  UndoHistory history;
  const auto start = std::chrono::steady_clock::now();
  history.Begin(pile.world, kind, 0);
  history.BeginChange(pile.world, area);
  edit(pile);
  history.EndChange(pile.world);
  history.End(pile.world);
  const std::chrono::duration<double, std::milli> recorded =
      std::chrono::steady_clock::now() - start;
  if (history.UndoSteps() != 1) {
    state.SkipWithError("the edit changed nothing");
    return;
  }
  for (auto _ : state) {
    history.Undo(pile.world, 0);
    state.PauseTiming();
    history.Redo(pile.world, 0);
    state.ResumeTiming();
  }
  state.counters["StepMiB"] = static_cast<double>(history.SizeInBytes()) / (1024.0 * 1024.0);
  state.counters["RecordMs"] = recorded.count();
  // How many steps like this one the default budget holds.
  state.counters["StepsInBudget"] =
      static_cast<double>(kUndoBudgetBytes / std::max<std::size_t>(history.SizeInBytes(), 1));
}

void BM_UndoPenStroke(benchmark::State& state) {
  constexpr int32_t kPenWidth = 50;
  // The area the program gives a stroke: the line's rows and the pen's width around them.
  const int32_t row = kPileClientRow - PlayfieldTop;
  const CellRect area{0, row - kPenWidth - 2, kWidth - 1, row + kPenWidth + 2};
  MeasureUndo(state, EditKind::Stroke, area, [](Pile& pile) {
    pile.options.ActionMode = ModeDraw;
    pile.options.PenWidth = kPenWidth;
    PenState pen;
    CutOrDraw(pile.world, pen, pile.options, pile.host, 1, kPileClientRow, 0);
    CutOrDraw(pile.world, pen, pile.options, pile.host, kWidth - 1, kPileClientRow, 0);
  });
}

void BM_UndoStamp(benchmark::State& state) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    pixels[k] = (k % 7 == 0) ? 0 : static_cast<uint32_t>(k * 2654435761u) & 0xFFFFFFu;
  }
  const StampBuffer picture(kWidth, kHeight, std::move(pixels));
  MeasureUndo(state, EditKind::Stamp, {0, 0, kWidth - 1, kHeight - 1}, [&](Pile& pile) {
    StampImage(pile.world, picture, kWidth / 2, PlayfieldTop + kHeight / 2);
  });
}

void BM_UndoRestart(benchmark::State& state) {
  MeasureUndo(state, EditKind::Restart, {},
              [](Pile& pile) { RestartGame(pile.world, pile.options, pile.clock, pile.host); });
}

// A game of another 1,000,000 grains opened over the pile: the step keeps both worlds.
void BM_UndoOpen(benchmark::State& state) {
  const Pile opened(7);
  MeasureUndo(state, EditKind::Open, {}, [&](Pile& pile) { pile.world = opened.world; });
}

BENCHMARK(BM_UndoPenStroke)->Name("Undo/FullWidthStrokeWidth50")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoStamp)->Name("Undo/StampNoise1920x1080")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRestart)->Name("Undo/Restart1MGrains")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoOpen)->Name("Undo/Open1MGrainsOver1MGrains")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grainbox
