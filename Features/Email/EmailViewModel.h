/*
 * Declares the state a mail view binds to and the operations that refresh it. The Q_PROPERTY
 * entries have no WRITE accessor, so a binding can only read them and relies on their NOTIFY
 * signals to stay current. The selected thread, the last sync time and the known thread IDs can be
 * read from C++ only. Sending and syncing are coroutines that return QCoro tasks, so a caller has
 * to await the task to know that the work has ended.
 */
#pragma once

#include "Models/EmailThread.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class ClockTimer;
class GmailService;
class GoogleAuthManager;
class SyncService;

// The user's recent Gmail threads: two sample threads at once, then a sync through the Gmail
// client right away and again 30 seconds after each sync of the polling loop has ended.
class EmailViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int threadCount READ threadCount NOTIFY emailThreadsChanged)
    Q_PROPERTY(bool showComposer READ showComposer NOTIFY showComposerChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString syncStatus READ syncStatus NOTIFY syncStatusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)

public:
    static constexpr double defaultAutoSyncInterval = 30.0;

    explicit EmailViewModel(QObject *parent = nullptr);
    EmailViewModel(
        GoogleAuthManager *authManager, const QString &gmailBaseURL, QObject *parent = nullptr);
    // Has to be defined where GmailService and SyncService are complete types: the unique_ptr
    // members cannot delete a type that is only forward-declared, so a destructor defaulted in
    // this header would not compile.
    ~EmailViewModel() override;

    const QList<EmailThread> &emailThreads() const { return m_emailThreads; }
    int threadCount() const { return int(m_emailThreads.size()); }
    const std::optional<EmailThread> &selectedThread() const { return m_selectedThread; }
    bool showComposer() const { return m_showComposer; }
    bool isLoading() const { return m_isLoading; }
    const QString &syncStatus() const { return m_syncStatus; }
    // The last failed sync's reason; cleared by the next successful sync.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<Date> &lastSyncDate() const { return m_lastSyncDate; }
    const QSet<QString> &knownThreadIDs() const { return m_knownThreadIDs; }
    bool isAutoSyncRunning() const { return m_autoSyncRunning; }
    SyncService *syncService() const { return m_syncService.get(); }
    GmailService *emailService() const { return m_emailService.get(); }

    Q_INVOKABLE void loadEmails();
    void selectThread(const EmailThread &thread);
    // The coroutine keeps references to these strings, not copies, so a caller that does not await
    // the task at once must keep them alive until it ends.
    QCoro::Task<void> sendEmail(const QString &to, const QString &subject, const QString &body);
    QCoro::Task<void> syncEmails();
    QCoro::Task<void> startFullSync();

Q_SIGNALS:
    void emailThreadsChanged();
    void selectedThreadChanged();
    void showComposerChanged();
    void isLoadingChanged();
    void syncStatusChanged();
    void errorMessageChanged();
    void syncFinished();

private:
    // QML gets an empty string for "no error", as a QString property cannot express an unset
    // optional.
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void setLoading(bool loading);
    void setSyncStatus(const QString &status);
    void setErrorMessage(std::optional<QString> message);
    void setThreads(QList<EmailThread> threads);
    void startAutoSync();
    QCoro::Task<void> runAutoSyncStep();
    // A sync that threw: shown like one that failed, so nothing waits for it any longer.
    void endFailedSync(const QString &description);
    void handleNewEmails(const QList<EmailThread> &threads);
    static QList<EmailThread> sampleThreads();

    QList<EmailThread> m_emailThreads;
    // A copy of the thread, not an index into m_emailThreads, so replacing the list leaves this
    // value as it was until it is set again.
    std::optional<EmailThread> m_selectedThread;
    bool m_showComposer = false;
    bool m_isLoading = false;
    QString m_syncStatus = QStringLiteral("Ready to sync");
    std::optional<QString> m_errorMessage;
    GoogleAuthManager *m_authManager = nullptr;
    std::unique_ptr<GmailService> m_emailService;
    // Declared after m_emailService and therefore destroyed before it, while the mail client still
    // exists.
    std::unique_ptr<SyncService> m_syncService;
    ClockTimer *m_autoSyncTimer = nullptr;
    bool m_autoSyncRunning = false;
    double m_autoSyncInterval = defaultAutoSyncInterval;
    std::optional<Date> m_lastSyncDate;
    QSet<QString> m_knownThreadIDs;
};
