#pragma once

#include <QObject>

// Reserved for crash reporting; it has no operations yet and nothing creates it.
class CrashReportingService : public QObject
{
    Q_OBJECT

public:
    explicit CrashReportingService(QObject *parent = nullptr);
};
