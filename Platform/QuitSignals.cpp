/*
 * Carries a signal into the event loop through a pipe, so that logging and quitting run as
 * ordinary code. The pipe is global because a signal handler gets no object to work with.
 */
#include "Platform/QuitSignals.h"

#include "Utilities/LogCategories.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int s_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP};

void onSignal(int signal)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t wrote = ::write(s_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    // Non-blocking at both ends: a full pipe cannot hold up the handler, and the draining loop
    // ends once it is empty.
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcGeneral) << "No handler for the end of the session:" << strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char received = 0;
        while (::read(s_pipe[0], &received, 1) > 0) { }
        qCInfo(lcGeneral).noquote() << "Quitting:" << strsignal(received);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // Default handling returns before the pipe closes, so later signals do not write to a closed
    // descriptor.
    for (const int signal : kSignals)
        ::signal(signal, SIG_DFL);
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}
