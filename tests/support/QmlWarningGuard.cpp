/*
 * Gathers QML problems in one list from two sources: a process-wide message handler, which picks
 * warnings and errors by category, file or text, and the warnings signal of engines passed to
 * watch(). The list is at file level and guarded by a mutex, because the handler can be called
 * from several threads.
 */
#include "tests/support/QmlWarningGuard.h"

#include <QMutex>
#include <QQmlEngine>
#include <QQmlError>
#include <QtGlobal>

namespace {

QMutex guardMutex;
QStringList collected;
QtMessageHandler previousHandler = nullptr;

bool isQmlMessage(const QMessageLogContext &context, const QString &message)
{
    const QLatin1StringView category(context.category ? context.category : "");
    if (category.startsWith(QLatin1StringView("qml"))
        || category.startsWith(QLatin1StringView("js"))
        || category.startsWith(QLatin1StringView("qt.qml"))
        || category.startsWith(QLatin1StringView("qt.quick")))
        return true;
    if (context.file && QLatin1StringView(context.file).endsWith(QLatin1StringView(".qml")))
        return true;
    // Catches messages that only name their source in the text, such as "Main.qml:12: ...".
    return message.contains(QLatin1StringView(".qml:")) || message.startsWith(u"QML ");
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        && isQmlMessage(context, message)) {
        QMutexLocker lock(&guardMutex);
        collected.append(message);
    }
    // Collected messages are passed on too, so they still show up in the test's output.
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QmlWarningGuard::QmlWarningGuard()
{
    QMutexLocker lock(&guardMutex);
    collected.clear();
    previousHandler = qInstallMessageHandler(handler);
}

QmlWarningGuard::~QmlWarningGuard()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

void QmlWarningGuard::watch(QQmlEngine *engine)
{
    // The engine is the context object, so the connection ends with it. A warning the engine also
    // prints can be collected twice, once here and once by the handler.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
        QMutexLocker lock(&guardMutex);
        for (const QQmlError &warning : warnings)
            collected.append(warning.toString());
    });
}

QStringList QmlWarningGuard::messages() const
{
    QMutexLocker lock(&guardMutex);
    return collected;
}

void QmlWarningGuard::clear()
{
    QMutexLocker lock(&guardMutex);
    collected.clear();
}
