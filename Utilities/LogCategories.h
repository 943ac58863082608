#pragma once

#include <QLoggingCategory>
#include <QString>

// Every logging category of the program, declared here once and named under the bundle
// identifier. The six the Logger writes to carry the category words of the file log.
Q_DECLARE_LOGGING_CATEGORY(lcUI)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcGeneral)

// The areas that report on their own.
Q_DECLARE_LOGGING_CATEGORY(lcUndo)
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)
Q_DECLARE_LOGGING_CATEGORY(lcSecrets)
Q_DECLARE_LOGGING_CATEGORY(lcSymbols)
Q_DECLARE_LOGGING_CATEGORY(lcLinks)
Q_DECLARE_LOGGING_CATEGORY(lcSystemCalendar)
Q_DECLARE_LOGGING_CATEGORY(lcTaskLists)
Q_DECLARE_LOGGING_CATEGORY(lcOpenAIService)
Q_DECLARE_LOGGING_CATEGORY(lcRateLimiter)
Q_DECLARE_LOGGING_CATEGORY(lcAPIRateLimitManager)
Q_DECLARE_LOGGING_CATEGORY(lcCrashReporting)

// Personal detail (event, task and list titles, e-mail addresses) never goes to the ordinary
// console lines; where it helps to find a fault it goes here, off unless enabled with
// QT_LOGGING_RULES="com.Halvern.Tovrela.Detail.debug=true". It reaches the terminal only, never
// the file log.
Q_DECLARE_LOGGING_CATEGORY(lcDetail)
// The calendar screen's own detail: titles and calendar ids (often e-mail addresses).
Q_DECLARE_LOGGING_CATEGORY(lcCalendarDetail)

// A user's text made safe for one log line: control characters (line breaks included) are
// written as escapes, so no text can forge or split a line.
QString logSafeText(const QString &text);
