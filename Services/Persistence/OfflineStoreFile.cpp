#include "Services/Persistence/OfflineStoreFile.h"

#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

OfflineStoreFile::OfflineStoreFile(QString path, std::function<bool(const QByteArray &)> isReadable)
    : m_path(std::move(path)), m_isReadable(std::move(isReadable))
{ }

bool OfflineStoreFile::exists() const
{
    return QFileInfo::exists(m_path);
}

std::optional<OfflineStoreFile::Stamp> OfflineStoreFile::currentStamp() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return std::nullopt;
    return Stamp {info.size(), info.lastModified().toUTC()};
}

std::optional<QByteArray> OfflineStoreFile::read(QString *error)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

void OfflineStoreFile::markReadable()
{
    m_readable = currentStamp();
    m_unreadable.reset();
}

void OfflineStoreFile::markUnreadable()
{
    m_unreadable = currentStamp();
    m_readable.reset();
}

QString OfflineStoreFile::asideName(const QString &fileName, const QDateTime &utc)
{
    return fileName + QStringLiteral(".unreadable-")
        + utc.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss")) + u'Z';
}

bool OfflineStoreFile::moveAside(QString *error)
{
    const QFileInfo info(m_path);
    const QString base = asideName(info.fileName(), Clock::now().toDateTime());
    QString target = info.dir().filePath(base);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = info.dir().filePath(base + QStringLiteral("-%1").arg(n));
    if (!QFile::rename(m_path, target)) {
        if (error)
            *error = QStringLiteral("could not move the unreadable file aside");
        return false;
    }
    Console::print(QStringLiteral("⚠️ Kept unreadable ") + info.fileName()
        + QStringLiteral(" as ") + QFileInfo(target).fileName());
    m_unreadable.reset();
    return true;
}

bool OfflineStoreFile::isUnreadable()
{
    const std::optional<Stamp> stamp = currentStamp();
    if (!stamp || stamp == m_readable)
        return false;
    if (stamp == m_unreadable)
        return true;
    // Changed since this program last looked (or never read): decode it first.
    const std::optional<QByteArray> bytes = read();
    return !bytes || !m_isReadable(*bytes);
}

bool OfflineStoreFile::write(const QByteArray &data, QString *error)
{
    if (isUnreadable() && !moveAside(error))
        return false;
    QDir().mkpath(QFileInfo(m_path).path());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    m_readable = currentStamp();
    m_unreadable.reset();
    return true;
}

bool OfflineStoreFile::remove()
{
    if (!exists())
        return true;
    // An unreadable file is kept aside rather than deleted, as it is before a write.
    const bool removed = isUnreadable() ? moveAside(nullptr) : QFile::remove(m_path);
    m_readable.reset();
    m_unreadable.reset();
    return removed;
}
