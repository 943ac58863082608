#pragma once

#include "tests/support/TestEnvironment.h"

#include <sched.h>
#include <sys/mount.h>

// TOVRELA_TEST_MAIN for tests whose file systems are real: small ones mounted over the test
// home's folders in a mount namespace of the test's own, which the programs it starts share,
// so nothing outside sees them. Made before any thread starts; without the right to make one
// (CAP_SYS_ADMIN) `privateMounts` stays false and such tests skip.
#define TOVRELA_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestObject, privateMounts)                           \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestEnvironment::ensureIsolated();                                                         \
        privateMounts = ::unshare(CLONE_NEWNS) == 0                                                \
            && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;                   \
        QGuiApplication app(argc, argv);                                                           \
        TestEnvironment::prepareApplication();                                                     \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
