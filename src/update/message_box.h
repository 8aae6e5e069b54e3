// The message boxes that the online update and the program's logic ask the window for. The
// interface sits here, below both: the update's Qt half asks for boxes through it, and the
// program's Shell (app/shell.h) extends it.
#pragma once

#include <string_view>

namespace grainbox {

enum class MessageButtons { Ok, OkCancel, YesNoCancel };
enum class MessageIcon { None, Information, Question, Warning, Error };
enum class MessageResult { Ok, Cancel, Yes, No };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A message box with its top-left corner at CenterOverMainWindow(200, 200) (app/commands.h)
  // whatever its size, moved only to stay on the screen, that leaves the main window usable;
  // returns the button chosen (closing the box counts as Cancel, or as Ok for a box with only Ok).
  virtual MessageResult ShowCenteredMessage(std::string_view text, std::string_view caption,
                                            MessageButtons buttons, MessageIcon icon) = 0;
};

}  // namespace grainbox
