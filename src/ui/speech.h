// Spoken feedback through the espeak-ng synthesiser.
#pragma once

#include <string_view>

namespace grainbox {

// Speaks `text` and returns when it has been spoken. Without voice data or an audio output it
// returns at once, silently.
void SpeakText(std::string_view text);

}  // namespace grainbox
