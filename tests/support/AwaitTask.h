#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a coroutine to its end inside the test's event loop and hands back its result, or
// rethrows what it threw (QCoro::waitFor loses exceptions). The loop wakes when the coroutine
// ends, not at the next poll: a test awaiting many short tasks never sleeps between them.
namespace AwaitTaskDetail {

template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template<>
struct Outcome<void>
{
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template<typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, Outcome<T> *outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

} // namespace AwaitTaskDetail

template<typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMilliseconds = 30000)
{
    QEventLoop loop;
    AwaitTaskDetail::Outcome<T> outcome;
    outcome.loop = &loop;
    AwaitTaskDetail::drive(std::move(task), &outcome);
    // A quit asked for before the loop runs is lost, so a coroutine that ended without
    // suspending is not waited for at all.
    if (!outcome.done) {
        QTimer::singleShot(timeoutMilliseconds, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0)
            qFatal("a coroutine did not finish in time");
    }
    outcome.loop = nullptr;
    // As the polling wait did: what was handed to deleteLater meanwhile is gone afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}
