#pragma once

// The audio library: the sound output and the desktop's speech service, over Qt Multimedia and
// Qt's text-to-speech module. It is a shared library of its own that the program maps when a
// reading first needs it, so that neither start-up nor any program that never speaks loads the
// audio stack (the sound server's client and its codecs). Only header-only types cross it.

#include "app/features/ses/speech/ses_calar.h"
#include "app/features/ses/speech/speech_service.h"

namespace kovnel {

struct AudioLibrary {
    // A new, unopened output on the default audio device. Owned by the caller.
    AudioOutput *(*makeOutput)();
    // Connects to the desktop's speech service, as desktopSpeechService() describes.
    QCoro::Task<std::shared_ptr<SpeechService>> (*startDesktopSpeech)();
};

// The one function the library exports (C linkage, so that it can be found by name):
// const AudioLibrary *kovnelAudioLibrary().
inline constexpr char kAudioLibraryEntry[] = "kovnelAudioLibrary";
using AudioLibraryEntry = const AudioLibrary *(*)();

// The library from `places` (empty: the program's own places, and the copy kept once loaded),
// mapped off the UI thread. Throws SesMotoruHatasi "Ses bileşeni yüklenemedi: ..." when no place
// gives it. UI thread.
QCoro::Task<const AudioLibrary *> loadAudioLibrary(QStringList places = {});

} // namespace kovnel
