#pragma once

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a coroutine to its end inside the test's event loop and hands back its result, or
// rethrows what it threw (QCoro::waitFor loses exceptions).
namespace AwaitTaskDetail {

template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template<>
struct Outcome<void>
{
    std::exception_ptr error;
    bool done = false;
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
}

} // namespace AwaitTaskDetail

template<typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMilliseconds = 30000)
{
    AwaitTaskDetail::Outcome<T> outcome;
    AwaitTaskDetail::drive(std::move(task), &outcome);
    if (!QTest::qWaitFor([&outcome] { return outcome.done; }, timeoutMilliseconds))
        qFatal("a coroutine did not finish in time");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}
