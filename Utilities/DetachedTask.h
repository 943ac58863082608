#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Starts a coroutine that no caller awaits: a slot, a QML call, a timer or a signal handler
// kicks off work and returns. What such a coroutine throws would stay in its task unseen, so
// here it is logged (under the given category, saying what was being done) and, while the
// owner still exists, handed to the owner's report, which shows it to the user (typically its
// errorMessage). Main thread only.
class DetachedTask
{
public:
    // A logging category as Q_LOGGING_CATEGORY defines it (lcData, lcAuth, ...).
    using Category = const QLoggingCategory &(*)();
    // Receives the error's text, for the user.
    using Report = std::function<void(const QString &description)>;

    // Logged only: for owners that have no error to show.
    static void start(QCoro::Task<void> task, Category category, const QString &what);
    // Logged, then reported through `report` unless `owner` is gone by then.
    static void start(QCoro::Task<void> task, Category category, const QString &what,
        QObject *owner, Report report);

    // A task with a result nobody reads.
    template<typename T>
    requires(!std::is_void_v<T>) static void start(
        QCoro::Task<T> task, Category category, const QString &what)
    {
        start(withoutResult(std::move(task)), category, what);
    }
    template<typename T>
    requires(!std::is_void_v<T>) static void start(
        QCoro::Task<T> task, Category category, const QString &what, QObject *owner, Report report)
    {
        start(withoutResult(std::move(task)), category, what, owner, std::move(report));
    }

    // The readable text of a thrown error ("unknown error" for one that is no std::exception).
    static QString describe(const std::exception_ptr &error);

    // Detached tasks started here that have not ended yet, of every owner; tests wait for
    // none to be left before they look at the outcome.
    static int runningCount();

private:
    template<typename T>
    static QCoro::Task<void> withoutResult(QCoro::Task<T> task)
    {
        co_await std::move(task);
    }
};
