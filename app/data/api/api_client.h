#pragma once

#include "app/core/app_error.h"
#include "app/core/json.h"

#include <QByteArray>
#include <QDebug>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QNetworkAccessManager;
class QHttpMultiPart;
class QObject;

namespace kovnel {

class SessionStore;
class OfflineStore;

// What every server call fails with: a Turkish message for the user, the HTTP status when an
// answer arrived, and whether the server could not be reached at all.
class ApiException : public AppError {
public:
    ApiException(QString message, std::optional<int> statusCode, bool isConnectionError)
        : AppError(std::move(message)), m_status(statusCode), m_connection(isConnectionError)
    {
    }
    std::optional<int> statusCode() const { return m_status; }
    bool isConnectionError() const { return m_connection; }

private:
    std::optional<int> m_status;
    bool m_connection;
};

// One query value; absent (null) values are dropped before the request is made.
class QueryValue {
public:
    QueryValue(std::nullptr_t) {}
    QueryValue(const QString &s) : m_text(s) {}
    QueryValue(const char16_t *s) : m_text(QString::fromUtf16(s)) {}
    QueryValue(int v) : m_text(QString::number(v)) {}
    QueryValue(qint64 v) : m_text(QString::number(v)) {}
    QueryValue(bool v) : m_text(v ? QStringLiteral("true") : QStringLiteral("false")) {}
    template<typename T>
    QueryValue(const std::optional<T> &v)
    {
        if (v)
            m_text = QueryValue(*v).m_text;
    }
    const std::optional<QString> &text() const { return m_text; }

private:
    std::optional<QString> m_text;
};

// Query entries in the order the server documents them.
using Query = std::vector<std::pair<QString, QueryValue>>;

// A multipart form kept as a description, so that a request repeated after a token renewal
// sends the files again from the start. Parts go out in the order they were added.
class MultipartForm {
public:
    void addField(QString name, QString value);
    void addFile(QString name, QString filePath, QString fileName,
                 QString contentType = QStringLiteral("application/octet-stream"));
    // A file whose content is already in memory (a picker that hands over bytes).
    void addBytes(QString name, QByteArray content, QString fileName,
                  QString contentType = QStringLiteral("application/octet-stream"));
    // Opens the files now; throws AppError when one cannot be read.
    QHttpMultiPart *build(QObject *parent) const;

    struct Part {
        QString name;
        QString value;               // a field's text
        bool isFile = false;
        QString path;                // a file on disk, read when the form is built
        std::optional<QByteArray> bytes; // or its content in memory
        QString fileName, contentType;
    };
    const std::vector<Part> &parts() const { return m_parts; }

private:
    std::vector<Part> m_parts;
};

using Progress = std::function<void(qint64 done, qint64 total)>;

struct ApiClientOptions {
    std::shared_ptr<OfflineStore> offline;         // none: nothing cached, nothing queued
    std::function<void(bool)> onConnectionChanged; // true: the server answered
    QString baseUrl;                               // empty: the built-in address
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds sendTimeout{30000};
    std::chrono::milliseconds receiveTimeout{30000};
    std::chrono::milliseconds uploadSendTimeout{300000};
    std::chrono::milliseconds uploadReceiveTimeout{120000};
    std::chrono::milliseconds downloadReceiveTimeout{300000};
    // The time-outs above end a request that stalls; a server that sends a byte now and then
    // never stalls, so every request also has an overall deadline: the sum of its connect, send
    // and receive time-outs, and this for the two downloads, which may rightly take long.
    std::chrono::milliseconds downloadDeadline{30 * 60 * 1000};
    // Answers above this size are not JSON any screen could use; refusing them keeps a broken
    // or hostile server from filling memory. Downloads to a file stream and have no cap.
    qint64 maxAnswerBytes = 64LL * 1024 * 1024;
};

// The road to the office server's "/api/": bearer token, one shared token renewal for
// concurrent 401 answers, Turkish errors, the read cache and the outbox hand-off.
// Lives on the UI thread. Hold it in a shared_ptr: suspended calls keep it alive.
class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    using SessionExpired = std::function<QCoro::Task<>()>;

    ApiClient(std::shared_ptr<SessionStore> session, SessionExpired onSessionExpired, ApiClientOptions options = {});
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // Paths are under the base address. A component that may hold "/", "?" or "%" must come
    // percent-encoded (pathComponent); other characters are encoded here.
    QCoro::Task<Json> get(QString path, Query query = {}, bool cacheable = true);
    // A cacheable read decoded by `decode` (a function of the answer; named before the await,
    // never a lambda written inside it). The answer is kept for offline use only once it
    // decoded, so that an answer no screen can use (a proxy's error page with status 200) never
    // replaces the last good copy; offline, the kept copy is decoded the same way. A decoding
    // failure reaches the caller as DecodeError, its detail on the console.
    template<typename Decode>
    auto getDecoded(QString path, Query query, Decode decode)
        -> QCoro::Task<std::decay_t<std::invoke_result_t<Decode &, const Json &>>>
    {
        auto self = shared_from_this();
        Fetched fetched = co_await fetch(path, std::move(query), true);
        std::optional<std::decay_t<std::invoke_result_t<Decode &, const Json &>>> value;
        try {
            value.emplace(decode(fetched.answer));
        } catch (const DecodeError &e) {
            qWarning().noquote() << QStringLiteral("Yanıt çözümlenemedi (%1): %2").arg(path, e.detail());
            throw;
        } catch (const Json::exception &e) {
            // A decoder that read a value without checking its type: still an unusable answer.
            const QString detail = QString::fromUtf8(e.what());
            qWarning().noquote() << QStringLiteral("Yanıt çözümlenemedi (%1): %2").arg(path, detail);
            throw DecodeError(detail);
        }
        keep(fetched);
        co_return std::move(*value);
    }
    QCoro::Task<Json> post(QString path, std::optional<OrderedJson> body = std::nullopt, bool skipAuth = false,
                           std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    QCoro::Task<Json> put(QString path, OrderedJson body);
    QCoro::Task<Json> delete_(QString path);
    QCoro::Task<Json> upload(QString path, MultipartForm form, Progress onSendProgress = {});
    // The query goes out like the one of get(): null entries dropped, each value encoded.
    QCoro::Task<QString> downloadToFile(QString path, QString targetPath, Progress onReceiveProgress = {},
                                        Query query = {});
    QCoro::Task<QByteArray> downloadBytes(QString path, Progress onReceiveProgress = {});
    // nullopt: the server could not be reached and the write waits in the outbox.
    QCoro::Task<std::optional<Json>> mutateQueueable(OrderedJson body, QString label, QString path);

    QString updateBaseUrl(QString url);
    QString baseUrl() const { return m_baseUrl; }

    // A replaced client must not touch the shared stores or sign anybody out with a late
    // answer: after this it neither caches, answers from the cache, queues, nor calls back.
    void retire() { m_retired = true; }
    bool isRetired() const { return m_retired; }

    QString cacheKey(const QString &path, const Query &cleanedQuery) const;

    // One path component, percent-encoded so that "/", "?" and "%" in it stay part of it.
    static QString pathComponent(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

    // The server's message from an answer body, else a fixed text for the status.
    static QString messageFrom(const Json &body, int status);

    struct Request;
    struct Answer;
    // A read's answer, with where it came from: a fresh one may be kept for offline use.
    struct Fetched {
        Json answer;
        bool fresh = false;
        bool cacheable = false;
        QString cacheKey;
    };
    enum class RefreshOutcome { refreshed, rejected, unreachable };

private:
    QCoro::Task<Fetched> fetch(QString path, Query query, bool cacheable);
    void keep(const Fetched &fetched);
    QCoro::Task<Json> send(Request request);
    QCoro::Task<Answer> sendOnce(Request request);
    QCoro::Task<> renewSession(std::optional<QString> sentToken);
    QCoro::Task<RefreshOutcome> tryRefresh();
    QCoro::Task<RefreshOutcome> performRefresh();
    QCoro::Task<> runRefresh(std::shared_ptr<QPromise<RefreshOutcome>> promise);
    void reportConnection(bool up);

    std::shared_ptr<SessionStore> m_session;
    SessionExpired m_onSessionExpired;
    ApiClientOptions m_options;
    QString m_builtInBase;
    QString m_baseUrl;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::optional<QFuture<RefreshOutcome>> m_refresh;
    bool m_retired = false;
};

} // namespace kovnel
