// Speech over espeak-ng, set up on first use.
#include "ui/speech.h"

#include <espeak-ng/speak_lib.h>

#include <string>

namespace grainbox {
namespace {

// Initialises the synthesiser once; false when it has no voice data or no audio output.
bool SpeechReady() {
  static const bool ready = [] {
    // Synchronous playback: espeak_Synth returns once the sound has been played.
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCH_PLAYBACK, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    return rate > 0;
  }();
  return ready;
}

}  // namespace

void SpeakText(std::string_view text) {
  if (!SpeechReady()) return;
  const std::string copy(text);
  if (espeak_Synth(copy.c_str(), copy.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                   nullptr) != EE_OK) {
    return;
  }
  espeak_Synchronize();
}

}  // namespace grainbox
