// A program that ends as Tovrela does when the session ends: QuitSignals turns SIGTERM into a
// quit, and the way out writes once more what could not be saved. It saves one task list
// named by its argument while the documents folder refuses it, says "kept" once the change is
// kept in memory, and waits.

#include "Models/TaskList.h"
#include "Platform/QuitSignals.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StorageStatus.h"
#include "Utilities/AppPaths.h"

#include <QCoreApplication>
#include <QUuid>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    if (qgetenv("TOVRELA_TEST_ROOT").isEmpty() || app.arguments().size() < 2)
        return 2;
    QuitSignals quitSignals;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
        [] { StorageStatus::shared().retryNow(); });
    TaskList list;
    list.id = QUuid::createUuid();
    list.name = app.arguments().at(1);
    list.color = QStringLiteral("#3366ff");
    LocalStorage().saveTaskLists({list});
    if (!StorageStatus::shared().hasUnsavedChanges())
        return 3;
    std::printf("kept\n");
    std::fflush(stdout);
    return app.exec();
}
