/*
 * Converts values to and from JSON by two routes: a Boost.JSON tree, built by the encode functions
 * and printed by serializeJson, and UTF-8 text that JsonTextWriter produces directly as calls
 * arrive. Reading turns the bytes into a tree through a parser handler that converts doubles
 * itself, and the decode functions then take typed values out of that tree. Failures leave as
 * exceptions, and a DecodingError can gather the keys and indexes that lead to the bad value. The
 * CodingContext picks the date form and supplies the storage for new tree nodes. A JsonTextWriter
 * needs balanced begin and end calls, and take() comes last.
 */
#include "Models/JSONCoding.h"

#include <QStringEncoder>

#include <QTimeZone>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/detail/format.hpp>

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace json = boost::json;

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

QString DecodingError::description() const
{
    if (m_path.isEmpty())
        return m_message;
    QString path;
    for (const QString &component : m_path) {
        // Index components such as "[3]" attach to the key before them without a dot, so the path
        // "tasks", "[3]", "title" reads "tasks[3].title".
        if (!path.isEmpty() && !component.startsWith(u'['))
            path += u'.';
        path += component;
    }
    return path + QStringLiteral(": ") + m_message;
}

const char *DecodingError::what() const noexcept
{
    // The bytes are kept in a member because the returned pointer must outlive this call; it stays
    // valid until what() runs again or the exception is destroyed.
    m_what = description().toUtf8();
    return m_what.constData();
}

void DecodingError::prependKey(std::string_view key)
{
    // Added at the front, so the innermost level has to report first and each enclosing level
    // after it; the finished path then reads from the outside in.
    m_path.prepend(QString::fromUtf8(key.data(), qsizetype(key.size())));
}

void DecodingError::prependIndex(std::size_t index)
{
    // The opening bracket is what description() looks for when it decides whether to put a dot
    // before a component.
    m_path.prepend(QStringLiteral("[%1]").arg(index));
}

const char *EncodingError::what() const noexcept
{
    m_what = m_message.toUtf8();
    return m_what.constData();
}

// Returns the same implicitly shared QString for short texts that keep recurring, so repeats cost
// a scan of a small per-thread cache instead of a conversion and an allocation. Texts longer than
// 32 bytes bypass the cache.
QString JsonDetail::sharedShortText(std::string_view utf8)
{
    constexpr std::size_t longest = 32;
    constexpr std::size_t cacheSize = 32;
    if (utf8.size() > longest)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    struct Entry
    {
        std::size_t size = 0;
        char bytes[longest];
        QString text;
    };
    // One cache per thread, so no lock is needed around the lookup or the replacement.
    thread_local std::array<Entry, cacheSize> cache;
    thread_local std::size_t next = 0;
    for (const Entry &entry : cache) {
        // Unused entries have size 0 and would match an empty input; the null test on their text
        // excludes them. Sizes are compared first, so memcmp reads only bytes that were stored.
        if (entry.size == utf8.size() && !entry.text.isNull()
            && std::memcmp(entry.bytes, utf8.data(), utf8.size()) == 0)
            return entry.text;
    }
    Entry &entry = cache[next];
    // Entries are replaced in turn, whether or not they were used lately: after slot 31 the next
    // one to be overwritten is slot 0.
    next = (next + 1) % cacheSize;
    entry.size = utf8.size();
    std::memcpy(entry.bytes, utf8.data(), utf8.size());
    entry.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return entry.text;
}

// Gives the wording for "expected ... but found ..." messages; the three numeric kinds share one
// name because JSON text has a single number type.
QString JsonDetail::kindName(const json::value &value)
{
    switch (value.kind()) {
    case json::kind::null: return QStringLiteral("null");
    case json::kind::bool_: return QStringLiteral("a boolean");
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_: return QStringLiteral("a number");
    case json::kind::string: return QStringLiteral("a string");
    case json::kind::array: return QStringLiteral("an array");
    case json::kind::object: return QStringLiteral("an object");
    }
    return QStringLiteral("an unknown value");
}

// Ends in a throw on every path, which is why the decode functions use the value straight after
// their type check without an else branch.
void JsonDetail::throwTypeMismatch(const char *expected, const json::value &value)
{
    throw DecodingError(
        QStringLiteral("expected %1 but found %2").arg(QLatin1String(expected), kindName(value)));
}

// ---------------------------------------------------------------------------
// Primitive kinds
// ---------------------------------------------------------------------------

json::value JsonCoding<QString>::encode(const QString &value, const CodingContext &context)
{
    // Straight into the JSON string's buffer: no intermediate QByteArray.
    QStringEncoder encoder(QStringEncoder::Utf8);
    json::string text(context.storage);
    // requiredSpace gives an upper bound for the encoded length. The string is sized to that
    // bound, filled in place, and then cut back to where the encoder stopped.
    text.resize(std::size_t(encoder.requiredSpace(value.size())));
    char *end = encoder.appendToBuffer(text.data(), value);
    text.resize(std::size_t(end - text.data()));
    return text;
}

QString JsonCoding<QString>::decode(const json::value &value, const CodingContext &)
{
    const json::string *string = value.if_string();
    if (!string)
        JsonDetail::throwTypeMismatch("a string", value);
    return QString::fromUtf8(string->data(), qsizetype(string->size()));
}

bool JsonCoding<bool>::decode(const json::value &value, const CodingContext &)
{
    if (!value.is_bool())
        JsonDetail::throwTypeMismatch("a boolean", value);
    return value.get_bool();
}

// Accepts any numeric kind as long as the value is whole and in range: 3.0 and 1e3 decode to 3 and
// 1000, while 3.5 is refused. A value that is no number is a type mismatch; numeric cases that
// break out of the switch share the throw below it.
qint64 JsonCoding<qint64>::decode(const json::value &value, const CodingContext &)
{
    switch (value.kind()) {
    case json::kind::int64: return value.get_int64();
    case json::kind::uint64:
        // The unsigned kind can hold values up to 2^64 - 1, so the upper bound is checked before
        // the cast; 9223372036854775808 falls through to the error.
        if (value.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(value.get_uint64());
        break;
    case json::kind::double_: {
        const double d = value.get_double();
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0
            && d < 9223372036854775808.0)
            return qint64(d);
        break;
    }
    default: JsonDetail::throwTypeMismatch("an integer", value);
    }
    throw DecodingError(QStringLiteral("number %1 does not fit a 64-bit integer")
                            .arg(QString::fromStdString(json::serialize(value))));
}

int JsonCoding<int>::decode(const json::value &value, const CodingContext &context)
{
    // Decoding goes through the 64-bit form first, so whole doubles and type errors are treated
    // alike for both widths; 2147483648 passes there and is refused here.
    const qint64 wide = JsonCoding<qint64>::decode(value, context);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        throw DecodingError(QStringLiteral("number %1 does not fit a 32-bit integer").arg(wide));
    return int(wide);
}

json::value JsonCoding<double>::encode(double value, const CodingContext &)
{
    // JSON has no notation for NaN or the infinities, so they are refused here, before they can
    // enter a tree.
    if (!std::isfinite(value))
        throw EncodingError(
            QStringLiteral("%1 is not a finite number and has no JSON form").arg(value));
    return value;
}

double JsonCoding<double>::decode(const json::value &value, const CodingContext &)
{
    switch (value.kind()) {
    // Integers beyond 2^53 are rounded to a double: 9007199254740993 becomes 9007199254740992.
    case json::kind::int64: return double(value.get_int64());
    case json::kind::uint64: return double(value.get_uint64());
    case json::kind::double_:
        // The parser turns a number beyond the double range (1e400) into an infinity; such a
        // value was never written by us and could not be written back.
        if (!std::isfinite(value.get_double()))
            throw DecodingError(QStringLiteral("number is too large for a double"));
        return value.get_double();
    default: JsonDetail::throwTypeMismatch("a number", value);
    }
}

namespace {

// Civil-date arithmetic on the proleptic Gregorian calendar (days since 1970-01-01). Done by
// hand because QDateTime's text parsing dominated reading the ISO-8601 stores.
constexpr qint64 daysFromCivil(qint64 year, unsigned month, unsigned day)
{
    // January and February belong to the preceding March-based year.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down:
    // year -1 lands in era -1 as year 399, which keeps yearOfEra within 0 to 399.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = unsigned(year - era * 400);
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31
    // for April, 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + qint64(dayOfEra) - 719468;
}

// The inverse of daysFromCivil, with the results in the reference parameters. Day 0 becomes era 4,
// day 135080 of the era, year 369 and day 306 of the March-based year, which maps back to
// 1970-01-01.
constexpr void civilFromDays(qint64 days, qint64 &year, unsigned &month, unsigned &day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = unsigned(days - era * 146097);
    // The leap days that have passed are taken out before dividing by 365. The quotients account
    // for the extra day every four years, its omission at centuries, and the last day of the era,
    // which would otherwise count as year 400.
    const unsigned yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp is the month counted from March, 0 to 11; 10 and 11 are January and February, so the
    // civil year is one higher than the March-based one for them.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = qint64(yearOfEra) + era * 400 + (month <= 2);
}

// Seconds of 0000-01-01T00:00:00Z and of 10000-01-01T00:00:00Z: the four-digit years the text
// form can hold.
constexpr double firstIsoSecond = double(daysFromCivil(0, 1, 1)) * 86400.0;
// Exclusive bound: 9999-12-31T23:59:59Z is the last second that can be written.
constexpr double pastLastIsoSecond = double(daysFromCivil(10000, 1, 1)) * 86400.0;

QString iso8601Text(Date date)
{
    // Whole seconds, as the stored form has them; rounding down keeps a time inside its second.
    const double seconds = std::floor(date.timeIntervalSince1970());
    // The comparison is written positively and then negated so that NaN, for which both tests are
    // false, is refused too. Passing it also makes the conversion to qint64 and the four-digit
    // year below valid.
    if (!(seconds >= firstIsoSecond && seconds < pastLastIsoSecond))
        throw EncodingError(QStringLiteral("the date %1 has no four-digit-year ISO-8601 form")
                                .arg(date.timeIntervalSinceReferenceDate()));
    const auto whole = qint64(seconds);
    qint64 days = whole / 86400;
    qint64 secondOfDay = whole % 86400;
    // The remainder takes the sign of the dividend, so times before 1970 borrow a day: -1 gives
    // day 0 and second -1, corrected to day -1 and second 86399, which is 1969-12-31T23:59:59Z.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    qint64 year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(year), month, day,
        int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60));
    // The range check above limits the year to 0000 through 9999, so the text has exactly 20
    // characters.
    return QString::fromLatin1(text, 20);
}

// Reads the fixed-width form by position and returns nullopt for anything that departs from it.
// Fractional seconds, lower-case letters and offsets without a colon are refused.
std::optional<Date> dateFromIso8601(const QString &text)
{
    // Internet date-time: "yyyy-MM-ddTHH:mm:ss" then "Z" or a "+hh:mm"/"-hh:mm" offset.
    const qsizetype size = text.size();
    // 20 characters is the form ending in "Z", 25 the one with a numeric offset. This check must
    // come first, since the position reads below have no bounds checks of their own.
    if (size != 20 && size != 25)
        return std::nullopt;
    const QChar *c = text.constData();
    // Reads a fixed count of ASCII digits and sets the output only when all of them are digits.
    // Signs and spaces fail, as do digits of other scripts.
    const auto number = [c](qsizetype from, qsizetype length, int &out) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t digit = c[i].unicode();
            if (digit < u'0' || digit > u'9')
                return false;
            value = value * 10 + int(digit - u'0');
        }
        out = value;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(0, 4, year) || c[4] != u'-' || !number(5, 2, month) || c[7] != u'-'
        || !number(8, 2, day) || c[10] != u'T' || !number(11, 2, hour) || c[13] != u':'
        || !number(14, 2, minute) || c[16] != u':' || !number(17, 2, second))
        return std::nullopt;
    // Second 60 is refused, so a leap second cannot be read.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // February is listed with 29 days; the test below takes the 29th back in common years.
    // 1900-02-29 fails because 1900 divides by 100 but not by 400, while 2000-02-29 passes.
    static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > monthDays[month - 1] || (month == 2 && day == 29 && !leap))
        return std::nullopt;
    int offsetSeconds = 0;
    if (size == 20) {
        if (c[19] != u'Z')
            return std::nullopt;
    } else {
        int offsetHours = 0, offsetMinutes = 0;
        if ((c[19] != u'+' && c[19] != u'-') || !number(20, 2, offsetHours) || c[22] != u':'
            || !number(23, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // Offsets east of UTC are positive: "+02:00" gives 7200 and "-00:30" gives -1800.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (c[19] == u'-' ? -1 : 1);
    }
    const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
    // The offset is subtracted to get from local time to UTC: 12:00:00+02:00 is 10:00:00Z. The sum
    // may cross midnight in either direction, since it is a plain count of seconds.
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return Date::fromTimeIntervalSince1970(double(seconds));
}

} // namespace

void JsonCoding<Date>::write(JsonTextWriter &writer, Date value, const CodingContext &context)
{
    // Makes the same choice as encode() below; the two must stay in step, or the text route and
    // the tree route would store dates differently.
    if (context.dateStrategy == DateEncodingStrategy::iso8601)
        writer.string(iso8601Text(value));
    else
        writer.number(value.timeIntervalSinceReferenceDate());
}

json::value JsonCoding<Date>::encode(Date value, const CodingContext &context)
{
    if (context.dateStrategy == DateEncodingStrategy::iso8601)
        return JsonCoding<QString>::encode(iso8601Text(value), context);
    // Going through the double coding refuses a non-finite interval with an EncodingError.
    return JsonCoding<double>::encode(value.timeIntervalSinceReferenceDate(), context);
}

Date JsonCoding<Date>::decode(const json::value &value, const CodingContext &context)
{
    // The context must name the strategy the data was written with: a number under iso8601, or a
    // text under the numeric form, ends in a type mismatch.
    if (context.dateStrategy == DateEncodingStrategy::iso8601) {
        const QString text = JsonCoding<QString>::decode(value, context);
        if (const auto date = dateFromIso8601(text))
            return *date;
        throw DecodingError(QStringLiteral("\"%1\" is not an ISO-8601 date").arg(text));
    }
    return Date::fromTimeIntervalSinceReferenceDate(JsonCoding<double>::decode(value, context));
}

QString uuidText(const QUuid &uuid)
{
    // QUuid prints lower-case digits; upper case matches what uuidCharacters writes into the JSON.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

constexpr int hexValue(char16_t c)
{
    // Returns 0 to 15 for a digit of either case and -1 otherwise; parseCanonicalUuid relies on -1
    // being negative to spot bad input.
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The value of each hexadecimal digit, or -1 for any other character; a table because ids are
// most of what a task file's text holds.
constexpr std::array<signed char, 256> hexDigitValues = [] {
    std::array<signed char, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = static_cast<signed char>(hexValue(char16_t(c)));
    return table;
}();

// Serves both UTF-8 bytes and UTF-16 units. Only the 36-character form with hyphens is accepted,
// with digits in either case; braces or missing hyphens give nullopt.
template<typename Char>
std::optional<QUuid> parseCanonicalUuid(const Char *text, std::size_t size)
{
    // The length is tested first, so the hyphen positions are read only when they exist.
    if (size != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    // Sixteen bytes from the 32 digits, in text order (which is QUuid's RFC 4122 byte order).
    static constexpr std::array<unsigned char, 16> starts
        = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    std::array<uchar, 16> bytes {};
    int invalid = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        // Plain char may be signed, so a byte such as 0xC3 could turn into a negative index; the
        // unsigned type prevents that. The comparison with 256 below keeps larger UTF-16 units out
        // of the table.
        const auto high = std::make_unsigned_t<Char>(text[starts[i]]);
        const auto low = std::make_unsigned_t<Char>(text[starts[i] + 1]);
        const int h = high < 256 ? hexDigitValues[high] : -1;
        const int l = low < 256 ? hexDigitValues[low] : -1;
        // Valid digits are 0 to 15 and leave the sign bit clear, while a single -1 sets it for
        // good. One test after the loop therefore covers all 32 digits, and bytes made from bad
        // digits are discarded there.
        invalid |= h | l;
        bytes[i] = uchar((h << 4) | (l & 15));
    }
    if (invalid < 0)
        return std::nullopt;
    // Joins two bytes with the first as the high one: 0x12 and 0x34 give 0x1234, whatever the byte
    // order of the machine.
    const auto word = [&bytes](std::size_t at) {
        return ushort((bytes[at] << 8) | bytes[at + 1]);
    };
    return QUuid(uint((uint(bytes[0]) << 24) | (uint(bytes[1]) << 16) | (uint(bytes[2]) << 8)
                     | uint(bytes[3])),
        word(4), word(6), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
        bytes[15]);
}

} // namespace

std::optional<QUuid> uuidFromText(QStringView text)
{
    return parseCanonicalUuid(text.utf16(), std::size_t(text.size()));
}

std::optional<QUuid> uuidFromText(std::string_view text)
{
    return parseCanonicalUuid(text.data(), text.size());
}

namespace {

// Fills the buffer exactly, with 32 digits and 4 hyphens, and adds no terminator, so callers must
// pass the length 36 along with it.
void uuidCharacters(const QUuid &value, char (&buffer)[36])
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // The integer fields are taken apart from the high byte down, the reverse of how
    // parseCanonicalUuid assembles them, so text and value convert back and forth unchanged apart
    // from letter case.
    const uchar bytes[16] = {uchar(value.data1 >> 24), uchar(value.data1 >> 16),
        uchar(value.data1 >> 8), uchar(value.data1), uchar(value.data2 >> 8), uchar(value.data2),
        uchar(value.data3 >> 8), uchar(value.data3), value.data4[0], value.data4[1], value.data4[2],
        value.data4[3], value.data4[4], value.data4[5], value.data4[6], value.data4[7]};
    std::size_t out = 0;
    for (int i = 0; i < 16; ++i) {
        // Hyphens go before bytes 4, 6, 8 and 10, which puts them at text positions 8, 13, 18 and
        // 23.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            buffer[out++] = '-';
        buffer[out++] = digits[bytes[i] >> 4];
        buffer[out++] = digits[bytes[i] & 15];
    }
}

} // namespace

void JsonCoding<QUuid>::write(JsonTextWriter &writer, const QUuid &value, const CodingContext &)
{
    char buffer[36];
    uuidCharacters(value, buffer);
    writer.string(std::string_view(buffer, 36));
}

json::value JsonCoding<QUuid>::encode(const QUuid &value, const CodingContext &context)
{
    char buffer[36];
    uuidCharacters(value, buffer);
    return json::string(std::string_view(buffer, 36), context.storage);
}

QUuid JsonCoding<QUuid>::decode(const json::value &value, const CodingContext &)
{
    const json::string *string = value.if_string();
    if (!string)
        JsonDetail::throwTypeMismatch("a UUID string", value);
    if (const auto uuid = uuidFromText(std::string_view(string->data(), string->size())))
        return *uuid;
    throw DecodingError(QStringLiteral("\"%1\" is not a valid UUID")
                            .arg(QString::fromUtf8(string->data(), qsizetype(string->size()))));
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

JsonObjectReader::JsonObjectReader(const json::value &value, const CodingContext &context)
    : m_object(value.if_object()), m_context(context)
{
    // Throwing from the constructor means that a finished reader has a non-null m_object, which
    // find() dereferences without a check.
    if (!m_object)
        JsonDetail::throwTypeMismatch("an object", value);
}

// Treats a member holding null like a missing one, so callers need one test for both. The pointer
// refers into the tree being read and is valid only while that tree exists unchanged.
const json::value *JsonObjectReader::find(std::string_view key) const
{
    const auto it = m_object->find(key);
    if (it == m_object->end() || it->value().is_null())
        return nullptr;
    return &it->value();
}

JsonObjectWriter::JsonObjectWriter(const CodingContext &context, std::size_t expectedKeys)
    : m_object(context.storage), m_context(context)
{
    // Room is set aside for the expected number of keys, so adding them does not rehash the
    // object; the figure is a hint and not a limit.
    m_object.reserve(expectedKeys);
}

// ---------------------------------------------------------------------------
// Text writer
// ---------------------------------------------------------------------------

JsonTextWriter::JsonTextWriter()
{
    // m_out is kept at its full capacity while m_size counts the bytes really written. m_data and
    // m_capacity mirror the array and must be refreshed whenever it is resized.
    m_out.resize(64 * 1024);
    m_data = m_out.data();
    m_capacity = std::size_t(m_out.size());
    m_needsComma.reserve(16);
}

// Makes room for at least count more bytes. Doubling keeps the cost of repeated appends low, and
// the second operand covers a single piece larger than that. The resize may move the buffer, so
// pointers into it obtained earlier are no longer valid.
void JsonTextWriter::grow(std::size_t count)
{
    m_out.resize(qsizetype(std::max(m_capacity * 2, m_size + count)));
    m_data = m_out.data();
    m_capacity = std::size_t(m_out.size());
}

// Puts in the comma where one is due and must run before anything that starts a value or a key.
// m_needsComma holds a flag for each open container, set once that container has an element. For
// {"a":1,"b":2} the first key finds false and sets it, each value only clears m_afterKey, and the
// second key finds true and writes the comma.
void JsonTextWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // With no container open this is the top-level value, which takes no comma.
    if (!m_needsComma.empty()) {
        if (m_needsComma.back())
            append(',');
        m_needsComma.back() = true;
    }
}

void JsonTextWriter::beginObject()
{
    // Must run before the push below: the comma belongs to the enclosing container, whose flag is
    // still on top of the stack here.
    beforeValue();
    append('{');
    m_needsComma.push_back(false);
}

void JsonTextWriter::endObject()
{
    // Removes the flag of the object being closed, so there must be a matching beginObject(). The
    // enclosing container was already marked as non-empty when this object began.
    m_needsComma.pop_back();
    append('}');
}

void JsonTextWriter::beginArray()
{
    beforeValue();
    append('[');
    m_needsComma.push_back(false);
}

void JsonTextWriter::endArray()
{
    m_needsComma.pop_back();
    append(']');
}

void JsonTextWriter::key(std::string_view key)
{
    beforeValue();
    appendQuoted(key);
    append(':');
    // Tells the next beforeValue() that the value belongs to this key and takes no comma.
    m_afterKey = true;
}

// Expects UTF-8: bytes from 0x80 up are copied through unchanged and not validated.
void JsonTextWriter::string(std::string_view utf8)
{
    beforeValue();
    appendQuoted(utf8);
}

void JsonTextWriter::appendQuoted(std::string_view utf8)
{
    // The escapes Boost.JSON's serializer writes, so both paths give the same bytes.
    static constexpr char hex[] = "0123456789abcdef";
    char *out = reserve(utf8.size() * 6 + 2);
    *out++ = '"';
    const char *run = utf8.data();
    const char *const end = utf8.data() + utf8.size();
    for (const char *p = run; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Ordinary bytes only extend the current run, which is copied in one piece when an escape
        // or the end is reached. For a"b the run "a" is copied, then the escaped quote, and "b"
        // follows after the loop.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        std::memcpy(out, run, std::size_t(p - run));
        out += p - run;
        // The next run starts after the escaped byte, since its replacement is written below.
        run = p + 1;
        *out++ = '\\';
        switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\b': *out++ = 'b'; break;
        case '\t': *out++ = 't'; break;
        case '\n': *out++ = 'n'; break;
        case '\f': *out++ = 'f'; break;
        case '\r': *out++ = 'r'; break;
        default:
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 15];
        }
    }
    std::memcpy(out, run, std::size_t(end - run));
    out += end - run;
    *out++ = '"';
    // Only now do the bytes count as written; the reserve above left m_size alone.
    m_size = std::size_t(out - m_data);
}

void JsonTextWriter::string(QStringView text)
{
    beforeValue();
    QStringEncoder encoder(QStringEncoder::Utf8);
    // m_utf8 is a scratch buffer kept between calls to spare allocations. It is sized to an upper
    // bound, so the valid length comes from the encoder's end pointer and not from the buffer's
    // size.
    m_utf8.resize(encoder.requiredSpace(text.size()));
    char *end = encoder.appendToBuffer(m_utf8.data(), text);
    appendQuoted(std::string_view(m_utf8.constData(), std::size_t(end - m_utf8.constData())));
}

void JsonTextWriter::number(double value)
{
    // Checked before beforeValue(), so a refused number leaves no stray comma in the output.
    if (!std::isfinite(value))
        throw EncodingError(
            QStringLiteral("%1 is not a finite number and has no JSON form").arg(value));
    beforeValue();
    // Boost.JSON's own number formatter, so both paths give the same bytes.
    m_size += json::detail::format_double(reserve(64), value);
}

void JsonTextWriter::integer(std::int64_t value)
{
    beforeValue();
    // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so to_chars cannot
    // run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    append(buffer, std::size_t(result.ptr - buffer));
}

void JsonTextWriter::boolean(bool value)
{
    beforeValue();
    if (value)
        append("true", 4);
    else
        append("false", 5);
}

// Splices a ready tree into the text as a single value. The serializer delivers it in chunks of at
// most 4096 bytes, so a large tree needs no complete copy of its text in between.
void JsonTextWriter::value(const json::value &value)
{
    beforeValue();
    json::serializer serializer;
    serializer.reset(&value);
    char buffer[4096];
    while (!serializer.done()) {
        const json::string_view chunk = serializer.read(buffer, sizeof buffer);
        append(chunk.data(), std::size_t(chunk.size()));
    }
}

// Inserts members that are already serialized, such as "a":1,"b":2 without braces, into the open
// object. The text is copied verbatim, so it must be valid and have no comma at either end; the
// separators to its neighbours come from the comma flag.
void JsonTextWriter::members(std::string_view compactMembers)
{
    // Returning before beforeValue() matters: otherwise an empty text would leave a comma with
    // nothing after it.
    if (compactMembers.empty())
        return;
    beforeValue();
    append(compactMembers.data(), compactMembers.size());
}

// The UTF-16 counterpart of the other key(); it uses the same scratch buffer as
// string(QStringView), whose content is needed only until appendQuoted returns.
void JsonTextWriter::key(QStringView key)
{
    beforeValue();
    QStringEncoder encoder(QStringEncoder::Utf8);
    m_utf8.resize(encoder.requiredSpace(key.size()));
    char *end = encoder.appendToBuffer(m_utf8.data(), key);
    appendQuoted(std::string_view(m_utf8.constData(), std::size_t(end - m_utf8.constData())));
    append(':');
    m_afterKey = true;
}

QByteArray JsonTextWriter::take()
{
    // Drops the unused tail of the buffer. The mirrored pointer and sizes are then cleared, so the
    // writer no longer refers to bytes it has given away.
    m_out.truncate(qsizetype(m_size));
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    return std::move(m_out);
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

namespace {

// Appends the value with two spaces of indentation per level. depth is the level of the line on
// which the value starts; the caller has already indented that line, so the opening bracket gets
// no indentation here.
void writePretty(const json::value &value, std::string &out, int depth)
{
    const auto indent = [&out](int level) {
        out.append(std::size_t(level) * 2, ' ');
    };
    switch (value.kind()) {
    case json::kind::object: {
        const json::object &object = value.get_object();
        if (object.empty()) {
            out += "{}";
            return;
        }
        // Pointers are sorted instead of entries, which leaves the const object untouched and
        // copies no values.
        std::vector<const json::key_value_pair *> entries;
        entries.reserve(object.size());
        for (const auto &entry : object)
            entries.push_back(&entry);
        // Keys are ordered by their bytes, so equal contents give equal text whatever the
        // insertion order; "Z" sorts before "a".
        std::sort(entries.begin(), entries.end(),
            [](const auto *a, const auto *b) { return a->key() < b->key(); });
        out += "{\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            indent(depth + 1);
            // Serializing the key as a string value adds the quotes and the escapes.
            out += json::serialize(json::string_view(entries[i]->key()));
            out += " : ";
            writePretty(entries[i]->value(), out, depth + 1);
            // The last entry gets no comma, which JSON would not allow.
            if (i + 1 < entries.size())
                out += ',';
            out += '\n';
        }
        indent(depth);
        out += '}';
        return;
    }
    case json::kind::array: {
        const json::array &array = value.get_array();
        if (array.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < array.size(); ++i) {
            indent(depth + 1);
            writePretty(array[i], out, depth + 1);
            if (i + 1 < array.size())
                out += ',';
            out += '\n';
        }
        indent(depth);
        out += ']';
        return;
    }
    // Scalars take a single line, so the compact serializer's form is used as it is.
    default: out += json::serialize(value); return;
    }
}

} // namespace

// The compact form keeps the member order of the tree, whereas the pretty form sorts keys.
QByteArray serializeJson(const json::value &value, OutputFormatting formatting)
{
    if (formatting == OutputFormatting::compact) {
        // Written straight into the result, growing it as the serializer asks for room.
        json::serializer serializer;
        serializer.reset(&value);
        QByteArray out;
        qsizetype used = 0;
        out.resize(64 * 1024);
        while (!serializer.done()) {
            // Keeps at least 4096 bytes free for each read, so the serializer can always make
            // progress; doubling keeps the number of reallocations small.
            if (out.size() - used < 4096)
                out.resize(out.size() * 2);
            // The address is taken afresh in each round because the resize may have moved the
            // array. read() fills the array in place, so only the length of the chunk is needed
            // afterwards.
            const json::string_view chunk
                = serializer.read(out.data() + used, std::size_t(out.size() - used));
            used += qsizetype(chunk.size());
        }
        out.truncate(used);
        return out;
    }
    std::string text;
    writePretty(value, text, 0);
    return QByteArray(text.data(), qsizetype(text.size()));
}

json::value parseJson(const QByteArray &bytes)
{
    // An empty storage pointer selects Boost.JSON's default memory resource.
    return parseJson(bytes, {});
}

namespace {

// A UTF-8 byte-order mark is how some editors begin a file; it is no part of the JSON text.
std::string_view withoutByteOrderMark(const QByteArray &bytes)
{
    std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of the \uXXXX escape at text[at] ('\\' at at), or -1.
int escapedUnit(std::string_view text, std::size_t at)
{
    // The length test comes first and also covers a position past the end, which parseDamagedJson
    // can pass when it looks for the second half of a pair.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        if (!isHex(text[i]))
            return -1;
        // Each digit shifts the earlier ones up by four bits: D83D builds 13, 216, 3459 and then
        // 55357.
        unit = unit * 16 + (std::isdigit(static_cast<unsigned char>(text[i]))
                   ? text[i] - '0'
                   : (std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10));
    }
    return unit;
}

// Builds the same tree as Boost.JSON's own parser, except that every number with a fraction or
// an exponent is converted from its text by std::from_chars, which is correctly rounded: the
// parser's own conversion is off by one unit in the last place for about three in ten doubles,
// so a number written and read back would drift.
struct ExactNumberHandler
{
    // basic_parser takes these limits from its handler and reports an error for input that goes
    // beyond them.
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    // Children are pushed before their container: on_array_end(3) replaces the top three values
    // with one array, and an object does the same with its key and value pairs. A complete
    // document leaves a single value.
    json::value_stack st;
    // The start of a number that the input split (never for one complete buffer).
    std::string numberStart;

    explicit ExactNumberHandler(json::storage_ptr storage) : st(std::move(storage)) { }

    bool on_document_begin(boost::system::error_code &) { return true; }
    bool on_document_end(boost::system::error_code &) { return true; }
    bool on_object_begin(boost::system::error_code &) { return true; }
    bool on_object_end(std::size_t n, boost::system::error_code &)
    {
        st.push_object(n);
        return true;
    }
    bool on_array_begin(boost::system::error_code &) { return true; }
    bool on_array_end(std::size_t n, boost::system::error_code &)
    {
        st.push_array(n);
        return true;
    }
    bool on_key_part(json::string_view s, std::size_t, boost::system::error_code &)
    {
        // Pieces pile up as characters until push_key or push_string adds the last one and turns
        // them all into one key or string.
        st.push_chars(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t, boost::system::error_code &)
    {
        st.push_key(s);
        return true;
    }
    bool on_string_part(json::string_view s, std::size_t, boost::system::error_code &)
    {
        st.push_chars(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t, boost::system::error_code &)
    {
        st.push_string(s);
        return true;
    }
    bool on_number_part(json::string_view s, boost::system::error_code &)
    {
        numberStart.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, json::string_view, boost::system::error_code &)
    {
        // The parser's integers are exact and need no second conversion. Any text kept so far is
        // dropped, or it would be put in front of the next double.
        numberStart.clear();
        st.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, json::string_view, boost::system::error_code &)
    {
        numberStart.clear();
        st.push_uint64(u);
        return true;
    }
    bool on_double(double approximate, json::string_view s, boost::system::error_code &)
    {
        // By default the final piece is the whole number; if earlier pieces were kept, it is
        // joined to them first so that from_chars sees the complete text.
        const char *begin = s.data();
        const char *end = s.data() + s.size();
        if (!numberStart.empty()) {
            numberStart.append(s.data(), s.size());
            begin = numberStart.data();
            end = numberStart.data() + numberStart.size();
        }
        double exact = approximate;
        // Out of range: the parser's infinity or zero stands, and decoding refuses infinity.
        const std::from_chars_result result = std::from_chars(begin, end, exact);
        st.push_double(result.ec == std::errc() ? exact : approximate);
        numberStart.clear();
        return true;
    }
    bool on_bool(bool b, boost::system::error_code &)
    {
        st.push_bool(b);
        return true;
    }
    bool on_null(boost::system::error_code &)
    {
        st.push_null();
        return true;
    }
    // The interface asks for these two, but comments stay disabled in the parse options used here.
    bool on_comment_part(json::string_view, boost::system::error_code &) { return true; }
    bool on_comment(json::string_view, boost::system::error_code &) { return true; }
};

// Parses one complete document and throws a DecodingError for anything else. Both public entry
// points end here and differ only in how they prepare the text and the options.
json::value parseExactly(
    std::string_view text, json::storage_ptr storage, const json::parse_options &options)
{
    json::basic_parser<ExactNumberHandler> parser(options, storage);
    // The constructor argument serves the stack's own working memory; the reset names the storage
    // in which the resulting tree is built, and must happen before parsing.
    parser.handler().st.reset(storage);
    boost::system::error_code ec;
    // Passing false says that no more input follows, so a document that breaks off is an error and
    // not a wait for the next piece.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    // The parser stops after the first complete value, so text left over, as in "{} x", has to be
    // turned into an error here.
    if (!ec && used < text.size())
        ec = json::error::extra_data;
    if (ec)
        throw DecodingError(QStringLiteral("the data is not valid JSON (%1)")
                                .arg(QString::fromStdString(ec.message())));
    // Reached only after a successful parse, when the stack holds exactly the finished root value.
    return parser.handler().st.release();
}

} // namespace

json::value parseJson(const QByteArray &bytes, json::storage_ptr storage)
{
    return parseExactly(withoutByteOrderMark(bytes), std::move(storage), {});
}

// A more lenient parseJson: it drops trailing NUL bytes and whitespace, replaces unpaired
// surrogate escapes and tolerates invalid UTF-8. Other syntax errors still throw.
json::value parseDamagedJson(const QByteArray &bytes, json::storage_ptr storage)
{
    std::string_view text = withoutByteOrderMark(bytes);
    while (!text.empty()
        && (text.back() == '\0' || text.back() == ' ' || text.back() == '\n'
            || text.back() == '\r' || text.back() == '\t'))
        text.remove_suffix(1);

    // Escapes of half a surrogate pair have no character; they read as U+FFFD, whatever the
    // rest of their string.
    std::string mended;
    mended.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            // Escapes occur only inside strings, so everything outside is copied as it is until a
            // quote opens one.
            inString = c == '"';
            mended += c;
            continue;
        }
        if (c == '"') {
            inString = false;
            mended += c;
            continue;
        }
        if (c != '\\') {
            mended += c;
            continue;
        }
        const int unit = escapedUnit(text, i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int next = escapedUnit(text, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                mended.append(text.substr(i, 12));
                // Skips 11 and not 12 characters, because the loop's own increment adds the last
                // one; the skips of 5 below work the same way.
                i += 11;
            } else {
                mended += "\\uFFFD";
                // Only the lone half is skipped; whatever follows it is examined afresh in the
                // next round, even if it is another escape.
                i += 5;
            }
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            mended += "\\uFFFD";
            i += 5;
            continue;
        }
        // Any other escape: copied with the character it escapes.
        mended += c;
        if (i + 1 < text.size())
            mended += text[++i];
    }

    json::parse_options options;
    options.allow_invalid_utf8 = true;
    return parseExactly(mended, std::move(storage), options);
}
