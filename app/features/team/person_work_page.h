#pragma once

#include "app/data/work_repository.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace kovnel {

class ProviderContainer;
struct RouteState;
class WorkBoard;
namespace detail {
struct Core;
}

// One employee's open work on the ordinary work board. The board lists whatever the shared
// work filter asks for, so the page puts the employee's query in place while it is open and
// hands the earlier query back once it is gone: the dashboard finds its own filters again, and
// whatever was chosen here is dropped.
class KisiIsleriSayfasi : public QWidget {
    Q_OBJECT
public:
    KisiIsleriSayfasi(ProviderContainer &container, qint64 userId, QString name, QWidget *parent = nullptr);
    ~KisiIsleriSayfasi() override;

    // The page for "/ekip/isler/:id?ad=…": the id from the path, the name from "ad" or
    // "Çalışan" without one.
    static KisiIsleriSayfasi *fromRoute(ProviderContainer &container, const RouteState &state);
    // The employee's name the route carries ("Çalışan" without one) and the page's title for it.
    static QString nameFromRoute(const RouteState &state);
    static QString titleFor(const QString &name);
    // The employee's query: everything assigned to them that is still open, soonest due first.
    static WorkFilter queryFor(qint64 userId);

    QString title() const;
    bool ready() const { return m_ready; }
    WorkBoard *board() const;
    // Fetches the employee's work again (before the query is in place there is nothing to fetch).
    QCoro::Task<> refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void putQueryInPlace();

    // The container's core, held weakly: a page may be deleted after its container.
    std::weak_ptr<detail::Core> m_suzgec;
    // The query in force when the page took over; none until then.
    std::optional<WorkFilter> m_onceki;
    qint64 m_userId;
    QString m_name;
    bool m_ready = false;
    bool m_swapWhenShown = false;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_placeholders;
    QPointer<WorkBoard> m_board;
};

} // namespace kovnel
