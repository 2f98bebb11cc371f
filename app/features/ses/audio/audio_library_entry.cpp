/*
 * Hands out one static table of the two audio factories through a C-linkage symbol.
 */
#include "app/features/ses/audio/audio_outputs.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const kovnel::AudioLibrary *kovnelAudioLibrary()
{
    static const kovnel::AudioLibrary library{kovnel::makeQtAudioOutput, kovnel::startDesktopSpeechService};
    return &library;
}
