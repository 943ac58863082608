/*
 * Holds the mail screen's threads, status, error text and loading flag, and fills them from Gmail
 * by a repeating sync. loadEmails() puts sample threads up, queues a first sync and starts the
 * poll once. Each timeout runs runAutoSyncStep(), which awaits syncEmails() and then starts the
 * timer again. A sync replaces the whole thread list and compares ids with m_knownThreadIDs to
 * find new threads. While the object lives, a sync ends with loading off and syncFinished(),
 * either in syncEmails() itself or, for errors that leave it, in endFailedSync().
 */
#include "Features/Email/EmailViewModel.h"

#include "Services/GmailError.h"
#include "Services/GmailService.h"
#include "Services/GoogleAuthManager.h"
#include "Services/SyncService.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QPointer>

namespace {

// These addresses appear only in the sample threads.
const QString colleagueAddress = QStringLiteral("colleague@example.com");
const QString teamAddress = QStringLiteral("team@example.com");
const QString ownAddress = QStringLiteral("me@example.com");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

EmailViewModel::EmailViewModel(QObject *parent)
    : EmailViewModel(&GoogleAuthManager::shared(), GmailService::defaultBaseURL(), parent)
{ }

EmailViewModel::EmailViewModel(
    GoogleAuthManager *authManager, const QString &gmailBaseURL, QObject *parent)
    : QObject(parent), m_authManager(authManager),
      m_emailService(std::make_unique<GmailService>(authManager, gmailBaseURL)),
      m_syncService(std::make_unique<SyncService>(authManager, gmailBaseURL))
{ }

// Defined here, where GmailService and SyncService are complete types, as deleting them through
// unique_ptr requires.
EmailViewModel::~EmailViewModel() = default;

QList<EmailThread> EmailViewModel::sampleThreads()
{
    const Date now = Clock::now();
    // One hour before now, and the next two hours. Each date serves both the thread and its single
    // message, so the two agree.
    const Date first = now.addingTimeInterval(-3600);
    const Date second = now.addingTimeInterval(-7200);
    const QString subject1 = QStringLiteral("Meeting agenda for tomorrow");
    const QString subject2 = QStringLiteral("Project update");
    return {
        EmailThread {QStringLiteral("1"), subject1, {colleagueAddress, ownAddress},
            {EmailMessage {QStringLiteral("1-1"), colleagueAddress, {ownAddress}, subject1,
                QStringLiteral("Hi, I wanted to share the agenda for tomorrow's meeting..."), first,
                false, {}}},
            first, false, false},
        EmailThread {QStringLiteral("2"), subject2, {teamAddress, ownAddress},
            {EmailMessage {QStringLiteral("2-1"), teamAddress, {ownAddress}, subject2,
                QStringLiteral("Here's the latest update on our project progress..."), second, true,
                {}}},
            second, true, false},
    };
}

// Setting the value it already has emits nothing, so each path of a sync may set it without
// checking first.
void EmailViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void EmailViewModel::setSyncStatus(const QString &status)
{
    if (m_syncStatus == status)
        return;
    m_syncStatus = status;
    Q_EMIT syncStatusChanged();
}

void EmailViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

// Unlike the setters above, this one does not compare: each call emits, even for an equal list.
void EmailViewModel::setThreads(QList<EmailThread> threads)
{
    m_emailThreads = std::move(threads);
    Q_EMIT emailThreadsChanged();
}

void EmailViewModel::loadEmails()
{
    setLoading(true);
    QPointer<EmailViewModel> self(this);
    // Queued, so the sync begins only when control is back in the event loop, after the sample
    // threads are in place. Run directly, it could have its own loading flag switched off by the
    // setLoading(false) below.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                DetachedTask::start(self->syncEmails(), lcSync, QStringLiteral("Mail sync"), self,
                    [self](const QString &description) { self->endFailedSync(description); });
        },
        Qt::QueuedConnection);
    setThreads(sampleThreads());
    setLoading(false);
    // A second call shows the samples and syncs again, but must not add a second timer.
    if (!m_autoSyncRunning)
        startAutoSync();
}

// The selection keeps the thread just as it was passed, while the entry with the same id in the
// list is replaced by a copy marked as read. A thread no longer in the list is still selected, and
// the list then stays untouched.
void EmailViewModel::selectThread(const EmailThread &thread)
{
    m_selectedThread = thread;
    Q_EMIT selectedThreadChanged();
    for (EmailThread &stored : m_emailThreads) {
        if (stored.id != thread.id)
            continue;
        EmailThread read = thread;
        read.isRead = true;
        stored = read;
        Q_EMIT emailThreadsChanged();
        return;
    }
}

QCoro::Task<void> EmailViewModel::sendEmail(const QString &, const QString &, const QString &)
{
    co_return;
}

QCoro::Task<void> EmailViewModel::startFullSync()
{
    co_return;
}

QCoro::Task<void> EmailViewModel::syncEmails()
{
    // The object may be destroyed while the fetch is awaited, so no member may be used after that
    // point until this pointer has been checked.
    QPointer<EmailViewModel> self(this);
    const bool signedIn = m_authManager && m_authManager->user();
    if (!signedIn) {
        // Nobody to fetch mail for: say so on screen, but keep the terminal quiet.
        setSyncStatus(QStringLiteral("Please sign in to Google first"));
        setLoading(false);
        Q_EMIT syncFinished();
        co_return;
    }
    Console::print(QStringLiteral("📱 EmailViewModel: Starting email sync"));
    setLoading(true);
    setSyncStatus(QStringLiteral("Syncing emails..."));
    const bool gmailScope = m_authManager->hasGmailScope();
    Console::print(QStringLiteral("📱 EmailViewModel: Auth status: ") + boolText(signedIn));
    Console::print(QStringLiteral("📱 EmailViewModel: Has Gmail scope: ") + boolText(gmailScope));
    // Checked before the request, so without the scope nothing is fetched and the threads on
    // screen stay.
    if (!gmailScope) {
        setSyncStatus(QStringLiteral("Gmail access not granted - please re-authenticate"));
        setLoading(false);
        Console::print(QStringLiteral("📱 EmailViewModel: Gmail scope not granted"));
        Q_EMIT syncFinished();
        co_return;
    }

    Console::print(QStringLiteral("📱 EmailViewModel: Calling GmailService.fetchMessages()"));
    QList<EmailThread> threads;
    // The error is set aside so that the check for a destroyed object comes first, after success
    // and failure alike. Other exception types leave the coroutine and are handled where it was
    // started.
    std::optional<GmailError> failure;
    try {
        const std::optional<QString> noQuery;
        threads = co_await m_emailService->fetchMessages(noQuery, 50);
    } catch (const GmailError &error) {
        failure = error;
    }
    if (!self)
        co_return;

    // A failed fetch keeps the threads on screen and the last sync date.
    if (failure) {
        Console::print(QStringLiteral("📱 EmailViewModel: Sync failed with error: ")
            + failure->debugDescription());
        setSyncStatus(QStringLiteral("Sync failed: ") + failure->localizedDescription());
        setErrorMessage(failure->localizedDescription());
        setLoading(false);
        Q_EMIT syncFinished();
        co_return;
    }

    // Counted now, because setThreads() below moves the list away.
    const qsizetype count = threads.size();
    Console::print(
        QStringLiteral("📱 EmailViewModel: Received %1 threads from Gmail service").arg(count));
    QList<EmailThread> newThreads;
    // Also done before the move. With a and b known and b and c received, only c is new, while the
    // screen shows b and c. As long as no id is known, each thread counts as new.
    for (const EmailThread &thread : threads) {
        if (!m_knownThreadIDs.contains(thread.id))
            newThreads.append(thread);
    }
    setThreads(std::move(threads));
    if (!newThreads.isEmpty()) {
        for (const EmailThread &thread : newThreads)
            m_knownThreadIDs.insert(thread.id);
        handleNewEmails(newThreads);
    }
    // A sync that missed some threads sets the date too.
    m_lastSyncDate = Clock::now();
    const int unfetched = m_emailService->unfetchedThreadCount();
    if (unfetched > 0) {
        // The threads that were not fetched this time show as last read; say so.
        setErrorMessage(QStringLiteral("%1 of the mail threads could not be fetched (%2); the "
                                       "last copy read is shown where there is one.")
                            .arg(unfetched)
                            .arg(m_emailService->lastThreadFailure().value_or(QString())));
        // With 48 threads received and 2 missed this reads "Sync completed - 48 emails, 2 not
        // fetched".
        setSyncStatus(QStringLiteral("Sync completed - %1 emails, %2 not fetched")
                          .arg(count)
                          .arg(unfetched));
    } else {
        // A sync that missed nothing clears the error an earlier one left behind.
        setErrorMessage(std::nullopt);
        setSyncStatus(QStringLiteral("Sync completed - %1 emails").arg(count));
    }
    setLoading(false);
    Console::print(QStringLiteral("📱 EmailViewModel: UI updated with %1 threads").arg(count));
    Q_EMIT syncFinished();
}

// Does for an error that left the coroutine what the failure branch of syncEmails() does for a
// GmailError, so the loading flag does not stay on and listeners still get syncFinished().
void EmailViewModel::endFailedSync(const QString &description)
{
    setSyncStatus(QStringLiteral("Sync failed: ") + description);
    setErrorMessage(description);
    setLoading(false);
    Q_EMIT syncFinished();
}

void EmailViewModel::handleNewEmails(const QList<EmailThread> &threads)
{
    // A subject is the user's mail: ordinary lines name the thread by id.
    for (const EmailThread &thread : threads) {
        Console::print(QStringLiteral("📥 New email thread detected: ") + thread.id);
        // The subject goes only to the detail category at debug level, and passes through
        // logSafeText() first.
        qCDebug(lcDetail).noquote()
            << QStringLiteral("📥 New email thread detected: ") + logSafeText(thread.subject);
    }
}

void EmailViewModel::startAutoSync()
{
    m_autoSyncRunning = true;
    m_autoSyncTimer = new ClockTimer(this);
    // The timer does not repeat by itself. It is started again either at the end of
    // runAutoSyncStep() or, when an error cut that step short, by the failure callback below.
    m_autoSyncTimer->setSingleShot(true);
    connect(m_autoSyncTimer, &ClockTimer::timeout, this, [this] {
        DetachedTask::start(runAutoSyncStep(), lcSync, QStringLiteral("Mail sync"), this,
            [this](const QString &description) {
                endFailedSync(description);
                // The poll goes on: one failed sync must not end it.
                if (m_autoSyncTimer)
                    m_autoSyncTimer->start(m_autoSyncInterval);
            });
    });
    // The poll's first sync comes a full interval from now; the immediate one is queued by
    // loadEmails().
    m_autoSyncTimer->start(m_autoSyncInterval);
}

QCoro::Task<void> EmailViewModel::runAutoSyncStep()
{
    QPointer<EmailViewModel> self(this);
    // The poll idles while nobody is signed in; it fetches again once someone is.
    if (m_authManager && m_authManager->user())
        co_await syncEmails();
    // The next wait starts only once this sync has ended, so syncs of the loop never overlap.
    if (self && m_autoSyncTimer)
        m_autoSyncTimer->start(m_autoSyncInterval);
}
