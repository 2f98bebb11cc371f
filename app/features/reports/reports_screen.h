#pragma once

#include "app/core/provider.h"
#include "app/data/calendar_repositories.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QVBoxLayout;

namespace kovnel {

class KitText;

// One report: its name, a "tarihli" chip when it works on a period, its description and the
// Excel and PDF buttons, or a spinner while its file is being prepared.
class ReportCard : public QWidget {
    Q_OBJECT
public:
    ReportCard(const ReportDefinition &definition, bool busy, std::function<void(ReportFormat)> download,
               QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Whether the buttons stand beside the texts (wide card) rather than under them.
    bool actionsBeside() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_row = nullptr;
    QWidget *m_buttons = nullptr;
    QWidget *m_spinner = nullptr;
    bool m_busy = false;
};

// The reports the server offers, with the period for those that use one ("/raporlar").
class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    QDateTime rangeStart() const { return m_from; }
    QDateTime rangeEnd() const { return m_to; }

private:
    void render();
    QCoro::Task<> refresh();
    void showRange();
    QCoro::Task<> pickRange();
    QCoro::Task<> download(ReportDefinition definition, ReportFormat format);
    // Shows a saved report in its folder, or says that the folder could not be shown.
    QCoro::Task<> revealSaved(QString path);

    ProviderContainer &m_container;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    KitText *m_rangeText = nullptr;
    QDateTime m_from, m_to;
    // Each running download marks its own report, so one ending never frees another's card.
    QSet<QString> m_busy;
    QHash<QString, QPointer<ReportCard>> m_cards;
};

} // namespace kovnel
