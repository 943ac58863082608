#pragma once

// The memory of a process, in MB, as the kernel reports it: this one's, or that of a process
// the benchmark started.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace BenchMemory {

inline double residentMegabytes(const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The process's proportional share of the memory it maps ("Pss" of smaps_rollup): pages shared
// with other processes, the libraries' above all, count by the share of them it has.
inline double proportionalMegabytes(const QString &process = QStringLiteral("self"))
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(process));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace BenchMemory
