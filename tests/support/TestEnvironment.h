#pragma once

#include <QGuiApplication>
#include <QTest>

// Every test executable starts through TOVRELA_TEST_MAIN: it refuses to run unless HOME is
// the temporary folder the runner made, so a test can never touch a real home.
namespace TestEnvironment {

// Exits the process with a message when HOME is not an isolated test home.
void ensureIsolated();
// Application identity and fonts, as the program sets them at start.
void prepareApplication();

} // namespace TestEnvironment

#define TOVRELA_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestEnvironment::ensureIsolated();                                                         \
        QGuiApplication app(argc, argv);                                                           \
        TestEnvironment::prepareApplication();                                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
