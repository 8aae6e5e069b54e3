// grainbox-tool: creates, inspects, runs and renders game files from the command line.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clip/clip_encoder.h"
#include "clip/clip_file.h"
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

// The first word on the command line picks a command, which takes what it knows out of a shared
// argument list, refuses whatever is left and only then touches a file. Commands that read a game
// go through OpenGame, which checks the header before it builds a world of the file's own size.
// `run` and `record` both drive that world through CycleRun: one saves it after the last cycle,
// the other encodes its picture at the start and after each cycle. Errors are thrown as a Failure
// up to main, which prints the message and returns the status.
constexpr std::string_view kUsage =
    "usage:\n"
    "  grainbox-tool info FILE\n"
    "  grainbox-tool new --grid WxH --client WxH [--pmax N] [--empty] --out FILE\n"
    "  grainbox-tool run FILE --cycles N [--client WxH] [--seed N] [--mixing 0|1]\n"
    "                [--minimized] [--parallel T] --out FILE\n"
    "      --parallel T: the motion step in bands on T threads (0: one for every core)\n"
    "  grainbox-tool render FILE --out PNG\n"
    "  grainbox-tool record FILE --cycles N --client WxH [--seed N] [--mixing 0|1]\n"
    "                --out CLIP.webp\n"
    "      a lossless animated WebP of N + 1 frames of 25 ms: the game as loaded, then\n"
    "      the game after each cycle, as `run` leaves it\n"
    "exit status: 0 done, 1 a bad argument or a file that is missing or cannot be written,\n"
    "2 an invalid game file\n";

// These numbers are the tool's interface to scripts and are also written out in kUsage, so the two
// must change together.
constexpr int kExitError = 1;
constexpr int kExitInvalid = 2;

// A failure that ends the command: one line on stderr and the exit status.
struct Failure {
  // Becomes the process's exit status in main.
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

// The reason goes in twice: within the message for stderr, and alone so that Info can print it on
// its "valid: no" line.
Failure InvalidGame(const std::filesystem::path& path, const std::string& reason) {
  return {kExitInvalid, path.string() + ": invalid game file: " + reason, reason};
}

struct Size {
  int32_t width;
  int32_t height;
};

// Accepts a text only when the whole of it is one number in the type's range. "12x" stops at the x
// and is refused, as are an empty text, a leading space or plus sign, an overflowing value, and a
// minus sign for an unsigned type.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Size> ParseSize(std::string_view text) {
  // Splits at the first x: "640x480" gives "640" and "480". In "640x480x2" the second part is
  // "480x2", which ParseNumber refuses; a missing side leaves an empty text, refused as well.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParseNumber<int32_t>(text.substr(0, x));
  const auto height = ParseNumber<int32_t>(text.substr(x + 1));
  // Zero passes here; a caller that needs at least one cell, as New does for its grid, must check
  // for it.
  if (!width || !height || *width < 0 || *height < 0) return std::nullopt;
  return Size{*width, *height};
}

// The command line after the command name: positional arguments and "--name [value]" options.
class Arguments {
 public:
  // Main passes 2 as `first`, which skips the program's name and the command.
  Arguments(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) items_.emplace_back(argv[i]);
  }

  // Takes "--name VALUE"; nothing when absent.
  std::optional<std::string> TakeValue(std::string_view name) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i] != name) continue;
      // The word after the name is the value whatever it looks like, so "--cycles -5" gets as far
      // as the range check and its own message.
      if (i + 1 >= items_.size()) throw BadArgument(std::string(name) + " needs a value");
      std::string value = items_[i + 1];
      // Name and value both go, so that ExpectNothingElse later sees only what no command asked
      // for. Just the first occurrence is taken: an option given twice leaves its second pair
      // behind and is refused there.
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
      // Erasing shifts the items behind i, which does no harm because the loop ends here.
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    return false;
  }

  // The one remaining positional argument; everything else left over is an error.
  std::string TakeFile() {
    // Looks at the front item only. The commands call this before they take any option, so the
    // file must come straight after the command: "run --cycles 5 GAME" is answered with "the game
    // file is missing".
    if (items_.empty() || items_.front().starts_with("--")) {
      throw BadArgument("the game file is missing");
    }
    std::string file = items_.front();
    items_.erase(items_.begin());
    return file;
  }

  // Has to come after a command's last Take call, since options not yet taken would be reported as
  // unexpected.
  void ExpectNothingElse() const {
    if (!items_.empty()) throw BadArgument("unexpected argument '" + items_.front() + "'");
  }

 private:
  std::vector<std::string> items_;
};

// Without a fallback the option is required. An option that is present but malformed is an error
// in either case and never falls back.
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
  // The overload with an error code does not throw a filesystem_error, which main would not catch.
  // A query that fails gives false and is reported as a missing file.
  if (!std::filesystem::exists(path, error)) throw NoSuchFile(path);
  FileSource source(path);
  if (!source.IsOpen()) throw Failure{kExitError, path.string() + ": cannot be opened"};
  // Taken before the header is read, so that it counts the whole file and not just the part behind
  // the header.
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
  // The header comes first because the world must be built with the file's grid before LoadGame
  // can fill it.
  const GameFileHeader header = CheckedHeader(path);
  World world(header.width, header.height, 0);
  const LoadResult result = LoadGame(path, world, options);
  // LoadGame is given the path, not the source already checked, so the file may have gone or
  // changed since; its result is tested in full again.
  if (result.status == LoadStatus::NoFile) throw NoSuchFile(path);
  if (result.status == LoadStatus::Invalid) throw InvalidGame(path, result.reason);
  if (repairedCells != nullptr) *repairedCells = result.repairedCells;
  // Built after the load, so that the tables come from the options as the load leaves them.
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
  // A file too short for a header prints nothing here. OpenGame then refuses it for the same
  // reason, so the "valid: no" line still appears.
  if (header) {
    std::printf("capacity: %d\ncount: %d\nwidth: %d\nheight: %d\nbarriers: %d\nstreams: %d\n",
                header->capacity, header->count, header->width, header->height, header->barriers,
                header->streams);
  }
  // An empty world that only gives the result a place outside the try block; the opened game is
  // moved into it.
  World world(0, 0, 0);
  int64_t repairedCells = 0;
  try {
    Options options;
    world = OpenGame(path, options, &repairedCells);
  } catch (const Failure& failure) {
    // Only an invalid game gets the line on stdout; a file that vanished or cannot be opened does
    // not. Rethrowing lets main add the message on stderr and return the status.
    if (failure.status == kExitInvalid) std::printf("valid: no (%s)\n", failure.reason.c_str());
    throw;
  }

  int64_t live = 0;
  int64_t dead = 0;
  // Slots count from 1, and ParticleCount itself is the last one in use. The load has already made
  // its repairs, so these figures describe the repaired world.
  for (int32_t slot = 1; slot <= world.ParticleCount; ++slot) {
    (world.ParticleTable.IsLive(slot) ? live : dead) += 1;
  }
  int64_t barrierCells = 0;
  int64_t importedCells = 0;
  for (const int32_t state : world.CellGrid) {
    barrierCells += state == CellBarrier;
    importedCells += state == CellImported;
  }
  // The casts make the arguments match %lld on platforms where int64_t is long and not long long.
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

  // The sides are tested before the product, which is worked out in 64 bits so that two large
  // sides cannot overflow an int32_t.
  if (grid.width < 1 || grid.height < 1 || grid.width > kMaxGridSide ||
      grid.height > kMaxGridSide || int64_t{grid.width} * grid.height > kMaxGridCells) {
    throw BadArgument("--grid must be 1x1 ... " + std::to_string(kMaxGridSide) + "x" +
                      std::to_string(kMaxGridSide) + " with at most " +
                      std::to_string(kMaxGridCells) + " cells");
  }
  Options options;
  options.StartEmpty = empty ? 1 : 0;
  if (pmax) {
    // The ceiling depends on the grid, so --pmax can be judged only once the grid has passed its
    // own check.
    const int32_t ceiling = CapacityCeiling(grid.width, grid.height);
    const auto value = ParseNumber<int32_t>(*pmax);
    if (!value || *value < 0 || *value > ceiling) {
      throw BadArgument("--pmax must be a number from 0 to " + std::to_string(ceiling));
    }
    // The wanted capacity reaches the new playfield through the options alone; without --pmax
    // their default stands.
    options.PMax = *value;
  }

  World world(grid.width, grid.height, 0);
  BuildKindTables(world, options);
  BuildFreshPlayfield(world, options, ClientExtent{client.width, client.height, false});
  Save(world, out);
  return 0;
}

// What `run` and `record` share: the seed, "Allow Mixing" and the client size, taken from the
// command line, and the start of a run of cycles as the game makes it.
struct CycleArguments {
  uint64_t seed = 0;  // fixed by default, so that every run of the tool can be repeated
  // Empty when the option was not given, which leaves AllowMixing at its default; that is not the
  // same as "0".
  std::optional<std::string> mixing;
  // Empty when not given: CycleRun then derives a size from the grid, while Record insists on the
  // option.
  std::optional<Size> client;
};

CycleArguments TakeCycleArguments(Arguments& args) {
  CycleArguments taken;
  if (const auto seedText = args.TakeValue("--seed")) {
    const auto value = ParseNumber<uint64_t>(*seedText);
    if (!value) throw BadArgument("--seed must be a number from 0 to 18446744073709551615");
    taken.seed = *value;
  }
  taken.mixing = args.TakeValue("--mixing");
  // Exactly these two texts pass ("01" does not), because LoadFor compares with "1" and takes
  // anything else as off.
  if (taken.mixing && *taken.mixing != "0" && *taken.mixing != "1") {
    throw BadArgument("--mixing must be 0 or 1");
  }
  if (const auto clientSize = args.TakeValue("--client")) {
    taken.client = ParseSize(*clientSize);
    if (!taken.client) throw BadArgument("--client must be WxH, e.g. 640x480");
  }
  return taken;
}

int64_t TakeCycles(Arguments& args) {
  const auto cycles = ParseNumber<int64_t>(args.TakeRequired("--cycles"));
  // Zero is allowed: `run` then loads and saves without a cycle, and `record` makes a clip of one
  // frame.
  if (!cycles || *cycles < 0) throw BadArgument("--cycles must be a number of 0 or more");
  return *cycles;
}

// "--parallel T": the banded step's threads, 0 for one a core; nothing without the option.
std::optional<int> TakeParallel(Arguments& args) {
  constexpr int kMaxParallelThreads = 1024;
  const auto text = args.TakeValue("--parallel");
  if (!text) return std::nullopt;
  const auto threads = ParseNumber<int>(*text);
  if (!threads || *threads < 0 || *threads > kMaxParallelThreads) {
    throw BadArgument("--parallel must be a number from 0 to " +
                      std::to_string(kMaxParallelThreads));
  }
  // A 0 here is still a value: it turns the banded step on with one thread for every core, while
  // an empty result leaves it off.
  return threads;
}

// The cycles of a game opened from a file, one per timer tick, as the game runs them; nothing is
// shown, and the clock stands. With `parallel` threads, the motion step is the banded one.
class CycleRun {
 public:
  CycleRun(const std::filesystem::path& in, const CycleArguments& taken, bool minimized,
           std::optional<int> parallel = std::nullopt)
      : world_(LoadFor(in, taken, options_)),
        random_(taken.seed),
        host_(ExtentFor(taken, minimized)) {
    // As at a program start: the first step negates this to -1.
    world_.SideDirection = 1;
    // Set once the game is loaded, so these values stand whatever the load left in the options.
    options_.PlayGame = 1;
    options_.GameSpeed = 1;
    // The threads and the option go together: without --parallel no MotionThreads is made and
    // Cycle passes a null pointer.
    if (parallel) {
      threads_.emplace(*parallel);
      options_.ParallelMotion = 1;
    }
  }

  void Cycle() {
    RunTimerTick(world_, options_, random_, clock_, host_, threads_ ? &*threads_ : nullptr);
  }
  // The reference is good for as long as this object lives and shows the world as the latest Cycle
  // left it; Record relies on that.
  World& Game() { return world_; }

 private:
  static World LoadFor(const std::filesystem::path& in, const CycleArguments& taken,
                       Options& options) {
    // Set before OpenGame, so that the choice is already in the options when the game is loaded
    // and its kind tables are built.
    if (taken.mixing) options.AllowMixing = *taken.mixing == "1" ? 1 : 0;
    return OpenGame(in, options);
  }
  ClientExtent ExtentFor(const CycleArguments& taken, bool minimized) const {
    // Being minimized wins over a --client given as well.
    if (minimized) return {0, 0, true};
    if (taken.client) return {taken.client->width, taken.client->height, false};
    // Without --client the window shows the whole grid: the toolbar band above it included.
    return {world_.Width(), world_.Height() + PlayfieldTop, false};
  }

  // The order of these members matters, since they are initialised in it: LoadFor fills options_
  // while world_ is being made, and ExtentFor reads the size of world_ for host_.
  Options options_;
  World world_;
  Random random_;
  NullHost host_;
  GameClock clock_;
  std::optional<MotionThreads> threads_;
};

int Run(Arguments& args) {
  const std::filesystem::path in = args.TakeFile();
  const int64_t cycles = TakeCycles(args);
  const CycleArguments taken = TakeCycleArguments(args);
  const bool minimized = args.TakeFlag("--minimized");
  const std::optional<int> parallel = TakeParallel(args);
  const std::filesystem::path out = args.TakeRequired("--out");
  args.ExpectNothingElse();

  CycleRun run(in, taken, minimized, parallel);
  for (int64_t n = 0; n < cycles; ++n) run.Cycle();
  // Written once, after the last cycle, so a failure on the way never gets as far as the output
  // file.
  Save(run.Game(), out);
  return 0;
}

// Each frame of a recorded clip lasts this long: the game's default timer interval.
constexpr int64_t kRecordFrameMs = 25;

int Record(Arguments& args) {
  const std::filesystem::path in = args.TakeFile();
  const int64_t cycles = TakeCycles(args);
  const CycleArguments taken = TakeCycleArguments(args);
  if (!taken.client) throw BadArgument("--client is missing");
  const std::filesystem::path out = args.TakeRequired("--out");
  args.ExpectNothingElse();
  // Keeps the frame times within 64 bits: 2^40 cycles of 25 ms end near 2.7 * 10^13, far below the
  // limit of about 9.2 * 10^18. The size of the clip is limited separately, by the encoder.
  if (cycles > (int64_t{1} << 40)) throw BadArgument("--cycles is too large for a clip");

  CycleRun run(in, taken, false);
  const World& world = run.Game();
  // Checked before the clip file is created, so a grid that is too large leaves nothing behind.
  if (world.Width() > kMaxClipSide || world.Height() > kMaxClipSide) {
    throw Failure{kExitError, in.string() + ": a clip's picture is at most " +
                                  std::to_string(kMaxClipSide) + " pixels a side"};
  }
  std::string failure;
  // A bare "clip.webp" has an empty parent path, so the current folder is named explicitly.
  const std::filesystem::path folder = out.has_parent_path() ? out.parent_path() : ".";
  std::unique_ptr<ClipFile> file =
      ClipFile::Create(folder, out.filename().string(), false, failure);
  if (!file) throw Failure{kExitError, out.string() + ": cannot be written: " + failure};
  // The encoder works on *file, so the file is declared first and thereby outlives it.
  ClipEncoder encoder(world.Width(), world.Height(), *file, kMaxWebPFileBytes);
  // Asks the encoder for the cause only when called, so it must be called after the Add or Finish
  // that failed.
  const auto cannotWrite = [&] {
    const std::string why =
        encoder.SizeReached() ? "the clip would pass the 4 GiB of a WebP file" : encoder.Failure();
    return Failure{kExitError, out.string() + ": cannot be written: " + why};
  };

  std::vector<uint32_t> picture(world.PixelGrid.PixelCount());
  // The bound is inclusive and cycle 0 runs nothing. With --cycles 2 the frames start at 0, 25 and
  // 50 ms: the game as loaded, then after one and two cycles; Finish ends the last at 75 ms.
  for (int64_t k = 0; k <= cycles; ++k) {
    if (k > 0) run.Cycle();
    // Fetched anew for each frame, so that no pointer is kept across a cycle that might replace
    // the pixels.
    const uint32_t* pixels = world.PixelGrid.Pixels();
    // Sets the top byte, the alpha, to opaque: 0x123456 becomes 0xFF123456. This is done on a
    // copy, so the world's own pixels stay as the cycles left them.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = pixels[i] | 0xFF000000u;
    if (!encoder.Add(picture.data(), k * kRecordFrameMs)) throw cannotWrite();
  }
  if (!encoder.Finish((cycles + 1) * kRecordFrameMs)) throw cannotWrite();
  // Only a finished clip is put in place under the wanted name; a frame that fails ends the
  // command before this.
  if (!file->PlaceReplacing(out)) {
    throw Failure{kExitError, out.string() + ": cannot be written: " + file->Failure()};
  }
  return 0;
}

int Render(Arguments& args) {
  const std::filesystem::path in = args.TakeFile();
  const std::filesystem::path out = args.TakeRequired("--out");
  args.ExpectNothingElse();
  Options options;
  // The options serve only the load here: no cycle runs, so the picture is the game as stored,
  // after any repairs.
  const World world = OpenGame(in, options);
  std::string error;
  if (!WritePng(world, out, error)) throw Failure{kExitError, out.string() + ": " + error};
  return 0;
}

int Main(int argc, char** argv) {
  if (argc < 2) throw BadArgument("no command given");
  const std::string_view command = argv[1];
  // Help that was asked for goes to stdout with status 0, whereas a missing or unknown command is
  // an error on stderr with status 1.
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  Arguments args(argc, argv, 2);
  if (command == "info") return Info(args);
  if (command == "new") return New(args);
  if (command == "run") return Run(args);
  if (command == "render") return Render(args);
  if (command == "record") return Record(args);
  throw BadArgument("unknown command '" + std::string(command) + "'");
}

}  // namespace
}  // namespace grainbox::tool

int main(int argc, char** argv) {
  try {
    return grainbox::tool::Main(argc, argv);
  } catch (const grainbox::tool::Failure& failure) {
    // Info may have printed through stdout's buffer before it failed; flushing first keeps those
    // lines ahead of the error when both streams go to one place.
    std::fflush(stdout);
    std::cerr << "grainbox-tool: " << failure.message << "\n";
    return failure.status;
  } catch (const std::bad_alloc&) {
    // Running out of memory, for instance on a very large grid, is reported like other errors and
    // does not end in an uncaught exception.
    std::cerr << "grainbox-tool: out of memory\n";
    return grainbox::tool::kExitError;
  }
}
