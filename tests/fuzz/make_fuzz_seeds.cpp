// Writes the fuzz targets' seed corpus: make_fuzz_seeds FOLDER fills FOLDER/load_game with small
// game files of every shape the loader meets, FOLDER/ini_file with settings files,
// FOLDER/settings_file with the same behind the byte that picks the read's bound,
// FOLDER/update_answers with server answers, FOLDER/signature_trailer with signed files and
// FOLDER/svg_check with SVG documents.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_world.h"
#include "storage/file_io.h"
#include "storage/game_file.h"
#include "storage/ini_file.h"
#include "storage/settings.h"
#include "update/signature.h"
#include "update/test_publisher.h"
#include "world/emission.h"
#include "world/game_cycle.h"
#include "world/motion.h"
#include "world/random.h"

namespace {

using namespace grainbox;

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A world of the given grid that ran for a while, saved with the given capacity.
std::vector<unsigned char> Game(int32_t width, int32_t height, int32_t capacity, int cycles,
                                bool startEmpty) {
  Options options;
  options.PMax = capacity;
  options.StartEmpty = startEmpty ? 1 : 0;
  World world(width, height, 0);
  BuildKindTables(world, options);
  const ClientExtent extent{5 * width, height + PlayfieldTop, false};
  BuildFreshPlayfield(world, options, extent);
  // A spout that reaches past the grid on both sides, and imported cells.
  Stream wide;
  wide.x1 = -3;
  wide.x2 = width + 3;
  wide.y = 1;
  wide.colour = 0x445566;
  world.StreamTable.push_back(wide);
  world.SetCell(0, height - 1, CellImported);
  Random random(static_cast<uint64_t>(width * 1000 + height));
  for (int n = 0; n < cycles; ++n) {
    MoveParticles(world, options, random, extent);
    AddParticles(world, options, random);
  }
  MemorySink sink;
  if (!WriteGame(sink, world)) std::abort();  // a seed that is no game would only mislead
  return std::move(sink.Bytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  const auto games = folder / "load_game";
  const auto ini = folder / "ini_file";
  std::filesystem::create_directories(games);
  std::filesystem::create_directories(ini);

  // Even capacities load into a world of the file's grid, odd ones into the 16 x 12 world.
  WriteFile(games / "equal-grid", Game(16, 12, 200, 30, false));
  WriteFile(games / "wider-and-lower", Game(24, 8, 301, 30, false));
  WriteFile(games / "narrower-and-higher", Game(10, 20, 151, 40, false));
  WriteFile(games / "full-table", Game(12, 10, 40, 60, false));
  WriteFile(games / "empty-tables", Game(3, 2, 0, 0, true));
  WriteFile(games / "one-cell", Game(1, 1, 2, 3, false));
  std::vector<unsigned char> stale = Game(8, 6, 20, 10, false);
  stale.insert(stale.end(), 64, 0xEE);
  WriteFile(games / "stale-bytes", stale);
  std::vector<unsigned char> cut = Game(8, 6, 20, 10, false);
  cut.resize(cut.size() - 5);
  WriteFile(games / "cut-short", cut);

  IniFile settings;
  WriteSettings(settings, Options(), WindowPlacement{400, 400, 680, 600, false, false});
  const std::string saved = settings.Text();
  const std::string seeds[][2] = {
      {"saved", saved},
      {"hand-edited",
       "; notes\r\n[all]\r\nDebug=1\r\nLEFT=&H1F\r\ntop=\"  -12 \"\r\nPMax=1e99\r\n"
       "TimerInterval=0\r\nCutName='All'\r\nFileName=  C:\\g\\a.gam  \r\n[Custom]\r\n"
       "CustomColor00=&B101\r\nCustomColor01=&O17 junk\r\n"},
      {"odd-lines", "[All\nno equals\n=value\n[ All ]\nWidth = 2.5\nHeight=-3.5e1\n[All]\nTop=9"},
  };
  // The settings file on the disk: the same texts behind a first byte that picks the read's
  // bound, once roomy and once too small for the file.
  const auto settingsFile = folder / "settings_file";
  std::filesystem::create_directories(settingsFile);
  for (const auto& [name, text] : seeds) {
    std::ofstream(ini / name, std::ios::binary) << text;
    std::ofstream(settingsFile / (name + "-read"), std::ios::binary) << '\xFF' << text;
    std::ofstream(settingsFile / (name + "-refused"), std::ios::binary) << '\x01' << text;
  }

  // Answers start with the two bytes that choose the announced length and the pieces.
  const auto answers = folder / "update_answers";
  std::filesystem::create_directories(answers);
  const std::string answerSeeds[][2] = {
      {"version", std::string("\x01\x05") + "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n5.3\n"},
      {"download", std::string("\x02\x03") + "HTTP/1.0 200 OK\r\nContent-Length: 33\r\n\r\n" +
                       "\x7F"
                       "ELF\r\n\r\nbody with an empty line"},
      {"no-empty-line", std::string("\x02\x01") + "HTTP/1.0 200 OK\r\n\r5.3"},
  };
  for (const auto& [name, text] : answerSeeds) {
    std::ofstream out(answers / name, std::ios::binary);
    out << text;
  }

  // A file signed by a test-only publisher, and the same with a damaged trailer.
  const auto signedFiles = folder / "signature_trailer";
  std::filesystem::create_directories(signedFiles);
  const grainbox::testing::TestPublisher publisher("Grainbox Test Publisher");
  const std::string genuine = publisher.Sign(
      "\x7F"
      "ELF signed content");
  std::string damaged = genuine;
  damaged[damaged.size() - kSignatureMarker.size() - 1] ^= 0x40;
  const std::string signedSeeds[][2] = {{"signed", genuine}, {"damaged-length", damaged}};
  for (const auto& [name, text] : signedSeeds) {
    std::ofstream out(signedFiles / name, std::ios::binary);
    out << text;
  }

  // SVG documents that refer only to themselves, and one that names a file.
  const auto svgFiles = folder / "svg_check";
  std::filesystem::create_directories(svgFiles);
  const std::string svgSeeds[][2] = {
      {"shapes",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- drawn by hand -->\n"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
       "width=\"24\" height=\"24\"><defs><linearGradient id=\"g\"/></defs>"
       "<rect id=\"r\" width=\"8\" height=\"8\" fill=\"url(#g)\"/>"
       "<use xlink:href=\"#r\" x=\"8\"/><text>&lt;&#65;&#x42;&amp;</text></svg>"},
      {"style",
       "<svg xmlns='http://www.w3.org/2000/svg'><style><![CDATA[rect { fill: URL( '#g' ) }]]>"
       "</style><rect style='stroke: url(#g)'/></svg>"},
      {"image", "<svg xmlns='http://www.w3.org/2000/svg'><image href='picture.png'/></svg>"},
      {"doctype",
       "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
       "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg/>"},
  };
  for (const auto& [name, text] : svgSeeds) {
    std::ofstream out(svgFiles / name, std::ios::binary);
    out << text;
  }
  return 0;
}
