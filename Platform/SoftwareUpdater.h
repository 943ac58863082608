#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// What an update check reports about one offered update.
struct SoftwareUpdateItem
{
    QString displayVersionString;
    QString buildNumber;
};

struct SoftwareUpdateError
{
    QString domain;
    int code = 0;
    QString localizedDescription;
};

// The callbacks of the updater. Every event the updater can report has one; this updater
// itself reaches only the check results (found, not found, aborted), since it never downloads,
// extracts or installs anything.
class SoftwareUpdaterDelegate
{
public:
    virtual ~SoftwareUpdaterDelegate() = default;
    virtual void didFindValidUpdate(const SoftwareUpdateItem &item) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void willDownloadUpdate(const SoftwareUpdateItem &item) = 0;
    virtual void didDownloadUpdate(const SoftwareUpdateItem &item) = 0;
    virtual void failedToDownloadUpdate(
        const SoftwareUpdateItem &item, const SoftwareUpdateError &error)
        = 0;
    virtual void willExtractUpdate(const SoftwareUpdateItem &item) = 0;
    virtual void didExtractUpdate(const SoftwareUpdateItem &item) = 0;
    // Answers whether the update may install when the application quits; installNow would
    // install at once.
    virtual bool willInstallUpdateOnQuit(
        const SoftwareUpdateItem &item, const std::function<void()> &installNow)
        = 0;
    virtual void didAbortWithError(const SoftwareUpdateError &error) = 0;
    virtual void willRelaunchApplication() = 0;
    // The user-driver side: the update would be shown to the user.
    virtual void willShowUpdate(const SoftwareUpdateItem &item) = 0;
};

// A small updater with the standard controller's settings. A check fetches the feed named by
// the setting "SoftwareUpdateFeedURL", a JSON object such as
// {"version": "0.2.0", "build": "2"}, and compares its build number with the running one; the
// result goes to the delegate. Nothing is ever downloaded or run.
class SoftwareUpdater : public QObject
{
    Q_OBJECT

public:
    static QString feedUrlSettingsKey() { return QStringLiteral("SoftwareUpdateFeedURL"); }
    // The updater's name and identifier, which also name its cache folders.
    static QString frameworkName() { return QStringLiteral("SoftwareUpdater"); }
    static QString frameworkIdentifier();

    explicit SoftwareUpdater(SoftwareUpdaterDelegate *delegate, QObject *parent = nullptr);

    void start() { m_started = true; }
    bool isStarted() const { return m_started; }

    bool automaticallyChecksForUpdates() const { return m_automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool checks) { m_automaticallyChecks = checks; }
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool downloads) { m_automaticallyDownloads = downloads; }
    double updateCheckInterval() const { return m_updateCheckInterval; }
    void setUpdateCheckInterval(double seconds) { m_updateCheckInterval = seconds; }

    // Seam for tests; the running build by default.
    void setCurrentBuildNumber(const QString &build) { m_currentBuild = build; }

    // Starts one check; the answer comes through the delegate. Emits checkFinished either way.
    void checkForUpdates();

Q_SIGNALS:
    void checkFinished();

private:
    void abort(int code, const QString &description);

    SoftwareUpdaterDelegate *m_delegate;
    QNetworkAccessManager *m_network;
    bool m_started = false;
    bool m_automaticallyChecks = true;
    bool m_automaticallyDownloads = true;
    double m_updateCheckInterval = 86400.0;
    QString m_currentBuild;
};
