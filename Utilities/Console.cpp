#include "Utilities/Console.h"

#include <QMutex>

#include <cstdio>

namespace {

QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

Console::Sink &currentSink()
{
    static Console::Sink sink;
    return sink;
}

} // namespace

void Console::print(const QString &line)
{
    QMutexLocker lock(&sinkMutex());
    if (currentSink()) {
        currentSink()(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Console::setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex());
    currentSink() = std::move(sink);
}
