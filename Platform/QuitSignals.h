#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a logout, a shutdown, `kill`) end the program through
// QCoreApplication::quit, as File > Quit does, so its way out runs and every change kept
// unsaved is written once more instead of dying with the process. The handler only writes a
// byte into a pipe; the event loop does the rest. One per process, on the main thread.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

private:
    QSocketNotifier *m_notifier = nullptr;
};
