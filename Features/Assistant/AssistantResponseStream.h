#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQueue>
#include <QString>

#include <coroutine>
#include <optional>

// The chunks of one reply, in order, with an unbounded buffer: the writer yields and finishes
// whenever it likes, the reader awaits next() and gets every chunk, then nothing once the
// stream has finished. A waiting reader is resumed from the event loop, never from inside
// yield() or finish(), so the writer's code runs to its end first. Main thread.
class AssistantResponseStream : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void yield(const QString &chunk);
    void finish();
    bool isFinished() const { return m_finished; }

    // The next chunk, waiting for it when none is buffered; nothing at the end.
    QCoro::Task<std::optional<QString>> next();

private:
    struct Arrival
    {
        AssistantResponseStream *stream;

        bool await_ready() const noexcept { return stream->hasNews(); }
        void await_suspend(std::coroutine_handle<> reader) noexcept { stream->m_reader = reader; }
        void await_resume() const noexcept { }
    };

    bool hasNews() const { return !m_chunks.isEmpty() || m_finished; }
    void wakeReader();

    QQueue<QString> m_chunks;
    bool m_finished = false;
    std::coroutine_handle<> m_reader;
};
