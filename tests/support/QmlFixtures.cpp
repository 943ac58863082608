/*
 * Lets QML tests set up the state their views show. The make methods return view models that
 * belong to the fixtures object, while the others change stored files or shared state such as the
 * undo history, storage status and clock. That shared state is not tied to the fixtures object, so
 * a test has to call the matching reset method to leave nothing behind for the next.
 */
#include "tests/support/QmlFixtures.h"

#include "Features/IdealWeek/IdealWeekViewModel.h"
#include "Services/AppUndoManager.h"
#include "Services/LocalStorage.h"
#include "Services/PendingLocalEventStore.h"
#include "Services/Persistence/StorageStatus.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "tests/support/GatedAppViewModels.h"

#include <QFile>
#include <QJSEngine>

namespace {
// Kept until the fixtures go, so a window that still shows one never sees it vanish.
template<typename T>
T *keptBy(QObject *owner, T *object)
{
    // An object without a parent that an invokable method returns to QML would pass to the
    // JavaScript engine, which could then collect it. The parent and the explicit ownership both
    // prevent that.
    object->setParent(owner);
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

// The program keeps unsynced local events in its data folder, which every test of the run
// shares: each app made here starts without those an earlier test made.
void forgetLocalEvents()
{
    QFile::remove(
        AppPaths::applicationSupportDirectory() + u'/' + PendingLocalEventStore::fileName());
}
} // namespace

AppViewModels *QmlFixtures::makeAppViewModels()
{
    // Done before the construction, so the new app does not find events left by an earlier one.
    forgetLocalEvents();
    return keptBy(this, new AppViewModels());
}

AppViewModels *QmlFixtures::makeGatedAppViewModels()
{
    forgetLocalEvents();
    return keptBy(this, new GatedAppViewModels());
}

void QmlFixtures::storeTaskLists(const QVariantList &lists)
{
    QList<TaskList> stored;
    for (const QVariant &entry : lists) {
        const QVariantMap map = entry.toMap();
        // The size before the append serves as the sort order: 0 for the first list, 1 for the
        // second. A map without "name" gives an empty name.
        stored.append(TaskList::create(map.value(QStringLiteral("name")).toString(), std::nullopt,
            std::nullopt, map.value(QStringLiteral("color")).toString(), stored.size(),
            std::nullopt, std::nullopt, true));
    }
    LocalStorage().saveTaskLists(stored);
}

IdealWeekViewModel *QmlFixtures::makeIdealWeekViewModel()
{
    return keptBy(this, new IdealWeekViewModel());
}

void QmlFixtures::registerUndoAction(const QString &name)
{
    // A coroutine that finishes without doing anything; it serves as both callbacks of the action.
    const UndoableAction::Callback nothing = []() -> QCoro::Task<void> {
        co_return;
    };
    AppUndoManager::shared().registerAction(UndoableAction(name, nothing, nothing));
}

void QmlFixtures::resetUndoHistory()
{
    AppUndoManager::shared().resetForTesting();
}

void QmlFixtures::reportFailedSave(const QString &what, const QString &why, bool retrySucceeds)
{
    // Nothing is saved here: the last argument only returns the result the test chose.
    StorageStatus::shared().reportSaveFailed(QStringLiteral("/fixture/") + what, what, why,
        [retrySucceeds] { return retrySucceeds; });
}

void QmlFixtures::reportStorageNotice(const QString &text)
{
    StorageStatus::shared().reportNotice(QStringLiteral("/fixture/notice"), text);
}

void QmlFixtures::resetStorageStatus()
{
    StorageStatus::shared().reset();
}

void QmlFixtures::setManualClock()
{
    // This is 2027-01-15T08:00:00Z.
    Clock::setManual(Date::fromTimeIntervalSince1970(1'800'000'000));
}

void QmlFixtures::advanceClock(double seconds)
{
    Clock::advance(seconds);
}

void QmlFixtures::resetClock()
{
    Clock::reset();
}
