#pragma once

#include "app/core/provider.h"
#include "app/features/ses/okuma/sesli_okuma.h"

namespace kovnel::test {

// The voice choice connects to the desktop's speech service as soon as it is shown, a reading when
// it starts. Tests that are not about speech get a service that is not there, so they never open a
// connection.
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
