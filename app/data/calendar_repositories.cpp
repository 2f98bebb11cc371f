/*
 * Wraps the office server's calendar, report and search endpoints in coroutine methods that build
 * a path and a query or body, hand them to the shared ApiClient and decode the JSON answer into
 * records. Reads that go through getDecoded pass their decoder along, while the others await the
 * raw JSON and decode it here. Report downloads do more: the id is checked, the file name is built
 * from the report's name and a clock, and the content goes to a temporary file that is renamed
 * over the target at the end. The repositories hold no state besides the client pointer.
 */
#include "app/data/calendar_repositories.h"

#include "app/data/repository_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace kovnel {

using repo::withId;

QCoro::Task<CalendarView> CalendarRepository::view(QDateTime from, QDateTime to, std::optional<qint64> ownerId)
{
    QString path = u"/api/calendar"_s;
    Query query{{u"from"_s, formatUtcIso(from)}, {u"to"_s, formatUtcIso(to)}, {u"ownerId"_s, ownerId}};
    // Path and query are moved into the call, so neither may be used after this line.
    auto call = m_api->getDecoded(std::move(path), std::move(query), &CalendarView::fromJson);
    co_return co_await std::move(call);
}

QCoro::Task<CalendarEvent> CalendarRepository::createEntry(CalendarEntryInput input)
{
    QString path = u"/api/calendar/entries"_s;
    OrderedJson body = input.toJson();
    const Json answer = co_await m_api->post(std::move(path), std::move(body));
    co_return CalendarEvent::fromJson(answer);
}

QCoro::Task<CalendarFeed> CalendarRepository::feed()
{
    QString path = u"/api/calendar/feed"_s;
    Query query;
    // The false is how this read asks for the uncached answer the header promises; the searches
    // below pass it too.
    const Json answer = co_await m_api->get(std::move(path), std::move(query), false);
    co_return CalendarFeed::fromJson(answer);
}

// The answer is decoded as a full CalendarFeed, so the caller has the new feed without calling
// feed() afterwards.
QCoro::Task<CalendarFeed> CalendarRepository::rotateFeed()
{
    QString path = u"/api/calendar/feed/rotate"_s;
    const Json answer = co_await m_api->post(std::move(path));
    co_return CalendarFeed::fromJson(answer);
}

QCoro::Task<CalendarSharing> CalendarRepository::sharing()
{
    QString path = u"/api/calendar/sharing"_s;
    auto call = m_api->getDecoded(std::move(path), {}, &CalendarSharing::fromJson);
    co_return co_await std::move(call);
}

QCoro::Task<CalendarShare> CalendarRepository::share(qint64 viewerId, bool canEdit)
{
    OrderedJson body = OrderedJson::object();
    body["viewerId"] = viewerId;
    body["canEdit"] = canEdit;
    QString path = u"/api/calendar/sharing"_s;
    const Json answer = co_await m_api->post(std::move(path), std::move(body));
    co_return CalendarShare::fromJson(answer);
}

QCoro::Task<Json> CalendarRepository::unshare(qint64 viewerId)
{
    QString path = withId(u"/api/calendar/sharing/"_s, viewerId);
    co_return co_await m_api->delete_(std::move(path));
}

ReportDefinition ReportDefinition::fromJson(const Json &json)
{
    const JsonReader r(json, "ReportDefinition");
    ReportDefinition d;
    d.id = r.stringOr("id");
    d.name = r.stringOr("name");
    d.description = r.stringOr("description");
    d.usesDateRange = r.flagOr("usesDateRange", false);
    return d;
}

// Anything that is not xlsx becomes pdf here and in the two functions below, so a new ReportFormat
// value needs its own branch in all three. This text goes into the request's query, while
// reportFormatExtension goes into the file name; they match today but serve different readers.
QString reportFormatWire(ReportFormat format) { return format == ReportFormat::xlsx ? u"xlsx"_s : u"pdf"_s; }
QString reportFormatLabel(ReportFormat format) { return format == ReportFormat::xlsx ? u"Excel"_s : u"PDF"_s; }
QString reportFormatExtension(ReportFormat format) { return format == ReportFormat::xlsx ? u"xlsx"_s : u"pdf"_s; }

QCoro::Task<std::vector<ReportDefinition>> ReportRepository::list()
{
    QString path = u"/api/reports"_s;
    const auto decode = [](const Json &answer) { return repo::decodeList<ReportDefinition>(answer, &ReportDefinition::fromJson, "ReportDefinition"); };
    auto call = m_api->getDecoded(std::move(path), {}, decode);
    co_return co_await std::move(call);
}

// Each forbidden character becomes one "-", and runs are not merged: "Gelir/Gider: Mayıs" as a pdf
// at 09:05 gives "Gelir-Gider--Mayıs-", then the date, then "-0905.pdf". The time stops at
// minutes, so two downloads of one report and format within the same minute share a name, and the
// later one replaces the earlier.
QString ReportRepository::fileNameFor(const ReportDefinition &definition, ReportFormat format, const Clock &clock)
{
    QString name = definition.name;
    for (const QChar c : QStringView(u"\\/:*?\"<>| "))
        name.replace(c, u'-');
    const QDateTime now = clock.now();
    return name + u'-' + now.toString(u"yyyyMMdd-HHmm"_s) + u'.' + reportFormatExtension(format);
}

QString ReportRepository::fileNameFor(const ReportDefinition &definition, ReportFormat format)
{
    return fileNameFor(definition, format, SystemClock());
}

// Only an id that is exactly "." or ".." is refused for its dots, as those are path steps; "a..b"
// passes.
QString ReportRepository::reportPath(const QString &id)
{
    // The id comes from the server; one that could climb out of the reports or carry its own
    // query must not reach some other address with the user's token.
    bool bad = id.isEmpty() || id == u"."_s || id == u".."_s;
    // "%" is refused along with the separators because an escape such as %2F could be decoded to
    // "/" further on.
    for (const QChar c : id)
        bad = bad || c == u'/' || c == u'\\' || c == u'?' || c == u'#' || c == u'%' || c.category() == QChar::Other_Control;
    if (bad)
        throw AppError(u"Rapor kimliği geçersiz."_s);
    return u"/api/reports/"_s + id;
}

// Each bound is added on its own, so a report can be asked for with just a start or just an end.
Query ReportRepository::reportQuery(ReportFormat format, const std::optional<QDateTime> &from,
                                    const std::optional<QDateTime> &to)
{
    Query query{{u"format"_s, reportFormatWire(format)}};
    if (from)
        query.emplace_back(u"from"_s, formatUtcIso(*from));
    if (to)
        query.emplace_back(u"to"_s, formatUtcIso(*to));
    return query;
}

namespace {

QString downloadsFolder()
{
    // Qt returns an empty string when it cannot determine the location; the temp folder then keeps
    // the download possible.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

// The arguments are taken by value because the coroutine outlives the caller's expression: clock,
// definition and folder must stay valid across the co_await.
QCoro::Task<QString> ReportRepository::download(ReportDefinition definition, ReportFormat format,
                                                std::optional<QDateTime> from, std::optional<QDateTime> to,
                                                std::shared_ptr<const Clock> clock, QString folder)
{
    if (folder.isEmpty())
        folder = downloadsFolder();
    // The result is not looked at here: if the folder could not be made, reserve.open() below
    // fails and reports it.
    QDir().mkpath(folder);
    const QString fileName = clock ? fileNameFor(definition, format, *clock) : fileNameFor(definition, format);
    const QString target = QDir(folder).filePath(fileName);
    // A bad id throws here, before the temporary file exists, so there is nothing to clean up.
    QString path = reportPath(definition.id);
    Query query = reportQuery(format, from, to);

    // A failed download must not cost the user the file of an earlier one: the new content
    // replaces it only once it is complete.
    QString partial;
    {
        // The file is made in the target's own folder because a rename cannot cross file systems.
        // QTemporaryFile replaces the XXXXXX with characters that make the name unique, so
        // parallel downloads do not write into each other's file. The inner scope closes it before
        // the client writes to it by name.
        QTemporaryFile reserve(QDir(folder).filePath(u".rapor-XXXXXX"_s));
        // Without this the destructor would delete the file at the end of the scope and give up
        // the reserved name.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            throw AppError(u"klasöre yazılamadı ("_s + QDir::toNativeSeparators(folder) + u"): "_s + reserve.errorString());
        // The real name exists only after open(); before that fileName() does not give the final
        // path.
        partial = reserve.fileName();
    }
    // A copy is moved into the call, because partial is still needed for the cleanup and the
    // rename.
    QString into = partial;
    Progress noProgress;
    try {
        co_await m_api->downloadToFile(std::move(path), std::move(into), std::move(noProgress), std::move(query));
    } catch (...) {
        // The half-written file is removed and the original exception goes on to the caller
        // unchanged; an earlier file at the target has not been touched.
        QFile::remove(partial);
        throw;
    }
    // rename(2) replaces the old file in one step, so there is always one whole file there.
    std::error_code error;
    // QFile::rename would refuse to overwrite an existing target, hence the standard library call.
    // encodeName gives the bytes Qt itself uses for file names, so Turkish letters lead to the
    // same file. The error_code form does not throw, which leaves room to remove the partial file
    // first.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(partial).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), error);
    if (error) {
        QFile::remove(partial);
        throw AppError(u"dosya yerine konamadı ("_s + QDir::toNativeSeparators(target) + u")"_s);
    }
    co_return target;
}

QCoro::Task<SearchResults> SearchRepository::search(QString text)
{
    QString path = u"/api/search"_s;
    Query query{{u"q"_s, text}};
    const Json answer = co_await m_api->get(std::move(path), std::move(query), false);
    co_return SearchResults::fromJson(answer);
}

QCoro::Task<std::vector<SearchHit>> SearchRepository::searchCaseLaw(QString text)
{
    QString path = u"/api/search/ictihat"_s;
    Query query{{u"q"_s, text}};
    const Json answer = co_await m_api->get(std::move(path), std::move(query), false);
    co_return repo::decodeList<SearchHit>(answer, &SearchHit::fromJson, "SearchHit");
}

// With a date the query carries it zero-padded, so 3 May 2024 is sent as tarih=2024-05-03; without
// one the query stays empty.
QCoro::Task<ResmiGazete> SearchRepository::resmiGazete(std::optional<QDate> date)
{
    QString path = u"/api/resmi-gazete"_s;
    Query query;
    if (date) {
        // Written from the calendar fields: the day asked is the day sent, whatever the zone.
        query.emplace_back(u"tarih"_s, QString::asprintf("%04d-%02d-%02d", date->year(), date->month(), date->day()));
    }
    const Json answer = co_await m_api->get(std::move(path), std::move(query), false);
    co_return ResmiGazete::fromJson(answer);
}

// The address travels as a query value and not as part of the path, so its own slashes do not
// change which endpoint is called.
QCoro::Task<ResmiGazeteMetni> SearchRepository::resmiGazeteMetni(QString address)
{
    QString path = u"/api/resmi-gazete/metin"_s;
    Query query{{u"adres"_s, address}};
    const Json answer = co_await m_api->get(std::move(path), std::move(query), false);
    co_return ResmiGazeteMetni::fromJson(answer);
}

} // namespace kovnel
