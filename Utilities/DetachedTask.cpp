/*
 * Both start overloads feed one coroutine, run, which awaits the task, catches what it throws,
 * logs the text and may pass it to the report. The count of running tasks is a plain int without a
 * lock, so starts and endings must happen on one thread.
 */
#include "Utilities/DetachedTask.h"

#include "Utilities/LogCategories.h"

#include <QPointer>

namespace {

int running = 0;

QCoro::Task<void> run(QCoro::Task<void> task, DetachedTask::Category category, QString what,
    QPointer<QObject> owner, bool hasOwner, DetachedTask::Report report)
{
    ++running;
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Lowered before the report runs, so a report that reads runningCount() no longer counts its
    // own task.
    --running;
    if (!failure)
        co_return;
    const QString description = DetachedTask::describe(failure);
    qCWarning(category).noquote() << what << "failed:" << logSafeText(description);
    // A report is made only to an owner that still exists; nothing may escape from here.
    if (report && (!hasOwner || owner)) {
        try {
            report(description);
        } catch (...) {
            qCWarning(category).noquote() << "Reporting the failure of" << what << "failed";
        }
    }
}

} // namespace

void DetachedTask::start(QCoro::Task<void> task, Category category, const QString &what)
{
    run(std::move(task), category, what, nullptr, false, {});
}

void DetachedTask::start(
    QCoro::Task<void> task, Category category, const QString &what, QObject *owner, Report report)
{
    // Whether an owner was given is passed on its own, since a QPointer that was cleared looks
    // just like one that was null from the start.
    run(std::move(task), category, what, owner, owner != nullptr, std::move(report));
}

QString DetachedTask::describe(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &thrown) {
        return QString::fromUtf8(thrown.what());
    } catch (...) { }
    return QStringLiteral("unknown error");
}

int DetachedTask::runningCount()
{
    return running;
}
