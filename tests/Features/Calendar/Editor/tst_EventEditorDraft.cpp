/*
 * Exercises the draft behind two event editors: a test loads an event, or starts a new one,
 * changes values through setters or Qt properties, then asks popoverEvent() or panelEvent() for
 * the result. A refused save comes back empty and leaves its reason in errorMessage(), so a result
 * is dereferenced where the save is expected to succeed. The recurring theme is that a save alters
 * what was edited and carries the rest of the loaded event through. Expected times assume Berlin
 * time and a fixed clock, both set before the first test and undone after the last. The last test
 * covers the model that places a day's events in columns.
 */
#include "Features/Calendar/Editor/EventEditorDraft.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Timeline/DayEventLayoutModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Services/RecurringEventOccurrences.h"
#include "Utilities/Clock.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

namespace {

using TestDates::at;

// Formats in the process's local zone, so the text matches the expected strings because
// initTestCase sets TZ.
QString shown(Date date)
{
    return date.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The shared sample: an hour on Tuesday 4 March 2025, repeating on Tuesdays and Thursdays, with
// tags, flags, an attendee and a reminder that an editor could lose. Tests copy it and change the
// field they are about; changing a value here shifts expected results such as COUNT=8 and weekdays
// 2 and 4.
CalendarEvent weeklyTaskBlock()
{
    CalendarEvent event;
    event.calendarId = QStringLiteral("local-offline-calendar");
    event.title = QStringLiteral("Deep work");
    event.startTime = at(QStringLiteral("2025-03-04 10:00"));
    event.endTime = at(QStringLiteral("2025-03-04 11:00"));
    event.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=TU,TH;COUNT=8");
    event.markAsTaskBlock(QUuid::createUuid());
    // The insert dereferences metadata, so it has to come after markAsTaskBlock, which leaves it
    // filled. The extra key shows that a save keeps entries other than the task mark.
    event.metadata->insert(QStringLiteral("note"), QStringLiteral("kept"));
    event.isLocalOnly = true;
    event.needsMigration = true;
    event.localId = QStringLiteral("local-1");
    event.attendees = {EventAttendee{QStringLiteral("a@example.com"), std::nullopt,
        AttendeeResponse::accepted, false, false}};
    event.reminders = QList<EventReminder> {{ReminderMethod::email, 1440}};
    return event;
}

// The id doubles as the name, so a test about roles has one string per calendar to follow.
Calendar calendar(const QString &id, CalendarAccessRole role)
{
    Calendar result;
    result.id = id;
    result.name = id;
    result.accessRole = role;
    return result;
}

} // namespace

// Qt Test runs the private slots; a slot ending in _data supplies the rows for the slot of the
// same name without the suffix. Tests build their own draft or model, so the time zone and the
// manual clock are what they share.
class tst_EventEditorDraft : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first local time is worked out. An end date of 31 March is expected as
        // 21:59:59 UTC, which holds at UTC+2 but not in another zone.
        qputenv("TZ", "Europe/Berlin");
        Clock::setManual(at(QStringLiteral("2025-03-01 12:00")));
    }
    void cleanupTestCase()
    {
        Clock::reset();
        qunsetenv("TZ");
    }

    // Only the title changes: the rule, the tags, the flags and the attendees stay.
    void bothEditorsKeepWhatTheyDoNotEdit_data()
    {
        // One flag picks the save path, so both editors go through the same list of checks.
        QTest::addColumn<bool>("popover");
        QTest::newRow("popover") << true;
        QTest::newRow("edit panel") << false;
    }

    void bothEditorsKeepWhatTheyDoNotEdit()
    {
        QFETCH(bool, popover);
        const CalendarEvent original = weeklyTaskBlock();
        EventEditorDraft draft;
        draft.loadEvent(original, {});
        QCOMPARE(draft.recurrenceType(), QStringLiteral("weekly"));
        // Weekdays count from Sunday as 0, so TU,TH reads as 2 and 4. The double parentheses keep
        // the comma in the braces from splitting the macro's arguments.
        QCOMPARE(draft.selectedWeekdays(), (QVariantList{2, 4}));
        draft.setProperty("title", QStringLiteral("Deeper work"));
        const auto saved = popover ? draft.popoverEvent() : draft.panelEvent();
        // Ends the test with the draft's own message if the save was refused; without it the next
        // line would dereference an empty result.
        QVERIFY2(saved, qPrintable(draft.errorMessage()));
        QCOMPARE(saved->title, QStringLiteral("Deeper work"));
        QCOMPARE(saved->id, original.id);
        // Compares the text exactly: opening a weekly rule in the controls and saving must not
        // reorder its parts or drop COUNT=8.
        QCOMPARE(saved->recurrenceRule, original.recurrenceRule);
        QCOMPARE(saved->metadata, original.metadata);
        QVERIFY(saved->isTaskBlock());
        QCOMPARE(saved->isLocalOnly, true);
        QCOMPARE(saved->needsMigration, true);
        QCOMPARE(saved->localId, original.localId);
        QCOMPARE(saved->attendees, original.attendees);
        QCOMPARE(saved->reminders, original.reminders);
        QCOMPARE(saved->calendarId, original.calendarId);
        QCOMPARE(saved->startTime, original.startTime);
        QCOMPARE(saved->endTime, original.endTime);
    }

    void theRemindersTabEditsTheEventsReminders()
    {
        EventEditorDraft draft;
        // A reference to the draft's own list model. It is taken once and stays in use across the
        // later loadEvent calls, which refill the same model.
        EventReminderListModel &rows = *draft.reminders();
        CalendarEvent event = weeklyTaskBlock();
        // No list at all differs from an empty list: unset stands for the calendar's defaults,
        // while an empty list means no reminders.
        event.reminders.reset();
        draft.loadEvent(event, {});
        QCOMPARE(rows.rowCount(), 0);
        // Opening and saving without a change leaves the calendar's defaults in place.
        QCOMPARE(draft.popoverEvent()->reminders, std::nullopt);

        rows.add();
        rows.add();
        rows.add();
        QCOMPARE(rows.rowCount(), 3);
        // Rows start as a popup 10 minutes before. Row 0 becomes email and keeps its 10, row 2
        // gets 45 and stays a popup, and removing row 1 moves the 45-minute row up to index 1.
        rows.setMethod(0, u"email"_qs);
        rows.setMinutes(2, 45);
        rows.remove(1);
        rows.setMethod(1, u"sms"_qs); // not a method: nothing changes
        // With two rows left, index 7 is out of range and the call changes nothing.
        rows.remove(7);
        const QList<EventReminder> expected {{ReminderMethod::email, 10}, {ReminderMethod::popup, 45}};
        QCOMPARE(draft.popoverEvent()->reminders, expected);

        // Reopened, the rows show what was saved; removing all of them saves "none".
        event.reminders = expected;
        draft.loadEvent(event, {});
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.data(rows.index(0), EventReminderListModel::MethodRole).toString(), u"email"_qs);
        QCOMPARE(rows.data(rows.index(1), EventReminderListModel::MinutesRole).toInt(), 45);
        // Index 0 twice, because the second row moves up once the first is gone.
        rows.remove(0);
        rows.remove(0);
        QCOMPARE(draft.popoverEvent()->reminders, std::optional<QList<EventReminder>>(QList<EventReminder>()));
    }

    void changingTheRepeatTabBuildsANewRule()
    {
        EventEditorDraft draft;
        CalendarEvent event = weeklyTaskBlock();
        draft.loadEvent(event, {});
        // Thursday was selected, so toggling clears it: BYDAY=TU,TH becomes BYDAY=TU. The rule is
        // built anew, yet COUNT=8 survives because the end was read into the controls at load.
        draft.toggleWeekday(4);
        auto saved = draft.popoverEvent();
        QCOMPARE(saved->recurrenceRule, std::optional<QString>(QStringLiteral("FREQ=WEEKLY;BYDAY=TU;COUNT=8")));

        // A rule the controls cannot show stays as it was, and opens as Custom.
        event.recurrenceRule = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=4,18");
        // Two month days in one rule have no matching control. Rebuilding from the controls would
        // lose them, so the text itself is what gets saved.
        draft.loadEvent(event, {});
        QCOMPARE(draft.recurrenceType(), QStringLiteral("custom"));
        QCOMPARE(draft.customRRule(), *event.recurrenceRule);
        QCOMPARE(draft.popoverEvent()->recurrenceRule, event.recurrenceRule);

        // A custom rule libical cannot read keeps the popover open with a message.
        draft.setCustomRRule(QStringLiteral("every other day"));
        // The type is still custom from the load above, so this text goes through the rule check
        // at save time, not when it is set.
        QVERIFY(!draft.popoverEvent());
        QVERIFY(draft.errorMessage().startsWith(QStringLiteral("This is not a recurrence rule")));
        // Blank means no rule.
        draft.setCustomRRule(QStringLiteral("  "));
        QVERIFY(!draft.popoverEvent()->recurrenceRule);
        // Switching Repeat off removes it.
        draft.setRecurring(false);
        QVERIFY(!draft.popoverEvent()->recurrenceRule);
    }

    // An occurrence of a repeating offline or local event says that a save changes the series.
    void anOccurrenceSaysItChangesTheSeries()
    {
        CalendarEvent series = weeklyTaskBlock();
        CalendarEvent single = series;
        // Same event and calendar without the rule, so the rule alone decides between the first
        // two checks.
        single.recurrenceRule.reset();
        EventEditorDraft draft;
        draft.loadEvent(single, {});
        QVERIFY(!draft.changesWholeSeries());
        draft.loadEvent(series, {});
        QVERIFY(draft.changesWholeSeries());
        // Fourteen days from the first start take in 4, 6, 11 and 13 March, so the size check
        // holds and index 1 is valid.
        const QList<CalendarEvent> occurrences = RecurringEventOccurrences::occurrences(
            series, series.startTime, series.startTime.addingTimeInterval(14 * 86400.0));
        QVERIFY(occurrences.size() > 1);
        // Created just before the load it counts, so the two earlier loads do not add to the
        // expected single signal.
        QSignalSpy loaded(&draft, &EventEditorDraft::loaded);
        draft.loadEvent(occurrences[1], {});
        QCOMPARE(loaded.size(), 1);
        QVERIFY(draft.changesWholeSeries());
        CalendarEvent google = occurrences[1];
        // Still the same occurrence with a different calendar id, which shows that the answer
        // depends on the calendar and not on the rule alone.
        google.calendarId = QStringLiteral("primary");
        draft.loadEvent(google, {});
        QVERIFY(!draft.changesWholeSeries());
    }

    // Before Save, each editor says which occurrences the save changes.
    void theSeriesNoteSaysWhatASaveChanges_data()
    {
        QTest::addColumn<QString>("calendarId");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("recurringEventId");
        QTest::addColumn<QString>("note");
        const QString every = QStringLiteral("This event repeats: changes apply to every occurrence.");
        const QString one = QStringLiteral("This event repeats: changes apply to this occurrence only.");
        // The same kind of rule gives different notes: an offline or local calendar changes the
        // whole series, while a calendar file's series changes one occurrence. A Google instance
        // carries no rule and is recognised by its recurringEventId.
        QTest::newRow("an offline series") << "local-offline-calendar" << "FREQ=WEEKLY" << "" << every;
        QTest::newRow("a local series") << "local" << "FREQ=DAILY;COUNT=3" << "" << every;
        QTest::newRow("an occurrence of a calendar file's series")
            << "/calendars/work" << "RRULE:FREQ=WEEKLY;BYDAY=TU" << "" << one;
        QTest::newRow("an instance of a Google series") << "primary" << "" << "abc123" << one;
        QTest::newRow("a calendar file's single event") << "/calendars/work" << "" << "" << "";
        QTest::newRow("a single offline event") << "local-offline-calendar" << "" << "" << "";
    }

    void theSeriesNoteSaysWhatASaveChanges()
    {
        QFETCH(QString, calendarId);
        QFETCH(QString, rule);
        QFETCH(QString, recurringEventId);
        QFETCH(QString, note);
        CalendarEvent event = weeklyTaskBlock();
        event.calendarId = calendarId;
        // The sample event already has a weekly rule, so a row without one must clear it, or the
        // single events would still count as repeating.
        event.recurrenceRule = rule.isEmpty() ? std::nullopt : std::optional<QString>(rule);
        if (!recurringEventId.isEmpty())
            event.recurringEventId = recurringEventId;
        EventEditorDraft draft;
        draft.loadEvent(event, {});
        QCOMPARE(draft.seriesNote(), note);
    }

    void newRecurrenceFromTheDefaults()
    {
        CalendarEvent event = weeklyTaskBlock();
        event.recurrenceRule.reset();
        EventEditorDraft draft;
        draft.loadEvent(event, {});
        QVERIFY(!draft.isRecurring());
        QVERIFY(!draft.popoverEvent()->recurrenceRule);
        draft.setRecurring(true);
        // The defaults are daily, interval 1 and no end. Neither the interval nor the end is
        // written out, which leaves the bare frequency.
        QCOMPARE(draft.popoverEvent()->recurrenceRule, std::optional<QString>(QStringLiteral("FREQ=DAILY")));
        // A new weekly rule starts on the event's own weekday, a Tuesday.
        draft.setRecurrenceType(QStringLiteral("weekly"));
        QCOMPARE(draft.selectedWeekdays(), QVariantList{2});
        draft.setRecurrenceEndType(QStringLiteral("onDate"));
        // The picker gives midnight, but the chosen day counts in full: the rule ends at 23:59:59
        // Berlin time. Summer time began on 30 March, so that is 21:59:59 UTC.
        draft.setRecurrenceEndDate(QDateTime(QDate(2025, 3, 31), QTime(0, 0)));
        QCOMPARE(draft.popoverEvent()->recurrenceRule,
            std::optional<QString>(QStringLiteral("FREQ=WEEKLY;BYDAY=TU;UNTIL=20250331T215959Z")));
        // 1 March lies before the event's start on 4 March, so the save is refused.
        draft.setRecurrenceEndDate(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        QVERIFY(!draft.popoverEvent());
        QCOMPARE(draft.errorMessage(), QStringLiteral("The end date must be after the event's start."));
    }

    // All-day edits keep whole days and the span of the event.
    void allDayKeepsWholeDays()
    {
        CalendarEvent event = weeklyTaskBlock();
        event.isAllDay = true;
        event.startTime = at(QStringLiteral("2025-03-04 00:00"));
        // The end is exclusive: midnight on the 7th makes this event cover the 4th, 5th and 6th.
        event.endTime = at(QStringLiteral("2025-03-07 00:00"));
        EventEditorDraft draft;
        draft.loadEvent(event, {});
        // The 15:20 is dropped and the end moves with the start. Three days from the 10th end at
        // midnight on the 13th.
        draft.setStartDate(QDateTime(QDate(2025, 3, 10), QTime(15, 20)));
        auto saved = draft.panelEvent();
        QCOMPARE(shown(saved->startTime), QStringLiteral("2025-03-10 00:00"));
        QCOMPARE(shown(saved->endTime), QStringLiteral("2025-03-13 00:00"));
        saved = draft.popoverEvent();
        QCOMPARE(shown(saved->endTime), QStringLiteral("2025-03-13 00:00"));

        // A timed event switched to all day becomes that one day.
        EventEditorDraft timed;
        // Starts at 14:20 so that the cut back to midnight shows in the result.
        timed.loadNew(at(QStringLiteral("2025-03-04 14:20")), std::nullopt, {});
        timed.setProperty("title", QStringLiteral("Trip"));
        timed.setAllDay(true);
        saved = timed.panelEvent();
        QCOMPARE(shown(saved->startTime), QStringLiteral("2025-03-04 00:00"));
        QCOMPARE(shown(saved->endTime), QStringLiteral("2025-03-05 00:00"));
        // Switching back does not bring 14:20 back: the draft now runs from 09:00 to 10:00.
        timed.setAllDay(false);
        QCOMPARE(timed.startDate().toString(QStringLiteral("HH:mm")), QStringLiteral("09:00"));
        QCOMPARE(timed.property("endDate").toDateTime().toString(QStringLiteral("HH:mm")), QStringLiteral("10:00"));
    }

    void panelCreatesLocalEventsWithTrimmedTexts()
    {
        EventEditorDraft draft;
        draft.loadNew(at(QStringLiteral("2025-03-04 23:30")), std::nullopt, {});
        // A new event lasts one hour, so 23:30 runs past midnight and the end date has to move to
        // the 5th.
        QCOMPARE(draft.property("endDate").toDateTime().toString(QStringLiteral("dd HH:mm")), QStringLiteral("05 00:30"));
        // The title is still blank, which is enough to refuse the save.
        QVERIFY(!draft.panelEvent());
        draft.setProperty("title", QStringLiteral("  Call  "));
        // Nothing but white space, so the saved event gets no description at all instead of an
        // empty one.
        draft.setProperty("notes", QStringLiteral(" \n "));
        draft.setProperty("location", QStringLiteral(" Room 2 "));
        const auto saved = draft.panelEvent();
        QCOMPARE(saved->title, QStringLiteral("Call"));
        QVERIFY(!saved->description);
        QCOMPARE(saved->location, std::optional<QString>(QStringLiteral("Room 2")));
        QCOMPARE(saved->calendarId, std::optional<QString>(QStringLiteral("local")));
        QCOMPARE(saved->color, std::optional<QString>(QStringLiteral("#78B9E6")));
        QVERIFY(!saved->metadata);
        // An end before the start is refused.
        draft.setProperty("endDate", QDateTime(QDate(2025, 3, 4), QTime(20, 0)));
        QVERIFY(!draft.panelEvent());
        QVERIFY(!draft.errorMessage().isEmpty());
    }

    void calendarPickerOffersOnlyWritableCalendars()
    {
        const QList<Calendar> calendars {calendar(QStringLiteral("mine"), CalendarAccessRole::owner),
            calendar(QStringLiteral("shared"), CalendarAccessRole::writer),
            calendar(QStringLiteral("holidays"), CalendarAccessRole::reader),
            calendar(QStringLiteral("busy"), CalendarAccessRole::freeBusyReader)};
        // Each choice is a map inside a QVariant. The ids are collected in order, as the position
        // of the event's own calendar is part of what is checked.
        const auto choiceIds = [](const EventEditorDraft &draft) {
            QStringList ids;
            for (const QVariant &choice : draft.calendarChoices())
                ids.append(choice.toMap().value(QStringLiteral("id")).toString());
            return ids;
        };
        EventEditorDraft draft;
        CalendarEvent event = weeklyTaskBlock();
        event.calendarId = QStringLiteral("mine");
        draft.loadEvent(event, calendars);
        QCOMPARE(choiceIds(draft), (QStringList{QStringLiteral("mine"), QStringLiteral("shared")}));

        // An event not uploaded yet, or of a calendar the user only reads, shows where it is.
        event.calendarId = QStringLiteral("local");
        // "local" is not in the given list, so the draft adds an entry for it in front of the two
        // writable calendars.
        draft.loadEvent(event, calendars);
        QCOMPARE(choiceIds(draft), (QStringList{u"local"_qs, u"mine"_qs, u"shared"_qs}));
        QCOMPARE(draft.calendarChoices().first().toMap().value(u"name"_qs).toString(), u"Not synced yet"_qs);
        // Saving keeps "local" and does not fall back to the first writable calendar.
        QCOMPARE(draft.popoverEvent()->calendarId, std::optional<QString>(u"local"_qs));
        // A read-only calendar is normally left out; this one is listed because the event is in
        // it.
        event.calendarId = QStringLiteral("holidays");
        draft.loadEvent(event, calendars);
        QCOMPARE(choiceIds(draft), (QStringList{u"holidays"_qs, u"mine"_qs, u"shared"_qs}));
    }

    // The layout model: crossing midnight clipped, all-day left out, widths by column count.
    void dayLayout()
    {
        DayEventLayoutModel model;
        // The time of day is ignored: with noon given, 09:00 still lands at 540, counted from
        // midnight.
        model.setDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
        model.setAvailableWidth(140);
        CalendarEvent a;
        a.startTime = at(QStringLiteral("2025-03-04 09:00"));
        a.endTime = at(QStringLiteral("2025-03-04 10:00"));
        CalendarEvent b = a;
        // A copy keeps a's id, so each copy gets a new one and the model sees separate events.
        b.id = QUuid::createUuid();
        b.startTime = at(QStringLiteral("2025-03-04 09:30"));
        b.endTime = at(QStringLiteral("2025-03-04 11:00"));
        CalendarEvent late = a;
        late.id = QUuid::createUuid();
        late.startTime = at(QStringLiteral("2025-03-04 23:00"));
        late.endTime = at(QStringLiteral("2025-03-05 01:00"));
        CalendarEvent allDay = a;
        allDay.id = QUuid::createUuid();
        allDay.isAllDay = true;
        model.setEvents({a, b, late, allDay});
        // Four events go in and three blocks come out, as the all-day event gets no block.
        QCOMPARE(model.count(), 3);
        const auto &blocks = model.blocks();
        QCOMPARE(blocks[0].x, 0.0);
        // One hour is 60 units high by default, so 09:00 is 9 × 60 = 540. The first two events
        // overlap from 09:30 to 10:00 and share the 140 width as two columns of 70.
        QCOMPARE(blocks[0].y, 540.0);
        QCOMPARE(blocks[0].width, 70.0);
        QCOMPARE(blocks[0].height, 60.0);
        QCOMPARE(blocks[1].x, 70.0);
        QCOMPARE(blocks[1].y, 570.0);
        QCOMPARE(blocks[1].height, 90.0);
        // 23:00 is 23 × 60 = 1380. The event runs until 01:00 but is cut at midnight, which leaves
        // one hour, or 60.
        QCOMPARE(blocks[2].y, 1380.0);
        QCOMPARE(blocks[2].height, 60.0);
        model.setHourHeight(120);
        // Changing the hour height lays the day out again: 09:30 is 9.5 × 120 = 1140.
        QCOMPARE(model.blocks()[1].y, 1140.0);
    }
};

// The class uses Q_OBJECT inside a source file, so moc's output has to be included after it, or
// the build lacks its meta-object.
TOVRELA_TEST_MAIN(tst_EventEditorDraft)
#include "tst_EventEditorDraft.moc"
