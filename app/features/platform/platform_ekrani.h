#pragma once

#include "app/core/provider.h"
#include "app/core/ui/sheet.h"
#include "app/features/platform/platform_records.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace kovnel {

// "12,50 $": two decimals, a decimal comma, no thousands separator.
QString platformUsd(double amount);

// The operator's console ("/platform"): office closings waiting for their data to be deleted,
// the AI usage and limits of a chosen month, and the demo account's conversations. The screen
// checks no right itself; what the calls answer is the server's decision.
class PlatformEkrani : public QWidget {
    Q_OBJECT
public:
    explicit PlatformEkrani(ProviderContainer &container, QWidget *parent = nullptr);
    // Fetches everything again (F5); completes when the shown month's usage has arrived.
    QCoro::Task<> refresh();

private:
    void rebuild();
    void followMonth(const QDate &month);
    QWidget *closingsSection();
    QWidget *monthPicker(const QDate &month);
    void usageRows(QVBoxLayout *col, const PlatformKullanim &usage);
    QWidget *chatsSection();
    QCoro::Task<> changeLimit(PlatformOfis office);
    QCoro::Task<> markDeleted(PlatformBuroKapatma closing);

    ProviderContainer &m_container;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QSet<QString> m_watchedMonths;
};

// The monthly limit of one office, in a panel over the calling screen's window like every other
// dialog. Closes with the typed limit, with NaN for "Varsayılana dön", or rejected when
// dismissed (Escape, a click beside the panel).
class SinirPenceresi : public Sheet {
    Q_OBJECT
public:
    SinirPenceresi(const PlatformOfis &office, QWidget *context);
    double result() const { return m_result; }
    QLineEdit *field() const { return m_yazi; }

private:
    QLineEdit *m_yazi;
    double m_result = 0;
};

// The text the limit field starts with: an office's own limit rounded to whole dollars.
QString sinirBaslangici(const PlatformOfis &office);

} // namespace kovnel
