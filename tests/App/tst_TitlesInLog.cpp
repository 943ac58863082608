// TOVRELA_TEST_NEEDS_SESSION_BUS: a real sign-in (keyring included) gives the Google clients
// their token.
//
// A scripted session through the places that handle titles on their way to a log: an event
// created at Google, an event the system calendar refuses, new mail, and an undo whose callback
// fails. Every line of every log the session writes (console lines and every enabled logging
// category) is scanned for the titles it used; they belong to the detail category only, which is
// off.

#include "Features/Email/EmailViewModel.h"
#include "Models/CalendarEvent.h"
#include "Services/AppUndoManager.h"
#include "Services/CalendarService.h"
#include "Services/GoogleCalendarService.h"
#include "Services/UndoableAction.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/GoogleTestSession.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/TestEnvironment.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

QMutex linesMutex;
QStringList loggedLines;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&linesMutex);
        loggedLines.push_back(QString::fromLatin1(context.category ? context.category : "")
            + u' ' + message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

CalendarEvent eventTitled(const QString &title)
{
    CalendarEvent event;
    event.title = title;
    event.startTime = Date::fromTimeIntervalSince1970(1767261600); // 2026-01-01T10:00:00Z
    event.endTime = event.startTime.addingTimeInterval(3600);
    event.timeZone = QStringLiteral("Europe/Berlin");
    return event;
}

} // namespace

class tst_TitlesInLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aScriptedSessionLogsNoTitle()
    {
        QVERIFY(!lcDetail().isDebugEnabled());
        previousHandler = qInstallMessageHandler(recordMessage);

        const QString googleTitle = QStringLiteral("Quarterly review with Ada");
        const QString systemTitle = QStringLiteral("Dentist appointment");
        const QString subject = QStringLiteral("Salary negotiation notes");
        const QString undoTitle = QStringLiteral("Surprise party for Bo");

        GoogleTestSession::clearKeychain();
        GoogleTestSession session;
        QVERIFY(session.signIn());
        // The session's own console lines so far, then every line from here on.
        QStringList console = session.consoleLines;
        Console::setSink([&console](const QString &line) { console.push_back(line); });
        FakeGoogleCalendar calendar(session.server);

        // An event created at Google.
        GoogleCalendarService google(
            [&calendar] { return calendar.accessToken; }, calendar.baseURL());
        QVERIFY(awaitTask(google.createEvent(eventTitled(googleTitle), QStringLiteral("primary"))));
        QVERIFY(!console.filter(u"✅ Successfully created event in Google Calendar: "_qs).isEmpty());

        // An event the system calendar refuses: it ends before it starts.
        QTemporaryDir folder;
        CalendarService system(folder.filePath(QStringLiteral("calendars")));
        QVERIFY(awaitTask(system.requestCalendarAccess()));
        CalendarEvent refused = eventTitled(systemTitle);
        refused.endTime = refused.startTime.addingTimeInterval(-3600);
        try {
            awaitTask(system.createEvent(refused));
        } catch (const std::exception &) {
        }
        QVERIFY(!console.filter(u"❌ Failed to save event "_qs).isEmpty());

        // New mail.
        FakeGoogleServer::Thread thread;
        thread.id = QStringLiteral("thread1");
        thread.snippet = QStringLiteral("preview");
        thread.internalDate = QStringLiteral("1750000000000");
        thread.headers = {{QStringLiteral("Subject"), subject}};
        session.server.threads = {thread};
        EmailViewModel mail(session.manager.get(), session.server.gmailBaseURL());
        QSignalSpy synced(&mail, &EmailViewModel::syncFinished);
        mail.loadEmails();
        QVERIFY(synced.wait(5000));
        QVERIFY(!console.filter(u"📥 New email thread detected: "_qs).isEmpty());

        // An undo whose callback fails.
        AppUndoManager &undo = AppUndoManager::shared();
        undo.registerAction(UndoableAction(
            QStringLiteral("Delete Event: ") + undoTitle,
            []() -> QCoro::Task<void> {
                throw std::runtime_error("the calendar is gone");
                co_return;
            },
            []() -> QCoro::Task<void> { co_return; }));
        awaitTask(undo.undo());

        qInstallMessageHandler(previousHandler);
        Console::setSink({});
        QStringList lines = console;
        {
            QMutexLocker locker(&linesMutex);
            lines += loggedLines;
        }
        QVERIFY(!lines.filter(u"Callback of action"_qs).isEmpty());
        for (const QString &title : {googleTitle, systemTitle, subject, undoTitle}) {
            const QStringList found = lines.filter(title);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        }
    }
};

TOVRELA_TEST_MAIN(tst_TitlesInLog)
#include "tst_TitlesInLog.moc"
