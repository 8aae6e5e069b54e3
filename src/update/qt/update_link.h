// What the update check needs from the main window, which implements it (tests use a fake).
#pragma once

#include <string_view>

#include "update/message_box.h"

class QWidget;

namespace grainbox {

// Its ShowCenteredMessage is the program's own box, as every other message.
class UpdateLink : public MessageBoxes {
 public:
  // The owner of the progress window, and the window it is centred over.
  virtual QWidget* MainWindow() = 0;
  // The same box as ShowCenteredMessage, but task-modal: every window of the program is disabled
  // while it is open (an application-modal box), so that nothing changes under a question about
  // the update.
  virtual MessageResult AskTaskModal(std::string_view text, std::string_view caption,
                                     MessageButtons buttons, MessageIcon icon) = 0;
  // The normal close: saves the session and the settings, then ends the event loop.
  virtual void CloseMainWindow() = 0;
};

}  // namespace grainbox
