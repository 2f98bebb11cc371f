/*
 * Tells the server this device's push token and takes it back, remembering the last one accepted
 * in a static shared by all callers. The three operations ask anahtar() first and stop when it is
 * empty, which it is here. A failed request is logged and not thrown on, so whoever awaits these
 * calls carries on either way.
 */
#include "app/data/anlik_bildirim.h"

#include <QDebug>

namespace kovnel {

std::optional<QString> AnlikBildirim::s_registered;

std::optional<QString> AnlikBildirim::anahtar() { return std::nullopt; }

QCoro::Task<> AnlikBildirim::kaydet(std::shared_ptr<ApiClient> client)
{
    const auto token = anahtar();
    if (!token)
        co_return;
    std::optional<QString> failure;
    try {
        OrderedJson body;
        body["token"] = ss(*token);
        co_await client->post(QStringLiteral("/api/devices"), body);
        // Set only once the post has succeeded, so after a failure gerekirseKaydet sends the same
        // token again.
        s_registered = token;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        qWarning().noquote() << QStringLiteral("Anlık bildirim anahtarı kaydedilemedi: ") + *failure;
}

QCoro::Task<> AnlikBildirim::sil(std::shared_ptr<ApiClient> client)
{
    const auto token = anahtar();
    if (!token)
        co_return;
    std::optional<QString> failure;
    try {
        // The token becomes a single path segment and is encoded for that, since sendOnce leaves a
        // "/" in a path as it is.
        co_await client->delete_(QStringLiteral("/api/devices/") + ApiClient::pathComponent(*token));
        s_registered.reset();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        qWarning().noquote() << QStringLiteral("Anlık bildirim anahtarı silinemedi: ") + *failure;
}

QCoro::Task<> AnlikBildirim::gerekirseKaydet(std::shared_ptr<ApiClient> client)
{
    const auto token = anahtar();
    // An empty s_registered equals no token, so the first call registers, and so does a call after
    // the token has changed.
    if (!token || token == s_registered)
        co_return;
    co_await kaydet(client);
}

} // namespace kovnel
