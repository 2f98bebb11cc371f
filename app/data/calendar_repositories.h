#pragma once

// The calendar, the reports and the searches of the office server.

#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/data/api/api_client.h"
#include "app/data/models/calendar_records.h"
#include "app/data/models/search_records.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel {

class CalendarRepository {
public:
    explicit CalendarRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<CalendarView> view(QDateTime from, QDateTime to, std::optional<qint64> ownerId = std::nullopt);
    QCoro::Task<CalendarEvent> createEntry(CalendarEntryInput input);
    // Never from the cache: the link is a secret that can be replaced at any time.
    QCoro::Task<CalendarFeed> feed();
    QCoro::Task<CalendarFeed> rotateFeed();
    QCoro::Task<CalendarSharing> sharing();
    QCoro::Task<CalendarShare> share(qint64 viewerId, bool canEdit);
    // Stops sharing with a person: the share is addressed by its viewer's user id.
    QCoro::Task<Json> unshare(qint64 viewerId);

private:
    std::shared_ptr<ApiClient> m_api;
};

// One report the server offers.
struct ReportDefinition {
    QString id;
    QString name;
    QString description;
    bool usesDateRange = false;

    static ReportDefinition fromJson(const Json &json);
    bool operator==(const ReportDefinition &) const = default;
};

enum class ReportFormat { xlsx, pdf };

QString reportFormatWire(ReportFormat format);
// The name the user knows the file type by ("Excel", "PDF").
QString reportFormatLabel(ReportFormat format);
QString reportFormatExtension(ReportFormat format);

class ReportRepository {
public:
    explicit ReportRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<std::vector<ReportDefinition>> list();
    // Saves the report into the Downloads folder (or `folder` when given) under fileNameFor and
    // returns the path. An earlier file of the same name is replaced only once the new one is
    // complete. `clock`: the local clock of the file name; the system's when null.
    QCoro::Task<QString> download(ReportDefinition definition, ReportFormat format,
                                  std::optional<QDateTime> from = std::nullopt,
                                  std::optional<QDateTime> to = std::nullopt,
                                  std::shared_ptr<const Clock> clock = nullptr, QString folder = QString());

    // "<name>-<yyyyMMdd>-<HHmm>.<extension>", the name with the characters files cannot carry
    // and spaces turned into "-".
    static QString fileNameFor(const ReportDefinition &definition, ReportFormat format, const Clock &clock);
    static QString fileNameFor(const ReportDefinition &definition, ReportFormat format);
    // The path of a report on the server; throws AppError for an id that would leave
    // "/api/reports/".
    static QString reportPath(const QString &id);
    // "format", then "from" and "to" when given.
    static Query reportQuery(ReportFormat format, const std::optional<QDateTime> &from,
                             const std::optional<QDateTime> &to);

private:
    std::shared_ptr<ApiClient> m_api;
};

// Searches are never cached: their answers are only good for the moment they are asked.
class SearchRepository {
public:
    explicit SearchRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

    QCoro::Task<SearchResults> search(QString text);
    QCoro::Task<std::vector<SearchHit>> searchCaseLaw(QString text);
    // No date: the current issue.
    QCoro::Task<ResmiGazete> resmiGazete(std::optional<QDate> date = std::nullopt);
    QCoro::Task<ResmiGazeteMetni> resmiGazeteMetni(QString address);

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace kovnel
