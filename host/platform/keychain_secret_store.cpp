/*
 * Stores, reads and deletes secrets in the system keychain, each through one asynchronous job.
 * Every operation builds its job, awaits it through finishes() and only then takes ownership and
 * inspects the error. Failures leave as SecretStoreError with text meant for the user: one message
 * for no answer in time, another for a keychain error.
 */
#include "host/platform/keychain_secret_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace kovnel {

namespace {

// What the user reads (the splash shows it with "Tekrar dene"); the library's own English
// detail goes to the console only.
const QString kUnavailable =
    QStringLiteral("Anahtar zinciri kullanılamıyor, oturum bilgileri güvenle saklanamıyor. Masaüstünüzün anahtar "
                   "zinciri hizmetinin (örneğin GNOME Anahtarlık) çalıştığından ve kilidinin açık olduğundan emin "
                   "olup yeniden deneyin.");
const QString kNoAnswer =
    QStringLiteral("Anahtar zinciri yanıt vermedi. Açık bir parola penceresi varsa yanıtlayın ya da anahtar "
                   "zincirinin kilidini açıp yeniden deneyin.");

SecretStoreError unavailable(const QKeychain::Job &job)
{
    qWarning().noquote() << QStringLiteral("Anahtar zinciri hatası: ") + job.errorString();
    return SecretStoreError(kUnavailable);
}

// Starts the job and waits for it within the time-out. A job that times out is left to
// delete itself whenever it finishes.
QCoro::Task<bool> finishes(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    // The job must outlive its finished signal, because the callers read its error and text
    // afterwards.
    job->setAutoDelete(false);
    job->start();
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (!done) {
        // After false the job belongs to itself and the caller must not touch it. It is not
        // cancelled, so a write reported as unanswered can still take effect later.
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        co_return false;
    }
    co_return true;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    if (!co_await finishes(job, m_timeout))
        throw SecretStoreError(kNoAnswer);
    // Owned only after finishes() returned true; taken earlier, a job that timed out would be
    // destroyed while still running.
    std::unique_ptr<QKeychain::ReadPasswordJob> owned(job);
    // A missing key is an ordinary result, kept apart from a keychain that fails.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw unavailable(*job);
    co_return job->textData();
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    if (!co_await finishes(job, m_timeout))
        throw SecretStoreError(kNoAnswer);
    std::unique_ptr<QKeychain::WritePasswordJob> owned(job);
    if (job->error() != QKeychain::NoError)
        throw unavailable(*job);
}

QCoro::Task<> KeychainSecretStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    if (!co_await finishes(job, m_timeout))
        throw SecretStoreError(kNoAnswer);
    std::unique_ptr<QKeychain::DeletePasswordJob> owned(job);
    // Removing a key that is not there counts as success, so the call can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw unavailable(*job);
}

} // namespace kovnel
