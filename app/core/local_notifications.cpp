/*
 * Stores a changed payload before signalling, so slots read the new value; equal ones stay silent.
 */
#include "app/core/local_notifications.h"

namespace kovnel {

void LocalNotifications::setDokunulan(std::optional<QString> payload)
{
    if (payload == m_dokunulan)
        return;
    m_dokunulan = std::move(payload);
    Q_EMIT dokunulanChanged();
}

} // namespace kovnel
