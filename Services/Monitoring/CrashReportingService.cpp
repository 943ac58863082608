/*
 * Hands parent to QObject, which deletes this object along with it.
 */
#include "Services/Monitoring/CrashReportingService.h"

CrashReportingService::CrashReportingService(QObject *parent)
    : QObject(parent)
{ }
