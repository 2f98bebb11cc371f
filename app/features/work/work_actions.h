#pragma once

// What the action bar of a work item offers, by its status and the server's abilities, and the
// small rules of its dialogs.

#include "app/core/app_icon.h"
#include "app/data/models/work_records.h"

#include <QList>
#include <QString>
#include <optional>

namespace kovnel {

struct WorkActionButton {
    QString key;   // "approve", "sendBack", "start", "finish", "hold", "waiting", "reopen", "logTime", "reassign", "cancel"
    QString label;
    AppIcon icon;
    bool filled = false;   // primary row: filled or outlined
    bool enabled = true;   // the hourglass button is shown disabled
    bool operator==(const WorkActionButton &) const = default;
};

struct WorkActionBar {
    QList<WorkActionButton> primary;
    QList<WorkActionButton> secondary;
    bool isEmpty() const { return primary.isEmpty() && secondary.isEmpty(); }
};

WorkActionBar workActionBarFor(const WorkItemDetail &detail);

// The minutes of a time entry: a whole decimal number from 1 to 1440 (a day), white space
// around it allowed; none for anything else ("1,5", "90 dk", "-3", "abc", a number too big).
std::optional<qint64> parseWorkMinutes(const QString &text);

} // namespace kovnel
