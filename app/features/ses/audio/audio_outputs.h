#pragma once

#include "app/features/ses/speech/audio_library.h"

namespace kovnel {

// Inside the audio library only; the program reaches these through kovnelAudioLibrary().
AudioOutput *makeQtAudioOutput();
QCoro::Task<std::shared_ptr<SpeechService>> startDesktopSpeechService();

} // namespace kovnel
