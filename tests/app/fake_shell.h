// A Shell for tests: records every call that the program's logic makes of the window, one line
// each in the order made, keeps what the window would show (the caption, the trace window, the
// message boxes), and answers from queues that a test fills.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"

namespace grainbox::testing {

class FakeShell final : public Shell {
 public:
  struct Message {
    std::string text;
    std::string caption;
    MessageButtons buttons;
    MessageIcon icon;
  };

  static std::string Text(Point p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  }
  bool Called(std::string_view line) const {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }
  int CountOf(std::string_view line) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), line));
  }

  // Host
  void PlaySound(std::string_view name) override { Record("PlaySound " + std::string(name)); }
  void UpdateCaption() override { Record("UpdateCaption"); }
  void PresentFrame() override { Record("PresentFrame"); }
  int64_t ReadCounter() override { return counter += 1; }
  ClientExtent Extent() override { return extent; }

  // Shell
  MessageResult ShowCenteredMessage(std::string_view text, std::string_view caption,
                                    MessageButtons buttons, MessageIcon icon) override {
    Record("Message " + std::string(caption) + ": " + std::string(text));
    messages.push_back({std::string(text), std::string(caption), buttons, icon});
    return Next(messageAnswers,
                buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel);
  }
  void ShowProgramModalMessage(std::string_view text, std::string_view caption) override {
    Record("ProgramModal " + std::string(caption) + ": " + std::string(text));
    messages.push_back(
        {std::string(text), std::string(caption), MessageButtons::Ok, MessageIcon::None});
  }
  std::string AskForNumber(std::string_view prompt, std::string_view title,
                           std::string_view proposed) override {
    Record("AskForNumber " + std::string(title) + " [" + std::string(prompt) + "] [" +
           std::string(proposed) + "]");
    return Next(numberAnswers, std::string());
  }
  uint32_t PickColor(uint32_t colourRef, std::array<int32_t, kCustomColourCount>&) override {
    Record("PickColor");
    return Next(colourAnswers, colourRef);
  }
  std::optional<std::string> AskSaveGamePath(const std::filesystem::path& folder,
                                             const std::string& proposed) override {
    Record("AskSaveGamePath " + folder.string() + " [" + proposed + "] play " + PlayGameSeen());
    return Next(pathAnswers, std::optional<std::string>());
  }
  std::optional<std::string> AskOpenGamePath(const std::filesystem::path& folder,
                                             const std::string& proposed) override {
    Record("AskOpenGamePath " + folder.string() + " [" + proposed + "] play " + PlayGameSeen());
    return Next(pathAnswers, std::optional<std::string>());
  }
  void Beep() override { Record("Beep"); }
  void SpeakText(std::string_view text) override { Record("Speak " + std::string(text)); }
  void OpenUrl(std::string_view address) override { Record("OpenUrl " + std::string(address)); }
  void StopSound() override { Record("StopSound"); }
  void SetCaption(std::string_view text) override {
    Record("SetCaption " + std::string(text));
    windowCaption = std::string(text);
  }
  void SyncCheckMarks() override { Record("SyncCheckMarks"); }
  void ShowImportScale() override { Record("ShowImportScale"); }
  void BlankPlayfield(uint32_t colourRef) override {
    Record("BlankPlayfield " + std::to_string(colourRef));
  }
  void SetTraceWindowOpen(bool open) override {
    Record(open ? "TraceOpen" : "TraceClose");
    traceOpen = open;
  }
  void TraceLine(std::string_view text) override {
    Record("Trace " + std::string(text));
    traces.emplace_back(text);
  }
  WindowRect MainWindowRect() override { return window; }
  Point ClientToScreen(Point client) override {
    return {client.x + clientOrigin.x, client.y + clientOrigin.y};
  }
  Point ScreenToClient(Point screen) override {
    return {screen.x - clientOrigin.x, screen.y - clientOrigin.y};
  }
  void StopGameTimer() override { Record("StopGameTimer"); }
  void StartGameTimer() override { Record("StartGameTimer"); }
  void ShowSelectionFrame(Point corner1, Point corner2) override {
    Record("ShowSelectionFrame " + Text(corner1) + " " + Text(corner2));
  }
  void HideSelectionFrame() override { Record("HideSelectionFrame"); }
  int32_t TrackSelectionMenu(Point screen) override {
    Record("TrackSelectionMenu " + Text(screen));
    return Next(menuAnswers, 0);
  }
  void ZoomAtCursor(Point menuPoint) override { Record("ZoomAtCursor " + Text(menuPoint)); }
  void PrintGame() override { Record("PrintGame"); }
  void CaptureActiveWindow() override { Record("CaptureActiveWindow"); }
  void CheckForUpdate() override { Record("CheckForUpdate"); }
  void CopySelectionToClipboard(Point corner1, Point corner2) override {
    Record("CopySelectionToClipboard " + Text(corner1) + " " + Text(corner2));
  }
  std::unique_ptr<StampSource> LoadStampPicture(const std::filesystem::path& path,
                                                float scale) override {
    return pictureLoader ? pictureLoader(path, scale) : nullptr;
  }

  // Every call but the queries (the counter, the extent, the window's rectangle and the point
  // conversions), one line each.
  std::vector<std::string> calls;
  // The boxes of ShowCenteredMessage and ShowProgramModalMessage, in the order shown.
  std::vector<Message> messages;
  std::vector<std::string> traces;  // the trace window's lines
  std::string windowCaption;
  bool traceOpen = false;

  // The answers, first in first out. An empty queue answers Ok for a box with only an OK button
  // and Cancel for any other, the empty text, the colour as it was, no path and no menu choice.
  std::deque<MessageResult> messageAnswers;
  std::deque<std::string> numberAnswers;
  std::deque<uint32_t> colourAnswers;
  std::deque<std::optional<std::string>> pathAnswers;
  std::deque<int32_t> menuAnswers;
  // What LoadStampPicture answers; unset, every picture is unreadable.
  std::function<std::unique_ptr<StampSource>(const std::filesystem::path&, float)> pictureLoader;

  const int32_t* playGameSeen = nullptr;  // "PlayGame" as the file dialogs see it, when set
  ClientExtent extent{680, 420, false};
  WindowRect window{396, 376, 688, 628};  // the frame around the client area below
  Point clientOrigin{400, 400};           // client (0, 0) on the screen
  int64_t counter = 0;

 private:
  void Record(std::string line) { calls.push_back(std::move(line)); }
  std::string PlayGameSeen() const {
    return std::to_string(playGameSeen != nullptr ? *playGameSeen : -1);
  }
  template <typename T>
  static T Next(std::deque<T>& answers, T fallback) {
    if (answers.empty()) return fallback;
    T answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace grainbox::testing
