/*
 * Ends a test process whose HOME is outside the runner's temporary root, and gives one that passes
 * its application identity and the icon font.
 */
#include "tests/support/TestEnvironment.h"

#include "Utilities/AppPaths.h"

#include <QDir>
#include <QFontDatabase>

#include <cstdio>
#include <cstdlib>


void TestEnvironment::ensureIsolated()
{
    const QByteArray root = qgetenv("TOVRELA_TEST_ROOT");
    const QByteArray home = qgetenv("HOME");
    // The name check turns away a root such as "/", which would match every HOME.
    if (root.isEmpty() || !home.startsWith(root) || !root.contains("tovrela-test-")) {
        std::fprintf(stderr,
            "Refusing to run: HOME is not an isolated test home. Run tests through "
            "ctest (tests/support/run-isolated.sh).\n");
        std::exit(2);
    }
}

void TestEnvironment::prepareApplication()
{
    AppPaths::applyApplicationIdentity();
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
}
