#include "tests/qml/QmlTestSetup.h"

#include "tests/fakes/TaskFixtures.h"
#include "tests/support/CalendarScreenFixture.h"
#include "tests/support/QmlFixtures.h"
#include "tests/support/QmlWarningGuard.h"
#include "tests/support/TestEnvironment.h"

#include <QLocale>
#include <QQmlEngine>
#include <QtQuickTest>

#include <cstdio>
#include <memory>

namespace {
std::unique_ptr<QmlWarningGuard> warningGuard;
std::unique_ptr<QmlFixtures> fixtures;
} // namespace

void QmlTestSetup::applicationAvailable()
{
    TestEnvironment::prepareApplication();
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/"));
    // Fixed task lists and tasks for the task views; each engine gets its own.
    qmlRegisterSingletonType<TaskFixtures>("TovrelaFixtures", 1, 0, "TaskFixtures",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new TaskFixtures; });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Qt Test replaces the guard's message handler when the first test case starts, so the
    // guard also listens to each engine's warnings.
    if (!warningGuard)
        warningGuard = std::make_unique<QmlWarningGuard>();
    warningGuard->watch(engine);
    if (!fixtures) {
        // A calendar screen's world per test: made and dropped by the test itself.
        qmlRegisterType<CalendarScreenFixture>("TovrelaTest", 1, 0, "CalendarScreenFixture");
        fixtures = std::make_unique<QmlFixtures>();
        qmlRegisterSingletonInstance("TovrelaTest", 1, 0, "Fixtures", fixtures.get());
    }
}

void QmlTestSetup::cleanupTestCase()
{
    // The composition roots the tests made go while the application still runs.
    fixtures.reset();
}

int qmlWarningCount()
{
    if (!warningGuard)
        return 0;
    const QStringList messages = warningGuard->messages();
    for (const QString &message : messages)
        std::fprintf(stderr, "QML warning: %s\n", qPrintable(message));
    return int(messages.size());
}

int main(int argc, char **argv)
{
    TestEnvironment::ensureIsolated();
    QTEST_SET_MAIN_SOURCE_PATH
    QmlTestSetup setup;
    const int result
        = quick_test_main_with_setup(argc, argv, "tovrela_qml", QUICK_TEST_SOURCE_DIR, &setup);
    const int warnings = qmlWarningCount();
    if (warnings > 0) {
        std::fprintf(stderr, "FAIL: %d QML warning(s) during the run\n", warnings);
        return result == 0 ? 1 : result;
    }
    return result;
}
