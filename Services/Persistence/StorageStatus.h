#pragma once

#include "Utilities/Clock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// What the stores have to tell the user about their files, for the window's banner: saves that
// failed (what and why; the change is kept in memory and saved again), and files or records
// that could not be read (where the original was kept). Independent of any view model: the
// stores report here, the window shows it.
//
// A failed save stays listed until it succeeds, through the next save of the same file or the
// retry this object runs every retryInterval seconds. Main thread only.
class StorageStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList messages READ messages NOTIFY changed)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY changed)
    Q_PROPERTY(bool hasNotices READ hasNotices NOTIFY changed)

public:
    static constexpr double retryInterval = 10.0;

    static StorageStatus &shared();
    explicit StorageStatus(QObject *parent = nullptr);

    // Answers true once the change is on disk.
    using Retry = std::function<bool()>;

    // A save of key (a file's path) failed: `what` names the data ("task lists"), `why` says
    // what the system answered. retry writes the kept change again.
    void reportSaveFailed(const QString &key, const QString &what, const QString &why, Retry retry);
    // A save of key succeeded: its failure, if any, is over.
    void reportSaved(const QString &key);
    // Something the user should know about a file that was read (records that did not decode,
    // a file moved aside). One notice per key; a new one replaces it, an empty one removes it.
    void reportNotice(const QString &key, const QString &text);
    // A write in key's place failed for a cause outside the program (no space, no rights) and
    // nothing is kept to retry. The notice stays until a save of key, or of any other file in
    // the same folder, works again: that save shows the cause is gone. key is a file, or a
    // folder for the files inside it.
    void reportWriteProblem(const QString &key, const QString &text);

    QStringList messages() const;
    bool hasUnsavedChanges() const { return !m_failures.isEmpty(); }
    bool hasNotices() const { return !m_notices.isEmpty(); }

    // Writes every kept change again now. True when nothing is left unsaved.
    Q_INVOKABLE bool retryNow();
    Q_INVOKABLE void dismissNotices();

    // Forgets everything; for tests.
    void reset();

Q_SIGNALS:
    void changed();

private:
    struct Failure
    {
        QString key;
        QString what;
        QString why;
        Retry retry;
    };
    struct Notice
    {
        QString key;
        QString text;
        // Set for write problems: the folder whose next working save ends the notice.
        QString endsWithSaveIn;
    };

    void setNotice(const QString &key, const QString &text, const QString &endsWithSaveIn);

    void updateTimer();

    QList<Failure> m_failures;
    QList<Notice> m_notices;
    ClockTimer m_retryTimer;
    bool m_retrying = false;
};
