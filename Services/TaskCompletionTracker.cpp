/*
 * Records each completed task under the start of its local day and derives today's count, the time
 * saved and the streak from that map. trackCompletion is the way in: it appends the record, saves
 * the log, recomputes the figures and then announces the record on the NotificationCenter. The
 * stored log is read at construction, before the first figures are computed. Map keys are
 * instants, so lookups succeed only if keys are built with the same time zone, which startOfDay
 * and addingDays take from m_timeZone.
 */
#include "Services/TaskCompletionTracker.h"

#include "Models/JSONCoding.h"
#include "Services/NotificationCenter.h"
#include "Utilities/Clock.h"

#include <QSettings>

namespace json = boost::json;

using CompletedTask = TaskCompletionTracker::CompletedTask;

// The names written here must match those in decode, since they are the format of logs already
// stored.
json::value JsonCoding<CompletedTask>::encode(
    const CompletedTask &record, const CodingContext &context)
{
    JsonObjectWriter writer(context, 9);
    writer.add("id", record.id);
    writer.add("taskId", record.taskId);
    writer.add("title", record.title);
    writer.add("listName", record.listName);
    writer.add("completedAt", record.completedAt);
    writer.add("estimatedDuration", record.estimatedDuration);
    writer.addOptional("actualDuration", record.actualDuration);
    writer.add("priority", record.priority);
    writer.add("wasImportant", record.wasImportant);
    return writer.take();
}

CompletedTask JsonCoding<CompletedTask>::decode(
    const json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    CompletedTask record;
    record.id = reader.required<QUuid>("id");
    record.taskId = reader.required<QUuid>("taskId");
    record.title = reader.required<QString>("title");
    record.listName = reader.required<QString>("listName");
    record.completedAt = reader.required<Date>("completedAt");
    record.estimatedDuration = reader.required<double>("estimatedDuration");
    // The one field that may be missing. A DecodingError over any other makes decodeCompletions
    // give up the whole log, not just this record.
    record.actualDuration = reader.optional<double>("actualDuration");
    record.priority = reader.required<TaskPriority>("priority");
    record.wasImportant = reader.required<bool>("wasImportant");
    return record;
}

TaskCompletionTracker &TaskCompletionTracker::shared()
{
    // Created on first use and never deleted, so no destructor runs during static teardown at
    // exit.
    static TaskCompletionTracker *instance = new TaskCompletionTracker;
    return *instance;
}

TaskCompletionTracker::TaskCompletionTracker() : m_timeZone(QTimeZone::systemTimeZone())
{
    qRegisterMetaType<TaskCompletionTracker::CompletedTask>();
    loadCompletions();
    updateDailyStats();
}

void TaskCompletionTracker::reloadForTesting()
{
    // Cleared first because loadCompletions leaves the map alone when nothing readable is stored.
    m_dailyCompletions.clear();
    m_timeZone = QTimeZone::systemTimeZone();
    loadCompletions();
    updateDailyStats();
}

QByteArray TaskCompletionTracker::encodeCompletions(const DailyCompletions &completions)
{
    // Declared before the array that allocates from it, so that it is destroyed after it; the
    // memory is released in one go.
    json::monotonic_resource arena;
    const CodingContext context {DateEncodingStrategy::secondsSinceReferenceDate, &arena};
    json::array flat(&arena);
    for (auto it = completions.cbegin(); it != completions.cend(); ++it) {
        flat.push_back(JsonCoding<Date>::encode(it.key(), context));
        flat.push_back(JsonCoding<QList<CompletedTask>>::encode(it.value(), context));
    }
    return serializeJson(json::value(std::move(flat)), OutputFormatting::compact);
}

std::optional<TaskCompletionTracker::DailyCompletions> TaskCompletionTracker::decodeCompletions(
    const QByteArray &data)
{
    try {
        const json::value root = parseJson(data);
        const CodingContext context {DateEncodingStrategy::secondsSinceReferenceDate};
        const json::array *flat = root.if_array();
        // Keys and lists alternate, so an odd length means a key without its list and the data is
        // refused. An empty array is valid and gives an empty log.
        if (!flat || flat->size() % 2 != 0)
            return std::nullopt;
        DailyCompletions completions;
        for (std::size_t i = 0; i < flat->size(); i += 2) {
            const Date day = JsonCoding<Date>::decode((*flat)[i], context);
            // If a day key occurs twice, the later list replaces the earlier one.
            completions.insert(
                day, JsonCoding<QList<CompletedTask>>::decode((*flat)[i + 1], context));
        }
        return completions;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

void TaskCompletionTracker::loadCompletions()
{
    const QVariant stored = QSettings().value(storageKey());
    if (!stored.isValid())
        return;
    if (const std::optional<DailyCompletions> decoded = decodeCompletions(stored.toByteArray()))
        m_dailyCompletions = *decoded;
}

void TaskCompletionTracker::saveCompletions()
{
    // The cutoff is a time of day, while keys are day starts. At 15:00 on 31 March it is 15:00 on
    // 1 March, so the 1 March entry is dropped and 2 March is the oldest one written. The map in
    // memory is not pruned.
    const Date cutoff = addingDays(Clock::now(), -retentionDays);
    DailyCompletions kept;
    for (auto it = m_dailyCompletions.cbegin(); it != m_dailyCompletions.cend(); ++it) {
        if (it.key() >= cutoff)
            kept.insert(it.key(), it.value());
    }
    QSettings().setValue(storageKey(), encodeCompletions(kept));
}

// The property is in hours and the result in seconds: 1.5 gives 5400. A missing or non-numeric
// property counts as one hour.
double TaskCompletionTracker::getEstimatedDuration(const TaskItem &task)
{
    const auto found = task.properties.constFind(QStringLiteral("Estimated Time"));
    if (found != task.properties.cend()) {
        if (const double *hours = found->ifNumber())
            return *hours * 60 * 60;
    }
    return 3600;
}

void TaskCompletionTracker::trackCompletion(
    const TaskItem &task, const TaskList &list, std::optional<double> actualDuration)
{
    CompletedTask record;
    record.id = QUuid::createUuid();
    record.taskId = task.id;
    record.title = task.title;
    record.listName = list.name;
    record.completedAt = Clock::now();
    record.estimatedDuration = getEstimatedDuration(task);
    record.actualDuration = actualDuration;
    record.wasImportant = task.isImportant;
    // Importance lifts the recorded priority: high and urgent become urgent, anything lower
    // becomes high. The task itself keeps its own priority.
    if (!task.isImportant)
        record.priority = task.priority;
    else
        record.priority
            = (task.priority == TaskPriority::high || task.priority == TaskPriority::urgent)
            ? TaskPriority::urgent
            : TaskPriority::high;

    const Date day = startOfDay(Clock::now());
    m_dailyCompletions[day].append(record);
    // Slots on this signal see the new record, but the count, time saved and streak are still the
    // old ones until updateDailyStats has run.
    Q_EMIT dailyCompletionsChanged();
    saveCompletions();
    updateDailyStats();

    // Posted last, because TaskNotificationService reads totalCompletedToday in response and
    // expects this completion to be counted.
    NotificationCenter::shared().post(QStringLiteral("taskCompleted"),
        {{QStringLiteral("completion"), QVariant::fromValue(record)}});
}

void TaskCompletionTracker::updateDailyStats()
{
    // value() yields an empty list for a day without entries and, unlike operator[], does not
    // insert one.
    const QList<CompletedTask> today = m_dailyCompletions.value(startOfDay(Clock::now()));
    m_totalCompletedToday = int(today.size());
    Q_EMIT totalCompletedTodayChanged();
    double saved = 0;
    // An estimate of 3600 with 2700 actual adds 900; 4500 actual subtracts 900, so the sum can be
    // negative. Without an actual duration the record adds 0.
    for (const CompletedTask &record : today)
        saved
            += record.estimatedDuration - record.actualDuration.value_or(record.estimatedDuration);
    m_timeSavedToday = saved;
    Q_EMIT timeSavedTodayChanged();
    updateStreak();
}

void TaskCompletionTracker::updateStreak()
{
    // Counts back from today and stops at the first day without completions, so the streak is 0
    // until something is completed today. With entries today, yesterday and four days ago it is 2.
    Date day = startOfDay(Clock::now());
    int count = 0;
    for (;;) {
        const auto found = m_dailyCompletions.constFind(day);
        if (found == m_dailyCompletions.cend() || found->isEmpty())
            break;
        ++count;
        day = addingDays(day, -1);
    }
    m_currentStreak = count;
    Q_EMIT currentStreakChanged();
}

Date TaskCompletionTracker::startOfDay(Date date) const
{
    const QDateTime local = date.toDateTime().toTimeZone(m_timeZone);
    return Date::fromDateTime(local.date().startOfDay(m_timeZone));
}

Date TaskCompletionTracker::addingDays(Date date, int days) const
{
    // Adds calendar days in the tracker's zone, not blocks of 24 hours, so stepping back over a
    // clock change still keeps the local time of day.
    return Date::fromDateTime(date.toDateTime().toTimeZone(m_timeZone).addDays(days));
}
