/*
 * Passes chunks from a writer to one waiting coroutine: next() parks its handle in m_reader, and
 * yield() or finish() takes it out and queues the resumption.
 */
#include "Features/Assistant/AssistantResponseStream.h"

#include <utility>

void AssistantResponseStream::yield(const QString &chunk)
{
    if (m_finished)
        return;
    m_chunks.enqueue(chunk);
    wakeReader();
}

void AssistantResponseStream::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    wakeReader();
}

void AssistantResponseStream::wakeReader()
{
    if (!m_reader)
        return;
    // Dropped with the stream: a reader of a stream that is gone is never resumed.
    QMetaObject::invokeMethod(
        this, [reader = std::exchange(m_reader, {})] { reader.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<std::optional<QString>> AssistantResponseStream::next()
{
    while (!hasNews())
        co_await Arrival {this};
    // Buffered chunks go out first, so finishing never cuts off text already yielded.
    if (m_chunks.isEmpty())
        co_return std::nullopt;
    co_return m_chunks.dequeue();
}
