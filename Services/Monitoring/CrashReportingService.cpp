#include "Services/Monitoring/CrashReportingService.h"

CrashReportingService::CrashReportingService(QObject *parent)
    : QObject(parent), m_logger(TOVRELA_BUNDLE_ID ".CrashReporting")
{ }
