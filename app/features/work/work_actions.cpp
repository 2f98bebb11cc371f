/*
 * Turns a work item's status and the abilities sent with it into the buttons of its action bar,
 * and checks the minutes typed for a time entry. Both are plain functions without state.
 */
#include "app/features/work/work_actions.h"

#include "app/features/work/work_style.h"

namespace kovnel {

using namespace Qt::StringLiterals;

WorkActionBar workActionBarFor(const WorkItemDetail &d)
{
    WorkActionBar bar;
    const WorkAbilities &a = d.abilities;
    const WorkStatus s = d.status;
    const bool closed = isClosedStatus(s);
    // Approval is tested first and without a look at the status, so a user who may also change the
    // status gets this pair and not the start or finish buttons.
    if (a.canApprove) {
        bar.primary << WorkActionButton{u"approve"_s, u"Onayla"_s, WorkIcons::check, true}
                    << WorkActionButton{u"sendBack"_s, u"Geri gönder"_s, WorkIcons::replay, false};
    } else if (a.canChangeStatus && (s == WorkStatus::yeni || s == WorkStatus::beklemede)) {
        bar.primary << WorkActionButton{u"start"_s, u"İşe başla"_s, WorkIcons::play, true};
    } else if (a.canChangeStatus && s == WorkStatus::devamEdiyor) {
        bar.primary << WorkActionButton{u"finish"_s, d.requiresApproval ? u"Onaya gönder"_s : u"Bitirdim"_s,
                                        WorkIcons::check, true}
                    << WorkActionButton{u"hold"_s, u"Beklet"_s, WorkIcons::pause, false};
    } else if (a.canChangeStatus && s == WorkStatus::incelemede) {
        // The last false disables the button: it tells whose approval is awaited and cannot be
        // pressed.
        bar.primary << WorkActionButton{u"waiting"_s, d.assignedBy.fullName + u" onayında"_s, WorkIcons::hourglass,
                                        false, false};
    } else if (a.canChangeStatus && a.canEdit && closed) {
        bar.primary << WorkActionButton{u"reopen"_s, u"Yeniden aç"_s, WorkIcons::refresh, false};
    }
    if (!closed) {
        if (a.canLogTime)
            bar.secondary << WorkActionButton{u"logTime"_s, u"Süre ekle"_s, WorkIcons::timer};
        if (a.canReassign)
            bar.secondary << WorkActionButton{u"reassign"_s, u"Devret"_s, WorkIcons::swap};
        if (a.canEdit)
            bar.secondary << WorkActionButton{u"cancel"_s, u"İptal et"_s, WorkIcons::cancel};
    }
    return bar;
}

std::optional<qint64> parseWorkMinutes(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Comparing with '0' to '9' also refuses signs, inner spaces and the digits of other scripts.
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    // Limits the length before the conversion, leading zeros included: "000090" gives 90,
    // "0000090" gives none.
    if (t.size() > 6)
        return std::nullopt;
    const qint64 minutes = t.toLongLong();
    if (minutes < 1 || minutes > 24 * 60)
        return std::nullopt;
    return minutes;
}

} // namespace kovnel
