#pragma once

// The resident memory of a process, in MB, as the kernel reports it ("VmRSS"): this one's, or
// that of a process the benchmark started.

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

} // namespace BenchMemory
