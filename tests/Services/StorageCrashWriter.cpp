// The writer process of tst_LocalStorageCrash: saves lists and tasks in a loop, reporting every
// completed save on standard output, until the test kills it.

#include "Services/LocalStorage.h"
#include "Utilities/AppPaths.h"
#include "tests/support/StorageCrashProtocol.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace StorageCrashProtocol;

namespace {

// A failed or short write ends the process with code 3, so no further report can follow a broken
// line.
void report(const char *key, qint64 n)
{
    char line[64];
    const int length
        = std::snprintf(line, sizeof line, "%s %lld\n", key, static_cast<long long>(n));
    // One unbuffered write per line: whatever the test reads is a finished report.
    if (::write(STDOUT_FILENO, line, std::size_t(length)) != length)
        std::exit(3);
}

// The id depends on i alone and the title on n, so a later round replaces the same tasks and every
// title tells which save it came from.
TaskItem smallTask(qint64 i, qint64 n)
{
    TaskItem task;
    task.id = idFor(QStringLiteral("small-%1").arg(i));
    task.listId = smallListId();
    task.title = QStringLiteral("v%1").arg(n);
    task.position = i;
    return task;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    // Checked before the storage is made, so a start without a test root saves nothing.
    if (argc != 2 || qgetenv("TOVRELA_TEST_ROOT").isEmpty())
        return 2;
    const qint64 start = QByteArray(argv[1]).toLongLong();

    LocalStorage storage;
    for (qint64 n = start;; ++n) {
        const int k = int(n % listCount);
        TaskList list;
        // Starting from the stored list keeps its other fields; if there is none yet, a default
        // list gets the id.
        for (const TaskList &stored : storage.loadTaskLists()) {
            if (stored.id == listId(k))
                list = stored;
        }
        list.id = listId(k);
        list.name = QStringLiteral("v%1").arg(n);
        storage.saveTaskList(list);
        // Reported only after the save has returned, so each number read stands for a finished
        // save.
        report(qPrintable(QStringLiteral("L%1").arg(k)), n);

        const int j = int(n % trackedTaskCount);
        TaskItem task;
        task.id = trackedTaskId(j);
        task.listId = bigListId();
        task.title = QStringLiteral("v%1").arg(n);
        task.position = fillerTaskCount + j;
        storage.saveTaskItem(task);
        report(qPrintable(QStringLiteral("T%1").arg(j)), n);

        // Every fourth round replaces the whole small list, with a length that depends on n. All
        // its titles carry the same n, so a mixture of two saves would show.
        if (n % 4 == 0) {
            QList<TaskItem> small;
            for (qint64 i = 0; i < smallListSize(n); ++i)
                small.push_back(smallTask(i, n));
            storage.saveTaskItems(small, smallListId());
            report("S", n);
        }
    }
}
