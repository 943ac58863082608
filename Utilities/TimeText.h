#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// Times of day as the user reads them on screen: the locale's short form, never with
// seconds. Some locales' short form carries seconds (the C locale, the one a session without
// LANG gets, has "HH:mm:ss"), which no clock face or event block should show.
class TimeText
{
public:
    // The locale's short time format with its seconds (and fractions of them) taken out,
    // together with the separator or unit that belonged to them: "HH:mm:ss" -> "HH:mm",
    // "h:mm:ss AP" -> "h:mm AP", "H時mm分ss秒" -> "H時mm分".
    static QString shortTimeFormat(const QLocale &locale = QLocale());
    // The same for the locale's short date-and-time format.
    static QString shortDateTimeFormat(const QLocale &locale = QLocale());
    // Any Qt time format without its seconds; quoted text is left as it is.
    static QString withoutSeconds(const QString &format);

    static QString shortTime(const QTime &time, const QLocale &locale = QLocale());
    static QString shortDateTime(const QDateTime &dateTime, const QLocale &locale = QLocale());
};
