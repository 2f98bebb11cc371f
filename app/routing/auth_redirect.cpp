/*
 * Decides where a location leads for a sign-in state. While the status is unknown, the wanted
 * location is parked in the next parameter of /splash. Once it is known, the splash branch reads
 * it back and follows it only if the state permits. Each answer is a single hop, so the caller
 * repeats the call until nothing changes.
 */
#include "app/routing/auth_redirect.h"

#include <QUrlQuery>

namespace kovnel {

namespace {

QString pathOf(const QString &location)
{
    const QUrl url(location);
    return url.isValid() ? url.path() : location;
}

bool isSignedOutPage(const QString &path)
{
    return path == u"/login" || path == u"/kayit" || path == u"/sifre" || path == u"/kod";
}

} // namespace

bool girissizSayfa(const QString &location) { return isSignedOutPage(pathOf(location)); }

std::optional<QString> authRedirect(const AuthState &state, const QString &location)
{
    const QUrl url(location);
    const QString path = url.path();
    if (path == u"/server")
        return QStringLiteral("/");

    if (state.status == AuthStatus::unknown) {
        if (path == u"/splash")
            return std::nullopt;
        // Encoded whole, so the location's own query stays inside next: "/cases?x=1" becomes
        // "/splash?next=%2Fcases%3Fx%3D1".
        return QStringLiteral("/splash?next=") + QString::fromLatin1(QUrl::toPercentEncoding(location));
    }

    std::optional<QString> next;
    if (path == u"/splash") {
        const QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("next")))
            next = query.queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded);
    }

    // A signedIn status without a user is handled as signed out.
    const bool signedIn = state.status == AuthStatus::signedIn && state.user;
    if (signedIn) {
        if (state.user->mustChangePassword) {
            if (path == u"/sifre-belirle")
                return std::nullopt;
            return QStringLiteral("/sifre-belirle");
        }
        if (path != u"/splash") {
            if (girissizSayfa(path) || path == u"/sifre-belirle")
                return QStringLiteral("/");
            return std::nullopt;
        }
        if (next && !girissizSayfa(*next) && pathOf(*next) != u"/sifre-belirle")
            return *next;
        return QStringLiteral("/");
    }

    if (path == u"/splash") {
        // Any other wanted page is dropped here: a signed-out start at "/cases/5" ends on plain
        // "/login".
        if (next && girissizSayfa(*next))
            return *next;
        return QStringLiteral("/login");
    }
    if (girissizSayfa(path))
        return std::nullopt;
    return QStringLiteral("/login");
}

} // namespace kovnel
