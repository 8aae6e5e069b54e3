// A Shell for tests: records what the program's logic asks of the window and answers dialogs
// from queues that a test fills.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell.h"

namespace grainbox::testing {

class FakeShell : public Shell {
 public:
  struct Message {
    std::string text;
    std::string caption;
    MessageButtons buttons;
    MessageIcon icon;
  };

  // Host
  void PlaySound(std::string_view name) override { log.push_back("sound " + std::string(name)); }
  void UpdateCaption() override { log.push_back("caption"); }
  void PresentFrame() override { log.push_back("frame"); }
  int64_t ReadCounter() override { return counter += 1; }
  ClientExtent Extent() override { return extent; }

  // Shell
  MessageResult ShowCenteredMessage(std::string_view text, std::string_view caption,
                                    MessageButtons buttons, MessageIcon icon) override {
    messages.push_back({std::string(text), std::string(caption), buttons, icon});
    return Next(messageAnswers, buttons == MessageButtons::Ok ? MessageResult::Ok
                                                              : MessageResult::Cancel);
  }
  void ShowProgramModalMessage(std::string_view text, std::string_view caption) override {
    messages.push_back(
        {std::string(text), std::string(caption), MessageButtons::Ok, MessageIcon::None});
  }
  std::string AskForNumber(std::string_view prompt, std::string_view title,
                           std::string_view proposed) override {
    log.push_back("ask " + std::string(title) + " [" + std::string(prompt) + "] [" +
                  std::string(proposed) + "]");
    return Next(numberAnswers, std::string());
  }
  uint32_t PickColor(uint32_t colourRef, std::array<int32_t, kCustomColourCount>&) override {
    log.push_back("pick colour");
    return Next(colourAnswers, colourRef);
  }
  std::optional<std::string> AskSaveGamePath(const std::filesystem::path& folder,
                                             const std::string& proposed) override {
    log.push_back("save dialog " + folder.string() + " [" + proposed + "] play " +
                  std::to_string(playGameSeen ? *playGameSeen : -1));
    return Next(pathAnswers, std::optional<std::string>());
  }
  std::optional<std::string> AskOpenGamePath(const std::filesystem::path& folder,
                                             const std::string& proposed) override {
    log.push_back("open dialog " + folder.string() + " [" + proposed + "] play " +
                  std::to_string(playGameSeen ? *playGameSeen : -1));
    return Next(pathAnswers, std::optional<std::string>());
  }
  void Beep() override { log.push_back("beep"); }
  void SpeakText(std::string_view text) override { log.push_back("speak " + std::string(text)); }
  void OpenUrl(std::string_view address) override { log.push_back("url " + std::string(address)); }
  void StopSound() override { log.push_back("stop sound"); }
  void SetCaption(std::string_view text) override { windowCaption = std::string(text); }
  void SyncCheckMarks() override { log.push_back("sync"); }
  void ShowImportScale() override { log.push_back("scale label"); }
  void BlankPlayfield(uint32_t colourRef) override {
    log.push_back("blank " + std::to_string(colourRef));
  }
  void SetTraceWindowOpen(bool open) override { traceOpen = open; }
  void TraceLine(std::string_view text) override { traces.emplace_back(text); }
  WindowRect MainWindowRect() override { return window; }
  Point ClientToScreen(Point client) override {
    return {client.x + window.left + 4, client.y + window.top + 24};
  }
  Point ScreenToClient(Point screen) override {
    return {screen.x - window.left - 4, screen.y - window.top - 24};
  }
  void StopGameTimer() override { log.push_back("timer stop"); }
  void StartGameTimer() override { log.push_back("timer start"); }
  void ShowSelectionFrame(Point a, Point b) override {
    log.push_back("frame " + std::to_string(a.x) + "," + std::to_string(a.y) + " " +
                  std::to_string(b.x) + "," + std::to_string(b.y));
  }
  void HideSelectionFrame() override { log.push_back("hide frame"); }
  int32_t TrackSelectionMenu(Point) override { return Next(menuAnswers, 0); }
  void ZoomAtCursor(Point p) override {
    log.push_back("zoom " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void PrintGame() override { log.push_back("print"); }
  void CaptureActiveWindow() override { log.push_back("capture"); }
  void CheckForUpdate() override { log.push_back("update"); }
  void CopySelectionToClipboard(Point a, Point b) override {
    log.push_back("copy " + std::to_string(a.x) + "," + std::to_string(a.y) + " " +
                  std::to_string(b.x) + "," + std::to_string(b.y));
  }
  std::unique_ptr<StampSource> LoadStampPicture(const std::filesystem::path& path,
                                                float scale) override {
    return pictureLoader ? pictureLoader(path, scale) : nullptr;
  }
  // What LoadStampPicture answers; unset, every picture is unreadable.
  std::function<std::unique_ptr<StampSource>(const std::filesystem::path&, float)> pictureLoader;

  std::vector<std::string> log;
  std::vector<Message> messages;
  std::vector<std::string> traces;
  std::string windowCaption;
  bool traceOpen = false;
  std::deque<MessageResult> messageAnswers;
  std::deque<std::string> numberAnswers;
  std::deque<uint32_t> colourAnswers;
  std::deque<std::optional<std::string>> pathAnswers;
  std::deque<int32_t> menuAnswers;
  const int32_t* playGameSeen = nullptr;  // logged by the file dialogs when set
  ClientExtent extent{680, 420, false};
  WindowRect window{100, 50, 680, 600};
  int64_t counter = 0;

 private:
  template <typename T>
  static T Next(std::deque<T>& answers, T fallback) {
    if (answers.empty()) return fallback;
    T answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace grainbox::testing
