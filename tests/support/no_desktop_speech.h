#pragma once

#include "app/core/provider.h"
#include "app/features/ses/okuma/sesli_okuma.h"

namespace kovnel::test {

// A read-aloud button connects to the desktop's speech service as soon as it is shown. Tests that
// show one without reading get a service that is not there, so they never open a connection.
inline QCoro::Task<std::shared_ptr<SpeechService>> noDesktopSpeechService()
{
    throw SesMotoruHatasi(QStringLiteral("speech-dispatcher kurulu değil"));
    co_return std::shared_ptr<SpeechService>();
}

inline void withoutDesktopSpeech(ProviderContainer &container)
{
    container.overrideWith(speechServiceProvider, SpeechServiceStarter(noDesktopSpeechService));
}

} // namespace kovnel::test
