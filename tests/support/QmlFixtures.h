#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

class AppViewModels;
class IdealWeekViewModel;
Q_MOC_INCLUDE("Features/IdealWeek/IdealWeekViewModel.h")

// What Qt Quick tests build their views with: composition roots (real or with gated preload
// steps), the app-wide undo history, the storage status and the manual clock.
class QmlFixtures : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Owned by the fixtures; their preload starts on the next turn of the event loop.
    Q_INVOKABLE AppViewModels *makeAppViewModels();
    Q_INVOKABLE AppViewModels *makeGatedAppViewModels();

    // Registers an action that changes nothing under that name.
    Q_INVOKABLE void registerUndoAction(const QString &name);
    Q_INVOKABLE void resetUndoHistory();

    // A save of `what` that failed with `why`; its retry succeeds when retrySucceeds.
    Q_INVOKABLE void reportFailedSave(const QString &what, const QString &why, bool retrySucceeds);
    Q_INVOKABLE void reportStorageNotice(const QString &text);
    Q_INVOKABLE void resetStorageStatus();
    // Replaces the stored task lists with new ones made from maps of "name" and "color".
    Q_INVOKABLE void storeTaskLists(const QVariantList &lists);
    Q_INVOKABLE IdealWeekViewModel *makeIdealWeekViewModel();

    Q_INVOKABLE void setManualClock();
    Q_INVOKABLE void advanceClock(double seconds);
    Q_INVOKABLE void resetClock();
};
