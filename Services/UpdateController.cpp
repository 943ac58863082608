/*
 * Sets up the app's single updater and logs what it reports. The constructor creates the updater
 * with this controller as its argument, starts it, then turns off automatic checks and downloads
 * and clears old download leftovers from the cache folders. The methods named after update stages
 * write to the lcUpdates log and change no state here; willInstallUpdateOnQuit also returns an
 * answer.
 */
#include "Services/UpdateController.h"

#include "Utilities/AppPaths.h"
#include "Utilities/CacheFolderCleaner.h"
#include "Utilities/Clock.h"
#include "Utilities/LogCategories.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {
// In seconds: 7 days of 86400 seconds each.
constexpr double cacheMaximumAge = 604800.0;

// Expects the extension in lower case and without its dot, as the caller prepares it.
bool isDownloadLeftover(const QString &extension)
{
    static const QSet<QString> extensions
        = {QStringLiteral("zip"), QStringLiteral("dmg"), QStringLiteral("pkg"),
            QStringLiteral("download"), QStringLiteral("tmp"), QStringLiteral("partial")};
    return extensions.contains(extension);
}
} // namespace

UpdateController &UpdateController::shared()
{
    // Built on the first call, so that call also starts the updater and runs the cache cleanup.
    static UpdateController instance;
    return instance;
}

UpdateController::UpdateController()
{
    // The updater must exist before configureUpdater, which dereferences it unchecked.
    m_updaterController = std::make_unique<SoftwareUpdater>(this);
    m_updaterController->start();
    configureUpdater();
}

UpdateController::~UpdateController() = default;

QStringList UpdateController::updateCacheFolders()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Without a cache location the paths below would begin at the file system's root, so no
    // folders are offered at all.
    if (caches.isEmpty())
        return {};
    return {caches + u'/' + AppPaths::bundleIdentifier() + u'/' + SoftwareUpdater::frameworkName(),
        caches + u'/' + SoftwareUpdater::frameworkIdentifier()};
}

void UpdateController::configureUpdater()
{
    SoftwareUpdater *updater = m_updaterController.get();
    updater->setAutomaticallyChecksForUpdates(false);
    qCInfo(lcUpdates) << "Update checking is manual: the updater checks only when asked";
    updater->setUpdateCheckInterval(3600);
    updater->setAutomaticallyDownloadsUpdates(false);
    cleanUpdateCache();
    qCInfo(lcUpdates).noquote() << QStringLiteral("Current app version: %1 (%2)")
                                       .arg(QStringLiteral(TOVRELA_VERSION),
                                           QStringLiteral(TOVRELA_BUILD_NUMBER));
}

void UpdateController::cleanUpdateCache()
{
    // A run on the 15th at noon puts the cut-off at noon on the 8th.
    const QDateTime cutOff = Clock::now().toDateTime().addSecs(-qint64(cacheMaximumAge));
    for (const QString &folder : updateCacheFolders()) {
        const QFileInfo folderInfo(folder);
        // A folder that is really a link points somewhere that is not ours.
        if (folderInfo.isSymLink() || !folderInfo.isDir()) {
            qCDebug(lcUpdates).noquote()
                << "Updater cache folder not found or inaccessible:" << folder;
            continue;
        }
        // Lists one level, with hidden entries and subfolders, so a folder whose name ends in a
        // leftover extension can be removed too. Leaving out the dot entries keeps the folder
        // itself and its parent off the list.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QString path = entry.filePath();
            // Tests the whole path, not just the file name, so entries of the first cache folder
            // always pass: their path contains both names.
            if (!path.contains(SoftwareUpdater::frameworkName())
                && !path.contains(AppPaths::bundleIdentifier()))
                continue;
            // "Update.ZIP" becomes "zip" and goes on to the next tests; a name without an
            // extension gives an empty suffix and is kept.
            if (!isDownloadLeftover(entry.suffix().toLower()))
                continue;
            // Links are left alone: removing one is harmless, but its age says nothing.
            if (entry.isSymLink())
                continue;
            const QDateTime created = CacheFolderCleaner::creationDate(path);
            // An entry whose creation time can't be read is kept, and so is one created exactly at
            // the cut-off.
            if (!created.isValid() || created >= cutOff)
                continue;
            CacheFolderCleaner::removeEntry(path);
            qCDebug(lcUpdates).noquote() << "Cleaned old updater cache file:" << entry.fileName();
        }
    }
}

void UpdateController::didFindValidUpdate(const SoftwareUpdateItem &item)
{
    qCInfo(lcUpdates).noquote() << "Found valid update: version" << item.displayVersionString;
}

void UpdateController::didNotFindUpdate()
{
    qCInfo(lcUpdates) << "No updates available";
}

void UpdateController::willDownloadUpdate(const SoftwareUpdateItem &item)
{
    qCInfo(lcUpdates).noquote() << "Starting download of update version"
                                << item.displayVersionString;
}

void UpdateController::didDownloadUpdate(const SoftwareUpdateItem &item)
{
    qCInfo(lcUpdates).noquote() << "Successfully downloaded update version"
                                << item.displayVersionString;
}

void UpdateController::failedToDownloadUpdate(
    const SoftwareUpdateItem &item, const SoftwareUpdateError &error)
{
    Q_UNUSED(item);
    // The failure is logged and goes no further from here: nothing is retried and no state
    // changes.
    qCCritical(lcUpdates).noquote() << "Failed to download update:" << error.localizedDescription;
}

void UpdateController::willExtractUpdate(const SoftwareUpdateItem &item)
{
    qCInfo(lcUpdates).noquote() << "Starting extraction of update version"
                                << item.displayVersionString;
}

void UpdateController::didExtractUpdate(const SoftwareUpdateItem &item)
{
    qCInfo(lcUpdates).noquote() << "Successfully extracted update version"
                                << item.displayVersionString;
}

bool UpdateController::willInstallUpdateOnQuit(
    const SoftwareUpdateItem &item, const std::function<void()> &installNow)
{
    // The callback is neither called nor stored, so this method does not start the installation
    // itself; the answer is the same for every item.
    Q_UNUSED(installNow);
    qCInfo(lcUpdates).noquote() << "Update version" << item.displayVersionString
                                << "will install on quit";
    return true;
}

void UpdateController::didAbortWithError(const SoftwareUpdateError &error)
{
    qCCritical(lcUpdates).noquote() << "Update aborted with error:" << error.localizedDescription;
    qCCritical(lcUpdates).noquote()
        << QStringLiteral("Abort error domain: %1, code: %2").arg(error.domain).arg(error.code);
    qCCritical(lcUpdates).noquote() << QStringLiteral("Update error with code: %1 in domain: %2")
                                           .arg(error.code)
                                           .arg(error.domain);
}

void UpdateController::willRelaunchApplication()
{
    qCInfo(lcUpdates) << "Application will relaunch after update";
}

void UpdateController::willShowUpdate(const SoftwareUpdateItem &item)
{
    qCInfo(lcUpdates).noquote() << "Showing update UI for version" << item.displayVersionString;
}
