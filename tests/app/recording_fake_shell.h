// A Shell that records what the logic asks of the window, one line per call, and answers from
// fields a test sets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"

namespace grainbox::testing {

// Stands in for the window: requests are turned into text lines in the order made, and answers
// come from fixed values or from fields that a test sets beforehand. Queries about the counter,
// the extent, the window's rectangle and point conversions leave no line, and neither does loading
// a picture, so a test can compare the whole list without them. Answers are not used up: the same
// menu choice is returned until the test changes it.
class RecordingShell final : public Shell {
 public:
  // Grows for the whole life of the object; a test that wants only later calls has to clear it or
  // count before and after.
  std::vector<std::string> calls;
  Point windowOrigin{400, 400};  // client (0, 0) on the screen
  int32_t menuChoice = 0;        // what TrackSelectionMenu returns

  // Takes the line by value so that a freshly built string is moved into the list, not copied.
  void Record(std::string line) { calls.push_back(std::move(line)); }
  static std::string Text(Point p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  }
  // Matches whole lines only: "Speak" does not count a recorded "Speak hello".
  int CountOf(std::string_view line) const {
    int n = 0;
    for (const std::string& call : calls) n += call == line ? 1 : 0;
    return n;
  }

  // Host
  void PlaySound(std::string_view name) override { Record("PlaySound " + std::string(name)); }
  void UpdateCaption() override { Record("UpdateCaption"); }
  void PresentFrame() override { Record("PresentFrame"); }
  // Time stands still here, so an interval measured between two readings is zero.
  int64_t ReadCounter() override { return 0; }
  ClientExtent Extent() override { return ClientExtent{664, 561, false}; }

  // Shell
  MessageResult ShowCenteredMessage(std::string_view text, std::string_view caption, MessageButtons,
                                    MessageIcon) override {
    Record("Message " + std::string(caption) + ": " + std::string(text));
    // Answers Ok whichever buttons were offered, so code that asks for confirmation goes ahead.
    return MessageResult::Ok;
  }
  void ShowProgramModalMessage(std::string_view text, std::string_view caption) override {
    Record("ProgramModal " + std::string(caption) + ": " + std::string(text));
  }
  std::string AskForNumber(std::string_view, std::string_view, std::string_view) override {
    Record("AskForNumber");
    // An empty answer, whatever value was proposed; the prompt, title and proposal are not
    // recorded.
    return {};
  }
  uint32_t PickColor(uint32_t colourRef, std::array<int32_t, kCustomColourCount>&) override {
    Record("PickColor");
    // Gives back the colour it was handed and leaves the custom colours alone, so the pick changes
    // nothing.
    return colourRef;
  }
  std::optional<std::string> AskSaveGamePath(const std::filesystem::path&,
                                             const std::string&) override {
    Record("AskSaveGamePath");
    // No path, as when the user cancels the dialog, so neither file dialog leads to a file.
    return std::nullopt;
  }
  std::optional<std::string> AskOpenGamePath(const std::filesystem::path&,
                                             const std::string&) override {
    Record("AskOpenGamePath");
    return std::nullopt;
  }
  void Beep() override { Record("Beep"); }
  void SpeakText(std::string_view text) override { Record("Speak " + std::string(text)); }
  void OpenUrl(std::string_view address) override { Record("OpenUrl " + std::string(address)); }
  void StopSound() override { Record("StopSound"); }
  void SetCaption(std::string_view text) override { Record("SetCaption " + std::string(text)); }
  void SyncCheckMarks() override { Record("SyncCheckMarks"); }
  void ShowImportScale() override { Record("ShowImportScale"); }
  void BlankPlayfield(uint32_t) override { Record("BlankPlayfield"); }
  void SetTraceWindowOpen(bool open) override { Record(open ? "TraceOpen" : "TraceClose"); }
  void TraceLine(std::string_view text) override { Record("Trace " + std::string(text)); }
  // Fixed, and so does not follow windowOrigin when a test moves it.
  WindowRect MainWindowRect() override { return WindowRect{400, 400, 680, 600}; }
  // Adds the origin, and ScreenToClient subtracts it, so the two undo each other: client (50, 60)
  // is screen (450, 460) with the default origin.
  Point ClientToScreen(Point client) override {
    return Point{client.x + windowOrigin.x, client.y + windowOrigin.y};
  }
  Point ScreenToClient(Point screen) override {
    return Point{screen.x - windowOrigin.x, screen.y - windowOrigin.y};
  }
  void StopGameTimer() override { Record("StopGameTimer"); }
  void StartGameTimer() override { Record("StartGameTimer"); }
  void ShowSelectionFrame(Point corner1, Point corner2) override {
    Record("ShowSelectionFrame " + Text(corner1) + " " + Text(corner2));
  }
  void HideSelectionFrame() override { Record("HideSelectionFrame"); }
  int32_t TrackSelectionMenu(Point screen) override {
    // The line holds the screen point, so a test can check where the menu opened as well as that
    // it did.
    Record("TrackSelectionMenu " + Text(screen));
    return menuChoice;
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
  // What LoadStampPicture answers; unset, every picture is unreadable.
  std::function<std::unique_ptr<StampSource>(const std::filesystem::path&, float)> pictureLoader;
};

}  // namespace grainbox::testing
