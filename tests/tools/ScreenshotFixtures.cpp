/*
 * Turns a view name such as "TaskListsView#nested" into the data and state its picture needs.
 * prepare runs before the QML object exists: it stores task files and settings and returns the
 * view models and values to create the view with. arrange runs later, inside the event loop, and
 * drives the created object into its variant by properties, invoked functions and object names.
 * settleMilliseconds must leave room for both arrange and its delayed steps. The locale, the
 * manual clock and the storage status are shared by the whole process, so one process is meant to
 * prepare one view.
 */
#include "tests/tools/ScreenshotFixtures.h"

#include "App/AppViewModels.h"
#include "Features/Account/AccountViewModel.h"
#include "Features/Calendar/Editor/EventPopoverManager.h"
#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/IdealWeek/IdealWeekViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Platform/GoogleSignInClient.h"
#include "Services/GoogleAuthManager.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StorageStatus.h"
#include "Utilities/Clock.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/Secrets.h"
#include "tests/fakes/GoogleTestSession.h"
#include "tests/fakes/TaskFixtures.h"
#include "tests/support/CalendarScreenFixture.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSettings>
#include <QTimer>

namespace {

// Makes a task that belongs to the given list through its id. Ids are new on each run, so other
// code has to find fixtures by title or name. The fields are copied to the properties at the end,
// because that call can only see values set before it.
TaskItem fixtureTask(const TaskList &list, const QString &title, qint64 position,
    TaskStatus status = TaskStatus::pending, TaskPriority priority = TaskPriority::medium,
    bool important = false)
{
    TaskItem task;
    task.id = QUuid::createUuid();
    task.listId = list.id;
    task.title = title;
    task.status = status;
    task.priority = priority;
    task.isImportant = important;
    task.position = position;
    task.createdAt = Clock::now();
    task.updatedAt = Clock::now();
    task.syncTaskFieldsToProperties();
    return task;
}

// Three top-level lists with tasks in every status, one of them with a sub-list (and that one
// with a sub-list of its own), stored in the temporary Documents folder.
void storeTaskListFixtures()
{
    // The ids link everything here, so each list is created before the tasks that carry its id.
    // The numbers 0 to 4 give the lists their order.
    LocalStorage storage;
    TaskList work = TaskList::create(QStringLiteral("Work"),
        QStringLiteral("Projects and meetings"), QStringLiteral("briefcase"),
        QStringLiteral("#78B9E6"), 0, std::nullopt, std::nullopt, true);
    TaskList personal = TaskList::create(QStringLiteral("Personal"), std::nullopt,
        QStringLiteral("heart"), QStringLiteral("#F0A89C"), 1, std::nullopt, std::nullopt, true);
    TaskList reading = TaskList::create(QStringLiteral("Reading"), std::nullopt,
        QStringLiteral("bookmark"), QStringLiteral("#9B7BC4"), 2, std::nullopt, std::nullopt, true);

    // A sub-list is tied to its parent from both sides. The task comes first because the new list
    // needs its id, then the list's id and colour are written back into the task. Leaving out the
    // second half would give a list that its own task does not lead to.
    TaskItem groceriesTask = fixtureTask(personal, QStringLiteral("Groceries"), 1);
    TaskList groceries = TaskList::create(QStringLiteral("Groceries"), std::nullopt,
        QStringLiteral("cart"), QStringLiteral("#5FBF4E"), 3, personal.id, groceriesTask.id, false);
    groceriesTask.childListId = groceries.id;
    groceriesTask.childListColorHex = groceries.color;
    // The same two-way link one level deeper, which gives the chain Personal > Groceries > Farmers
    // market. The nested views need this depth to have something to open.
    TaskItem marketTask = fixtureTask(groceries, QStringLiteral("Farmers market"), 1);
    TaskList market = TaskList::create(QStringLiteral("Farmers market"), std::nullopt,
        QStringLiteral("folder"), QStringLiteral("#F9A825"), 4, groceries.id, marketTask.id, false);
    marketTask.childListId = market.id;
    marketTask.childListColorHex = market.color;

    storage.saveTaskLists({work, personal, reading, groceries, market});
    // Tasks are saved list by list, under the id of the list they belong to. Between them these
    // four cover in progress, the default pending, blocked and completed; the cancelled one is in
    // Personal.
    storage.saveTaskItems(
        {fixtureTask(work, QStringLiteral("Prepare the quarterly review"), 0,
             TaskStatus::inProgress, TaskPriority::high, true),
            fixtureTask(work, QStringLiteral("Reply to the design feedback"), 1),
            fixtureTask(work, QStringLiteral("Book the team offsite"), 2, TaskStatus::blocked,
                TaskPriority::low),
            fixtureTask(work, QStringLiteral("Send the weekly notes"), 3, TaskStatus::completed)},
        work.id);
    // The braces copy groceriesTask, so its link to the sub-list has to be complete by now. A
    // change made to the variable after this call would not reach the file.
    storage.saveTaskItems(
        {fixtureTask(personal, QStringLiteral("Call the dentist"), 0, TaskStatus::pending,
             TaskPriority::high),
            groceriesTask,
            fixtureTask(personal, QStringLiteral("Renew the passport"), 2, TaskStatus::cancelled)},
        personal.id);
    storage.saveTaskItems({fixtureTask(reading, QStringLiteral("The Left Hand of Darkness"), 0,
                               TaskStatus::inProgress, TaskPriority::medium, true),
                              fixtureTask(reading, QStringLiteral("Thinking in Systems"), 1)},
        reading.id);
    storage.saveTaskItems(
        {fixtureTask(groceries, QStringLiteral("Oat milk"), 0), marketTask}, groceries.id);
    storage.saveTaskItems({fixtureTask(market, QStringLiteral("Tomatoes"), 0)}, market.id);
}

// Views made by repeaters and loaders are visual children only, so the search walks both.
QObject *findNamed(QObject *root, const QString &name)
{
    // Lets a caller pass on a pointer that may be null, with the same result as a name that is not
    // found.
    if (!root)
        return nullptr;
    // The root itself counts as a match. The walk goes depth first and stops at the first hit, so
    // a name used more than once has to be searched for from a narrower root.
    if (root->objectName() == name)
        return root;
    for (QObject *child : root->children()) {
        if (QObject *found = findNamed(child, name))
            return found;
    }
    // An item that is both a QObject child and a visual child is visited twice. That costs time
    // but cannot change the result, since the first visit would have returned a match.
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (QObject *found = findNamed(child, name))
                return found;
        }
    }
    // Reached when the name does not exist or its view has not been created yet. Callers check for
    // null and then leave the view as it is.
    return nullptr;
}


// A week of calendar fixtures around Wednesday 15 January 2025, 14:30 on the manual clock:
// overlapping events, one across midnight, all-day events (one over three days), a weekly
// recurring event and a task block.
CalendarViewModel *calendarFixtures(QObject *owner)
{
    // Fixed so that day names and the 12-hour clock do not depend on the machine that renders the
    // picture.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate wednesday(2025, 1, 15);
    // Set before the view models are built, so a "now" they read while being created is already
    // the fixed one.
    Clock::setManual(Date::fromDateTime(QDateTime(wednesday, QTime(14, 30))));
    // Belongs to owner, which keeps the returned calendar view model usable after this function
    // ends.
    auto *root = new AppViewModels(owner);
    CalendarViewModel *calendar = root->calendarViewModel();
    // Adds one event: newEvent supplies an event for the time span, and the changes are laid over
    // it. Title and colour are inserted after the extras, so they win if an extra has the same
    // key.
    const auto add = [calendar](const QString &title, QDate day, QTime start, int minutes,
                         const QString &color, const QVariantMap &extra = {}) {
        const QDateTime from(day, start);
        QVariantMap changes = extra;
        changes.insert(QStringLiteral("title"), title);
        changes.insert(QStringLiteral("color"), color);
        calendar->addEvent(calendar->newEvent(from, from.addSecs(minutes * 60))
                               .value<CalendarEventGadget>()
                               .withChanges(changes));
    };
    // Wednesday the 15th less two days is Monday the 13th.
    const QDate monday = wednesday.addDays(-2);
    add(QStringLiteral("Standup"), monday, QTime(9, 0), 30, QStringLiteral("#78B9E6"));
    // This runs from 9:00 to 11:00 and overlaps the next two, 9:30 to 10:15 and 10:15 to 11:00.
    // Those two only touch at 10:15, so the layout is tested with events that can share a column
    // beside a longer one.
    add(QStringLiteral("Design review"), wednesday, QTime(9, 0), 120, QStringLiteral("#9B7BC4"));
    add(QStringLiteral("1:1 with Ana"), wednesday, QTime(9, 30), 45, QStringLiteral("#F0A89C"),
        {{QStringLiteral("location"), QStringLiteral("Room 2")}});
    add(QStringLiteral("Lunch"), wednesday, QTime(10, 15), 45, QStringLiteral("#F9A825"));
    // The only event here with a recurrence rule and reminders, which is why arrange opens this
    // one. BYDAY=WE agrees with its start on a Wednesday. The reminders are 10 minutes and 1440
    // minutes, one day, ahead.
    add(QStringLiteral("Gym"), wednesday, QTime(12, 0), 60, QStringLiteral("#5FBF4E"),
        {{QStringLiteral("recurrenceRule"), QStringLiteral("FREQ=WEEKLY;BYDAY=WE")},
            {QStringLiteral("reminders"),
                QVariantList {QVariantMap {{QStringLiteral("method"), QStringLiteral("popup")},
                                  {QStringLiteral("minutes"), 10}},
                    QVariantMap {{QStringLiteral("method"), QStringLiteral("email")},
                        {QStringLiteral("minutes"), 1440}}}}});
    // The block lasts 90 minutes, from 15:00 to 16:30. Its event is only built here and not added,
    // because createTaskBlockEvent below takes it together with the list's id.
    const QDateTime block(wednesday, QTime(15, 0));
    const QVariant deepWork = calendar->newEvent(block, block.addSecs(90 * 60))
                                  .value<CalendarEventGadget>()
                                  .withChanges({{QStringLiteral("title"), QStringLiteral("Deep work")},
                                      {QStringLiteral("color"), QStringLiteral("#8CD97B")}});
    // A block of the Work list, filled with its open tasks.
    storeTaskListFixtures();
    // The stored lists have new ids on each run, so the Work list is found by name in the files
    // just written.
    QString workListId;
    for (const TaskList &list : LocalStorage().loadTaskLists()) {
        if (list.name == u"Work")
            workListId = uuidText(list.id);
    }
    calendar->createTaskBlockEvent(deepWork, workListId);
    // 240 minutes from 22:00 on Thursday end at 02:00 on Friday, so the event has to be drawn on
    // two days.
    add(QStringLiteral("Night train"), wednesday.addDays(1), QTime(22, 0), 240, QStringLiteral("#C7513A"));
    add(QStringLiteral("Planning"), wednesday.addDays(2), QTime(13, 0), 60, QStringLiteral("#A6D3F0"));
    // An all-day event spans whole days from midnight, and its end is the midnight after its last
    // day. Three days are 4320 minutes: Conference runs from Monday 00:00 to Thursday 00:00 and
    // covers Monday to Wednesday.
    const auto allDay = [&add](const QString &title, QDate day, int days, const QString &color) {
        add(title, day, QTime(0, 0), days * 24 * 60, color, {{QStringLiteral("isAllDay"), true}});
    };
    allDay(QStringLiteral("Conference"), monday, 3, QStringLiteral("#9B7BC4"));
    // With the last day of Conference, these three give Wednesday four all-day events at once,
    // enough to show how the all-day row stacks them.
    allDay(QStringLiteral("Ana's birthday"), wednesday, 1, QStringLiteral("#F7D6D0"));
    allDay(QStringLiteral("Release day"), wednesday, 1, QStringLiteral("#F9A825"));
    allDay(QStringLiteral("Holiday"), wednesday, 1, QStringLiteral("#5FBF4E"));
    return calendar;
}

} // namespace

namespace {

// TOVRELA_SCREENSHOT_SIGNED_IN=1 renders the account screen after a sign-in against the fake
// Google server instead of its signed-out form.
bool signedInAccount()
{
    // An unset variable or one that is not a number reads as 0, so only the value 1 switches the
    // sign-in on.
    return qEnvironmentVariableIntValue("TOVRELA_SCREENSHOT_SIGNED_IN") == 1;
}

} // namespace

// The outer tests are separate, not one chain, so a name can collect from several:
// "ContentView#tasklists" gets its view models in one block and its stored lists in another.
// startsWith takes in the "#" variants, while == limits a block to one name. Objects made here
// have this as parent, so they outlive the view that uses them.
QVariantMap ScreenshotFixtures::prepare(const QString &viewName, QQmlEngine &engine)
{
    Q_UNUSED(engine);
    QVariantMap properties;
    if (viewName.startsWith(QLatin1String("Task")))
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (viewName == QLatin1String("TaskPropertyEditorView")) {
        // One property of every type, each holding a value, and a description with links.
        TaskFixtures fixtures;
        properties.insert(QStringLiteral("task"), fixtures.sampleTask());
        properties.insert(QStringLiteral("taskList"), fixtures.sampleList());
    }
    if (viewName.startsWith(QLatin1String("TaskTableView"))) {
        // The sample list written to the task files and shown through its live view model.
        auto *fixtures = new TaskFixtures(this);
        // The fixtures object is on the heap with a parent because its live view model is used
        // long after this call returns.
        properties.insert(
            QStringLiteral("viewModel"), QVariant::fromValue(fixtures->storedListViewModel()));
    }
    // Reported to the shared status before the next block builds the view models, so both messages
    // are waiting when the window starts. This name matches that block too.
    if (viewName == QLatin1String("Main#storage")) {
        // A save that failed on a full disk and a task file of which one record did not decode.
        StorageStatus::shared().reportSaveFailed(QStringLiteral("/tmp/taskLists.json"),
            QStringLiteral("task lists"),
            QStringLiteral("taskLists.json: No space left on device"), [] { return false; });
        StorageStatus::shared().reportNotice(QStringLiteral("/tmp/taskItems.json"),
            QStringLiteral("1 of the tasks in taskItems_5C1D7E2A-0B4F-4E8A-9F3C-2D6B8A1E7F90.json "
                           "could not be read. The original file is kept as "
                           "/home/user/Documents/taskItems_5C1D7E2A-0B4F-4E8A-9F3C-2D6B8A1E7F90"
                           ".json.unreadable-20250301T093000Z."));
    }
    if (viewName == QLatin1String("Main") || viewName == QLatin1String("Main#storage")) {
        // The whole start-up: the preload runs and the main content replaces the loading screen.
        properties.insert(QStringLiteral("visible"), true);
        // The cast makes the variant hold a plain QObject pointer, not one of the concrete class.
        properties.insert(QStringLiteral("appViewModels"),
            QVariant::fromValue(static_cast<QObject *>(new AppViewModels(this))));
    }
    if (viewName.startsWith(QLatin1String("ContentView"))) {
        // Both properties come from one root, so the sign-in state the view watches is the one its
        // view models work with.
        auto *root = new AppViewModels(this);
        properties.insert(
            QStringLiteral("appViewModels"), QVariant::fromValue(static_cast<QObject *>(root)));
        properties.insert(
            QStringLiteral("auth"), QVariant::fromValue(static_cast<QObject *>(root->auth())));
    }
    if (viewName == QLatin1String("LoadingView")) {
        properties.insert(QStringLiteral("progress"), 0.5);
        properties.insert(QStringLiteral("message"), QStringLiteral("Loading task lists..."));
    }
    if (viewName == QLatin1String("SidebarView")) {
        // A chosen screen and a caption showing under the button the pointer rests on.
        properties.insert(QStringLiteral("selectedItem"), QStringLiteral("calendar"));
        properties.insert(QStringLiteral("hoveredItem"), QStringLiteral("tasklists"));
        properties.insert(QStringLiteral("tooltipItem"), QStringLiteral("tasklists"));
    }
    if (viewName == QLatin1String("AccountView") && signedInAccount()) {
        // The whole browser sign-in against the fake Google server, ending with the profile.
        auto *session = new GoogleTestSession(true, this);
        auto *account = new AccountViewModel(this);
        // Connected before the sign-in starts, so the account model is there for each state on the
        // way. The same order is used for the failing sign-ins below.
        account->setAuthManager(session->manager.get());
        session->manager->signIn(this);
        // Unlike the other blocks, the three account cases exclude each other. The environment
        // variable matters only to the plain name; a "#" variant always runs its own failing
        // sign-in.
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(account));
    } else if (viewName.startsWith(QLatin1String("AccountView#"))) {
        // A sign-in that fails against the fake Google server, the screen saying why:
        // #refused (the token exchange turned down), #nobrowser, #cancelled, #unconfigured.
        const QString failure = viewName.section(u'#', 1);
        // The failure is set up before signIn is called. A missing configuration has to be chosen
        // when the session is built, while the browser and consent answers can be set on it
        // afterwards.
        auto *session = new GoogleTestSession(failure != u"unconfigured", this);
        session->browserAvailable = failure != u"nobrowser";
        session->server.denyConsent = failure == u"cancelled";
        // The secret is changed on the server alone, after the session was built, so the token
        // exchange no longer matches it.
        if (failure == u"refused")
            session->server.clientSecret = QStringLiteral("GOCSPX-rotated");
        auto *account = new AccountViewModel(this);
        account->setAuthManager(session->manager.get());
        session->manager->signIn(this);
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(account));
    } else if (viewName == QLatin1String("AccountView")) {
        // Signed out, with a configured client: the screen a new user sees first.
        Secrets::Sources sources;
        // Answers for the client id only and gives an empty text for every other key, so the
        // machine's own environment cannot change the picture.
        sources.environment = [](const QString &key) {
            return key == u"GOOGLE_IOS_CLIENT_ID" ? QStringLiteral("123456789-screenshot")
                                                  : QString();
        };
        // Static, so that both outlast the auth manager made from them and parented to this. They
        // are built on the first call, config after the secrets it is given, and are destroyed in
        // the reverse order.
        static Secrets secrets(sources);
        static GoogleConfig config(secrets, {});
        // No signIn follows, which leaves the manager signed out; the default endpoints are not
        // asked for anything here.
        auto *auth = new GoogleAuthManager(
            config, new GoogleSignInClient(GoogleSignInClient::Endpoints {}), this);
        auto *account = new AccountViewModel(this);
        account->setAuthManager(auth);
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(account));
    }
    if (viewName == QLatin1String("IdealWeekColorPicker")) {
        // The board's lists own three colours; one free colour is chosen.
        storeTaskListFixtures();
        auto *idealWeek = new IdealWeekViewModel(this);
        idealWeek->setSelectedColor(std::optional<QString>(QStringLiteral("#F0A89C")));
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(idealWeek));
    }
    if (viewName.startsWith(QLatin1String("CalendarView"))) {
        // The week of 25 March 2026 with overlapping, all-day and busy days; signed in, the
        // Google calendars of the fake server join the offline events' screen.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto *calendar = new CalendarScreenFixture(this);
        // One or the other: the signed-in screen does not get the sample events. arrange asks
        // signedInAccount again to choose a title, so the variable must not change in between.
        if (signedInAccount())
            calendar->signIn();
        else
            calendar->addSampleEvents();
        properties.insert(QStringLiteral("viewModel"),
            QVariant::fromValue(static_cast<QObject *>(calendar->viewModel())));
        properties.insert(
            QStringLiteral("auth"), QVariant::fromValue(static_cast<QObject *>(calendar->auth())));
        // Kept for arrange, which needs the fixture itself to delete an event and not only its
        // view model. It stays unset for every other view.
        m_calendar = calendar;
    }
    // The view models for this name were already made above. The files are written afterwards, but
    // still before the QML view exists.
    if (viewName == QLatin1String("ContentView#tasklists"))
        storeTaskListFixtures();
    // The floating sidebar's content with the fixture lists; "#both" switches the task lists
    // on beside today's timeline, "#nested" also picks the nested presentation.
    if (viewName.startsWith(QLatin1String("CompactSidebarView"))) {
        // Both the lists and the setting have to be stored before the view is created. The setting
        // goes into the settings file of the current home, so it is also there for a later run
        // with that home.
        storeTaskListFixtures();
        if (viewName.endsWith(QLatin1String("#nested")))
            QSettings().setValue(QStringLiteral("sidebarTaskListViewMode"), true);
    }
    // "#edit" and "#delete" have no branch here: they start as the normal board, and arrange opens
    // their popover or confirmation. "#nested" and "#outline" share the nested mode and differ
    // only in how it is presented.
    if (viewName.startsWith(QLatin1String("TaskListsView"))) {
        storeTaskListFixtures();
        if (viewName.endsWith(QLatin1String("#nested"))) {
            properties.insert(QStringLiteral("showNestedMode"), true);
            properties.insert(QStringLiteral("nestedViewMode"), QStringLiteral("Columns"));
        } else if (viewName.endsWith(QLatin1String("#outline"))) {
            properties.insert(QStringLiteral("showNestedMode"), true);
            properties.insert(QStringLiteral("nestedViewMode"), QStringLiteral("Outline"));
        } else if (viewName.endsWith(QLatin1String("#reorder"))) {
            properties.insert(QStringLiteral("isReorderMode"), true);
        }
    }
    if (viewName.startsWith(QLatin1String("WeekCalendarView"))
        || viewName.startsWith(QLatin1String("CalendarDayView"))
        || viewName.startsWith(QLatin1String("EventEditingView"))) {
        // This call sets US English itself. The C locale must therefore be chosen after it, or it
        // would be overwritten.
        CalendarViewModel *calendar = calendarFixtures(this);
        // As a session without LANG sees it: the C locale, whose own short times have seconds.
        if (viewName.endsWith(QLatin1String("#c-locale")))
            QLocale::setDefault(QLocale::c());
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(calendar));
        // The editor view is left out because an initial property that a QML type does not have
        // causes a warning, and the screenshot program ends with an error code when there are
        // warnings.
        if (!viewName.startsWith(QLatin1String("EventEditingView")))
            properties.insert(QStringLiteral("popoverManager"),
                QVariant::fromValue(new EventPopoverManager(this)));
        if (viewName.startsWith(QLatin1String("CalendarDayView"))) {
            // The same day as the manual clock, so the day view shows the busy Wednesday. Noon
            // keeps the moment well away from either midnight.
            properties.insert(QStringLiteral("date"), QDateTime(QDate(2025, 1, 15), QTime(12, 0)));
            properties.insert(QStringLiteral("taskListsViewModel"),
                QVariant::fromValue(new TaskListsViewModel(this)));
            properties.insert(QStringLiteral("idealWeekViewModel"),
                QVariant::fromValue(new IdealWeekViewModel(this)));
        }
        if (viewName == QLatin1String("EventEditingView#create"))
            properties.insert(QStringLiteral("createStart"), QDateTime(QDate(2025, 1, 15), QTime(16, 0)));
    }
    // A name without a block, such as "EdgeTabView", gets an empty map and is created with its own
    // defaults.
    return properties;
}

// Here the first matching branch does its work and returns, so the order matters:
// "CompactSidebarView#nested" is taken by its own branch and never reaches the later test for
// "#nested". A name that matches nothing is left as created. Steps that need parts of the view not
// yet built wait on timers of their own.
void ScreenshotFixtures::arrange(const QString &viewName, QObject *root)
{
    // The editor panel on the design review, or a block's popover on one of its tabs.
    if (viewName == QLatin1String("EventEditingView")) {
        // Reads back the view model that prepare handed over, so the events searched are those on
        // screen. The exact comparison above leaves "EventEditingView#c-locale" as it was created.
        auto *calendar = root->property("viewModel").value<CalendarViewModel *>();
        for (const CalendarEvent &event : calendar->eventsFor(Date::fromDateTime(
                 QDateTime(QDate(2025, 1, 15), QTime(12, 0))))) {
            // Gym is used because its recurrence rule and reminders give the editor something to
            // show in both parts.
            if (event.title == u"Gym") {
                // The event is set first because reload can only fill the form from what the view
                // holds at that moment.
                root->setProperty("event", CalendarEventGadget::toVariant(event));
                QMetaObject::invokeMethod(root, "reload");
            }
        }
        return;
    }
    if (viewName.contains(QLatin1String("#popover"))) {
        auto *calendar = root->property("viewModel").value<CalendarViewModel *>();
        auto *manager = root->property("popoverManager").value<EventPopoverManager *>();
        // The events' ids are not known in advance, so the day's events are searched by title and
        // the match is passed on by id.
        for (const CalendarEvent &event : calendar->eventsFor(Date::fromDateTime(
                 QDateTime(QDate(2025, 1, 15), QTime(12, 0))))) {
            if (event.title == u"Gym")
                manager->showPopover(uuidText(event.id));
        }
        // The part after "-" names the tab: "#popover-repeat" gives "repeat". Plain "#popover"
        // gives an empty text, and the popover stays on the tab it opened with.
        const QString tab = viewName.section(u'-', 1);
        if (!tab.isEmpty()) {
            // Waits for the popover to build its tabs. That makes about 400 ms from the start,
            // within the 1000 ms allowed for these names. With root as context, the call is
            // dropped if the view is destroyed first. "repeat" selects index 1, any other name
            // index 2.
            QTimer::singleShot(200, root, [root, tab] {
                if (QObject *tabs = findNamed(root, QStringLiteral("popoverTabs")))
                    tabs->setProperty("currentIndex", tab == u"repeat" ? 1 : 2);
            });
        }
        return;
    }
    // The table with the property editor opened from its second row.
    if (viewName == QLatin1String("TaskTableView#editor")) {
        // Rows count from 0, so taskRow_1 is the second. The inner name is searched for within
        // that row, as a search from root could stop at another one. This runs about 500 ms after
        // the start, which leaves roughly 100 ms of the 600 for the editor to open.
        QTimer::singleShot(300, root, [root] {
            if (QObject *slot = findNamed(root, QStringLiteral("taskRow_1")))
                if (QObject *row = findNamed(slot, QStringLiteral("taskRowView")))
                    QMetaObject::invokeMethod(row, "openEditor");
        });
        return;
    }
    if (viewName == QLatin1String("CalendarView#drawer")) {
        root->setProperty("showCalendarDrawer", true);
        return;
    }
    // The screen with the week page the main window hosts in it.
    if (viewName == QLatin1String("CalendarView#week")) {
        // Compiled on the engine that runs the screen, because QML objects cannot be shared
        // between engines. The parent makes the component go away with the view.
        auto *weekPage = new QQmlComponent(qmlEngine(root), root);
        weekPage->setData("import Tovrela\nWeekCalendarView {}", QUrl());
        root->setProperty("weekPageComponent", QVariant::fromValue(weekPage));
        return;
    }
    // The title must exist in the data prepare chose, which is why signed-in and offline pictures
    // delete different events. Without the fixture there is nothing to delete, and the view stays
    // as it is.
    if (viewName == QLatin1String("CalendarView#toast") && m_calendar) {
        m_calendar->deleteWithUndo(signedInAccount() ? QStringLiteral("Standup")
                                                     : QStringLiteral("Dentist"));
        return;
    }
    // Takes both "#both" and "#nested", so the task lists are switched on for each; the nested
    // mode itself was stored as a setting in prepare.
    if (viewName.startsWith(QLatin1String("CompactSidebarView#"))) {
        if (QObject *pane = findNamed(root, QStringLiteral("calendarSidebarView")))
            pane->setProperty("showTaskLists", true);
        return;
    }
    // The main content with the rail's "Task Lists" chosen.
    if (viewName == QLatin1String("ContentView#tasklists")) {
        if (QObject *sidebar = findNamed(root, QStringLiteral("sidebar")))
            sidebar->setProperty("selectedItem", QStringLiteral("tasklists"));
        return;
    }
    // The list editor and the delete confirmation of the first column.
    if (viewName.endsWith(QLatin1String("#edit")) || viewName.endsWith(QLatin1String("#delete"))) {
        // The column carries its list's name, and Work is the first fixture list. If the column
        // has not been built yet, nothing is opened and the picture shows the plain board.
        if (QObject *column = findNamed(root, QStringLiteral("taskColumn_Work"))) {
            QMetaObject::invokeMethod(column,
                viewName.endsWith(QLatin1String("#edit")) ? "openEditPopover" : "requestDelete");
        }
        return;
    }
    // The nested presentations opened along Personal > Groceries, as a user would.
    if (viewName.endsWith(QLatin1String("#nested"))
        || viewName.endsWith(QLatin1String("#outline"))) {
        // Only the TaskListsView variants get this far. Both objects are read from the view, and a
        // missing one ends the step before any list is looked up.
        QObject *presentation = root->property("presentation").value<QObject *>();
        QObject *viewModel = root->property("viewModel").value<QObject *>();
        if (!presentation || !viewModel)
            return;
        QString personal;
        QString groceries;
        QVariant result;
        // The ids are new on each run, so the view's own function is asked for them. Its argument
        // and result travel as QVariant, the type Qt uses for untyped QML functions. One result
        // variable serves both calls, so the first id is copied out before the second call.
        QMetaObject::invokeMethod(root, "findListId", Q_RETURN_ARG(QVariant, result),
            Q_ARG(QVariant, QStringLiteral("Personal")));
        personal = result.toString();
        QMetaObject::invokeMethod(root, "findListId", Q_RETURN_ARG(QVariant, result),
            Q_ARG(QVariant, QStringLiteral("Groceries")));
        groceries = result.toString();
        // The columns take a path, where the order counts: the parent list first, then its
        // sub-list. The outline takes a map from id to true, where each list is open or closed by
        // itself.
        if (viewName.endsWith(QLatin1String("#nested"))) {
            presentation->setProperty("expandedPath", QStringList {personal, groceries});
        } else {
            QVariantMap expanded {{personal, true}, {groceries, true}};
            presentation->setProperty("expandedLists", expanded);
        }
    }
}

// The screenshot program refuses a name that is not listed here, before it prepares anything. A
// new variant therefore needs an entry as well as its branches in prepare or arrange. Views that
// need no fixtures are listed too.
QStringList ScreenshotFixtures::knownViews()
{
    return {QStringLiteral("Main"), QStringLiteral("LoadingView"), QStringLiteral("ContentView"),
        QStringLiteral("ContentView#tasklists"), QStringLiteral("SidebarView"),
        QStringLiteral("AccountView"), QStringLiteral("AccountView#refused"),
        QStringLiteral("AccountView#nobrowser"), QStringLiteral("AccountView#cancelled"),
        QStringLiteral("AccountView#unconfigured"), QStringLiteral("TaskPropertyEditorView"),
        QStringLiteral("TaskTableView"), QStringLiteral("TaskTableView#editor"),
        QStringLiteral("TaskListsView"),
        QStringLiteral("TaskListsView#nested"), QStringLiteral("TaskListsView#outline"),
        QStringLiteral("TaskListsView#reorder"), QStringLiteral("TaskListsView#edit"),
        QStringLiteral("TaskListsView#delete"), QStringLiteral("IdealWeekColorPicker"),
        QStringLiteral("WeekCalendarView"), QStringLiteral("WeekCalendarView#popover"),
        QStringLiteral("WeekCalendarView#popover-repeat"),
        QStringLiteral("WeekCalendarView#popover-reminders"), QStringLiteral("CalendarDayView"),
        QStringLiteral("CalendarDayView#c-locale"), QStringLiteral("EventEditingView"),
        QStringLiteral("EventEditingView#c-locale"), QStringLiteral("CalendarView"),
        QStringLiteral("CalendarView#drawer"), QStringLiteral("CalendarView#week"),
        QStringLiteral("CalendarView#toast"),
        QStringLiteral("CompactSidebarView"), QStringLiteral("CompactSidebarView#both"),
        QStringLiteral("CompactSidebarView#nested"), QStringLiteral("EdgeToggleSettingsView"),
        QStringLiteral("EdgeToggleSettingsSection"), QStringLiteral("EdgeTabView")};
}

// Gives the wait in milliseconds before the picture is taken. The first match wins, so narrow
// cases stand before wide ones: "WeekCalendarView#popover" has to get 1000 before the test for all
// week views would give it 900.
int ScreenshotFixtures::settleMilliseconds(const QString &viewName) const
{
    // These names run a whole sign-in through the fake server, with several requests one after
    // another, so they wait longest.
    if ((viewName == QLatin1String("AccountView") && signedInAccount())
        || viewName.startsWith(QLatin1String("AccountView#")))
        return 2000;
    if (viewName.startsWith(QLatin1String("CalendarView")))
        return signedInAccount() ? 1500 : 800;
    // The preload takes at least 0.3 seconds before the main content shows.
    if (viewName.startsWith(QLatin1String("Main")))
        return 1000;
    if (viewName.contains(QLatin1String("#popover")))
        return 1000;
    if (viewName.startsWith(QLatin1String("WeekCalendarView"))
        || viewName.startsWith(QLatin1String("CalendarDayView")))
        return 900;
    // A "#" variant usually has work to do in arrange, so it gets 600, as do all task list views.
    // A plain view such as "SidebarView" gets 300, still 100 more than the delay before arrange.
    return viewName.contains(QLatin1String("TaskListsView")) || viewName.contains(u'#') ? 600 : 300;
}
