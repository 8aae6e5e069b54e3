// Opening an address in the desktop's web browser, and the box that says so when none starts.
#pragma once

#include <string>
#include <string_view>

#include "app/shell.h"

class QObject;

namespace grainbox {

// Hands `address` to the desktop's opener: xdg-open when it is on the PATH (its exit status
// tells whether a browser took the address), else Qt's own choice of handler. When no browser
// can be started (no opener, an opener that cannot run, crashes or ends with a nonzero status),
// `shell` shows the "Help" box with NoBrowserText, later from the event loop, and not at all
// once `context` is gone. Returns at once: an opener that runs the browser itself keeps running
// meanwhile.
void OpenInBrowser(std::string_view address, Shell& shell, QObject& context);

// The box's text, which names the address so that the user can open it by hand.
std::string NoBrowserText(std::string_view address);

}  // namespace grainbox
