#pragma once

// Loading a court export (döküm) by hand: pick a csv, json or txt file of at most 32 MiB,
// upload it unchanged behind a progress dialog, and show what the server made of it.

#include "app/core/container_link.h"
#include "app/core/provider.h"
#include "app/data/courtsync/court_sync_records.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>

class QProgressBar;

namespace kovnel {

inline constexpr qint64 courtExportMaxBytes = 33'554'432; // 32 MiB

// True when the server accepted the file. Every failure is told to the user while the context
// is still shown.
QCoro::Task<bool> importCourtExport(QWidget *context, ContainerLink container);

// The dialog that covers the screen during the upload; the user cannot close it.
class CourtImportProgress : public QDialog {
    Q_OBJECT
public:
    CourtImportProgress(QWidget *parent, const QString &fileName);
    // A fraction 0..1, or none while no total is known (the bar runs without a value).
    void setFraction(std::optional<double> fraction);
    QProgressBar *bar() const { return m_bar; }
    void reject() override {}

private:
    QProgressBar *m_bar;
};

// "Aktarım tamamlandı": the counts, the unmatched files box and the warnings.
QDialog *makeCourtImportResultDialog(QWidget *context, const CourtSyncResult &result);

} // namespace kovnel
