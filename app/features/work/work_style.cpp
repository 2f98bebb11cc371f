/*
 * Translates work enums into tones and icons, and picks the wording for changes and comments that
 * wait for a connection. The functions keep no state: tones are returned as references to the
 * static constants of WorkTones, icons by value.
 */
#include "app/features/work/work_style.h"

namespace kovnel {

const AdaptiveColor &statusTone(WorkStatus status)
{
    switch (status) {
    case WorkStatus::yeni:
        return WorkTones::blue;
    case WorkStatus::devamEdiyor:
        return WorkTones::teal;
    case WorkStatus::beklemede:
        return WorkTones::violet;
    case WorkStatus::incelemede:
        return WorkTones::indigo;
    case WorkStatus::tamamlandi:
        return WorkTones::green;
    case WorkStatus::iptal:
        return WorkTones::grey;
    }
    // Reached only by a value outside the cases above, which gets the tone of yeni. The switch has
    // no default, so compilers can warn when a new status lacks a case.
    return WorkTones::blue;
}

// Tones are shared with statusTone: yuksek and beklemede are both violet, dusuk and iptal both
// grey. A tone alone therefore does not tell a priority from a status.
const AdaptiveColor &priorityTone(WorkPriority priority)
{
    switch (priority) {
    case WorkPriority::dusuk:
        return WorkTones::grey;
    case WorkPriority::normal:
        return WorkTones::slate;
    case WorkPriority::yuksek:
        return WorkTones::violet;
    case WorkPriority::acil:
        return WorkTones::red;
    }
    return WorkTones::slate;
}

AppIcon kindIcon(WorkKind kind)
{
    switch (kind) {
    case WorkKind::dilekce:
        return {0xe873, "description"};
    case WorkKind::durusma:
        return {0xe90e, "gavel"};
    case WorkKind::icra:
        return {0xe84f, "account_balance"};
    case WorkKind::arastirma:
        return {0xe8b6, "search"};
    case WorkKind::evrak:
        return {0xebbd, "folder_copy"};
    case WorkKind::muvekkil:
        return {0xe7fb, "people"};
    case WorkKind::uyap:
        return {0xe30c, "desktop_windows"};
    case WorkKind::idari:
        return {0xe85d, "assignment"};
    case WorkKind::mutfak:
        return {0xefef, "coffee"};
    case WorkKind::diger:
        return {0xe892, "label"};
    }
    // An unlisted kind looks like diger.
    return {0xe892, "label"};
}

// The other four statuses handled in statusTone, beklemede and incelemede among them, count as
// open.
bool isClosedStatus(WorkStatus status) { return status == WorkStatus::tamamlandi || status == WorkStatus::iptal; }

// Nothing is saved where only the memory store holds it: said in the offline banner's words.
QString queuedChangeMessage(bool persistent)
{
    return persistent ? QStringLiteral("Bağlantı yok. Değişiklik kaydedildi, bağlanınca gönderilecek.")
                      : QStringLiteral("Bağlantı yok. Değişiklik bağlanınca gönderilecek; çevrimdışı değişiklikler "
                                       "program kapanınca kaybolur.");
}

// Follows the same rule as queuedChangeMessage, so a change to the wording there usually belongs
// here too.
QString queuedCommentMessage(bool persistent)
{
    return persistent ? QStringLiteral("Bağlantı yok. Yorum kaydedildi, bağlanınca gönderilecek.")
                      : QStringLiteral("Bağlantı yok. Yorum bağlanınca gönderilecek; çevrimdışı değişiklikler "
                                       "program kapanınca kaybolur.");
}

} // namespace kovnel
