// The whole check against servers on 127.0.0.1, with a fake main window that answers the
// questions as told and records every message.
#include "update/qt/update_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>
#include <QTimer>
#include <deque>
#include <optional>
#include <vector>

#include "support/scratch_folder.h"
#include "update/local_server.h"
#include "update/package_managed.h"
#include "update/test_publisher.h"

namespace grainbox {
namespace {

namespace fs = std::filesystem;
using testing::LocalServer;
using testing::ReadText;
using testing::ScratchFolder;
using testing::TestPublisher;
using testing::WriteText;

// The name the suite's own certificate is made for and the one Config() tells the check to expect.
// The stranger signs under another name, so its files must be refused.
constexpr const char* kPublisher = "Grainbox Test Publisher";

// One message the check showed, kept so that a test can compare texts, icons and modality after
// the run has ended.
struct Box {
  std::string text;
  MessageIcon icon;
  // True when the box came through AskTaskModal, false when it came through ShowCenteredMessage.
  bool taskModal;
};

// Stands in for the main window. Both message calls return at once instead of waiting for a user,
// so a check runs through unattended. Caption and buttons are verified inside the calls, which
// covers them in every test that shows a box.
class FakeLink : public UpdateLink {
 public:
  FakeLink() {
    // The odd width matters to the placement test: a progress window 170 wide centres at (641 -
    // 170) / 2 = 235.5, so the rounding shows. The height gives a whole number, (480 - 90) / 2 =
    // 195.
    window_.resize(641, 480);
    window_.show();
  }
  QWidget* MainWindow() override { return &window_; }
  MessageResult ShowCenteredMessage(std::string_view text, std::string_view caption,
                                    MessageButtons buttons, MessageIcon icon) override {
    EXPECT_EQ(caption, "Online Update");
    EXPECT_EQ(buttons, MessageButtons::Ok);
    boxes.push_back({std::string(text), icon, false});
    return MessageResult::Ok;
  }
  MessageResult AskTaskModal(std::string_view text, std::string_view caption,
                             MessageButtons buttons, MessageIcon icon) override {
    EXPECT_EQ(caption, "Online Update");
    EXPECT_EQ(buttons, MessageButtons::OkCancel);
    boxes.push_back({std::string(text), icon, true});
    // With no answer queued a question is accepted, so a test that sets none follows the path
    // through download and restart.
    if (answers.empty()) return MessageResult::Ok;
    const MessageResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void CloseMainWindow() override { ++closes; }

  // Replies to the questions, taken from the front, one for each AskTaskModal call. Plain messages
  // use none up.
  std::deque<MessageResult> answers;
  std::vector<Box> boxes;
  int closes = 0;

 private:
  QWidget window_;
};

// The texts of the boxes shown, in order.
std::vector<std::string> Texts(const FakeLink& link) {
  std::vector<std::string> texts;
  for (const Box& box : link.boxes) texts.push_back(box.text);
  return texts;
}

// The expected texts are spelled out in full and compared whole, so a change of wording or
// punctuation in the check fails these tests.
const std::string kAvailable = "Update available. Download and install?";
const std::string kComplete = "Download complete. Install and restart?";
const std::string kFailed = "Download of updated version failed!";
const std::string kNotFound = "Download file Not found!";
const std::string kNoInformation = "Update information not available!";
const std::string kLatest = "You have the latest update!";

// Each test gets two scratch folders: folder_ plays the installation, with the program, the
// certificate and whatever is downloaded, and root_ holds what the server gives out. Tests fill
// served_ through Serve(), start a server, then run a check and look at the boxes and at folder_.
class UpdateCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Made once for the whole suite and shared, since the tests only read the certificate and sign
    // with them. TearDownTestSuite deletes both.
    publisher_ = new TestPublisher(kPublisher);
    stranger_ = new TestPublisher("Someone Else");
  }
  static void TearDownTestSuite() {
    delete publisher_;
    delete stranger_;
  }

  void SetUp() override {
    WriteText(executable_, "version 5.2");
    fs::create_directories(served_);
    WriteText(certificate_, publisher_->CertificatePem());
    // Large enough that the download arrives in many pieces.
    content_ =
        "\x7F"
        "ELF version 5.3 " +
        std::string(200000, 'b');
    // The bytes a good server offers. A successful download must leave exactly these in
    // grainbox.new, so the tests compare against signed_ and not content_.
    signed_ = publisher_->Sign(content_);
  }

  // Serves `version` as the version file and `download` (if any) as the new executable.
  void Serve(const std::string& version, const std::optional<std::string>& download) {
    WriteText(served_ / "grainbox.ver", version);
    // Without a download nothing is written, but a grainbox.new from an earlier call is not
    // removed either. A caller that needs it absent must empty the folder first.
    if (download) WriteText(served_ / "grainbox.new", *download);
  }

  // The stock server; it maps the absolute URL of the request line onto folders of its root.
  std::unique_ptr<LocalServer> StartStock() {
    auto server = std::make_unique<LocalServer>(LocalServer::Stock(root_.Path()));
    const fs::path files =
        root_ / "http:" / ("127.0.0.1:" + std::to_string(server->Port())) / "files";
    // Only the parents are created; the rename itself brings the last folder, "files", into being.
    // served_ must exist by then, which SetUp sees to.
    fs::create_directories(files.parent_path());
    fs::rename(served_, files);
    // From here on Serve() writes into the folder the running server reads, so a test can change
    // the offer between checks without a new server.
    served_ = files;
    return server;
  }

  // Runs one check to its end, within a bound.
  void Check(FakeLink& link, int port, int timeoutMs = 2000) {
    UpdateCheck check(link, Config(port, timeoutMs), executable_);
    RunCheck(check);
    // Copied out because the check is destroyed on return; the tests read it afterwards.
    restartRequested_ = check.RestartRequested();
  }
  UpdateConfig Config(int port, int timeoutMs = 2000) const {
    UpdateConfig config;
    config.host = "127.0.0.1";
    config.port = static_cast<uint16_t>(port);
    // The address and the "files" part must agree with the folder StartStock() builds, or the
    // stock server answers 404.
    config.baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/files/";
    config.certificateFile = certificate_.string();
    config.publisher = kPublisher;
    config.timeoutMs = timeoutMs;
    return config;
  }
  // Starts a check for a program of version 5.2 and spins an event loop until CheckEnded arrives.
  // The 30 second bound turns a check that hangs into a failed expectation instead of a stuck test
  // run. whileRunning is called once, right after the start and before the loop spins.
  static bool RunCheck(UpdateCheck& check, const std::function<void()>& whileRunning = {}) {
    QEventLoop loop;
    QObject::connect(&check, &UpdateCheck::CheckEnded, &loop, &QEventLoop::quit);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(30000);
    check.CheckForUpdate("5.2");
    if (whileRunning) whileRunning();
    // A check may end inside CheckForUpdate, and its signal then reaches a loop that is not yet
    // running, where quit has no effect. Entering the loop after that would wait out the whole
    // bound.
    if (check.Running()) loop.exec();
    EXPECT_FALSE(check.Running()) << "the check did not end in time";
    return !check.Running();
  }

  bool DownloadPresent() const { return fs::exists(folder_ / "grainbox.new"); }
  // The name a download has while it is still arriving. It must be gone after every outcome,
  // whether success, failure or cancel.
  bool PartialPresent() const { return fs::exists(folder_ / "grainbox.new.part"); }

  static inline TestPublisher* publisher_ = nullptr;
  static inline TestPublisher* stranger_ = nullptr;
  ScratchFolder folder_;
  ScratchFolder root_;
  // Built from folder_, so it must be declared after it: members are initialised in order of
  // declaration. The same holds for certificate_, and for served_ after root_.
  const fs::path executable_ = folder_ / "grainbox";
  const fs::path certificate_ = folder_ / "publisher.pem";
  fs::path served_ = root_ / "served";
  std::string content_;
  std::string signed_;
  bool restartRequested_ = false;
};

TEST_F(UpdateCheckTest, StockServerAnswers) {
  std::string tampered = signed_;
  // One flipped bit keeps the length as it was, so the size of the download cannot give the change
  // away.
  tampered[1000] ^= 0x20;
  // The versions are compared with the running 5.2 as decimal numbers: 5.10 counts as 5.1 and is
  // lower, though 10 is more than 2. Text after a number is ignored, so "5.3abc" is 5.3, while
  // "new!" holds no number and gives no information.
  const struct {
    const char* name;
    std::string version;
    std::optional<std::string> download;
    std::vector<std::string> boxes;
    bool installable;
  } cases[] = {
      {"equal version", "5.2\n", signed_, {kLatest}, false},
      {"lower version 5.10", "5.10\n", signed_, {kLatest}, false},
      {"higher version", "5.3\n", signed_, {kAvailable, kComplete}, true},
      {"version with text after it", "5.3abc", signed_, {kAvailable, kComplete}, true},
      {"no number", "new!", signed_, {kNoInformation}, false},
      // Its 404 announces the length of its error page, so the download goes ahead.
      {"no download file", "5.3", std::nullopt, {kAvailable, kFailed}, false},
      {"empty download file", "5.3", "", {kAvailable, kNotFound}, false},
      {"tampered file", "5.3", tampered, {kAvailable, kFailed}, false},
      {"unsigned file", "5.3", content_, {kAvailable, kFailed}, false},
      {"signed by another publisher",
       "5.3",
       stranger_->Sign(content_),
       {kAvailable, kFailed},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous row's files; without this the row that has no download would still find
    // an older one.
    fs::remove_all(served_);
    fs::create_directories(served_);
    Serve(c.version, c.download);
    const auto server = StartStock();
    FakeLink link;
    Check(link, server->Port());
    EXPECT_EQ(Texts(link), c.boxes);
    EXPECT_EQ(restartRequested_, c.installable);
    EXPECT_EQ(link.closes, c.installable ? 1 : 0);
    EXPECT_EQ(DownloadPresent(), c.installable);
    if (c.installable) {
      EXPECT_EQ(ReadText(folder_ / "grainbox.new"), signed_);
    }
    EXPECT_FALSE(PartialPresent());
    // Removed so that DownloadPresent() in the next row speaks of that row alone.
    fs::remove(folder_ / "grainbox.new");
    // StartStock() left served_ pointing into the folder named after this row's port. The next row
    // fills the plain folder again before its own server's port is known.
    served_ = root_ / "served";
  }
}

TEST_F(UpdateCheckTest, MessagesCarryTheirIcons) {
  // The unsigned content brings up one box of each sort: the question, then the failure message.
  Serve("5.3", content_);
  const auto server = StartStock();
  FakeLink link;
  Check(link, server->Port());
  ASSERT_EQ(link.boxes.size(), 2u);
  EXPECT_EQ(link.boxes[0].icon, MessageIcon::Question);
  EXPECT_TRUE(link.boxes[0].taskModal);
  EXPECT_EQ(link.boxes[1].icon, MessageIcon::Warning);
  EXPECT_FALSE(link.boxes[1].taskModal);

  Serve("5.3", signed_);
  FakeLink complete;
  Check(complete, server->Port());
  ASSERT_EQ(complete.boxes.size(), 2u);
  EXPECT_EQ(complete.boxes[1].icon, MessageIcon::Warning);
  EXPECT_TRUE(complete.boxes[1].taskModal);

  Serve("5.2", signed_);
  FakeLink latest;
  Check(latest, server->Port());
  ASSERT_EQ(latest.boxes.size(), 1u);
  EXPECT_EQ(latest.boxes[0].icon, MessageIcon::Information);
  EXPECT_FALSE(latest.boxes[0].taskModal);

  FakeLink unavailable;
  // A QTcpServer that never listened reports port 0, so this check has no server to reach.
  Check(unavailable, QTcpServer().serverPort());
  ASSERT_EQ(unavailable.boxes.size(), 1u);
  EXPECT_EQ(unavailable.boxes[0].icon, MessageIcon::Warning);
}

TEST_F(UpdateCheckTest, CancellingAtEitherQuestion) {
  Serve("5.3", signed_);
  const auto server = StartStock();
  // At the first question: no download, and an older download stays in place.
  WriteText(folder_ / "grainbox.new", "older download");
  FakeLink first;
  first.answers = {MessageResult::Cancel};
  Check(first, server->Port());
  EXPECT_EQ(Texts(first), std::vector<std::string>{kAvailable});
  EXPECT_EQ(ReadText(folder_ / "grainbox.new"), "older download");
  // At the second: the verified download stays, and nothing restarts.
  FakeLink second;
  second.answers = {MessageResult::Ok, MessageResult::Cancel};
  // This run accepts the first question, so the older download left by the run before must be
  // replaced by the new one.
  Check(second, server->Port());
  EXPECT_EQ(Texts(second), (std::vector<std::string>{kAvailable, kComplete}));
  EXPECT_EQ(ReadText(folder_ / "grainbox.new"), signed_);
  EXPECT_FALSE(restartRequested_);
  EXPECT_EQ(second.closes, 0);
}

TEST_F(UpdateCheckTest, APackageManagedCopyIsToldOfANewerVersionAndDownloadsNothing) {
  const auto server = StartStock();
  // Taken after SetUp, so it names the program and the certificate. Comparing the whole list later
  // catches any leftover file, a partial download included.
  const std::vector<std::string> before = testing::EntryNames(folder_.Path());
  const struct {
    const char* version;
    std::string box;
    MessageIcon icon;
  } cases[] = {
      {"5.3", kPackageManagedUpdateText, MessageIcon::Information},
      {"5.2", kLatest, MessageIcon::Information},
      {"none", kNoInformation, MessageIcon::Warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Serve(c.version, signed_);
    FakeLink link;
    std::vector<fs::path> asked;
    // The last argument replaces the question whether the executable is package managed. Answering
    // true makes the scratch copy count as managed, without dpkg owning it.
    UpdateCheck check(link, Config(server->Port()), executable_, nullptr,
                      [&asked](const fs::path& executable) {
                        asked.push_back(executable);
                        return true;
                      });
    RunCheck(check);
    ASSERT_EQ(link.boxes.size(), 1u);
    EXPECT_EQ(link.boxes[0].text, c.box);
    EXPECT_EQ(link.boxes[0].icon, c.icon);
    EXPECT_FALSE(link.boxes[0].taskModal);
    EXPECT_FALSE(check.RestartRequested());
    EXPECT_EQ(link.closes, 0);
    EXPECT_EQ(testing::EntryNames(folder_.Path()), before);
  }
}

TEST_F(UpdateCheckTest, HostNameIsLookedUpForItsIpv4Address) {
  Serve("5.2", signed_);
  const auto server = StartStock();
  UpdateConfig config = Config(server->Port());
  config.host = "localhost";
  FakeLink link;
  UpdateCheck check(link, config, executable_);
  RunCheck(check);
  EXPECT_EQ(Texts(link), std::vector<std::string>{kLatest});
}

TEST_F(UpdateCheckTest, UnusableCertificateIsToldAtOnceWithoutADownload) {
  Serve("5.3", signed_);
  const auto server = StartStock();
  // Must be written before the check is constructed, since the problem is asked for before any run
  // starts. A newer version is on offer, yet the certificate message has to be the one box shown.
  WriteText(certificate_, "not a certificate\n");
  FakeLink link;
  UpdateCheck check(link, Config(server->Port()), executable_);
  EXPECT_EQ(check.CertificateProblem(), "it holds no certificate");
  RunCheck(check);
  ASSERT_EQ(link.boxes.size(), 1u);
  EXPECT_EQ(link.boxes[0].text, "Online Update is not available: the update certificate \"" +
                                    certificate_.string() +
                                    "\" cannot be used (it holds no certificate).");
  EXPECT_EQ(link.boxes[0].icon, MessageIcon::Warning);
  EXPECT_FALSE(DownloadPresent());
  EXPECT_FALSE(PartialPresent());
}

TEST_F(UpdateCheckTest, NoServerListening) {
  QTcpServer closed;
  // Listening once gets a free port from the system; closing it again leaves a port number at
  // which nobody answers.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const int port = closed.serverPort();
  closed.close();
  FakeLink link;
  Check(link, port);
  EXPECT_EQ(Texts(link), std::vector<std::string>{kNoInformation});
}

TEST_F(UpdateCheckTest, MisbehavingServers) {
  const struct {
    const char* mode;
    std::vector<std::string> boxes;
  } cases[] = {
      // Waits end at the time limit, and what arrived before counts.
      {"hold", {kAvailable, kComplete}},
      {"excess", {kAvailable, kComplete}},
      {"endless", {kAvailable, kComplete}},
      {"trickle", {kAvailable, kComplete}},
      {"silent", {kNoInformation}},
      {"long-headers", {kNoInformation}},
      {"no-length", {kAvailable, kNotFound}},
      {"huge-length", {kAvailable, kFailed}},
      {"no-empty-line", {kAvailable, kFailed}},
      {"empty-download", {kAvailable, kFailed}},
      {"endless-header", {kAvailable, kFailed}},
      {"silent-download", {kAvailable, kFailed}},
  };
  // No StartStock() here: the misbehaving server is handed served_ directly, so the files stay
  // where Serve() put them.
  Serve("5.3", signed_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    LocalServer server(LocalServer::Misbehaving(c.mode, served_));
    FakeLink link;
    // Long enough for a loaded machine to answer, short enough for the waits that run out.
    Check(link, server.Port(), 1000);
    EXPECT_EQ(Texts(link), c.boxes);
    // Each list ends with the box that decides the outcome, so the row's state on disk and its
    // restart request follow from the last text.
    const bool installable = c.boxes.back() == kComplete;
    EXPECT_EQ(restartRequested_, installable);
    EXPECT_EQ(DownloadPresent(), installable);
    if (installable) {
      EXPECT_EQ(ReadText(folder_ / "grainbox.new"), signed_);
    }
    EXPECT_FALSE(PartialPresent());
    fs::remove(folder_ / "grainbox.new");
  }
}

TEST_F(UpdateCheckTest, EventLoopRunsWhileTheServerIsSilent) {
  Serve("5.3", signed_);
  LocalServer server(LocalServer::Misbehaving("silent", served_));
  FakeLink link;
  // The silent server makes the check wait out its 500 ms. A 20 ms timer could fire about 25 times
  // in that span, so asking for 5 leaves room for a slow machine but still fails if the wait
  // blocks the event loop.
  UpdateCheck check(link, Config(server.Port(), 500), executable_);
  int ticks = 0;
  QTimer game;
  QObject::connect(&game, &QTimer::timeout, [&] { ++ticks; });
  game.start(20);
  RunCheck(check, [&] {
    // A second request while one runs does nothing.
    check.CheckForUpdate("5.2");
  });
  EXPECT_GE(ticks, 5);
  EXPECT_EQ(Texts(link), std::vector<std::string>{kNoInformation});
}

TEST_F(UpdateCheckTest, ProgressWindowPlacementAndCancel) {
  Serve("5.3", signed_);
  LocalServer server(LocalServer::Misbehaving("silent-download", served_));
  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "Esc" : "close");
    FakeLink link;
    // The limit is far longer than the cancel needs, so a run that ends early was ended by the
    // cancel. It also stays below the 30 seconds of RunCheck().
    UpdateCheck check(link, Config(server.Port(), 20000), executable_);
    QTimer poll;
    // The progress window appears while RunCheck() is spinning its loop, so a timer looks for it
    // from inside that loop. A failed ASSERT leaves just this callback; the check then runs on
    // without a cancel.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      ProgressWindow* progress = check.Progress();
      if (progress == nullptr || !progress->isVisible()) return;
      // Stopped before anything else, so that the window is examined and cancelled once.
      poll.stop();
      EXPECT_EQ(progress->size(), QSize(170, 90));
      const auto* text = progress->findChild<QLabel*>();
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text(), "\nDownloading ... please wait !");
      EXPECT_EQ(text->geometry(), QRect(0, 0, 170, 90));
      const auto* bar = progress->findChild<QProgressBar*>();
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->geometry(), QRect(10, 50, 150, 20));
      EXPECT_EQ(bar->maximum(), 100);
      // Over the middle of the 641 x 480 client area, halves to even: (235.5, 195).
      EXPECT_EQ(progress->pos(), link.MainWindow()->mapToGlobal(QPoint(236, 195)));
      EXPECT_TRUE(PartialPresent());
      if (byEscape) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Delivered directly to the window, so the test does not depend on which window has the
        // keyboard focus.
        QApplication::sendEvent(progress, &escape);
      } else {
        progress->close();
      }
    });
    poll.start(10);
    RunCheck(check);
    // A cancel by the user is no failure: no further box follows the first question.
    EXPECT_EQ(Texts(link), std::vector<std::string>{kAvailable});
    EXPECT_FALSE(PartialPresent());
    EXPECT_FALSE(DownloadPresent());
    EXPECT_FALSE(check.RestartRequested());
  }
}

}  // namespace
}  // namespace grainbox

int main(int argc, char** argv) {
  // No display is needed: the windows are made on Qt's offscreen platform.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt chooses its platform when the application object is constructed, so the variable must be
  // set before this. The object must in turn exist before a test creates a widget.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
