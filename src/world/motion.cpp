// The motion step.
#include "world/motion.h"

#include <utility>

namespace grainbox {
namespace {

// Offsets of the mixing move by its draw 0 ... 19; they do not depend on SideDirection.
struct Offset {
  int8_t dx, dy;
};
// clang-format off
constexpr Offset kMixOffsets[20] = {
    {+1, +1}, {+1, +1},                                // 0-1
    {-1, +1}, {-1, +1},                                // 2-3
    {0, +1},                                           // 4
    {+1, 0},  {+1, 0},  {+1, 0},  {+1, 0},  {+1, 0},   // 5-9
    {-1, 0},  {-1, 0},  {-1, 0},  {-1, 0},  {-1, 0},   // 10-14
    {-1, -1}, {-1, -1},                                // 15-16
    {0, -1},                                           // 17
    {+1, -1}, {+1, -1},                                // 18-19
};
// clang-format on

int32_t Clamp(int64_t value, int32_t high) {
  return static_cast<int32_t>(value < 0 ? 0 : (value > high ? high : value));
}

// Everything a step reads once, so the loop works on locals.
struct Step {
  World& world;
  ParticleHot* hot;
  int32_t* cells;
  uint32_t* pixels;
  int32_t width;
  int32_t height;
  int32_t capacity;
  int32_t clampWidth;   // the client width: mixing targets are clamped to 0 ... Wc
  int32_t clampHeight;  // and 0 ... Hc, not to the visible or the grid's last cell
  uint32_t background;

  std::size_t Index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }

  // The mixing move of the grain in slot i at (x, y), all five neighbours taken.
  void Mix(int32_t i, int32_t x, int32_t y, int draw) {
    const Offset offset = kMixOffsets[draw];
    const int32_t tx = Clamp(int64_t{x} + offset.dx, clampWidth);
    const int32_t ty = Clamp(int64_t{y} + offset.dy, clampHeight);
    // Only a grain whose cell still names it may trade cells: a grain whose cell a spout has
    // cleared, and which another grain has taken since, would otherwise hand out a cell state
    // it does not own, leaving a cell that names a record lying elsewhere.
    if (world.CellAt(x, y) != i) return;
    const int32_t s = world.CellAt(tx, ty);
    if (s >= 1 && s <= capacity) {
      std::swap(hot[i], hot[s]);
    } else if (s == CellEmpty) {
      hot[i].x = tx;
      hot[i].y = ty;
    } else {
      return;
    }
    const std::size_t from = Index(x, y);
    const std::size_t to = Index(tx, ty);
    std::swap(pixels[from], pixels[to]);
    std::swap(cells[from], cells[to]);
  }
};

// Once slot order no longer follows position (a pile that has mixed for a while), every grain's
// cells lie at a random place of the grids, and waiting for them dominated the step. The cells of
// the grain kLookAhead slots on are requested early: its own and the one below in the cell grid,
// its own in the pixel grid. (Also requesting the rows above, and the pixel row below, measured
// no better: the extra requests compete with the ones that matter.)
constexpr int32_t kLookAhead = 40;
// A mixing exchange writes the record of the grain it trades with, in a random slot far from the
// one being visited, and that wait was most of the step's time in an aged pile. So the draw of a
// grain kForecast slots on is predicted (a second generator runs ahead of the real one over the
// same sequence), its target read from the cells requested above, and the target's record
// requested. A wrong forecast costs one useless request; the real draws are made as always.
constexpr int32_t kForecast = 16;

class MixingForecast {
 public:
  explicit MixingForecast(const Random& random) : peek_(random) {}

  // Slot j, about to be visited after the slots in between, looks stuck: the draw it will use,
  // if every stuck-looking slot before it mixes and no other does.
  int Enter(int32_t j) {
    const uint64_t predicted = made_ + pending_;
    while (generated_ < made_) {
      peek_.Draw20();
      ++generated_;
    }
    while (generated_ <= predicted)
      draws_[generated_++ % kRing] = static_cast<int8_t>(peek_.Draw20());
    flagged_[static_cast<uint32_t>(j) % kRing] = true;
    ++pending_;
    return draws_[predicted % kRing];
  }
  // Slot i is visited now.
  void Visit(int32_t i) {
    bool& flag = flagged_[static_cast<uint32_t>(i) % kRing];
    if (flag) --pending_;
    flag = false;
  }
  // The real generator made a draw.
  void Drew() { ++made_; }

 private:
  static constexpr uint32_t kRing = 64;  // more than kForecast draws ahead never happen
  Random peek_;
  uint64_t made_ = 0;       // draws the step has made
  uint64_t generated_ = 0;  // draws the forecast generator has made
  uint64_t pending_ = 0;    // stuck-looking slots entered but not visited yet
  int8_t draws_[kRing] = {};
  bool flagged_[kRing] = {};
};

inline void Prefetch(const Step& step, const ParticleHot& grain) {
  if (grain.x < 0 || grain.x >= step.width || grain.y < 0 || grain.y >= step.height - 1) return;
  const std::size_t here = step.Index(grain.x, grain.y);
  const std::size_t row = static_cast<std::size_t>(step.width);
  __builtin_prefetch(step.cells + here);
  __builtin_prefetch(step.cells + here + row);
  __builtin_prefetch(step.pixels + here);
}

// Requests the record that slot j's mixing move will trade with, if j looks stuck.
inline void Forecast(const Step& step, MixingForecast& forecast, int32_t j, int32_t d) {
  const ParticleHot& grain = step.hot[j];
  if (grain.x < 1 || grain.x >= step.width - 1 || grain.y < 0 || grain.y >= step.height - 1) return;
  const std::size_t here = step.Index(grain.x, grain.y);
  const std::size_t below = here + static_cast<std::size_t>(step.width);
  const int32_t* cells = step.cells;
  if (cells[below] == CellEmpty || cells[here - d] == CellEmpty || cells[here + d] == CellEmpty ||
      cells[below - d] == CellEmpty || cells[below + d] == CellEmpty) {
    return;
  }
  const Offset offset = kMixOffsets[forecast.Enter(j)];
  const int32_t tx = Clamp(int64_t{grain.x} + offset.dx, step.clampWidth);
  const int32_t ty = Clamp(int64_t{grain.y} + offset.dy, step.clampHeight);
  if (tx >= step.width || ty >= step.height) return;
  const int32_t s = cells[step.Index(tx, ty)];
  if (s >= 1 && s <= step.capacity) __builtin_prefetch(step.hot + s, 1);
}

}  // namespace

void MoveParticles(World& world, const Options& options, Random& random, ClientExtent extent) {
  const int32_t clientWidth = extent.minimized ? 0 : extent.width;
  const int32_t clientHeight = extent.minimized ? 0 : extent.height;
  Step step{world,
            world.ParticleTable.Hot(),
            world.CellGrid.data(),
            world.PixelGrid.Pixels(),
            world.Width(),
            world.Height(),
            world.ParticleTable.Capacity(),
            clientWidth,
            clientHeight,
            static_cast<uint32_t>(options.BGRBGColor)};

  const int32_t d = world.SideDirection = -world.SideDirection;
  const bool floorOn = !extent.minimized;
  const int64_t floorRow = static_cast<int64_t>(clientHeight) - 1 - PlayfieldTop;
  const bool mixing = options.AllowMixing != 0;
  const int32_t width = step.width;
  const int32_t height = step.height;
  ParticleHot* const hot = step.hot;
  int32_t* const cells = step.cells;
  uint32_t* const pixels = step.pixels;

  // Particles appended later in the cycle wait for the next step.
  const int32_t count = world.ParticleCount;
  int32_t live = 0;
  MixingForecast forecast(random);
  auto draw = [&] {
    forecast.Drew();
    return random.Draw20();
  };
  for (int32_t i = 1; i <= count; ++i) {
    if (i + kLookAhead <= count) Prefetch(step, hot[i + kLookAhead]);
    if (mixing) {
      if (i + kForecast <= count) Forecast(step, forecast, i + kForecast, d);
      forecast.Visit(i);
    }
    ParticleHot& grain = hot[i];
    const int32_t x = grain.x;
    if (x == kDeadX) continue;
    ++live;
    const int32_t y = grain.y;
    if (floorOn && y >= floorRow) {
      grain.x = kDeadX;
      world.ClearCell(x, y, step.background);
      continue;
    }

    if (x >= 1 && x < width - 1 && y >= 0 && y < height - 1) {
      // All five candidates lie inside the grid.
      const std::size_t here = step.Index(x, y);
      const std::size_t below = here + static_cast<std::size_t>(width);
      std::size_t target;
      int32_t tx = x;
      int32_t ty = y + 1;
      if (cells[below] == CellEmpty) {
        target = below;
      } else if (cells[here - d] == CellEmpty) {
        target = here - d;
        tx = x - d;
        ty = y;
      } else if (cells[here + d] == CellEmpty) {
        target = here + d;
        tx = x + d;
        ty = y;
      } else if (cells[below - d] == CellEmpty) {
        target = below - d;
        tx = x - d;
      } else if (cells[below + d] == CellEmpty) {
        target = below + d;
        tx = x + d;
      } else {
        if (mixing) step.Mix(i, x, y, draw());
        continue;
      }
      grain.x = tx;
      grain.y = ty;
      pixels[here] = step.background;
      cells[here] = CellEmpty;
      pixels[target] = static_cast<uint32_t>(grain.colour);
      cells[target] = i;
      continue;
    }

    // At the grid's edge, or a record naming a cell off the grid: outside cells block. Wide
    // arithmetic, since a record loaded from a file may hold any coordinates.
    const int64_t x64 = x;
    const int64_t y64 = y;
    const int64_t candidates[5][2] = {
        {x64, y64 + 1}, {x64 - d, y64}, {x64 + d, y64}, {x64 - d, y64 + 1}, {x64 + d, y64 + 1}};
    bool moved = false;
    for (const auto& c : candidates) {
      if (c[0] < 0 || c[0] >= width || c[1] < 0 || c[1] >= height) continue;
      const int32_t cx = static_cast<int32_t>(c[0]);
      const int32_t cy = static_cast<int32_t>(c[1]);
      const std::size_t target = step.Index(cx, cy);
      if (cells[target] != CellEmpty) continue;
      grain.x = cx;
      grain.y = cy;
      world.ClearCell(x, y, step.background);
      pixels[target] = static_cast<uint32_t>(grain.colour);
      cells[target] = i;
      moved = true;
      break;
    }
    if (!moved && mixing) step.Mix(i, x, y, draw());
  }
  world.LiveCount = live;
}

}  // namespace grainbox
