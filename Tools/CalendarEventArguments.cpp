/*
 * Turns the JSON text of one tool call into checked event arguments, or into a reason for refusing
 * it. parse() checks the text as a whole, then takes the members in a fixed order, pulling each
 * out with stringMember() and passing it to the check for that member. The first check that fails
 * throws a Refusal, which parse() catches and hands on as the reason, so the helpers report no
 * errors through their results. parsedText() goes the other way and writes the understood values
 * as JSON.
 */
#include "Tools/CalendarEventArguments.h"

#include "Models/JSONCoding.h"
#include "Utilities/WallClockTime.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace {

// Must not leave parse(), so the helpers that throw it may only be called inside its outer try
// block.
struct Refusal
{
    QString reason;
};

QString quoted(std::string_view name)
{
    return u'"' + QString::fromUtf8(name.data(), qsizetype(name.size())) + u'"';
}

// A member that must be a string; nothing when it is absent and optional (null counts as
// absent only for the optional members, whose schema type allows it).
std::optional<QString> stringMember(
    const boost::json::object &object, std::string_view name, bool required)
{
    // With required set this either returns a text or throws, which is why parse() may dereference
    // the result without testing it.
    const auto it = object.find(name);
    // A null in a required member falls through to the string check and is refused there as the
    // wrong type.
    if (it == object.end() || (!required && it->value().is_null())) {
        if (required)
            throw Refusal {QStringLiteral("missing required argument ") + quoted(name)};
        return std::nullopt;
    }
    const boost::json::string *text = it->value().if_string();
    if (!text) {
        throw Refusal {QStringLiteral("argument ") + quoted(name)
            + (required ? QStringLiteral(" must be a string")
                        : QStringLiteral(" must be a string or null"))};
    }
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

bool hasControlCharacters(const QString &text, bool allowLineBreaks)
{
    for (const QChar c : text) {
        // Tab, line feed and carriage return are control characters too, so they have to be let
        // through before the category is tested.
        if (allowLineBreaks && (c == u'\n' || c == u'\t' || c == u'\r'))
            continue;
        // The line and paragraph separators have Unicode categories of their own and would slip
        // past a test for control characters alone.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

QString checkedTitle(const QString &raw)
{
    // Trimming comes first, so a title of blanks counts as empty, and outer white space neither
    // uses up the limit nor makes the title multi-line.
    const QString title = raw.trimmed();
    if (title.isEmpty())
        throw Refusal {QStringLiteral("argument \"title\" must not be empty")};
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    if (title.size() > CalendarEventArguments::maxTitleLength) {
        throw Refusal {QStringLiteral("argument \"title\" is longer than %1 characters")
                .arg(CalendarEventArguments::maxTitleLength)};
    }
    if (hasControlCharacters(title, false))
        throw Refusal {QStringLiteral("argument \"title\" must be a single line of text")};
    return title;
}

Date checkedStart(const QString &text, const QTimeZone &zone)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        throw Refusal {QStringLiteral(
            "argument \"startTime\" must have the form YYYY-MM-DDTHH:MM:SS without a time zone")};
    }
    // The pattern has limited these groups to two or four ASCII digits, so toInt() cannot fail or
    // overflow.
    const int year = match.captured(1).toInt();
    const QDate date(year, match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
        match.captured(6).toInt());
    // The pattern checks only the shape: "2025-02-30T10:00:00" matches it and is refused here,
    // while an hour of 24 is refused by the time check below.
    if (!date.isValid())
        throw Refusal {QStringLiteral("argument \"startTime\" is not a calendar date")};
    if (!time.isValid())
        throw Refusal {QStringLiteral("argument \"startTime\" is not a time of day")};
    // Both end years are themselves accepted.
    if (year < CalendarEventArguments::earliestYear || year > CalendarEventArguments::latestYear) {
        throw Refusal {QStringLiteral("argument \"startTime\" must lie between the years %1 and %2")
                .arg(CalendarEventArguments::earliestYear)
                .arg(CalendarEventArguments::latestYear)};
    }
    // As calendar programs read such times: one a daylight-saving change skips is an hour
    // later, one it repeats is its first instant.
    const QDateTime local = wallClockTime(date, time, zone);
    if (!local.isValid()) {
        throw Refusal {
            QStringLiteral("argument \"startTime\" does not exist in the local time zone")};
    }
    return Date::fromDateTime(local);
}

// Gives the length in minutes: "2:15" becomes 2 * 60 + 15 = 135. The pattern lets hours run up to
// 99, so the upper limit is tested on the total: "24:00" gives 1440 and passes, "24:01" gives 1441
// and is refused.
int checkedDuration(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw Refusal {QStringLiteral("argument \"duration\" must have the form H:MM")};
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    if (minutes > 59)
        throw Refusal {QStringLiteral("argument \"duration\" must have minutes from 00 to 59")};
    const int total = hours * 60 + minutes;
    if (total == 0)
        throw Refusal {QStringLiteral("argument \"duration\" must be longer than zero")};
    if (total > CalendarEventArguments::maxDurationMinutes)
        throw Refusal {QStringLiteral("argument \"duration\" must be at most 24:00")};
    return total;
}

QString checkedColor(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch())
        throw Refusal {QStringLiteral("argument \"color\" must have the form #RRGGBB")};
    return text;
}

// Unlike the title, the description is neither trimmed nor required to have content; an empty text
// is kept as an empty description.
QString checkedDescription(const QString &text)
{
    if (text.size() > CalendarEventArguments::maxDescriptionLength) {
        throw Refusal {QStringLiteral("argument \"description\" is longer than %1 characters")
                .arg(CalendarEventArguments::maxDescriptionLength)};
    }
    if (hasControlCharacters(text, true))
        throw Refusal {QStringLiteral("argument \"description\" contains control characters")};
    return text;
}

} // namespace

std::optional<CalendarEventArguments> CalendarEventArguments::parse(
    const QString &argumentsJSON, const QTimeZone &zone, QString *reason)
{
    try {
        // Measured before parsing, so an oversized text is never handed to the JSON parser.
        if (argumentsJSON.size() > maxArgumentsLength) {
            throw Refusal {
                QStringLiteral("the arguments are longer than %1 characters").arg(maxArgumentsLength)};
        }
        boost::json::value value;
        try {
            value = parseJson(argumentsJSON.toUtf8());
        } catch (const DecodingError &) {
            // Thrown from inside the inner handler, this still reaches the outer catch, so the
            // caller sees one kind of failure.
            throw Refusal {QStringLiteral("the arguments are not valid JSON")};
        }
        const boost::json::object *object = value.if_object();
        if (!object)
            throw Refusal {QStringLiteral("the arguments must be a JSON object")};

        // The order of these checks decides which reason is given when several members are wrong:
        // if title and duration are both missing, only the title is reported. Members with other
        // names are ignored.
        CalendarEventArguments arguments;
        arguments.title = checkedTitle(*stringMember(*object, "title", true));
        arguments.startTimeText = *stringMember(*object, "startTime", true);
        arguments.startTime = checkedStart(arguments.startTimeText, zone);
        arguments.durationMinutes = checkedDuration(*stringMember(*object, "duration", true));
        if (const auto color = stringMember(*object, "color", false))
            arguments.color = checkedColor(*color);
        if (const auto description = stringMember(*object, "description", false))
            arguments.description = checkedDescription(*description);
        return arguments;
    } catch (const Refusal &refusal) {
        // The reason is optional for the caller and is written only on refusal; on success the
        // string keeps its old content.
        if (reason)
            *reason = refusal.reason;
        return std::nullopt;
    }
}

QString CalendarEventArguments::parsedText() const
{
    boost::json::object object;
    const auto text = [](const QString &value) {
        // The bytes need a name here because the view points into them until the JSON string has
        // made its copy.
        const QByteArray utf8 = value.toUtf8();
        return boost::json::string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    };
    object["title"] = text(title);
    // Written in UTC, unlike startTimeText: 14:00 in a zone two hours ahead of UTC appears as
    // 12:00 with a "Z".
    object["startTime"] = text(startTime.toDateTime().toOffsetFromUtc(0).toString(Qt::ISODate));
    object["durationMinutes"] = durationMinutes;
    if (color)
        object["color"] = text(*color);
    if (description)
        object["description"] = text(*description);
    return QString::fromUtf8(serializeJson(object, OutputFormatting::compact));
}
