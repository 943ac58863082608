// A writer process saving lists and tasks is killed with SIGKILL at random moments. Whatever
// moment the kill hits, every store file left behind must decode and hold at least the last
// version whose save had completed.

#include "Models/JSONCoding.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StoreFile.h"
#include "tests/support/StorageCrashProtocol.h"
#include "tests/support/StorageFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace StorageFixtures;
using namespace StorageCrashProtocol;

namespace {

// Each round starts one writer and kills it once. The files and the reported versions carry over,
// so later rounds write over whatever the earlier kills left.
constexpr int rounds = 50;

// The number after the "v", so "v12" gives 12. Text without the "v" or without a whole number
// after it gives -1, which fails even against a key with no report yet, since that counts as 0.
qint64 versionOf(const QString &text)
{
    if (!text.startsWith(u'v'))
        return -1;
    bool ok = false;
    const qint64 n = text.mid(1).toLongLong(&ok);
    return ok ? n : -1;
}

// The decoded file, or a test failure naming the file that does not decode.
template<typename T>
std::optional<T> decoded(const QByteArray &bytes, const QString &name)
{
    try {
        return JSONDecoder().decode<T>(bytes);
    } catch (const DecodingError &error) {
        // qFail only records the failure and then returns here, so the empty optional is what
        // tells the caller to stop.
        QTest::qFail(
            qPrintable(name + " does not decode: " + error.description()), __FILE__, __LINE__);
        return std::nullopt;
    }
}

} // namespace

class tst_LocalStorageCrash : public QObject
{
    Q_OBJECT

private:
    // Last completed version per key, as the writer reported it.
    QHash<QString, qint64> completed;
    // Highest version met in a report or in a store file. A save can reach the disk and be killed
    // before its report, so reports alone could leave the next writer starting at a version
    // already on disk.
    qint64 highestSeen = 0;
    // Counts sightings over all rounds for the closing message; no check depends on it.
    int completeLeftovers = 0;

    // Writes version 0 of the lists and of the big list's tasks before any writer runs. The small
    // list is not written here, so its file may be absent until a writer has reported "S".
    void seed()
    {
        LocalStorage storage;
        QList<TaskList> lists;
        for (int k = 0; k < listCount; ++k)
            lists << makeList("v0", listId(k));
        storage.saveTaskLists(lists);
        QList<TaskItem> tasks;
        for (int i = 0; i < fillerTaskCount; ++i) {
            tasks << makeTask(bigListId(), QStringLiteral("filler %1").arg(i), i, referenceNow(),
                idFor(QStringLiteral("filler-%1").arg(i)));
        }
        // The tracked tasks follow the fillers, so task j sits at index fillerTaskCount + j, where
        // verifyFiles looks for it.
        for (int j = 0; j < trackedTaskCount; ++j)
            tasks << makeTask(
                bigListId(), "v0", fillerTaskCount + j, referenceNow(), trackedTaskId(j));
        storage.saveTaskItems(tasks, bigListId());
    }

    // Reads lines of the form "key version": "T0 12" sets completed["T0"] to 12. The count is
    // added to, not reset, so the caller can sum it over several reads. Callers pass whole lines
    // only, because a cut "T0 12" could pass for "T0 1".
    void takeReports(const QByteArray &output, int &count)
    {
        for (const QByteArray &line : output.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // This also skips the empty piece that split leaves after the last newline.
            if (parts.size() != 2)
                continue;
            const QString key = QString::fromLatin1(parts[0]);
            const qint64 n = parts[1].toLongLong();
            // Versions of one key may repeat but never go back. On failure this leaves only
            // takeReports; the round loop notices through currentTestFailed().
            QVERIFY2(n >= completed.value(key, 0), qPrintable(key));
            completed[key] = n;
            highestSeen = std::max(highestSeen, n);
            ++count;
        }
    }

    // Every file left behind decodes, and nothing completed was lost.
    void verifyFiles(int round)
    {
        const QString context = QStringLiteral("round %1").arg(round);
        const QString bigFile = LocalStorage::taskItemsFileName(bigListId());
        const QString smallFile = LocalStorage::taskItemsFileName(smallListId());
        for (const QString &name : entries(AppPaths::documentsDirectory())) {
            const QByteArray bytes = readFile(documentsPath(name));
            if (name == "taskLists.json") {
                const auto read = decoded<QList<TaskList>>(bytes, name);
                // The failure is already recorded, and going on would read an empty optional.
                if (!read)
                    return;
                const QList<TaskList> &lists = *read;
                // QCOMPARE returns on a mismatch, so the indexing below stays in range.
                QCOMPARE(lists.size(), listCount);
                for (int k = 0; k < listCount; ++k) {
                    QCOMPARE(lists[k].id, listId(k));
                    // A newer version than the reported one is fine, because the kill can fall
                    // between the save and its report. After "L0 41" the file may hold v41 or v42,
                    // but v40 means a completed save was lost.
                    QVERIFY2(
                        versionOf(lists[k].name) >= completed.value(QStringLiteral("L%1").arg(k)),
                        qPrintable(context));
                    highestSeen = std::max(highestSeen, versionOf(lists[k].name));
                }
            } else if (name == bigFile) {
                const auto read = decoded<QList<TaskItem>>(bytes, name);
                if (!read)
                    return;
                const QList<TaskItem> &tasks = *read;
                QCOMPARE(tasks.size(), fillerTaskCount + trackedTaskCount);
                // The fillers keep their titles through every save, so a wrong title here means
                // damaged or reordered content.
                for (int i = 0; i < fillerTaskCount; ++i)
                    QCOMPARE(tasks[i].title, QStringLiteral("filler %1").arg(i));
                for (int j = 0; j < trackedTaskCount; ++j) {
                    const TaskItem &task = tasks[fillerTaskCount + j];
                    QCOMPARE(task.id, trackedTaskId(j));
                    QVERIFY2(versionOf(task.title) >= completed.value(QStringLiteral("T%1").arg(j)),
                        qPrintable(context));
                    highestSeen = std::max(highestSeen, versionOf(task.title));
                }
            } else if (name == smallFile) {
                const auto read = decoded<QList<TaskItem>>(bytes, name);
                if (!read)
                    return;
                const QList<TaskItem> &tasks = *read;
                // Checked first because the version is taken from the first task.
                QVERIFY(!tasks.isEmpty());
                const qint64 version = versionOf(tasks.first().title);
                QVERIFY2(version >= completed.value("S"), qPrintable(context));
                // Saved whole: one version throughout, of the length that version had.
                QCOMPARE(tasks.size(), smallListSize(version));
                for (const TaskItem &task : tasks)
                    QCOMPARE(task.title, tasks.first().title);
                highestSeen = std::max(highestSeen, version);
            } else if (name.startsWith(u'.') && name.contains(".tmp-")) {
                // A writer killed between naming its finished copy and the rename: the copy
                // is complete, and the next write removes it.
                const QString base = name.mid(1, name.indexOf(".tmp-") - 1);
                const bool sound = base == "taskLists.json"
                    ? decoded<QList<TaskList>>(bytes, name).has_value()
                    : decoded<QList<TaskItem>>(bytes, name).has_value();
                if (!sound)
                    return;
                ++completeLeftovers;
            } else {
                QVERIFY2(name.startsWith("app_logs.txt"),
                    qPrintable("unexpected file left behind: " + name));
            }
        }
        // The loop above looks only at files that exist, so a small list that was reported as
        // saved needs its own check for presence.
        QVERIFY(!completed.contains("S") || QFileInfo::exists(documentsPath(smallFile)));

        // Backups hold older states, so they are not compared with the reported versions; they
        // only have to decode.
        for (const QString &name : entries(backupsPath())) {
            QVERIFY2(name.endsWith(".backup"), qPrintable("unexpected backup entry: " + name));
            const QByteArray bytes = readFile(backupsPath() + u'/' + name);
            const bool sound = name.startsWith("taskLists.json_")
                ? decoded<QList<TaskList>>(bytes, name).has_value()
                : decoded<QList<TaskItem>>(bytes, name).has_value();
            if (!sound)
                return;
        }
    }

private Q_SLOTS:
    void killedWriterLeavesSoundFiles()
    {
        seed();
        // The seed is printed so that the same draws can be repeated, though process timing will
        // still differ between runs.
        const quint32 seedValue = QRandomGenerator::global()->generate();
        qInfo("kill moments drawn with seed %u", seedValue);
        QRandomGenerator random(seedValue);
        int killedMidWay = 0;
        for (int round = 0; round < rounds; ++round) {
            QProcess writer;
            writer.setProgram(QStringLiteral(TOVRELA_STORAGE_WRITER));
            // Starting above everything seen keeps versions rising across writers; otherwise a new
            // writer's first reports could be lower than the completed ones. After seeding, the
            // first writer starts at 1.
            writer.setArguments({QString::number(highestSeen + 1)});
            // Standard error goes straight to the test's own output, so the pipe read below
            // carries only standard output.
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start();
            QVERIFY(writer.waitForStarted(10000));

            // Kill after a random number of completed saves plus a random fraction of one.
            const int wanted = int(random.bounded(1, 40));
            int reported = 0;
            QByteArray pending;
            while (reported < wanted && writer.state() == QProcess::Running) {
                if (!writer.waitForReadyRead(10000))
                    break;
                // A read can end in the middle of a line. Of "L0 4\nT1" the first line is taken
                // now, and "T1" waits for the rest.
                pending += writer.readAllStandardOutput();
                const qsizetype end = pending.lastIndexOf('\n');
                if (end >= 0) {
                    takeReports(pending.left(end + 1), reported);
                    pending.remove(0, end + 1);
                }
            }
            // Up to just under 3 ms, so that the kill does not always follow directly on a report.
            QThread::usleep(random.bounded(0, 3000));
            // A writer that ended by itself would make the round test nothing.
            QCOMPARE(writer.state(), QProcess::Running);
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
            // Reports already in the pipe at the kill stand for completed saves, so they must be
            // counted before the files are checked.
            pending += writer.readAllStandardOutput();
            // A line cut off by the kill was never finished, so it reports nothing.
            const qsizetype end = pending.lastIndexOf('\n');
            int afterWait = 0;
            if (end >= 0)
                takeReports(pending.left(end + 1), afterWait);
            killedMidWay += afterWait == 0 ? 1 : 0;

            StoreFile::forgetAll();
            verifyFiles(round);
            // A failed check inside a helper returns from that helper only, so the loop has to ask
            // for the result itself.
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d of %d kills came before the writer reported anything more; %d complete "
              "temporary copies seen",
            killedMidWay, rounds, completeLeftovers);
        // Guards against a run that passes because the writers reported too few different keys.
        QVERIFY(completed.size() >= listCount + trackedTaskCount);

        // The next writes clear away whatever complete copies killed writers left.
        LocalStorage storage;
        // Each of the three store files is saved once with its own content, and afterwards no
        // temporary copy may remain.
        storage.saveTaskLists(storage.loadTaskLists());
        storage.saveTaskItem(storage.loadTaskItems(bigListId()).first());
        storage.saveTaskItems(storage.loadTaskItems(smallListId()), smallListId());
        for (const QString &name : entries(AppPaths::documentsDirectory()))
            QVERIFY2(!name.contains(".tmp-"), qPrintable(name));
    }
};

TOVRELA_TEST_MAIN(tst_LocalStorageCrash)
#include "tst_LocalStorageCrash.moc"
