#pragma once

#include "Platform/SoftwareUpdater.h"

#include <QStringList>

#include <memory>

// Owns the connection to the software updater: started at launch with automatic checks and
// downloads off, checked every 3600 seconds only if something asked (nothing does), week-old
// download leftovers removed from the updater's cache folders. Every event the updater reports
// becomes one log line in the category "com.Halvern.Tovrela.UpdateController".
class UpdateController : public SoftwareUpdaterDelegate
{
public:
    static UpdateController &shared();

    UpdateController();
    ~UpdateController() override;

    SoftwareUpdater *updaterController() const { return m_updaterController.get(); }

    // The two folders the updater leaves downloads in; both belong to this program.
    static QStringList updateCacheFolders();

    void didFindValidUpdate(const SoftwareUpdateItem &item) override;
    void didNotFindUpdate() override;
    void willDownloadUpdate(const SoftwareUpdateItem &item) override;
    void didDownloadUpdate(const SoftwareUpdateItem &item) override;
    void failedToDownloadUpdate(
        const SoftwareUpdateItem &item, const SoftwareUpdateError &error) override;
    void willExtractUpdate(const SoftwareUpdateItem &item) override;
    void didExtractUpdate(const SoftwareUpdateItem &item) override;
    bool willInstallUpdateOnQuit(
        const SoftwareUpdateItem &item, const std::function<void()> &installNow) override;
    void didAbortWithError(const SoftwareUpdateError &error) override;
    void willRelaunchApplication() override;
    void willShowUpdate(const SoftwareUpdateItem &item) override;

private:
    void configureUpdater();
    void cleanUpdateCache();

    std::unique_ptr<SoftwareUpdater> m_updaterController;
};
