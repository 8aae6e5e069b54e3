// grainbox-tool: creates, inspects, runs and renders game files from the command line.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render.h"
#include "storage/game_file.h"
#include "world/game_cycle.h"
#include "world/null_host.h"
#include "world/options.h"
#include "world/parallel_motion.h"
#include "world/particle_table.h"
#include "world/random.h"
#include "world/world.h"

namespace grainbox::tool {
namespace {

constexpr std::string_view kUsage =
    "usage:\n"
    "  grainbox-tool info FILE\n"
    "  grainbox-tool new --grid WxH --client WxH [--pmax N] [--empty] --out FILE\n"
    "  grainbox-tool run FILE --cycles N [--client WxH] [--seed N] [--mixing 0|1]\n"
    "                [--minimized] [--parallel T] --out FILE\n"
    "      --parallel T: the motion step in bands on T threads (0: one for every core)\n"
    "  grainbox-tool render FILE --out PNG\n"
    "exit status: 0 done, 1 a bad argument or a file that is missing or cannot be written,\n"
    "2 an invalid game file\n";

constexpr int kExitError = 1;
constexpr int kExitInvalid = 2;

// A failure that ends the command: one line on stderr and the exit status.
struct Failure {
  int status;
  std::string message;
  std::string reason = {};  // for an invalid game file: what is wrong with it
};

Failure BadArgument(const std::string& message) {
  return {kExitError, message + " (grainbox-tool --help shows the usage)"};
}

Failure NoSuchFile(const std::filesystem::path& path) {
  return {kExitError, path.string() + ": no such file"};
}

Failure InvalidGame(const std::filesystem::path& path, const std::string& reason) {
  return {kExitInvalid, path.string() + ": invalid game file: " + reason, reason};
}

struct Size {
  int32_t width;
  int32_t height;
};

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Size> ParseSize(std::string_view text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParseNumber<int32_t>(text.substr(0, x));
  const auto height = ParseNumber<int32_t>(text.substr(x + 1));
  if (!width || !height || *width < 0 || *height < 0) return std::nullopt;
  return Size{*width, *height};
}

// The command line after the command name: positional arguments and "--name [value]" options.
class Arguments {
 public:
  Arguments(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) items_.emplace_back(argv[i]);
  }

  // Takes "--name VALUE"; nothing when absent.
  std::optional<std::string> TakeValue(std::string_view name) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i] != name) continue;
      if (i + 1 >= items_.size()) throw BadArgument(std::string(name) + " needs a value");
      std::string value = items_[i + 1];
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i),
                   items_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return value;
    }
    return std::nullopt;
  }

  std::string TakeRequired(std::string_view name) {
    auto value = TakeValue(name);
    if (!value) throw BadArgument(std::string(name) + " is missing");
    return *value;
  }

  bool TakeFlag(std::string_view name) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i] != name) continue;
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    return false;
  }

  // The one remaining positional argument; everything else left over is an error.
  std::string TakeFile() {
    if (items_.empty() || items_.front().starts_with("--")) {
      throw BadArgument("the game file is missing");
    }
    std::string file = items_.front();
    items_.erase(items_.begin());
    return file;
  }

  void ExpectNothingElse() const {
    if (!items_.empty()) throw BadArgument("unexpected argument '" + items_.front() + "'");
  }

 private:
  std::vector<std::string> items_;
};

Size TakeSize(Arguments& args, std::string_view name, std::optional<Size> fallback) {
  const auto text = args.TakeValue(name);
  if (!text) {
    if (!fallback) throw BadArgument(std::string(name) + " is missing");
    return *fallback;
  }
  const auto size = ParseSize(*text);
  if (!size) throw BadArgument(std::string(name) + " must be WxH, e.g. 640x480");
  return *size;
}

// The file's header with everything LoadGame checks, checked against the file's own grid.
GameFileHeader CheckedHeader(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) throw NoSuchFile(path);
  FileSource source(path);
  if (!source.IsOpen()) throw Failure{kExitError, path.string() + ": cannot be opened"};
  const uint64_t bytes = source.Remaining();
  const auto header = ReadGameHeader(source);
  if (!header) throw InvalidGame(path, "file shorter than a game file's header");
  if (auto reason = CheckGameFile(*header, bytes, header->width, header->height)) {
    throw InvalidGame(path, *reason);
  }
  return *header;
}

// A world of the file's own grid size with the file's game in it; "PMax" becomes its capacity.
// `repairedCells`, when given, receives the number of cells the load had to clear.
World OpenGame(const std::filesystem::path& path, Options& options,
               int64_t* repairedCells = nullptr) {
  const GameFileHeader header = CheckedHeader(path);
  World world(header.width, header.height, 0);
  const LoadResult result = LoadGame(path, world, options);
  if (result.status == LoadStatus::NoFile) throw NoSuchFile(path);
  if (result.status == LoadStatus::Invalid) throw InvalidGame(path, result.reason);
  if (repairedCells != nullptr) *repairedCells = result.repairedCells;
  BuildKindTables(world, options);
  return world;
}

void Save(const World& world, const std::filesystem::path& path) {
  const WriteResult saved = SaveGame(path, world);
  if (!saved) throw Failure{kExitError, path.string() + ": cannot be written: " + saved.failure};
}

int Info(Arguments& args) {
  const std::filesystem::path path = args.TakeFile();
  args.ExpectNothingElse();

  std::error_code error;
  if (!std::filesystem::exists(path, error)) throw NoSuchFile(path);
  // What the header says is printed even when the file turns out invalid.
  FileSource source(path);
  if (!source.IsOpen()) throw Failure{kExitError, path.string() + ": cannot be opened"};
  const auto header = ReadGameHeader(source);
  if (header) {
    std::printf("capacity: %d\ncount: %d\nwidth: %d\nheight: %d\nbarriers: %d\nstreams: %d\n",
                header->capacity, header->count, header->width, header->height, header->barriers,
                header->streams);
  }
  World world(0, 0, 0);
  int64_t repairedCells = 0;
  try {
    Options options;
    world = OpenGame(path, options, &repairedCells);
  } catch (const Failure& failure) {
    if (failure.status == kExitInvalid) std::printf("valid: no (%s)\n", failure.reason.c_str());
    throw;
  }

  int64_t live = 0;
  int64_t dead = 0;
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    (world.ParticleTable.IsLive(slot) ? live : dead) += 1;
  }
  int64_t barrierCells = 0;
  int64_t importedCells = 0;
  for (const int32_t state : world.CellGrid) {
    barrierCells += state == CellBarrier;
    importedCells += state == CellImported;
  }
  std::printf(
      "live particles: %lld\ndead particles: %lld\nbarrier cells: %lld\n"
      "imported cells: %lld\nrepaired cells: %lld\nvalid: yes\n",
      static_cast<long long>(live), static_cast<long long>(dead),
      static_cast<long long>(barrierCells), static_cast<long long>(importedCells),
      static_cast<long long>(repairedCells));
  return 0;
}

int New(Arguments& args) {
  const Size grid = TakeSize(args, "--grid", std::nullopt);
  const Size client = TakeSize(args, "--client", std::nullopt);
  const auto pmax = args.TakeValue("--pmax");
  const bool empty = args.TakeFlag("--empty");
  const std::filesystem::path out = args.TakeRequired("--out");
  args.ExpectNothingElse();

  if (grid.width < 1 || grid.height < 1 || grid.width > kMaxGridSide ||
      grid.height > kMaxGridSide || int64_t{grid.width} * grid.height > kMaxGridCells) {
    throw BadArgument("--grid must be 1x1 ... " + std::to_string(kMaxGridSide) + "x" +
                      std::to_string(kMaxGridSide) + " with at most " +
                      std::to_string(kMaxGridCells) + " cells");
  }
  Options options;
  options.StartEmpty = empty ? 1 : 0;
  if (pmax) {
    const int32_t ceiling = CapacityCeiling(grid.width, grid.height);
    const auto value = ParseNumber<int32_t>(*pmax);
    if (!value || *value < 0 || *value > ceiling) {
      throw BadArgument("--pmax must be a number from 0 to " + std::to_string(ceiling));
    }
    options.PMax = *value;
  }

  World world(grid.width, grid.height, 0);
  BuildKindTables(world, options);
  BuildFreshPlayfield(world, options, ClientExtent{client.width, client.height, false});
  Save(world, out);
  return 0;
}

int Run(Arguments& args) {
  const std::filesystem::path in = args.TakeFile();
  const auto cyclesText = args.TakeRequired("--cycles");
  const auto clientSize = args.TakeValue("--client");
  const auto seedText = args.TakeValue("--seed");
  const auto mixingText = args.TakeValue("--mixing");
  const bool minimized = args.TakeFlag("--minimized");
  const auto parallelText = args.TakeValue("--parallel");
  const std::filesystem::path out = args.TakeRequired("--out");
  args.ExpectNothingElse();

  const auto cycles = ParseNumber<int64_t>(cyclesText);
  if (!cycles || *cycles < 0) throw BadArgument("--cycles must be a number of 0 or more");
  // The default seed is fixed, so that every run of the tool can be repeated.
  uint64_t seed = 0;
  if (seedText) {
    const auto value = ParseNumber<uint64_t>(*seedText);
    if (!value) throw BadArgument("--seed must be a number from 0 to 18446744073709551615");
    seed = *value;
  }
  Options options;
  if (mixingText) {
    if (*mixingText != "0" && *mixingText != "1") throw BadArgument("--mixing must be 0 or 1");
    options.AllowMixing = *mixingText == "1" ? 1 : 0;
  }
  // The banded step's threads, 0 for one a core; at most kMaxParallelThreads.
  constexpr int kMaxParallelThreads = 1024;
  std::optional<int> parallel;
  if (parallelText) {
    parallel = ParseNumber<int>(*parallelText);
    if (!parallel || *parallel < 0 || *parallel > kMaxParallelThreads) {
      throw BadArgument("--parallel must be a number from 0 to " +
                        std::to_string(kMaxParallelThreads));
    }
  }
  std::optional<Size> client;
  if (clientSize) {
    client = ParseSize(*clientSize);
    if (!client) throw BadArgument("--client must be WxH, e.g. 640x480");
  }

  World world = OpenGame(in, options);
  // Without --client the window shows the whole grid: the toolbar band above it included.
  ClientExtent extent{world.Width(), world.Height() + PlayfieldTop, false};
  if (client) extent = {client->width, client->height, false};
  if (minimized) extent = {0, 0, true};

  // As at a program start: the first step negates this to -1.
  world.SideDirection = 1;
  Random random(seed);
  // One cycle per timer tick, as the game runs them; nothing is shown, and the clock stands.
  options.PlayGame = 1;
  options.GameSpeed = 1;
  NullHost host(extent);
  GameClock clock;
  std::optional<MotionThreads> threads;
  if (parallel) {
    threads.emplace(*parallel);
    options.ParallelMotion = 1;
  }
  MotionThreads* pool = threads ? &*threads : nullptr;
  for (int64_t n = 0; n < *cycles; ++n) RunTimerTick(world, options, random, clock, host, pool);
  Save(world, out);
  return 0;
}

int Render(Arguments& args) {
  const std::filesystem::path in = args.TakeFile();
  const std::filesystem::path out = args.TakeRequired("--out");
  args.ExpectNothingElse();
  Options options;
  const World world = OpenGame(in, options);
  std::string error;
  if (!WritePng(world, out, error)) throw Failure{kExitError, out.string() + ": " + error};
  return 0;
}

int Main(int argc, char** argv) {
  if (argc < 2) throw BadArgument("no command given");
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  Arguments args(argc, argv, 2);
  if (command == "info") return Info(args);
  if (command == "new") return New(args);
  if (command == "run") return Run(args);
  if (command == "render") return Render(args);
  throw BadArgument("unknown command '" + std::string(command) + "'");
}

}  // namespace
}  // namespace grainbox::tool

int main(int argc, char** argv) {
  try {
    return grainbox::tool::Main(argc, argv);
  } catch (const grainbox::tool::Failure& failure) {
    std::fflush(stdout);
    std::cerr << "grainbox-tool: " << failure.message << "\n";
    return failure.status;
  } catch (const std::bad_alloc&) {
    std::cerr << "grainbox-tool: out of memory\n";
    return grainbox::tool::kExitError;
  }
}
