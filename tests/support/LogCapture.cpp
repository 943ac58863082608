/*
 * Installs a process-wide message handler that stores the messages of one category and passes the
 * others to the handler before it. The state is kept at file level because a Qt message handler is
 * a plain function without an object, and a mutex guards it since messages can come from several
 * threads.
 */
#include "tests/support/LogCapture.h"

#include <QMutex>
#include <QStringList>

namespace {
QMutex captureMutex;
QString capturedCategory;
QList<LogCapture::Line> captured;
QtMessageHandler previousHandler = nullptr;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&captureMutex);
        if (context.category && capturedCategory == QLatin1StringView(context.category)) {
            captured.append({type, text});
            return;
        }
    }
    if (previousHandler)
        previousHandler(type, context, text);
}
} // namespace

LogCapture::LogCapture(const QString &category)
{
    QMutexLocker lock(&captureMutex);
    capturedCategory = category;
    captured.clear();
    previousHandler = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&captureMutex);
    capturedCategory.clear();
    previousHandler = nullptr;
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker lock(&captureMutex);
    return captured;
}

QStringList LogCapture::texts() const
{
    QStringList result;
    // lines() takes the mutex and returns a copy; locking here as well would deadlock, as QMutex
    // is not recursive.
    for (const Line &line : lines())
        result.append(line.text);
    return result;
}

void LogCapture::clear()
{
    QMutexLocker lock(&captureMutex);
    captured.clear();
}
