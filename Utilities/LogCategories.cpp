/*
 * Defines the program's logging categories and the escaping that keeps a text to one log line. The
 * names are more than labels: Logger::handleMessage cuts off the bundle identifier and sorts the
 * rest by its first word, so the first six must match the words of logCategoryText().
 */
#include "Utilities/LogCategories.h"

// String literals join here at compile time; the dot is part of the prefix Logger::handleMessage
// looks for.
#define TOVRELA_CATEGORY_NAME(suffix) TOVRELA_BUNDLE_ID "." suffix

// With no level given, all levels start enabled; QtInfoMsg as third argument keeps debug lines off
// until a logging rule turns them on.
Q_LOGGING_CATEGORY(lcUI, TOVRELA_CATEGORY_NAME("UI"))
Q_LOGGING_CATEGORY(lcNetwork, TOVRELA_CATEGORY_NAME("Network"))
Q_LOGGING_CATEGORY(lcData, TOVRELA_CATEGORY_NAME("Data"))
Q_LOGGING_CATEGORY(lcAuth, TOVRELA_CATEGORY_NAME("Auth"))
Q_LOGGING_CATEGORY(lcSync, TOVRELA_CATEGORY_NAME("Sync"))
Q_LOGGING_CATEGORY(lcGeneral, TOVRELA_CATEGORY_NAME("General"))

Q_LOGGING_CATEGORY(lcUndo, TOVRELA_CATEGORY_NAME("Undo"))
Q_LOGGING_CATEGORY(lcUpdates, TOVRELA_CATEGORY_NAME("UpdateController"))
Q_LOGGING_CATEGORY(lcSecrets, TOVRELA_CATEGORY_NAME("Secrets"), QtInfoMsg)
Q_LOGGING_CATEGORY(lcSymbols, TOVRELA_CATEGORY_NAME("UI.Symbols"))
Q_LOGGING_CATEGORY(lcLinks, TOVRELA_CATEGORY_NAME("UI.Links"))
Q_LOGGING_CATEGORY(lcSystemCalendar, TOVRELA_CATEGORY_NAME("SystemCalendar"))
Q_LOGGING_CATEGORY(lcTaskLists, TOVRELA_CATEGORY_NAME("TaskLists"))
Q_LOGGING_CATEGORY(lcOpenAIService, TOVRELA_CATEGORY_NAME("OpenAIService"), QtInfoMsg)
Q_LOGGING_CATEGORY(lcRateLimiter, TOVRELA_CATEGORY_NAME("RateLimiter"), QtInfoMsg)
Q_LOGGING_CATEGORY(lcAPIRateLimitManager, TOVRELA_CATEGORY_NAME("APIRateLimitManager"), QtInfoMsg)
Q_LOGGING_CATEGORY(lcCrashReporting, TOVRELA_CATEGORY_NAME("CrashReporting"))

Q_LOGGING_CATEGORY(lcDetail, TOVRELA_CATEGORY_NAME("Detail"), QtInfoMsg)
Q_LOGGING_CATEGORY(lcCalendarDetail, TOVRELA_CATEGORY_NAME("Calendar.Detail"), QtInfoMsg)

#undef TOVRELA_CATEGORY_NAME

QString logSafeText(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Controls, line and paragraph separators, and format characters such as the bidi
        // overrides, which can make a line read differently from what it holds.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            safe += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            safe += c;
    }
    return safe;
}
