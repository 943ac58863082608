/*
 * Runs the tool that turns a model's JSON arguments into a calendar event and checks both
 * outcomes: an event with the right instants, or a refusal with an exact reason and nothing
 * created. A table of argument texts drives one test over a fake calendar, with local times read
 * in Berlin and the expected instants written in UTC. Further tests follow the optional members
 * into the event, send one call through the real view model working offline, and cover a calendar
 * that refuses or has been deleted. The clock is set by hand before the first test and released
 * after the last.
 */
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Models/JSONCoding.h"
#include "Services/CalendarEventOperations.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Tools/CalendarEventArguments.h"
#include "Tools/CreateCalendarEventOpenAITool.h"
#include "Utilities/Clock.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/Secrets.h"
#include "tests/fakes/FakeCalendarViewModel.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A calendar whose store refuses every new event.
class RefusingCalendar : public FakeCalendarViewModel
{
public:
    QCoro::Task<bool> createEvent(CalendarEvent event) override
    {
        // Logs the attempt in the "create <title>" form that the plain fake also uses, but leaves
        // the event list alone. The false below is what the tool has to turn into a failure.
        calls << QStringLiteral("create ") + event.title;
        co_return false;
    }
};

// The program's calendar view model, signed out, over folders of a temporary directory; no
// request reaches anything but a closed port on this machine.
struct OfflineCalendar
{
    // The initialiser list can use dir and storage because both are declared before the members
    // built from them. The body then builds a chain in which each object refers to the previous
    // one: secrets, config, auth, and last the view model.
    OfflineCalendar()
        : storage(dir.filePath(QStringLiteral("Documents"))), offline(storage),
          migration(storage, offlineGoogle())
    {
        Secrets::Sources sources;
        // Answers each lookup with a null string instead of asking the process, so variables set
        // on the machine that runs the test cannot change the configuration.
        sources.environment = [](const QString &) { return QString(); };
        sources.secretsPlistPath = dir.filePath(QStringLiteral("Secrets.plist"));
        secrets = std::make_unique<Secrets>(sources);
        config = std::make_unique<GoogleConfig>(*secrets, QVariantMap());
        auth = std::make_unique<GoogleAuthManager>(*config,
            new GoogleSignInClient(GoogleSignInClient::Endpoints {
                QUrl(QStringLiteral("http://127.0.0.1:9/auth")),
                QUrl(QStringLiteral("http://127.0.0.1:9/token")),
                QUrl(QStringLiteral("http://127.0.0.1:9/userinfo"))}));
        CalendarViewModel::Dependencies dependencies;
        dependencies.authManager = auth.get();
        // This is a second instance, separate from the one given to the migration service, because
        // offlineGoogle() makes a new object on each call.
        dependencies.googleCalendarService = offlineGoogle();
        dependencies.localCalendarService
            = new CalendarService(dir.filePath(QStringLiteral("calendars")));
        // The view model receives plain pointers to members of this struct, so the struct has to
        // outlive it.
        dependencies.localOfflineService = &offline;
        dependencies.migrationService = &migration;
        dependencies.visibilityStore = &visibility;
        dependencies.undoManager = &undo;
        dependencies.calendar = UserCalendar {Qt::Monday, QTimeZone("Europe/Berlin")};
        dependencies.localEventsFolder = dir.path();
        viewModel = std::make_unique<CalendarViewModel>(dependencies);
        // Lets work queued during construction run before a test looks at the view model. The
        // second pass gives a turn to events that the first one posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The callback yields no value, which keeps the service signed out. The caller receives a raw
    // pointer to a new object.
    static GoogleCalendarService *offlineGoogle()
    {
        return new GoogleCalendarService(
            [] { return std::optional<QString>(); }, QStringLiteral("http://127.0.0.1:9"));
    }

    // Declared first because the paths of the other members are built from it, and therefore
    // destroyed last, when the objects working in the folder are gone.
    QTemporaryDir dir;
    std::unique_ptr<Secrets> secrets;
    std::unique_ptr<GoogleConfig> config;
    std::unique_ptr<GoogleAuthManager> auth;
    LocalCalendarStorage storage;
    LocalCalendarServiceOffline offline;
    CalendarMigrationService migration;
    CalendarVisibilityStore visibility;
    CalendarUndoManager undo;
    // Declared last so that it is destroyed first, while the services it points to still exist.
    std::unique_ptr<CalendarViewModel> viewModel;
};

// The Z is quoted literal text in the pattern, so it is true only because the date is shown in
// UTC.
QString utcText(Date date)
{
    return TestDates::shown(date, QTimeZone::utc(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace

class tst_CreateCalendarEventOpenAITool : public QObject
{
    Q_OBJECT

    const QTimeZone berlin {"Europe/Berlin"};

private Q_SLOTS:
    // A failure here stops the whole test class, so a system without zone data reports that once
    // instead of failing row by row. The clock then stands at 2025-06-15T15:06:40Z until
    // cleanupTestCase() resets it.
    void initTestCase()
    {
        QVERIFY(berlin.isValid());
        Clock::setManual(Date::fromTimeIntervalSince1970(1'750'000'000));
    }
    void cleanupTestCase() { Clock::reset(); }

    void argumentsAreCheckedBeforeAnythingIsCreated_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("reason"); // empty: the event is created
        QTest::addColumn<QString>("startUTC");
        QTest::addColumn<QString>("endUTC");

        // Success rows leave the reason empty, and the test uses that to choose its branch.
        const auto ok = [](const char *name, const char *json, const char *start,
                            const char *end) {
            QTest::newRow(name) << QString::fromUtf8(json) << QString() << QString::fromUtf8(start)
                                << QString::fromUtf8(end);
        };
        // Refusal rows leave both instants empty, because the test returns before it would compare
        // them.
        const auto refused = [](const char *name, const char *json, const QString &reason) {
            QTest::newRow(name) << QString::fromUtf8(json) << reason << QString() << QString();
        };

        // Berlin is at UTC+2 in July, so 14:00 becomes 12:00Z and one hour later is 13:00Z.
        ok("required only", R"({"title":"Team Meeting","startTime":"2025-07-27T14:00:00","duration":"1:00"})",
            "2025-07-27T12:00:00Z", "2025-07-27T13:00:00Z");
        // In January the offset is UTC+1, so 10:30 becomes 09:30Z and 45 minutes lead to 10:15Z.
        // The blanks around the title must be trimmed, and a line break is accepted in the
        // description although a title may not have one.
        ok("all members",
            R"({"title":"  Dentist ","startTime":"2025-01-10T10:30:00","duration":"0:45","color":"#3788d8","description":"Bring the card\nand the form"})",
            "2025-01-10T09:30:00Z", "2025-01-10T10:15:00Z");
        // Read as calendar programs read them: in the offset before the change, and the first
        // of the two instants.
        ok("skipped by the clock change",
            R"({"title":"A","startTime":"2025-03-30T02:30:00","duration":"1:00"})",
            "2025-03-30T01:30:00Z", "2025-03-30T02:30:00Z");
        // 02:30 happens twice that night, at 00:30Z and at 01:30Z. The duration counts elapsed
        // time, so the event that starts at the first ends at the second, when a Berlin clock
        // shows 02:30 again.
        ok("repeated by the clock change",
            R"({"title":"A","startTime":"2025-10-26T02:30:00","duration":"1:00"})",
            "2025-10-26T00:30:00Z", "2025-10-26T01:30:00Z");
        // A null optional member counts as absent, and a member the tool does not know is ignored
        // rather than refused.
        ok("nulls for the optional ones",
            R"({"title":"Swim","startTime":"2025-08-01T06:00:00","duration":"2:15","color":null,"description":null,"unknown":5})",
            "2025-08-01T04:00:00Z", "2025-08-01T06:15:00Z");
        // 24:00 is the longest duration accepted; the "over a day" row below is one minute past
        // it. Midnight in Berlin falls on the previous day in UTC.
        ok("a whole day", R"({"title":"Retreat","startTime":"2025-12-31T00:00:00","duration":"24:00"})",
            "2025-12-30T23:00:00Z", "2025-12-31T23:00:00Z");
        ok("leap day", R"({"title":"Leap","startTime":"2028-02-29T09:00:00","duration":"0:30"})",
            "2028-02-29T08:00:00Z", "2028-02-29T08:30:00Z");

        refused("not json", "{title:", QStringLiteral("the arguments are not valid JSON"));
        refused("not an object", R"(["title"])", QStringLiteral("the arguments must be a JSON object"));
        refused("no title", R"({"startTime":"2025-07-27T14:00:00","duration":"1:00"})",
            QStringLiteral("missing required argument \"title\""));
        refused("no start", R"({"title":"A","duration":"1:00"})",
            QStringLiteral("missing required argument \"startTime\""));
        refused("no duration", R"({"title":"A","startTime":"2025-07-27T14:00:00"})",
            QStringLiteral("missing required argument \"duration\""));
        // A null for a required member is reported as a wrong type, not as a missing argument.
        refused("null title", R"({"title":null,"startTime":"2025-07-27T14:00:00","duration":"1:00"})",
            QStringLiteral("argument \"title\" must be a string"));
        refused("number duration", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":60})",
            QStringLiteral("argument \"duration\" must be a string"));
        // The title is not empty as sent; it counts as empty because it holds nothing but blanks.
        refused("blank title", R"({"title":"   ","startTime":"2025-07-27T14:00:00","duration":"1:00"})",
            QStringLiteral("argument \"title\" must not be empty"));
        refused("title with a line break", R"({"title":"A\nB","startTime":"2025-07-27T14:00:00","duration":"1:00"})",
            QStringLiteral("argument \"title\" must be a single line of text"));
        // The time is read in the tool's own zone, so even a trailing Z is refused instead of
        // being converted or dropped.
        refused("start with a zone", R"({"title":"A","startTime":"2025-07-27T14:00:00Z","duration":"1:00"})",
            QStringLiteral("argument \"startTime\" must have the form YYYY-MM-DDTHH:MM:SS without a time zone"));
        refused("start without seconds", R"({"title":"A","startTime":"2025-07-27T14:00","duration":"1:00"})",
            QStringLiteral("argument \"startTime\" must have the form YYYY-MM-DDTHH:MM:SS without a time zone"));
        // This text has the right form but names no real day, so it gets a different message from
        // the two rows above. The hour 24 below likewise passes the form check and fails as a time
        // of day.
        refused("February 30", R"({"title":"A","startTime":"2025-02-30T10:00:00","duration":"1:00"})",
            QStringLiteral("argument \"startTime\" is not a calendar date"));
        refused("hour 24", R"({"title":"A","startTime":"2025-07-27T24:00:00","duration":"1:00"})",
            QStringLiteral("argument \"startTime\" is not a time of day"));
        refused("year out of range",
            R"({"title":"A","startTime":"0001-01-01T10:00:00","duration":"1:00"})",
            QStringLiteral("argument \"startTime\" must lie between the years 1900 and 2100"));
        refused("duration in minutes", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"90"})",
            QStringLiteral("argument \"duration\" must have the form H:MM"));
        refused("duration with a sign", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"-1:00"})",
            QStringLiteral("argument \"duration\" must have the form H:MM"));
        // Sixty minutes are refused, not carried over into 2:00.
        refused("sixty minutes", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"1:60"})",
            QStringLiteral("argument \"duration\" must have minutes from 00 to 59"));
        refused("zero duration", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"0:00"})",
            QStringLiteral("argument \"duration\" must be longer than zero"));
        refused("over a day", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"24:01"})",
            QStringLiteral("argument \"duration\" must be at most 24:00"));
        refused("colour name", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"1:00","color":"blue"})",
            QStringLiteral("argument \"color\" must have the form #RRGGBB"));
        // Three digits are not expanded here, although colorFromHex() elsewhere in the program
        // reads them.
        refused("short colour", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"1:00","color":"#abc"})",
            QStringLiteral("argument \"color\" must have the form #RRGGBB"));
        // The message allows null as well, unlike the one for the title, because the colour is
        // optional.
        refused("colour number", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"1:00","color":3})",
            QStringLiteral("argument \"color\" must be a string or null"));
        refused("colour object", R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"1:00","color":{}})",
            QStringLiteral("argument \"color\" must be a string or null"));
        // The raw string passes the escape on to the JSON parser, which turns it into a real
        // control character. The text is therefore valid JSON and has to be refused by the check
        // of the description.
        refused("description with control characters",
            R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"1:00","description":"a\u0007b"})",
            QStringLiteral("argument \"description\" contains control characters"));

        // One character past the limit of 256.
        const QString longTitle = QString(257, u't');
        QTest::newRow("title too long")
            << QStringLiteral(R"({"title":"%1","startTime":"2025-07-27T14:00:00","duration":"1:00"})")
                   .arg(longTitle)
            << QStringLiteral("argument \"title\" is longer than 256 characters") << QString()
            << QString();
        // One character past the description's own limit, yet the whole text stays well below
        // 16384 characters, so the limit on all arguments cannot be what refuses it.
        QTest::newRow("description too long")
            << QStringLiteral(R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"1:00","description":"%1"})")
                   .arg(QString(8001, u'd'))
            << QStringLiteral("argument \"description\" is longer than 8000 characters")
            << QString() << QString();
        // The padding sits in an unknown member and the start time is missing too. Getting the
        // length as the reason shows that the size is checked before the members are.
        QTest::newRow("arguments too long")
            << QStringLiteral(R"({"title":"A","pad":"%1"})").arg(QString(17000, u'p'))
            << QStringLiteral("the arguments are longer than 16384 characters") << QString()
            << QString();
    }

    // Each row gets a fresh calendar and tool, so the counts below belong to one call alone. The
    // checks before the branch hold for success and refusal alike: the run keeps the arguments
    // exactly as sent, has an end time, and carries a JSON object as output.
    void argumentsAreCheckedBeforeAnythingIsCreated()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, reason);
        QFETCH(QString, startUTC);
        QFETCH(QString, endUTC);

        FakeCalendarViewModel calendar;
        CreateCalendarEventOpenAITool tool(&calendar, berlin);
        const ToolExecution run = awaitTask(tool.execute(arguments));
        QCOMPARE(run.toolName, QStringLiteral("create_calendar_event"));
        QCOMPARE(run.inputJSON, std::optional<QString>(arguments));
        QVERIFY(run.finishedAt.has_value());
        QVERIFY(run.outputJSON.has_value());
        const boost::json::object output = parseJson(run.outputJSON->toUtf8()).as_object();

        // The same reason has to appear in the error details, behind a fixed prefix in the
        // summary, and in the output JSON. The empty call list shows that the calendar was not
        // even asked.
        if (!reason.isEmpty()) {
            QCOMPARE(run.status, ToolStatus::failure);
            QCOMPARE(run.errorDetails, std::optional<QString>(reason));
            QCOMPARE(run.summary, std::optional<QString>("Could not create the event: " + reason));
            QCOMPARE(output.at("success").as_bool(), false);
            QCOMPARE(QString::fromUtf8(output.at("error").as_string().c_str()), reason);
            QVERIFY(calendar.calls.isEmpty());
            QVERIFY(calendar.events.isEmpty());
            return;
        }

        QCOMPARE(run.status, ToolStatus::success);
        QVERIFY(!run.errorDetails);
        QCOMPARE(calendar.events.size(), 1);
        const CalendarEvent &event = calendar.events.constFirst();
        QCOMPARE(utcText(event.startTime), startUTC);
        QCOMPARE(utcText(event.endTime), endUTC);
        // Compares the title with its own trimmed form, which works for each row without a further
        // column; the row with blanks around "Dentist" is the one that puts it to the test.
        QCOMPARE(event.title, event.title.trimmed());
        QCOMPARE(event.timeZone, std::optional<QString>("Europe/Berlin"));
        QCOMPARE(output.at("success").as_bool(), true);
        // QUuid writes lower-case digits, while the tool reports the id in upper case.
        QCOMPARE(QString::fromUtf8(output.at("eventId").as_string().c_str()),
            event.id.toString(QUuid::WithoutBraces).toUpper());
        QVERIFY(run.parsedInput.has_value());
    }

    // Goes through invoke(), which returns just the output JSON text, where execute() returns the
    // full record of the run.
    void theOptionalMembersReachTheEvent()
    {
        FakeCalendarViewModel calendar;
        CreateCalendarEventOpenAITool tool(&calendar, berlin);
        const QString result = awaitTask(tool.invoke(QStringLiteral(
            R"({"title":"Dentist","startTime":"2025-01-10T10:30:00","duration":"0:45",)"
            R"("color":"#3788d8","description":"Bring the card"})")));
        QCOMPARE(parseJson(result.toUtf8()).as_object().at("success").as_bool(), true);
        const CalendarEvent &event = calendar.events.constFirst();
        QCOMPARE(event.title, QStringLiteral("Dentist"));
        QCOMPARE(event.color, std::optional<QString>("#3788d8"));
        QCOMPARE(event.description, std::optional<QString>("Bring the card"));
        // Comparing the whole list also proves that the tool made no other recorded call.
        QCOMPARE(calendar.calls, QStringList {QStringLiteral("create Dentist")});
    }

    // Takes the call through the real view model, which is signed out, so the event has to turn up
    // among the local events. The date lies before the clock change of 29 March 2026, so 09:15 is
    // still at UTC+1 and becomes 08:15Z.
    void theProgramsCalendarGetsTheEvent()
    {
        OfflineCalendar calendar;
        CreateCalendarEventOpenAITool tool(calendar.viewModel.get(), berlin);
        const ToolExecution run = awaitTask(tool.execute(QStringLiteral(
            R"({"title":"Standup","startTime":"2026-03-25T09:15:00","duration":"0:15"})")));
        QCOMPARE(run.status, ToolStatus::success);
        QCOMPARE(calendar.viewModel->localEvents().size(), 1);
        const CalendarEvent &event = calendar.viewModel->localEvents().constFirst();
        QCOMPARE(event.title, QStringLiteral("Standup"));
        QCOMPARE(utcText(event.startTime), QStringLiteral("2026-03-25T08:15:00Z"));
        QCOMPARE(utcText(event.endTime), QStringLiteral("2026-03-25T08:30:00Z"));
    }

    // Covers two failures that the arguments cannot cause: the calendar answers false, or it no
    // longer exists when the call arrives. The reasons differ, so the two can be told apart.
    void aCalendarThatFailsOrIsGoneRefusesTheCall()
    {
        const QString arguments = QStringLiteral(
            R"({"title":"A","startTime":"2025-07-27T14:00:00","duration":"1:00"})");
        RefusingCalendar refusing;
        CreateCalendarEventOpenAITool failing(&refusing, berlin);
        const ToolExecution refused = awaitTask(failing.execute(arguments));
        QCOMPARE(refused.status, ToolStatus::failure);
        QCOMPARE(refused.errorDetails,
            std::optional<QString>("the calendar could not save the event"));

        // Allocated with new so that it can be deleted while the tool still refers to it.
        auto *calendar = new FakeCalendarViewModel;
        CreateCalendarEventOpenAITool orphan(calendar, berlin);
        QCOMPARE(orphan.viewModel(), calendar);
        delete calendar;
        // The tool never kept the calendar alive.
        QCOMPARE(orphan.viewModel(), nullptr);
        const ToolExecution gone = awaitTask(orphan.execute(arguments));
        QCOMPARE(gone.status, ToolStatus::failure);
        QCOMPARE(gone.errorDetails, std::optional<QString>("the calendar is not available"));
    }
};

// Supplies the program's entry point. The moc output is included below it because a class with
// Q_OBJECT is defined in this source file rather than in a header.
TOVRELA_TEST_MAIN(tst_CreateCalendarEventOpenAITool)
#include "tst_CreateCalendarEventOpenAITool.moc"
