#include "Platform/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <memory>

namespace {

int statusOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError: return Keychain::statusSuccess;
    case QKeychain::EntryNotFound: return Keychain::statusItemNotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return -25293;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return -25291;
    default: return -25299 - int(job.error());
    }
}

template<typename JobType>
std::unique_ptr<JobType> makeJob(const QString &service, const QString &key)
{
    auto job = std::make_unique<JobType>(service);
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

} // namespace

QCoro::Task<Keychain::ReadResult> Keychain::read(QString service, QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    ReadResult result;
    result.status = statusOf(*job);
    if (result.status == statusSuccess)
        result.text = job->textData();
    co_return result;
}

QCoro::Task<int> Keychain::write(QString service, QString key, QString text)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
    job->setTextData(text);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return statusOf(*job);
}

QCoro::Task<int> Keychain::remove(QString service, QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return statusOf(*job);
}
