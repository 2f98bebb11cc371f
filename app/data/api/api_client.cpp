/*
 * Carries requests to the server, renews an expired session and turns failures into an
 * ApiException with a text for the user. The public calls fill a Request; send() runs it through
 * sendOnce and, on a 401, renews the session and tries once more. fetch falls back to a kept copy
 * when the server cannot be reached, keep() stores fresh answers for that, and mutateQueueable
 * queues a write instead. Simultaneous 401s share the one renewal held in m_refresh. The
 * coroutines call shared_from_this, so a shared_ptr must own the client.
 */
#include "app/data/api/api_client.h"

#include "app/core/build_settings.h"
#include "app/data/offline/offline_store.h"
#include "app/data/api/session_store.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace kovnel {

namespace {

const QString kSessionExpired = QStringLiteral("Oturum süresi doldu, tekrar giriş yapın.");
const QString kUnreachable = QStringLiteral("Sunucuya şu anda ulaşılamıyor. Bağlantı gelince yeniden denenecek.");
const QString kTimeout = QStringLiteral("Sunucuya ulaşılamadı: bağlantı zaman aşımına uğradı.");
const QString kConnection = QStringLiteral("Sunucuya bağlanılamadı. İnternet bağlantınızı kontrol edin.");
const QString kCertificate = QStringLiteral("Sunucu sertifikası doğrulanamadı.");
const QString kCancelled = QStringLiteral("İstek iptal edildi.");

// A server's message is one sentence or a few; a longer one is cut before any screen lays it out.
constexpr qsizetype kMaxMessageChars = 500;
// A copy larger than this is not kept for offline use: writing it out and back would cost more
// than the screen that wanted it could gain.
constexpr qsizetype kMaxKeptBytes = 8 * 1024 * 1024;

// Keeping an answer for offline use is a best effort nobody awaits; a failure is written to
// the log rather than lost.
QCoro::Task<> logFailure(QCoro::Task<> task, QString what)
{
    // keep() drops the task this returns, so an exception that got out of here would reach nobody.
    try {
        co_await std::move(task);
    } catch (...) {
        qWarning().noquote() << what + describeException(std::current_exception());
    }
}

// Drops the entries without a value. sendOnce dereferences value.text() without asking again, so a
// query has to pass through here, or through the same test as in downloadToFile, before it is
// sent.
Query cleaned(const Query &query)
{
    Query out;
    out.reserve(query.size());
    for (const auto &[name, value] : query)
        if (value.text())
            out.emplace_back(name, value);
    return out;
}

// Tells errors that stand for an HTTP status from broken transfers. Qt numbers content errors 201
// to 299 and server errors 401 to 499: a 404 is ContentNotFoundError (203), a 500 is
// InternalServerError (401). A 400 is reported as ProtocolInvalidOperationError, which lies
// outside both ranges.
bool isHttpLevelError(QNetworkReply::NetworkError e)
{
    const int code = int(e);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
           e == QNetworkReply::ProtocolInvalidOperationError;
}

// Picks the failures that get the "check your connection" text. An error not listed here can still
// count as a connection error: without a status it ends as Failure::other, which toApiException
// marks the same way.
bool isConnectionFailure(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
        return true;
    default:
        return false;
    }
}

// The body as the server meant it: JSON when it says so, else text; nothing when empty.
std::optional<Json> decodeBody(const QByteArray &body, const QString &contentType)
{
    // Null and nullopt differ: null is a valid empty answer, while nullopt means that a body
    // announced as JSON did not parse.
    if (body.isEmpty())
        return Json();
    // Searching for "json" anywhere also accepts "application/problem+json" and a type followed by
    // a charset.
    if (contentType.contains(u"json", Qt::CaseInsensitive)) {
        try {
            return parseJson(body);
        } catch (const DecodeError &) {
            return std::nullopt;
        }
    }
    return Json(std::string(body.constData(), size_t(body.size())));
}

// For the bodies of refusals: the content type is not asked, and whatever does not parse becomes
// null, which makes messageFrom use its own text for the status.
Json lenientBody(const QByteArray &body)
{
    if (body.isEmpty())
        return Json();
    try {
        return parseJson(body);
    } catch (const DecodeError &) {
        return Json();
    }
}

} // namespace

// Describes one request completely. It is handed on by value, so the same request can go out a
// second time after a renewal. If both form and jsonBody were set, sendOnce would send the form.
struct ApiClient::Request {
    QByteArray method;
    QString path;
    Query query;
    std::optional<QByteArray> jsonBody;
    std::optional<MultipartForm> form;
    // downloadBearer overrides this: with both set, as in the two download calls, the token is
    // still sent and a 401 still renews the session.
    bool skipAuth = false;
    bool downloadBearer = false; // downloads set their own bearer header, read afresh per attempt
    std::chrono::milliseconds sendTimeout{0};
    std::chrono::milliseconds receiveTimeout{0};
    Progress uploadProgress;
    Progress downloadProgress;
    QString sinkPath;      // stream the body into this file
    bool toBytes = false;  // raw body wanted (no decoding)
};

// unusable: an answer arrived but cannot be used (cut short, too large); the user is told the
// answer was unexpected, never the success status it came with.
enum class Failure { none, timeout, connection, certificate, cancelled, badStatus, unusable, other };

// The result of one attempt. Failure::none does not mean success: a 401 or 404 arrives with none
// and its status, so callers look at failure first and at status afterwards.
struct ApiClient::Answer {
    std::optional<int> status;
    QByteArray body;
    QString contentType;
    Failure failure = Failure::none;
    std::optional<QString> sentToken; // the bearer token the request went out with
};

void MultipartForm::addField(QString name, QString value)
{
    m_parts.push_back({.name = std::move(name), .value = std::move(value)});
}

void MultipartForm::addFile(QString name, QString filePath, QString fileName, QString contentType)
{
    m_parts.push_back({.name = std::move(name),
                       .isFile = true,
                       .path = std::move(filePath),
                       .fileName = std::move(fileName),
                       .contentType = std::move(contentType)});
}

void MultipartForm::addBytes(QString name, QByteArray content, QString fileName, QString contentType)
{
    m_parts.push_back({.name = std::move(name),
                       .isFile = true,
                       .bytes = std::move(content),
                       .fileName = std::move(fileName),
                       .contentType = std::move(contentType)});
}

namespace {
QByteArray quotedHeaderValue(const QString &s)
{
    QByteArray b = s.toUtf8();
    // Backslashes are escaped first; done after the quotes, it would double the backslashes just
    // added. The name a"b comes out as a\"b. Line breaks become spaces, because they would
    // otherwise end the header line.
    b.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return b;
}
} // namespace

// Builds a new body for each attempt, since the devices of the previous one have already been
// read. With a null parent the result belongs to the caller.
QHttpMultiPart *MultipartForm::build(QObject *parent) const
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const auto &f : m_parts) {
        QHttpPart part;
        if (!f.isFile) {
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArray(QByteArray("form-data; name=\"") + quotedHeaderValue(f.name) + '"'));
            part.setBody(f.value.toUtf8());
            multi->append(part);
            continue;
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray(QByteArray("form-data; name=\"") + quotedHeaderValue(f.name) + "\"; filename=\"" +
                                  quotedHeaderValue(f.fileName) + '"'));
        part.setHeader(QNetworkRequest::ContentTypeHeader, f.contentType.toUtf8());
        if (f.bytes) {
            part.setBody(*f.bytes);
        } else {
            // The part does not own its device and reads it during the upload, so the file is made
            // a child of multi and lives as long as it does. For the same reason, deleting multi
            // on the error path deletes the file too.
            auto *file = new QFile(f.path, multi);
            if (!file->open(QIODevice::ReadOnly)) {
                delete multi;
                throw AppError(QStringLiteral("Dosya okunamadı: ") + f.fileName);
            }
            part.setBodyDevice(file);
        }
        multi->append(part);
    }
    return multi;
}

ApiClient::ApiClient(std::shared_ptr<SessionStore> session, SessionExpired onSessionExpired, ApiClientOptions options)
    : m_session(std::move(session)),
      m_onSessionExpired(std::move(onSessionExpired)),
      m_options(std::move(options)),
      m_nam(std::make_unique<QNetworkAccessManager>())
{
    // m_builtInBase stays fixed and is the prefix of the cache keys, while m_baseUrl can change
    // and is where requests go. Copies kept under one address are therefore still found after
    // updateBaseUrl.
    m_builtInBase = m_options.baseUrl.isEmpty() ? builtInServerUrl() : m_options.baseUrl;
    m_baseUrl = m_builtInBase;
    // Same-origin only: a redirect elsewhere would carry the bearer token to another host.
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient() = default;

QString ApiClient::updateBaseUrl(QString url)
{
    // Takes effect with the next sendOnce, which includes the second attempt of a request that is
    // just renewing its session.
    m_baseUrl = url;
    return url;
}

void ApiClient::reportConnection(bool up)
{
    if (!m_retired && m_options.onConnectionChanged)
        m_options.onConnectionChanged(up);
}

QString ApiClient::messageFrom(const Json &body, int status)
{
    if (body.is_object()) {
        const Json *picked = nullptr;
        // The first key that is present and not null decides, and later ones are not tried. With
        // {"title": null, "detail": "Dosya kilitli"} the text is "Dosya kilitli"; if the picked
        // value is not a string or is blank, the text for the status is used.
        for (const char *key : {"title", "detail", "message"}) {
            auto it = body.find(key);
            if (it != body.end() && !it->is_null()) {
                picked = &*it;
                break;
            }
        }
        if (picked && picked->is_string()) {
            const QString text = qs(picked->get_ref<const std::string &>());
            // A text of 600 characters becomes its first 499 and an ellipsis, 500 together.
            if (!text.trimmed().isEmpty())
                return text.size() > kMaxMessageChars ? text.left(kMaxMessageChars - 1) + u'…' : text;
        }
    }
    switch (status) {
    case 400:
        return QStringLiteral("Gönderilen bilgiler geçersiz.");
    case 401:
        return QStringLiteral("Oturum geçersiz, tekrar giriş yapın.");
    case 403:
        return QStringLiteral("Bu işlem için yetkiniz yok.");
    case 404:
        return QStringLiteral("Kayıt bulunamadı.");
    default:
        return QStringLiteral("İşlem tamamlanamadı (hata kodu %1).").arg(status);
    }
}

QString ApiClient::cacheKey(const QString &path, const Query &query) const
{
    if (query.empty())
        return m_builtInBase + path;
    std::vector<std::pair<QString, QString>> pairs;
    pairs.reserve(query.size());
    for (const auto &[name, value] : query)
        pairs.emplace_back(name, value.text().value_or(QString()));
    // Sorting by name makes the key independent of the order in which a caller lists its entries:
    // b=2, a=1 gives "?a=1&b=2". The sort is stable so that repeated names keep their order, which
    // may carry meaning.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString key = m_builtInBase + path + u'?';
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i)
            key += u'&';
        key += pairs[i].first + u'=' + pairs[i].second;
    }
    return key;
}

namespace {

ApiException toApiException(const ApiClient::Answer &a);

} // namespace

// Makes one attempt, without renewal or decoding. Network trouble and refusals do not throw but
// come back in the Answer; a form file that cannot be opened does throw, from build(). The request
// is a by-value parameter because the frame and its handlers use it across the suspensions.
QCoro::Task<ApiClient::Answer> ApiClient::sendOnce(Request request)
{
    auto self = shared_from_this();
    QNetworkRequest req;
    // A path may carry its own query ("/api/court-events/seen-all?caseId=42"); it goes out as
    // given, in front of the query entries. "%" stays as it is: callers percent-encode a path
    // component that may hold "/" or "?" themselves.
    const qsizetype mark = request.path.indexOf(u'?');
    const QString pathOnly = mark < 0 ? request.path : request.path.left(mark);
    QByteArray encoded = m_baseUrl.toUtf8() + QUrl::toPercentEncoding(pathOnly, "/!$&'()*+,;=:@-._~%");
    if (mark >= 0)
        encoded += '?' + QUrl::toPercentEncoding(request.path.mid(mark + 1), "!$&'()*+,;=:@-._~/?");
    if (!request.query.empty()) {
        // A path with its own query already has its "?", so the entries are joined on:
        // "/x?caseId=42" with page=2 becomes "/x?caseId=42&page=2".
        encoded += mark < 0 ? '?' : '&';
        bool first = true;
        for (const auto &[name, value] : request.query) {
            if (!first)
                encoded += '&';
            first = false;
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(*value.text());
        }
    }
    req.setUrl(QUrl::fromEncoded(encoded, QUrl::StrictMode));
    req.setRawHeader("Accept", "application/json");
    Answer answer;
    if (!request.skipAuth || request.downloadBearer) {
        // Read from the store on every attempt, so a repeat after a renewal goes out with the new
        // token. The one used is recorded for renewSession to compare.
        const auto token = co_await m_session->readAccessToken();
        if (token)
            req.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        answer.sentToken = token;
    }

    bool timedOut = false;
    bool tooLarge = false;
    QFile sink;
    QTimer timer;
    timer.setSingleShot(true);
    QTimer deadline;
    deadline.setSingleShot(true);

    // deleteLater and not delete, because the coroutine may be resumed from inside one of the
    // reply's own signals, where the sender must not be destroyed.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(nullptr, [](QNetworkReply *r) {
        if (r)
            r->deleteLater();
    });
    if (request.form) {
        // There is no reply yet to own the body, so it is built without a parent and handed over
        // two lines below. From then on the parts and their open files live until the reply is
        // deleted.
        QHttpMultiPart *multi = request.form->build(nullptr);
        reply.reset(m_nam->post(req, multi));
        multi->setParent(reply.get());
    } else if (request.jsonBody) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        reply.reset(m_nam->sendCustomRequest(req, request.method, *request.jsonBody));
    } else if (request.method == "POST" || request.method == "PUT") {
        // A write without a body still says so ("Content-Length: 0"): servers and proxies may
        // otherwise wait for a body that never comes, or refuse the request as of unknown length.
        req.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        reply.reset(m_nam->sendCustomRequest(req, request.method, QByteArray()));
    } else {
        reply.reset(m_nam->sendCustomRequest(req, request.method));
    }
    QNetworkReply *r = reply.get();

    // Restarts the single idle timer with the limit of the current phase: connecting at first,
    // then sending with each upload progress, then receiving once the request is out or data
    // arrives.
    const auto arm = [&timer](std::chrono::milliseconds d) { timer.start(d); };
    // Aborting from inside one of the reply's own signals would finish the reply, and resume
    // this coroutine, in the middle of that signal; defer it to the event loop instead.
    const auto abortLater = [r] { QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection); };
    arm(m_options.connectTimeout);
    const bool download = !request.sinkPath.isEmpty() || request.toBytes;
    // Progress keeps restarting the idle timer, so a slow trickle could go on without end. This
    // second timer is started once and bounds the whole attempt.
    deadline.start(download ? m_options.downloadDeadline
                            : m_options.connectTimeout + request.sendTimeout + request.receiveTimeout);
    for (QTimer *t : {&timer, &deadline})
        QObject::connect(t, &QTimer::timeout, r, [&timedOut, abortLater] {
            // Has to be set when the timer fires: the abort finishes the reply with
            // OperationCanceledError like any other cancellation, and this flag is what later
            // makes it a timeout.
            timedOut = true;
            abortLater();
        });
    QObject::connect(r, &QNetworkReply::uploadProgress, r, [&, r](qint64 sent, qint64 total) {
        // While nothing has been sent the connect timeout keeps running. A finished reply must not
        // start the timer again.
        if (sent > 0 && !r->isFinished())
            arm(request.sendTimeout);
        if (request.uploadProgress && total > 0)
            request.uploadProgress(sent, total);
    });
    QObject::connect(r, &QNetworkReply::requestSent, r, [&] { arm(request.receiveTimeout); });
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&, r] {
        arm(request.receiveTimeout);
        const QVariant st = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The file is opened only once a status below 500 is known, so a 5xx leaves an existing
        // file untouched. A 4xx body does go into it and is read back further down. Truncating
        // lets the attempt after a 401 start from an empty file.
        if (!request.sinkPath.isEmpty() && st.isValid() && st.toInt() < 500 && !sink.isOpen()) {
            QDir().mkpath(QFileInfo(request.sinkPath).absolutePath());
            sink.setFileName(request.sinkPath);
            if (!sink.open(QIODevice::WriteOnly | QIODevice::Truncate))
                abortLater();
        }
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, [&, r] {
        arm(request.receiveTimeout);
        if (sink.isOpen()) {
            const QByteArray chunk = r->readAll();
            // A short write, as on a full disk, ends the transfer. timedOut is not set then, so
            // the attempt counts as cancelled.
            if (sink.write(chunk) != chunk.size())
                abortLater();
        } else if (request.sinkPath.isEmpty() && r->bytesAvailable() + answer.body.size() > m_options.maxAnswerBytes) {
            // The waiting bytes were counted together with those already collected, before being
            // appended. They are read only to be dropped, and the collected body is cleared after
            // the transfer. The limit covers downloadBytes as well, since that has no sinkPath.
            tooLarge = true;
            r->readAll();
            abortLater();
        } else if (request.sinkPath.isEmpty()) {
            answer.body += r->readAll();
        }
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [&](qint64 received, qint64 total) {
        if (request.downloadProgress)
            request.downloadProgress(received, total);
    });

    if (!r->isFinished())
        co_await r;
    timer.stop();
    deadline.stop();
    // The lambdas above refer to this frame; nothing may call them once it is gone.
    QObject::disconnect(r, nullptr, r, nullptr);
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    QObject::disconnect(&deadline, nullptr, nullptr, nullptr);

    const QVariant st = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (st.isValid())
        answer.status = st.toInt();
    // Stays -1 when no body was counted, which keeps the comparison with the announced length
    // below from applying.
    qint64 received = -1;
    const bool refused = answer.status && (*answer.status < 200 || *answer.status > 299);
    if (sink.isOpen()) {
        // Fetches what arrived after the last readyRead, before the size is taken.
        if (r->isOpen())
            sink.write(r->readAll());
        received = sink.size();
        sink.close();
        // A refusal's body landed in the file: its title is the message the user needs.
        if (refused && sink.open(QIODevice::ReadOnly)) {
            answer.body = sink.read(64 * 1024);
            sink.close();
        }
    } else if ((request.sinkPath.isEmpty() || refused) && !tooLarge && r->isOpen()) {
        // A file download gets here when its file was never opened, for instance on a 5xx. The
        // body then still waits in the reply, and its first 64 KiB are enough for a message.
        answer.body += request.sinkPath.isEmpty() ? r->readAll() : r->read(64 * 1024);
        received = answer.body.size();
    }
    answer.contentType = r->header(QNetworkRequest::ContentTypeHeader).toString();
    // A connection closed before the announced length sometimes finishes without an error;
    // such an answer is cut short, not complete. (A compressed body is announced in its
    // compressed size, so only a plain one can be compared.)
    bool lengthOk = false;
    const qint64 declared = r->rawHeader("Content-Length").toLongLong(&lengthOk);
    // With 1000 bytes announced and 600 received the answer is cut short. Without a readable
    // Content-Length nothing is compared.
    const bool cutShort = lengthOk && received >= 0 && received < declared && r->rawHeader("Content-Encoding").isEmpty();

    const auto error = r->error();
    // The order of these tests matters. Our own timeout and size limit both end in an abort, so
    // they are recognised before the general cancellation, and a 5xx is taken out before the test
    // that lets HTTP-level errors pass as none.
    if (timedOut && error == QNetworkReply::OperationCanceledError) {
        answer.failure = Failure::timeout;
    } else if (cutShort && error == QNetworkReply::NoError) {
        qWarning().noquote() << QStringLiteral("Yanıt yarıda kesildi: %1 / %2 bayt (%3)").arg(received).arg(declared).arg(request.path);
        answer.failure = Failure::unusable;
    } else if (tooLarge) {
        qWarning().noquote() << QStringLiteral("Yanıt %1 bayttan büyük, okunmadı (%2)").arg(m_options.maxAnswerBytes).arg(request.path);
        answer.failure = Failure::unusable;
        answer.body.clear();
    } else if (answer.status && *answer.status >= 500) {
        answer.failure = Failure::badStatus;
    } else if (answer.status && *answer.status >= 200 && *answer.status <= 299 && error != QNetworkReply::NoError &&
               isHttpLevelError(error)) {
        // A success whose body the network layer would not hand over: a compressed body that
        // unpacks to too much, or one that does not unpack at all. What is left is no answer.
        qWarning().noquote() << QStringLiteral("Yanıt gövdesi okunamadı (%1, Content-Encoding: %2): %3")
                                    .arg(request.path, QString::fromLatin1(r->rawHeader("Content-Encoding")), r->errorString());
        answer.failure = Failure::unusable;
        answer.body.clear();
    } else if (error == QNetworkReply::NoError || (answer.status && isHttpLevelError(error))) {
        // Qt reports a 4xx as an error although the server has answered. Keeping it as none lets
        // send() see the status, renew on a 401 and show the server's own message.
        answer.failure = Failure::none;
    } else if (error == QNetworkReply::TimeoutError) {
        answer.failure = Failure::timeout;
    } else if (error == QNetworkReply::SslHandshakeFailedError) {
        answer.failure = Failure::certificate;
    } else if (error == QNetworkReply::OperationCanceledError) {
        answer.failure = Failure::cancelled;
    } else if (!answer.status && isConnectionFailure(error)) {
        answer.failure = Failure::connection;
    } else {
        answer.failure = Failure::other;
    }
    co_return answer;
}

namespace {

// The last argument marks the server as not reached. fetch answers such a failure from the kept
// copy and mutateQueueable queues the write, so a certificate error or a cancellation, marked
// false, goes straight to the caller instead.
ApiException toApiException(const ApiClient::Answer &a)
{
    switch (a.failure) {
    case Failure::timeout:
        return ApiException(kTimeout, a.status, true);
    case Failure::connection:
        return ApiException(kConnection, a.status, true);
    case Failure::certificate:
        return ApiException(kCertificate, a.status, false);
    case Failure::cancelled:
        return ApiException(kCancelled, a.status, false);
    case Failure::badStatus:
        // The status can be dereferenced because sendOnce sets badStatus only for a status of 500
        // or more.
        return ApiException(ApiClient::messageFrom(lenientBody(a.body), *a.status), a.status, false);
    case Failure::unusable:
        return ApiException(unexpectedAnswerMessage(), a.status, false);
    case Failure::none:
    case Failure::other:
        break;
    }
    // A transfer that broke after a success status: the body is not the server's refusal.
    if (a.status && *a.status >= 200 && *a.status <= 299)
        return ApiException(unexpectedAnswerMessage(), a.status, false);
    if (a.status)
        return ApiException(ApiClient::messageFrom(lenientBody(a.body), *a.status), a.status, false);
    // The transfer broke before any status came, so the text carries the code 0 and the failure
    // counts as a connection error.
    return ApiException(ApiClient::messageFrom(Json(), 0), std::nullopt, true);
}

} // namespace

QCoro::Task<Json> ApiClient::send(Request request)
{
    auto self = shared_from_this();
    Answer a = co_await sendOnce(request);
    if (a.failure != Failure::none)
        throw toApiException(a);
    // Sign-in requests carry no bearer token: their 401 is a wrong password, not an expired
    // session, so it must reach the screen as the server's message.
    const bool renewable = !request.skipAuth || request.downloadBearer;
    if (a.status == 401 && renewable) {
        // Either returns with a usable token in the store or throws. Only one repeat follows: a
        // second 401 is not renewed again but ends in the message at the bottom.
        co_await renewSession(a.sentToken);
        a = co_await sendOnce(request);
        if (a.failure != Failure::none)
            throw toApiException(a);
    }
    const int status = a.status.value_or(0);
    if (status >= 200 && status <= 299) {
        if (request.toBytes || !request.sinkPath.isEmpty())
            co_return Json();
        auto decoded = decodeBody(a.body, a.contentType);
        if (!decoded) {
            qWarning().noquote() << QStringLiteral("Yanıt JSON olarak okunamadı (%1, %2 bayt)").arg(request.path).arg(a.body.size());
            throw ApiException(unexpectedAnswerMessage(), status, false);
        }
        co_return std::move(*decoded);
    }
    Json body;
    if (request.toBytes)
        body = lenientBody(a.body);
    else
        body = decodeBody(a.body, a.contentType).value_or(Json());
    throw ApiException(messageFrom(body, status), status, false);
}

QCoro::Task<> ApiClient::renewSession(std::optional<QString> sentToken)
{
    auto self = shared_from_this();
    // A 401 that comes back after a renewal already finished was earned by the old token: sending
    // again with the new one is enough, and a second renewal would only waste the refresh token.
    if (!m_refresh && sentToken) {
        const auto current = co_await m_session->readAccessToken();
        if (current && *current != *sentToken)
            co_return;
    }
    // Joins a renewal that is already running, or starts one.
    const RefreshOutcome outcome = co_await tryRefresh();
    switch (outcome) {
    case RefreshOutcome::refreshed:
        co_return;
    case RefreshOutcome::rejected:
        // Awaited before the throw, so the expiry has been handled by the time the caller sees the
        // exception. Each request that waited on the same rejected renewal passes here, so the
        // callback must cope with being called more than once.
        if (!m_retired && m_onSessionExpired)
            co_await m_onSessionExpired();
        throw ApiException(kSessionExpired, 401, false);
    case RefreshOutcome::unreachable:
        // The session was not refused, so nobody is signed out. Being a connection error, this
        // still lets a read use its kept copy and a queueable write be queued.
        throw ApiException(kUnreachable, std::nullopt, true);
    }
}

QCoro::Task<ApiClient::RefreshOutcome> ApiClient::tryRefresh()
{
    auto self = shared_from_this();
    QFuture<RefreshOutcome> future;
    if (m_refresh) {
        future = *m_refresh;
    } else {
        auto promise = std::make_shared<QPromise<RefreshOutcome>>();
        promise->start();
        future = promise->future();
        // The slot is filled before runRefresh starts, because that empties it when done. In the
        // other order a renewal that finished at once would leave its old future behind, and later
        // 401s would be given its stale outcome.
        m_refresh = future;
        runRefresh(promise); // may finish synchronously and empty the slot again
    }
    // Each waiter awaits its own copy: a shared QCoro task would hand the result to one only.
    co_return co_await future;
}

QCoro::Task<> ApiClient::runRefresh(std::shared_ptr<QPromise<RefreshOutcome>> promise)
{
    auto self = shared_from_this();
    std::optional<RefreshOutcome> outcome;
    std::exception_ptr error;
    // Nobody awaits this coroutine, so no exception may leave it: the waiters would be left with a
    // promise that never got its result. Whatever goes wrong is turned into an ApiException and
    // passed on through the promise.
    try {
        outcome = co_await performRefresh();
    } catch (const ApiException &) {
        error = std::current_exception();
    } catch (const AppError &e) {
        error = std::make_exception_ptr(ApiException(e.message(), std::nullopt, false));
    } catch (...) {
        error = std::make_exception_ptr(ApiException(
            QStringLiteral("Oturum yenilenemedi: ") + describeException(std::current_exception()), std::nullopt, false));
    }
    // Empty the slot first, so that a 401 arriving after this starts a fresh renewal.
    m_refresh.reset();
    if (outcome)
        promise->addResult(*outcome);
    else
        promise->setException(error);
    promise->finish();
}

QCoro::Task<ApiClient::RefreshOutcome> ApiClient::performRefresh()
{
    auto self = shared_from_this();
    const auto refreshToken = co_await m_session->readRefreshToken();
    // Without a stored refresh token there is nothing to ask the server, and the session counts as
    // expired.
    if (!refreshToken)
        co_return RefreshOutcome::rejected;
    Request r;
    r.method = "POST";
    r.path = QStringLiteral("/api/auth/refresh");
    OrderedJson body;
    body["refreshToken"] = ss(*refreshToken);
    r.jsonBody = dumpJson(body);
    r.skipAuth = true;
    r.sendTimeout = m_options.sendTimeout;
    r.receiveTimeout = m_options.receiveTimeout;
    // Calls sendOnce and not send(), so that a 401 to the refresh itself cannot start another
    // renewal.
    const Answer a = co_await sendOnce(r);
    // This includes a 5xx, which sendOnce reports as badStatus: a server in trouble does not end
    // the session. Only an answer outside 200 to 299 that arrived without a failure, such as a
    // 401, does.
    if (a.failure != Failure::none)
        co_return RefreshOutcome::unreachable;
    const int status = a.status.value_or(0);
    if (status < 200 || status > 299)
        co_return RefreshOutcome::rejected;
    const Json answer = decodeBody(a.body, a.contentType).value_or(Json());
    const auto access = jsonString(answer, "accessToken");
    const auto refresh = jsonString(answer, "refreshToken");
    // A success without both tokens is neither a renewal nor a refusal. It fails before anything
    // is saved, so the old tokens stay in the store.
    if (!access || !refresh)
        throw ApiException(messageFrom(Json(), status), status, false);
    // Saved before the outcome is published, since the waiting requests read the store again for
    // their second attempt.
    co_await m_session->saveTokens(*access, *refresh);
    co_return RefreshOutcome::refreshed;
}

QCoro::Task<ApiClient::Fetched> ApiClient::fetch(QString path, Query query, bool cacheable)
{
    auto self = shared_from_this();
    const Query clean = cleaned(query);
    Request r;
    r.method = "GET";
    r.path = path;
    r.query = clean;
    r.sendTimeout = m_options.sendTimeout;
    r.receiveTimeout = m_options.receiveTimeout;
    std::exception_ptr caught;
    try {
        Json answer = co_await send(r);
        reportConnection(true);
        co_return Fetched{std::move(answer), true, cacheable, cacheKey(path, clean)};
    } catch (const ApiException &e) {
        // A refusal such as a 404 is the server's real answer and goes to the caller; a kept copy
        // must not hide it.
        if (!e.isConnectionError())
            throw;
        // The exception is carried out of the handler because co_await is not allowed inside a
        // catch block, and reading the kept copy needs one.
        caught = std::current_exception();
    }
    reportConnection(false);
    if (cacheable && m_options.offline && !m_retired) {
        const auto cached = co_await m_options.offline->readResponse(cacheKey(path, clean));
        // Marked as not fresh, so keep() does not write the copy back; the empty key is therefore
        // never used.
        if (cached)
            co_return Fetched{cached->decode(), false, cacheable, QString()};
    }
    // No copy was found, so the caller gets the original connection error.
    std::rethrow_exception(caught);
}

namespace {

// How long the value is written as JSON, at least: the bytes of its texts and keys alone.
// Counting stops once past `limit`.
qsizetype jsonTextBytesAtLeast(const Json &value, qsizetype limit, qsizetype sum = 0)
{
    // Numbers, punctuation and escapes are not counted, which makes this a lower bound:
    // {"ad":"Ali"} counts 5, while its written form has 12 bytes. The running sum is passed down,
    // so nested values stop at the same limit.
    if (value.is_string())
        return sum + qsizetype(value.get_ref<const std::string &>().size());
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end() && sum <= limit; ++it)
            sum = jsonTextBytesAtLeast(it.value(), limit, sum + qsizetype(it.key().size()));
    } else if (value.is_array()) {
        for (auto it = value.begin(); it != value.end() && sum <= limit; ++it)
            sum = jsonTextBytesAtLeast(*it, limit, sum);
    }
    return sum;
}

} // namespace

void ApiClient::keep(const Fetched &fetched)
{
    // Only a fresh answer of a cacheable read is stored. A null answer is skipped and leaves an
    // earlier copy in place.
    if (!fetched.fresh || !fetched.cacheable || !m_options.offline || m_retired || fetched.answer.is_null())
        return;
    // An answer surely too large is not written out only to be measured: tens of megabytes
    // of text took seconds.
    if (const qsizetype atLeast = jsonTextBytesAtLeast(fetched.answer, kMaxKeptBytes); atLeast > kMaxKeptBytes) {
        qWarning().noquote() << QStringLiteral("Yanıt çevrimdışı kullanım için saklanmadı: en az %1 bayt (%2)")
                                    .arg(atLeast)
                                    .arg(fetched.cacheKey);
        return;
    }
    const QByteArray text = dumpJson(fetched.answer);
    // The check above sees a lower bound only, so the exact size can still be over the limit.
    if (text.size() > kMaxKeptBytes) {
        qWarning().noquote() << QStringLiteral("Yanıt çevrimdışı kullanım için saklanmadı: %1 bayt (%2)")
                                    .arg(text.size())
                                    .arg(fetched.cacheKey);
        return;
    }
    // Not awaited, so the caller does not wait for the store. The coroutine has already started
    // and runs on by itself after its task is dropped.
    logFailure(m_options.offline->saveResponse(fetched.cacheKey, QString::fromUtf8(text)),
               QStringLiteral("Yanıt çevrimdışı kullanım için saklanamadı: "));
}

QCoro::Task<Json> ApiClient::get(QString path, Query query, bool cacheable)
{
    auto self = shared_from_this();
    Fetched fetched = co_await fetch(std::move(path), std::move(query), cacheable);
    // Has to come before the move below, which empties the answer.
    keep(fetched);
    co_return std::move(fetched.answer);
}

QCoro::Task<Json> ApiClient::post(QString path, std::optional<OrderedJson> body, bool skipAuth,
                                  std::optional<std::chrono::milliseconds> timeout)
{
    Request r;
    r.method = "POST";
    r.path = path;
    // Without a body jsonBody stays unset, and sendOnce then announces a length of zero. This
    // differs from an empty object, which is sent as JSON.
    if (body)
        r.jsonBody = dumpJson(*body);
    r.skipAuth = skipAuth;
    r.sendTimeout = timeout.value_or(m_options.sendTimeout);
    r.receiveTimeout = timeout.value_or(m_options.receiveTimeout);
    co_return co_await send(r);
}

QCoro::Task<Json> ApiClient::put(QString path, OrderedJson body)
{
    Request r;
    r.method = "PUT";
    r.path = path;
    r.jsonBody = dumpJson(body);
    r.sendTimeout = m_options.sendTimeout;
    r.receiveTimeout = m_options.receiveTimeout;
    co_return co_await send(r);
}

QCoro::Task<Json> ApiClient::delete_(QString path)
{
    Request r;
    r.method = "DELETE";
    r.path = path;
    r.sendTimeout = m_options.sendTimeout;
    r.receiveTimeout = m_options.receiveTimeout;
    co_return co_await send(r);
}

QCoro::Task<Json> ApiClient::upload(QString path, MultipartForm form, Progress onSendProgress)
{
    Request r;
    r.method = "POST";
    r.path = path;
    // The form remembers file paths and not open files, so a file must still be readable if the
    // upload is repeated after a 401.
    r.form = std::move(form);
    r.uploadProgress = std::move(onSendProgress);
    r.sendTimeout = m_options.uploadSendTimeout;
    r.receiveTimeout = m_options.uploadReceiveTimeout;
    co_return co_await send(r);
}

QCoro::Task<QString> ApiClient::downloadToFile(QString path, QString targetPath, Progress onReceiveProgress, Query query)
{
    Request r;
    r.method = "GET";
    r.path = path;
    for (auto &entry : query)
        if (entry.second.text())
            r.query.push_back(std::move(entry));
    r.skipAuth = true;
    r.downloadBearer = true;
    r.sinkPath = targetPath;
    r.downloadProgress = std::move(onReceiveProgress);
    r.sendTimeout = m_options.sendTimeout;
    r.receiveTimeout = m_options.downloadReceiveTimeout;
    // targetPath holds the wanted document only if this returns. After a refusal below 500 it
    // contains the server's error body, and send() throws.
    co_await send(r);
    co_return targetPath;
}

QCoro::Task<QByteArray> ApiClient::downloadBytes(QString path, Progress onReceiveProgress)
{
    // The body is needed raw, so this runs its own two attempts rather than send()'s decoding.
    auto self = shared_from_this();
    Request r;
    r.method = "GET";
    r.path = path;
    r.skipAuth = true;
    r.downloadBearer = true;
    r.toBytes = true;
    r.downloadProgress = std::move(onReceiveProgress);
    r.sendTimeout = m_options.sendTimeout;
    r.receiveTimeout = m_options.downloadReceiveTimeout;
    Answer a = co_await sendOnce(r);
    if (a.failure != Failure::none)
        throw toApiException(a);
    // The same single renewal as in send(), with a second 401 falling through to the throw at the
    // end.
    if (a.status == 401) {
        co_await renewSession(a.sentToken);
        a = co_await sendOnce(r);
        if (a.failure != Failure::none)
            throw toApiException(a);
    }
    const int status = a.status.value_or(0);
    if (status >= 200 && status <= 299)
        co_return a.body;
    throw ApiException(messageFrom(lenientBody(a.body), status), status, false);
}

QCoro::Task<std::optional<Json>> ApiClient::mutateQueueable(OrderedJson body, QString label, QString path)
{
    auto self = shared_from_this();
    try {
        // The body is passed as a copy, because it is needed again below if the change has to be
        // queued.
        Json answer = co_await post(path, body);
        reportConnection(true);
        co_return answer;
    } catch (const ApiException &e) {
        // Only a change that did not get through is queued. A refusal by the server goes to the
        // caller, and so does the error itself when there is no store or the client is retired.
        if (!e.isConnectionError() || !m_options.offline || m_retired)
            throw;
    }
    reportConnection(false);
    // A change that is neither sent nor queued would be lost without a word: the user is told it
    // was not saved, the store's own text goes to the console.
    bool queued = false;
    try {
        co_await m_options.offline->enqueue(QString::fromUtf8(dumpJson(body)), label, QStringLiteral("POST"), path);
        queued = true;
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Değişiklik kuyruğa alınamadı: ") + describeException(std::current_exception());
    }
    if (!queued)
        throw ApiException(QStringLiteral("Değişiklik kaydedilmedi: sunucuya ulaşılamıyor ve bu bilgisayarda saklanamadı. "
                                          "Bağlantı gelince yeniden deneyin."),
                           std::nullopt, true);
    // No value means queued and not yet confirmed. An answer from the server comes back as a
    // value, even when its JSON is null.
    co_return std::nullopt;
}

} // namespace kovnel
