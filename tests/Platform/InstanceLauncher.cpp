// A launch as the program does it, without a window: claims the data folders through
// SingleInstanceGuard and, once it owns them, saves one task list named after its process.
// Reports on standard output ("primary <pid>", "activated"); ends when standard input closes.
// With --hold-lock it only takes the folders' lock and never answers a further launch.

#include "Models/TaskList.h"
#include "Platform/DataFolderLock.h"
#include "Platform/SingleInstanceGuard.h"
#include "Services/LocalStorage.h"
#include "Utilities/AppPaths.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QUuid>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    if (::write(STDOUT_FILENO, text.constData(), std::size_t(text.size())) != text.size())
        std::_Exit(3);
}

void quitWhenInputCloses(QCoreApplication &app)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(input, &QSocketNotifier::activated, &app, [&app, input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input->setEnabled(false);
            app.quit();
        }
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    if (qgetenv("TOVRELA_TEST_ROOT").isEmpty())
        return 2;
    quitWhenInputCloses(app);

    if (app.arguments().contains(QStringLiteral("--hold-lock"))) {
        DataFolderLock lock(SingleInstanceGuard::standardDataFolders());
        if (!lock.tryLock())
            return 4;
        say("locked");
        return app.exec();
    }

    SingleInstanceGuard instance;
    switch (instance.claim(3000)) {
    case SingleInstanceGuard::Claim::primary: break;
    case SingleInstanceGuard::Claim::handedOver: return 0;
    case SingleInstanceGuard::Claim::folderInUse:
        std::fprintf(stderr, "%s\n", qPrintable(instance.folderInUseMessage()));
        return 1;
    }
    QObject::connect(&instance, &SingleInstanceGuard::activationRequested, &app,
        [] { say("activated"); });

    TaskList list;
    list.id = QUuid::createUuid();
    list.name = QString::number(QCoreApplication::applicationPid());
    LocalStorage().saveTaskList(list);
    say("primary " + QByteArray::number(QCoreApplication::applicationPid()));
    return app.exec();
}
