// The update conversation without sockets: requests, answers and the download's bounds.
#include "update/update_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace grainbox {
namespace {

// The three request forms differ on purpose in their bytes. Version and size requests put two
// spaces on each side of the address and close with three line ends, while the download request
// uses single spaces and closes with two. Whole strings are compared, so tidying the spacing in
// the builders fails here.
TEST(UpdateRequests, AreWrittenByteForByte) {
  EXPECT_EQ(VersionRequest("http://h/files/grainbox.ver"),
            "GET  http://h/files/grainbox.ver  HTTP/1.0\r\n\r\n\r\n");
  EXPECT_EQ(SizeRequest("http://h/files/grainbox.new"),
            "HEAD  http://h/files/grainbox.new  HTTP/1.0\r\n\r\n\r\n");
  EXPECT_EQ(DownloadRequest("http://h/files/grainbox.new"),
            "GET http://h/files/grainbox.new HTTP/1.0\r\n\r\n");
}

TEST(UpdateFiles, LowerCaseNameInUrlsUnchangedNameBesideTheExecutable) {
  UpdateConfig config;
  config.baseUrl = "http://127.0.0.1:8000/files/";
  // The extension is dropped first, then the base name is lower-cased for the addresses alone:
  // GrainBox.bin gives grainbox.ver on the server but GrainBox.new on disk, where the folder and
  // the letter case stay as they were.
  const UpdateFiles files = MakeUpdateFiles(config, "/opt/Games/GrainBox.bin");
  EXPECT_EQ(files.versionUrl, "http://127.0.0.1:8000/files/grainbox.ver");
  EXPECT_EQ(files.downloadUrl, "http://127.0.0.1:8000/files/grainbox.new");
  EXPECT_EQ(files.download, "/opt/Games/GrainBox.new");
  EXPECT_EQ(files.partial, "/opt/Games/GrainBox.new.part");
  // Without an extension the whole file name is the base name.
  EXPECT_EQ(MakeUpdateFiles(config, "/opt/grainbox").download, "/opt/grainbox.new");

  // The base address is 309 characters long, past the text limit, so the cut falls before the file
  // name is reached and the result is nothing but the start of the base address.
  config.baseUrl = "http://h/" + std::string(300, 'p');
  const UpdateFiles longFiles = MakeUpdateFiles(config, "/opt/grainbox");
  EXPECT_EQ(longFiles.versionUrl.size(), kTextLimit);
  EXPECT_EQ(longFiles.versionUrl, config.baseUrl.substr(0, kTextLimit));
}

TEST(ServerVersion, ReadsTheNumberAfterTheFirstEmptyLine) {
  const std::string headers = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
  // Two limits can be checked by counting. With 240 letters the empty line begins at offset 17 + 3
  // + 240 = 260, too late to be found; with 200 it begins at 220. With 252 letters plus the four
  // separator bytes, 256 of the 259 characters are used, leaving room for "5.3". A number too
  // large for a double gives 0, not infinity.
  const struct {
    std::string answer;
    double version;
  } cases[] = {
      {headers + "5.3", 5.3},
      {headers + "5.3abc", 5.3},
      {headers + "  5.3\r\n", 5.3},
      {headers + "5.10", 5.1},
      {headers + "6", 6},
      {headers + "-1", -1},
      {headers + "abc", 0},
      {headers, 0},
      {headers + ".", 0},
      {"HTTP/1.0 200 OK\r\n5.3", 0},  // no empty line
      {"", 0},
      // Only the first empty line counts.
      {headers + "x\r\n\r\n7.0", 0},
      // The empty line must lie within the first 259 characters.
      {"HTTP/1.0 200 OK\r\nX: " + std::string(240, 'a') + "\r\n\r\n5.3", 0},
      {"HTTP/1.0 200 OK\r\nX: " + std::string(200, 'a') + "\r\n\r\n5.3", 5.3},
      // A number cut at the 259th character reads as far as it got.
      {std::string(252, 'a') + "\r\n\r\n5.3456789", 5.3},
      {headers + "1e999", 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ServerVersion(c.answer), c.version) << c.answer;
  }
}

TEST(ServerVersion, ComparesAsDecimalNumbers) {
  EXPECT_TRUE(IsNewerVersion(5.3, "5.2"));
  EXPECT_FALSE(IsNewerVersion(5.2, "5.2"));
  // "5.10" is read as 5.1 and so ranks below 5.2; version parts are not compared one by one. An
  // equal version is not newer either.
  EXPECT_FALSE(IsNewerVersion(5.1, "5.2"));  // "5.10"
  EXPECT_TRUE(IsNewerVersion(6, "5.2"));
  EXPECT_FALSE(IsNewerVersion(-1, "5.2"));
}

TEST(AnnouncedLength, FollowsTheExactHeaderName) {
  // The name is matched with its letter case but anywhere in the text, so "X-Content-Length: 7"
  // wins over the proper header after it. The status is ignored, digits on the next line are not
  // picked up, a negative length gives 0, and a huge one is capped at the largest 32-bit signed
  // value.
  const struct {
    std::string answer;
    int64_t length;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n", 1234},
      {"HTTP/1.0 200 OK\r\nContent-Length:1234", 1234},
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 99\r\n\r\n", 99},
      {"HTTP/1.0 200 OK\r\ncontent-length: 1234\r\n\r\n", 0},
      {"HTTP/1.0 200 OK\r\n\r\n", 0},
      {"Content-Length: \r\n1234\r\n", 0},
      {"Content-Length: 12x\r\n", 12},
      {"Content-Length: -5\r\n", 0},
      {"Content-Length: 99999999999\r\n", 2147483647},
      {"X-Content-Length: 7\r\nContent-Length: 8\r\n", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnnouncedLength(c.answer), c.length) << c.answer;
  }
}

TEST(ProgressPosition, RoundsAndShowsFullBeyondTheEnd) {
  // The position is a percentage: 15 of 1000 is 1.5 and rounds to 2, while 5 of 1000 is 0.5 and
  // rounds to 0. A total of zero gives 0 instead of a division.
  EXPECT_EQ(ProgressPosition(0, 1000), 0);
  EXPECT_EQ(ProgressPosition(5, 1000), 0);  // 0.5, halves to even
  EXPECT_EQ(ProgressPosition(15, 1000), 2);
  EXPECT_EQ(ProgressPosition(999, 1000), 100);
  EXPECT_EQ(ProgressPosition(1200, 1000), 100);
  EXPECT_EQ(ProgressPosition(10, 0), 0);
}

// The file bytes a receiver keeps when the answer arrives in pieces of `piece` bytes.
std::string Receive(DownloadReceiver& receiver, std::string_view answer, std::size_t piece) {
  std::string file;
  // Feeding stops once the receiver is finished, so ResponseLength afterwards shows how much was
  // counted up to that point.
  for (std::size_t at = 0; at < answer.size() && !receiver.Finished(); at += piece) {
    file.append(receiver.Take(answer.substr(at, piece)));
  }
  return file;
}

TEST(DownloadReceiver, KeepsTheBodyWhateverTheChunks) {
  // The literal is split after \x7F because a hex escape would otherwise swallow the E that
  // follows. The body has its own empty line to show that the first one alone ends the headers.
  const std::string body =
      "\x7F"
      "ELF\r\n\r\nbody with an empty line of its own";
  const std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: 99\r\n\r\n" + body;
  // Pieces of one, two and three bytes break the four-byte separator across calls, so the match
  // must carry over from one Take to the next; 4096 delivers the answer in one call.
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{17}, std::size_t{4096}}) {
    SCOPED_TRACE(piece);
    // The bound is the constructor's argument. The header's 99 plays no part, or the receiver
    // would not be finished after this shorter body.
    DownloadReceiver receiver(body.size());
    EXPECT_EQ(Receive(receiver, answer, piece), body);
    EXPECT_TRUE(receiver.Finished());
    EXPECT_EQ(receiver.ResponseLength(), answer.size());
  }
}

TEST(DownloadReceiver, StopsAtTheAnnouncedLength) {
  DownloadReceiver receiver(4);
  // The pieces of three end at 3, 6 and 9 bytes: five header bytes plus four of body make 9, where
  // the receiver finishes. A later Take returns nothing and leaves the count at 9.
  EXPECT_EQ(Receive(receiver, "H\r\n\r\n0123456789", 3), "0123");
  EXPECT_TRUE(receiver.Finished());
  EXPECT_EQ(receiver.BodyLength(), 4u);
  EXPECT_TRUE(receiver.Take("more").empty());
  EXPECT_EQ(receiver.ResponseLength(), 9u);
}

TEST(DownloadReceiver, AnswerWithoutEmptyLineKeepsNothing) {
  DownloadReceiver receiver(100);
  // The headers stop one byte short of the separator. The 18 + 50 = 68 bytes are still counted,
  // but with no body begun the receiver stays unfinished.
  EXPECT_EQ(Receive(receiver, "HTTP/1.0 200 OK\r\n\r" + std::string(50, 'x'), 7), "");
  EXPECT_FALSE(receiver.Finished());
  EXPECT_EQ(receiver.ResponseLength(), 68u);
}

TEST(DownloadReceiver, EndlessHeaderBlockIsCutOff) {
  DownloadReceiver receiver(100);
  const std::string endless(kHeaderBlockLimit * 2, 'h');
  EXPECT_EQ(Receive(receiver, endless, 4096), "");
  EXPECT_TRUE(receiver.Finished());
  // Finished also becomes true when the header limit is reached, with nothing kept, so it does not
  // by itself mean that a file arrived.
  EXPECT_LE(receiver.ResponseLength(), kHeaderBlockLimit + 4);
  // An empty line just within the limit still counts.
  DownloadReceiver atLimit(3);
  // The separator's last byte falls exactly on the limit, which is still accepted.
  EXPECT_EQ(Receive(atLimit, std::string(kHeaderBlockLimit - 4, 'h') + "\r\n\r\nabc", 1000), "abc");
}

}  // namespace
}  // namespace grainbox
