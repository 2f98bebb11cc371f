#pragma once

// A day picker with the caller's own texts and range, answered through the dialog seam like
// the other dialog helpers (app/core/ui/dialogs.h).

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <optional>

class QWidget;

namespace kovnel {

// One day between `first` and `last`, with a help text and a confirm label of the caller's;
// none when cancelled.
QCoro::Task<std::optional<QDate>> pickDay(QWidget *context, QString help, QString confirmLabel, QDate initial,
                                          QDate first, QDate last);

} // namespace kovnel
