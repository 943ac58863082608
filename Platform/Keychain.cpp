#include "Platform/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QCoro/QCoroTimer>

#include <memory>

namespace {

// Whether a keyring service is on the session bus. The Secret Service backend reports a
// keyring that is not there as an ordinary failure; asked after one, this tells the two apart.
bool keyringAnswers()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface *names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return false;
    for (const char *service : {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5"}) {
        if (names->isServiceRegistered(QLatin1String(service)))
            return true;
    }
    return false;
}

int statusOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError: return Keychain::statusSuccess;
    case QKeychain::EntryNotFound: return Keychain::statusItemNotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return -25293;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return Keychain::statusNoKeyring;
    default: return keyringAnswers() ? -25299 - int(job.error()) : Keychain::statusNoKeyring;
    }
}

// The coroutine goes on inside the job's finished signal, so the job is released only once
// that emission is over.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, DeleteLater> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobType, DeleteLater> job(new JobType(service));
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

// Goes on from the event loop rather than from inside the job's signal, so that whoever awaits
// the keychain never runs nested in QtKeychain's own call stack.
QCoro::Task<void> finished(QKeychain::Job *job)
{
    co_await qCoro(job, &QKeychain::Job::finished);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace

QString Keychain::describe(int status)
{
    if (status == statusNoKeyring)
        return QStringLiteral("no keyring answered");
    return QStringLiteral("status %1").arg(status);
}

QCoro::Task<Keychain::ReadResult> Keychain::read(const QString &service, const QString &key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    job->start();
    co_await finished(job.get());
    ReadResult result;
    result.status = statusOf(*job);
    if (result.status == statusSuccess)
        result.text = job->textData();
    co_return result;
}

QCoro::Task<int> Keychain::write(const QString &service, const QString &key, const QString &text)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
    job->setTextData(text);
    job->start();
    co_await finished(job.get());
    co_return statusOf(*job);
}

QCoro::Task<int> Keychain::remove(const QString &service, const QString &key)
{
    // The Secret Service reports success for deleting nothing; a look first tells a missing
    // item apart, so only real deletions are reported.
    auto probe = makeJob<QKeychain::ReadPasswordJob>(service, key);
    probe->start();
    co_await finished(probe.get());
    const int found = statusOf(*probe);
    if (found == statusItemNotFound)
        co_return statusItemNotFound;
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
    job->start();
    co_await finished(job.get());
    co_return statusOf(*job);
}
