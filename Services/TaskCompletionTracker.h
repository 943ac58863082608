#pragma once

#include "Models/JSONCoding.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Models/TaskPriority.h"
#include "Utilities/Date.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QTimeZone>

#include <optional>

// The log of completed tasks, grouped by local day, kept for 30 days in the settings under
// "TaskCompletionTracker.dailyCompletions". Each completion is announced as "taskCompleted" on
// the NotificationCenter with the record under "completion".
class TaskCompletionTracker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentStreak READ currentStreak NOTIFY currentStreakChanged)
    Q_PROPERTY(int totalCompletedToday READ totalCompletedToday NOTIFY totalCompletedTodayChanged)
    Q_PROPERTY(double timeSavedToday READ timeSavedToday NOTIFY timeSavedTodayChanged)

public:
    struct CompletedTask
    {
        QUuid id;
        QUuid taskId;
        QString title;
        QString listName;
        Date completedAt;
        double estimatedDuration = 0; // seconds
        std::optional<double> actualDuration; // seconds
        TaskPriority priority = TaskPriority::medium;
        bool wasImportant = false;

        bool operator==(const CompletedTask &) const = default;
    };

    // Day start (a local midnight) -> that day's completions, in order of completion.
    using DailyCompletions = QMap<Date, QList<CompletedTask>>;

    static QString storageKey() { return QStringLiteral("TaskCompletionTracker.dailyCompletions"); }
    static constexpr int retentionDays = 30;

    static TaskCompletionTracker &shared();

    void trackCompletion(
        const TaskItem &task, const TaskList &list, std::optional<double> actualDuration);

    const DailyCompletions &dailyCompletions() const { return m_dailyCompletions; }
    int currentStreak() const { return m_currentStreak; }
    int totalCompletedToday() const { return m_totalCompletedToday; }
    double timeSavedToday() const { return m_timeSavedToday; }

    // The stored form: a flat array alternating day keys (seconds since 2001) and arrays of
    // completions.
    static QByteArray encodeCompletions(const DailyCompletions &completions);
    static std::optional<DailyCompletions> decodeCompletions(const QByteArray &data);

    // --- for tests -------------------------------------------------------------------------
    // Forgets the log in memory, takes the current time zone and reads the settings again.
    void reloadForTesting();

Q_SIGNALS:
    void dailyCompletionsChanged();
    void currentStreakChanged();
    void totalCompletedTodayChanged();
    void timeSavedTodayChanged();

private:
    TaskCompletionTracker();

    void loadCompletions();
    void saveCompletions();
    void updateDailyStats();
    void updateStreak();
    static double getEstimatedDuration(const TaskItem &task);

    Date startOfDay(Date date) const;
    Date addingDays(Date date, int days) const;

    DailyCompletions m_dailyCompletions;
    int m_currentStreak = 0;
    int m_totalCompletedToday = 0;
    double m_timeSavedToday = 0;
    // Taken once: day keys are fixed instants of the zone the tracker started in.
    QTimeZone m_timeZone;
};

Q_DECLARE_METATYPE(TaskCompletionTracker::CompletedTask)

template<>
struct JsonCoding<TaskCompletionTracker::CompletedTask>
{
    static boost::json::value encode(
        const TaskCompletionTracker::CompletedTask &record, const CodingContext &context);
    static TaskCompletionTracker::CompletedTask decode(
        const boost::json::value &value, const CodingContext &context);
};
