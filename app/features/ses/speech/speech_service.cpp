/*
 * Advances a spoken text through its states: speaking is accepted only from waiting, ended and
 * failed are final, and each accepted step is announced after its fields are set.
 */
#include "app/features/ses/speech/speech_service.h"

namespace kovnel {

void SpokenText::markSpeaking()
{
    if (m_state != State::waiting)
        return;
    m_state = State::speaking;
    m_begun = true;
    Q_EMIT changed();
}

void SpokenText::markEnded()
{
    if (m_state == State::ended || m_state == State::failed)
        return;
    m_state = State::ended;
    Q_EMIT changed();
}

void SpokenText::markFailed(QString error)
{
    if (m_state == State::ended || m_state == State::failed)
        return;
    m_state = State::failed;
    m_error = std::move(error);
    Q_EMIT changed();
}

} // namespace kovnel
