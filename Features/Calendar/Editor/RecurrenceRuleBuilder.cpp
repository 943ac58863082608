/*
 * Converts between the Repeat tab's controls and RRULE text. build writes the parts in a fixed
 * order, while custom text is checked by validationError and passed on. read goes the other way,
 * then calls build on what it found and compares the two rules as normalised maps from partsOf; on
 * any difference it falls back to Custom. A part that build learns to write must therefore be
 * learnt by read too, or such rules will open as Custom.
 */
#include "Features/Calendar/Editor/RecurrenceRuleBuilder.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <libical/ical.h>

#include <algorithm>

namespace {

// The position is the weekday number used by the controls, 0 for Sunday. build looks codes up by
// number and read finds the number by code, so the order must not change.
const QStringList weekdayCodes{QStringLiteral("SU"), QStringLiteral("MO"), QStringLiteral("TU"),
    QStringLiteral("WE"), QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA")};

// Empty for custom, which build deals with before it gets here.
QString frequency(RecurrenceType type)
{
    switch (type) {
    case RecurrenceType::daily: return QStringLiteral("DAILY");
    case RecurrenceType::weekly: return QStringLiteral("WEEKLY");
    case RecurrenceType::monthly: return QStringLiteral("MONTHLY");
    case RecurrenceType::yearly: return QStringLiteral("YEARLY");
    case RecurrenceType::custom: break;
    }
    return QString();
}

// The value of the property: a typed "RRULE:" is dropped, surrounding blanks too.
QString ruleBody(const QString &text)
{
    QString body = text.trimmed();
    if (body.startsWith(QStringLiteral("RRULE:"), Qt::CaseInsensitive))
        body = body.mid(6).trimmed();
    return body;
}

QDateTime inZone(Date date, const QTimeZone &zone)
{
    return date.toDateTime().toTimeZone(zone);
}

// 0 = Sunday, as the chips count.
int weekdayIndex(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0 and leaves the
    // other days as they are.
    return date.dayOfWeek() % 7;
}

QString untilText(const QDate &endDate, bool isAllDay, const QTimeZone &zone)
{
    if (isAllDay)
        return endDate.toString(QStringLiteral("yyyyMMdd"));
    // The last second of the chosen day in the event's zone, so an occurrence late that day still
    // counts. In a zone two hours ahead of UTC, the end of the 10th is written as the 10th at
    // T215959Z.
    const QDateTime lastMoment(endDate, QTime(23, 59, 59), zone);
    return lastMoment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// A rule's parts by name, in a form that compares equal whatever their order: names and
// values upper-case, list values sorted, an INTERVAL of 1 (the default) left out. Nothing for
// a text that is not a list of distinct parts.
std::optional<QMap<QString, QString>> partsOf(const QString &body)
{
    QMap<QString, QString> parts;
    for (const QString &part : body.toUpper().split(QLatin1Char(';'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // Refuses a part without "=" or without a name. An empty part counts too, so blank text or
        // a trailing semicolon gives no map.
        if (equals <= 0)
            return std::nullopt;
        const QString name = part.left(equals).trimmed();
        QStringList values = part.mid(equals + 1).trimmed().split(QLatin1Char(','));
        // "WE,MO" and "MO,WE" mean the same days, so both become "MO,WE".
        std::sort(values.begin(), values.end());
        // A second part of the same name would overwrite the first in the map and the difference
        // would be lost, so the whole text is refused.
        if (parts.contains(name))
            return std::nullopt;
        parts.insert(name, values.join(QLatin1Char(',')));
    }
    if (parts.value(QStringLiteral("INTERVAL")) == QStringLiteral("1"))
        parts.remove(QStringLiteral("INTERVAL"));
    return parts;
}

} // namespace

RecurrenceRuleBuilder::Result RecurrenceRuleBuilder::build(
    const Controls &controls, Date start, bool isAllDay, const QTimeZone &zone)
{
    // As it stands, with no rule and no error, this is the valid answer "does not repeat".
    Result result;
    if (controls.type == RecurrenceType::custom) {
        const QString body = ruleBody(controls.customRule);
        if (body.isEmpty())
            return result;
        result.error = validationError(body);
        if (result.ok())
            result.rule = body;
        return result;
    }
    // Only the built-in types use the interval field; custom text has returned by now.
    if (controls.interval < 1) {
        result.error = QStringLiteral("Repeat every must be at least 1.");
        return result;
    }
    QStringList parts{QStringLiteral("FREQ=") + frequency(controls.type)};
    if (controls.interval >= 2)
        parts.append(QStringLiteral("INTERVAL=%1").arg(controls.interval));
    if (controls.type == RecurrenceType::weekly && !controls.weekdays.isEmpty()) {
        // A QSet has no fixed order, so the days are sorted to give the same text each time: {3,
        // 1} becomes "BYDAY=MO,WE". Numbers outside 0 to 6 are dropped, and if none remain the
        // rule is plain weekly.
        QList<int> days = controls.weekdays.values();
        std::sort(days.begin(), days.end());
        QStringList codes;
        for (int day : days) {
            if (day >= 0 && day < 7)
                codes.append(weekdayCodes[day]);
        }
        if (!codes.isEmpty())
            parts.append(QStringLiteral("BYDAY=") + codes.join(QLatin1Char(',')));
    }
    // The day must be taken in the event's zone: 23:30 UTC on the 7th is already the 8th two hours
    // further east, which changes the weekday, its ordinal and the earliest end date.
    const QDate startDay = inZone(start, zone).date();
    if (controls.type == RecurrenceType::monthly
        && controls.monthlyType == MonthlyRecurrenceType::sameWeekday) {
        // Which one of its weekday in the month the start is: days 1 to 7 give 1, 8 to 14 give 2.
        // The 15th gives 14 / 7 + 1 = 3, so a Tuesday there is written "BYDAY=3TU".
        const int ordinal = (startDay.day() - 1) / 7 + 1;
        parts.append(QStringLiteral("BYDAY=%1%2").arg(ordinal).arg(weekdayCodes[weekdayIndex(startDay)]));
    }
    switch (controls.endType) {
    case RecurrenceEndType::never: break;
    // The start's own day is accepted as the end. For a timed event the last second of that day
    // must also be later than the start, so a 09:00 start passes and a 23:59:59 start does not.
    case RecurrenceEndType::onDate:
        if (!controls.endDate.isValid() || controls.endDate < startDay
            || (!isAllDay && QDateTime(controls.endDate, QTime(23, 59, 59), zone) <= inZone(start, zone))) {
            result.error = QStringLiteral("The end date must be after the event's start.");
            return result;
        }
        parts.append(QStringLiteral("UNTIL=") + untilText(controls.endDate, isAllDay, zone));
        break;
    case RecurrenceEndType::afterOccurrences:
        if (controls.count < 1) {
            result.error = QStringLiteral("The number of occurrences must be at least 1.");
            return result;
        }
        parts.append(QStringLiteral("COUNT=%1").arg(controls.count));
        break;
    }
    // For example "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=5". On the error returns above the
    // rule stays unset.
    result.rule = parts.join(QLatin1Char(';'));
    return result;
}

RecurrenceRuleBuilder::Controls RecurrenceRuleBuilder::read(
    const QString &rule, Date start, bool isAllDay, const QTimeZone &zone)
{
    // The fallback for every early return below. It keeps the text exactly as given, with any
    // "RRULE:" and the original letter case.
    Controls custom;
    custom.type = RecurrenceType::custom;
    custom.customRule = rule;

    const QString body = ruleBody(rule);
    const std::optional<QMap<QString, QString>> parts = partsOf(body);
    if (!parts)
        return custom;
    Controls controls;
    bool sawFrequency = false;
    QString byDay;
    // The map runs in name order, so BYDAY arrives before FREQ. Its value is only stored here and
    // is interpreted after the loop, once the type is known.
    for (auto part = parts->cbegin(); part != parts->cend(); ++part) {
        const QString &name = part.key();
        const QString &value = part.value();
        bool number = false;
        if (name == QStringLiteral("FREQ")) {
            const std::optional<RecurrenceType> type = value == QStringLiteral("DAILY")
                ? RecurrenceType::daily
                : value == QStringLiteral("WEEKLY")  ? std::optional(RecurrenceType::weekly)
                : value == QStringLiteral("MONTHLY") ? std::optional(RecurrenceType::monthly)
                : value == QStringLiteral("YEARLY")  ? std::optional(RecurrenceType::yearly)
                                                     : std::nullopt;
            if (!type)
                return custom;
            controls.type = *type;
            sawFrequency = true;
        } else if (name == QStringLiteral("INTERVAL")) {
            // Only the number format is checked here. A zero is refused later, when build returns
            // an error for it.
            controls.interval = value.toInt(&number);
            if (!number)
                return custom;
        } else if (name == QStringLiteral("COUNT")) {
            controls.count = value.toInt(&number);
            controls.endType = RecurrenceEndType::afterOccurrences;
            if (!number)
                return custom;
        } else if (name == QStringLiteral("UNTIL")) {
            const QDateTime utc = QDateTime::fromString(value, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
            // Eight characters are a plain date, the form used for all-day events. Anything else
            // must match the UTC form, or the end date stays invalid and the rule opens as Custom.
            if (value.size() == 8) {
                controls.endDate = QDate::fromString(value, QStringLiteral("yyyyMMdd"));
            } else if (utc.isValid()) {
                QDateTime asUtc = utc;
                // The quoted Z is matched as plain text and sets no zone, so the parsed clock time
                // is first labelled as UTC. Then T215959Z on the 10th becomes 23:59:59 on the 10th
                // in a zone two hours ahead.
                asUtc.setTimeZone(QTimeZone::utc());
                controls.endDate = asUtc.toTimeZone(zone).date();
            }
            if (!controls.endDate.isValid())
                return custom;
            controls.endType = RecurrenceEndType::onDate;
        } else if (name == QStringLiteral("BYDAY")) {
            byDay = value;
        } else {
            // The controls have no place for other parts, such as BYMONTHDAY or WKST.
            return custom;
        }
    }
    if (!sawFrequency)
        return custom;
    if (!byDay.isEmpty()) {
        if (controls.type == RecurrenceType::weekly) {
            for (const QString &code : byDay.split(QLatin1Char(','))) {
                // A code with an ordinal, such as "1MO", is not in the list and sends the rule to
                // Custom.
                const qsizetype index = weekdayCodes.indexOf(code);
                if (index < 0)
                    return custom;
                controls.weekdays.insert(int(index));
            }
        } else if (controls.type == RecurrenceType::monthly) {
            // The value itself is not examined here. build derives the ordinal and weekday from
            // the start, and the comparison below decides: "2TU" is kept only when the event
            // starts on a second Tuesday.
            controls.monthlyType = MonthlyRecurrenceType::sameWeekday;
        } else {
            return custom;
        }
    }
    // The controls hold the rule only when they give the same parts back (a COUNT together
    // with an UNTIL, an UNTIL at another time of day, a weekday ordinal of another day: no).
    const Result again = build(controls, start, isAllDay, zone);
    if (!again.ok() || !again.rule || partsOf(*again.rule) != parts)
        return custom;
    return controls;
}

QString RecurrenceRuleBuilder::validationError(const QString &rule)
{
    const QString body = ruleBody(rule);
    static const QString message = QStringLiteral("This is not a recurrence rule: ");
    // FREQ may stand in any position but must be in upper case. The leading semicolon stops a
    // longer name that ends in FREQ from matching.
    if (body.isEmpty()
        || (!body.startsWith(QStringLiteral("FREQ=")) && !body.contains(QStringLiteral(";FREQ="))))
        return message + rule;
    // A zero count or interval would repeat forever or never; libical refuses or ignores it.
    static const QRegularExpression zeroCount(
        QStringLiteral("(^|;)(COUNT|INTERVAL)=[-+]?0*(;|$)"));
    // Matches an empty value, "0" and "-00", but not "10", because nothing but zeros may follow
    // the optional sign.
    if (zeroCount.match(body).hasMatch())
        return QStringLiteral("Count and interval must be at least 1.");
    const QByteArray text = body.toUtf8();
    // libical keeps its error code between calls. Clearing it first keeps an older error from
    // failing this rule, and clearing it afterwards keeps this failure from reaching the next
    // caller.
    icalerror_clear_errno();
    const icalrecurrencetype parsed = icalrecurrencetype_from_string(text.constData());
    const bool failed = parsed.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR;
    icalerror_clear_errno();
    if (failed)
        return message + rule;
    // Negative numbers such as "-2" pass the pattern above, so the parsed values are checked as
    // well.
    if (parsed.interval < 1 || parsed.count < 0)
        return QStringLiteral("Count and interval must be at least 1.");
    return QString();
}

QString RecurrenceRuleBuilder::intervalLabel(RecurrenceType type, int count)
{
    // Zero takes the plural, like every number other than 1.
    const bool one = count == 1;
    switch (type) {
    case RecurrenceType::daily: return one ? QStringLiteral("day") : QStringLiteral("days");
    case RecurrenceType::weekly: return one ? QStringLiteral("week") : QStringLiteral("weeks");
    case RecurrenceType::monthly: return one ? QStringLiteral("month") : QStringLiteral("months");
    case RecurrenceType::yearly: return one ? QStringLiteral("year") : QStringLiteral("years");
    case RecurrenceType::custom: break;
    }
    return QString();
}

QString RecurrenceRuleBuilder::rawValue(RecurrenceType type)
{
    switch (type) {
    case RecurrenceType::daily: return QStringLiteral("daily");
    case RecurrenceType::weekly: return QStringLiteral("weekly");
    case RecurrenceType::monthly: return QStringLiteral("monthly");
    case RecurrenceType::yearly: return QStringLiteral("yearly");
    case RecurrenceType::custom: break;
    }
    return QStringLiteral("custom");
}

std::optional<RecurrenceType> RecurrenceRuleBuilder::recurrenceTypeFromRawValue(const QString &raw)
{
    // Searches through rawValue, so the two directions cannot drift apart. The match is exact,
    // including letter case; a new type must be added to this list to be found.
    for (RecurrenceType type : {RecurrenceType::daily, RecurrenceType::weekly,
             RecurrenceType::monthly, RecurrenceType::yearly, RecurrenceType::custom}) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}
