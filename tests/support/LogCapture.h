#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Collects the log messages of one logging category while it lives (one capture at a time).
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString text;
    };

    explicit LogCapture(const QString &category);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> lines() const;
    QStringList texts() const;
    void clear();
};
