#include "Services/Persistence/StorageStatus.h"

#include <QFileInfo>

StorageStatus &StorageStatus::shared()
{
    // Lives as long as the process, like the stores that report to it.
    static StorageStatus *const instance = new StorageStatus;
    return *instance;
}

StorageStatus::StorageStatus(QObject *parent) : QObject(parent)
{
    m_retryTimer.setInterval(retryInterval);
    m_retryTimer.setSingleShot(false);
    connect(&m_retryTimer, &ClockTimer::timeout, this, [this] { retryNow(); });
}

void StorageStatus::reportSaveFailed(
    const QString &key, const QString &what, const QString &why, Retry retry)
{
    for (Failure &failure : m_failures) {
        if (failure.key == key) {
            if (failure.why == why && failure.what == what) {
                failure.retry = std::move(retry);
                return;
            }
            failure = {key, what, why, std::move(retry)};
            emit changed();
            return;
        }
    }
    m_failures.push_back({key, what, why, std::move(retry)});
    updateTimer();
    emit changed();
}

void StorageStatus::reportSaved(const QString &key)
{
    const QString folder = QFileInfo(key).absolutePath();
    const qsizetype failures
        = m_failures.removeIf([&](const Failure &failure) { return failure.key == key; });
    const qsizetype notices = m_notices.removeIf([&](const Notice &notice) {
        if (notice.endsWithSaveIn.isEmpty())
            return false;
        return notice.key == key || notice.endsWithSaveIn == folder
            || folder.startsWith(notice.endsWithSaveIn + u'/');
    });
    if (failures == 0 && notices == 0)
        return;
    updateTimer();
    emit changed();
}

void StorageStatus::reportNotice(const QString &key, const QString &text)
{
    setNotice(key, text, QString());
}

void StorageStatus::reportWriteProblem(const QString &key, const QString &text)
{
    const QFileInfo place(key);
    setNotice(key, text, place.isDir() ? place.absoluteFilePath() : place.absolutePath());
}

void StorageStatus::setNotice(
    const QString &key, const QString &text, const QString &endsWithSaveIn)
{
    if (text.isEmpty()) {
        if (m_notices.removeIf([&](const Notice &notice) { return notice.key == key; }) > 0)
            emit changed();
        return;
    }
    for (Notice &notice : m_notices) {
        if (notice.key == key) {
            if (notice.text == text && notice.endsWithSaveIn == endsWithSaveIn)
                return;
            notice.text = text;
            notice.endsWithSaveIn = endsWithSaveIn;
            emit changed();
            return;
        }
    }
    m_notices.push_back({key, text, endsWithSaveIn});
    emit changed();
}

QStringList StorageStatus::messages() const
{
    QStringList lines;
    for (const Failure &failure : m_failures)
        lines.push_back(QStringLiteral("Could not save %1: %2. Your changes are kept and will "
                                       "be saved again.")
                            .arg(failure.what, failure.why));
    for (const Notice &notice : m_notices)
        lines.push_back(notice.text);
    return lines;
}

bool StorageStatus::retryNow()
{
    if (m_retrying)
        return m_failures.isEmpty();
    m_retrying = true;
    // A retry reports its own outcome (reportSaved on success), which edits the list: work on
    // a copy.
    const QList<Failure> failures = m_failures;
    for (const Failure &failure : failures) {
        if (failure.retry && failure.retry())
            reportSaved(failure.key);
    }
    m_retrying = false;
    return m_failures.isEmpty();
}

void StorageStatus::dismissNotices()
{
    if (m_notices.isEmpty())
        return;
    m_notices.clear();
    emit changed();
}

void StorageStatus::reset()
{
    m_failures.clear();
    m_notices.clear();
    updateTimer();
    emit changed();
}

void StorageStatus::updateTimer()
{
    if (m_failures.isEmpty())
        m_retryTimer.stop();
    else if (!m_retryTimer.isActive())
        m_retryTimer.start();
}
