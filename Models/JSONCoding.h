#pragma once

// The JSON coding every record uses. A record T gets its JSON form by specialising
// JsonCoding<T> with
//     static boost::json::value encode(const T &, const CodingContext &);
//     static T decode(const boost::json::value &, const CodingContext &);
// decode throws DecodingError, encode throws EncodingError. JsonObjectReader and
// JsonObjectWriter do the key bookkeeping (required/optional keys, omitted optionals, the
// coding path in error messages). JSONEncoder and JSONDecoder are the entry points that turn
// records into bytes and back.

#include "Utilities/Date.h"
#include "Utilities/RawValueEnum.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QUuid>

#include <boost/json.hpp>

#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

enum class DateEncodingStrategy {
    // A JSON number of seconds since 2001-01-01 00:00:00 UTC (the default).
    secondsSinceReferenceDate,
    // Text such as "2024-01-15T10:30:00Z", whole seconds.
    iso8601,
};

enum class OutputFormatting {
    compact,
    // Two-space indentation, keys of every object sorted.
    prettyPrintedSortedKeys,
};

struct CodingContext
{
    DateEncodingStrategy dateStrategy = DateEncodingStrategy::secondsSinceReferenceDate;
    // Where encoders allocate the values they build. The entry points use one arena per call,
    // since the tree only lives until it is written out.
    boost::json::storage_ptr storage = {};
};

// A failure to read a value: what was wrong, and where (the keys and indices leading to it).
class DecodingError : public std::exception
{
public:
    explicit DecodingError(QString message) : m_message(std::move(message)) { }

    const QString &message() const { return m_message; }
    const QStringList &codingPath() const { return m_path; }
    // "tasks[3].status: unknown value \"done\"" style text for logs and error messages.
    QString description() const;
    const char *what() const noexcept override;

    void prependKey(std::string_view key);
    void prependIndex(std::size_t index);

private:
    QString m_message;
    QStringList m_path;
    mutable QByteArray m_what;
};

class EncodingError : public std::exception
{
public:
    explicit EncodingError(QString message) : m_message(std::move(message)) { }
    const QString &description() const { return m_message; }
    const char *what() const noexcept override;

private:
    QString m_message;
    mutable QByteArray m_what;
};

template<typename T>
struct JsonCoding;

namespace JsonDetail {
// Short texts that repeat across records (property names, option values) shared instead of
// allocated anew for every record; a small per-thread cache of recent ones.
QString sharedShortText(std::string_view utf8);
QString kindName(const boost::json::value &value);
[[noreturn]] void throwTypeMismatch(const char *expected, const boost::json::value &value);
} // namespace JsonDetail

// Compact JSON text written straight out, without building a value tree first. Records that
// are written in bulk (task files) describe their form through JsonCoding<T>::write as well as
// encode; the two give the same bytes. Everything else goes through its tree.
class JsonTextWriter
{
public:
    JsonTextWriter();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view key);
    void key(QStringView key);

    void string(std::string_view utf8);
    void string(QStringView text);
    void number(double value); // fails for values that are not finite
    void integer(std::int64_t value);
    void boolean(bool value);
    // Any value tree, serialized as it stands.
    void value(const boost::json::value &value);
    // Members of the open object given as compact JSON text ("a":1,"b":[2]), written as they
    // are.
    void members(std::string_view compactMembers);

    QByteArray take();

private:
    void beforeValue();
    void appendQuoted(std::string_view utf8);
    // Room for count more bytes at m_data + m_size.
    char *reserve(std::size_t count)
    {
        if (m_capacity - m_size < count)
            grow(count);
        return m_data + m_size;
    }
    void grow(std::size_t count);
    void append(const char *data, std::size_t count)
    {
        std::memcpy(reserve(count), data, count);
        m_size += count;
    }
    void append(char c)
    {
        *reserve(1) = c;
        ++m_size;
    }

    QByteArray m_out; // m_size bytes used, the rest is room to grow
    char *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::vector<bool> m_needsComma;
    bool m_afterKey = false;
    QByteArray m_utf8;
};

template<typename T>
void writeJson(JsonTextWriter &writer, const T &value, const CodingContext &context)
{
    if constexpr (requires { JsonCoding<T>::write(writer, value, context); })
        JsonCoding<T>::write(writer, value, context);
    else
        writer.value(JsonCoding<T>::encode(value, context));
}

template<typename T>
void writeJsonField(
    JsonTextWriter &writer, std::string_view key, const T &value, const CodingContext &context)
{
    writer.key(key);
    writeJson(writer, value, context);
}

template<typename T>
void writeJsonOptionalField(JsonTextWriter &writer, std::string_view key,
    const std::optional<T> &value, const CodingContext &context)
{
    if (value)
        writeJsonField(writer, key, *value, context);
}

template<typename T>
boost::json::value encodeJson(const T &value, const CodingContext &context)
{
    return JsonCoding<T>::encode(value, context);
}

template<typename T>
T decodeJson(const boost::json::value &value, const CodingContext &context)
{
    return JsonCoding<T>::decode(value, context);
}

// ---------------------------------------------------------------------------
// Primitive kinds
// ---------------------------------------------------------------------------

template<>
struct JsonCoding<QString>
{
    static boost::json::value encode(const QString &value, const CodingContext &);
    static QString decode(const boost::json::value &value, const CodingContext &);
    static void write(JsonTextWriter &writer, const QString &value, const CodingContext &)
    {
        writer.string(value);
    }
};

template<>
struct JsonCoding<bool>
{
    static boost::json::value encode(bool value, const CodingContext &) { return value; }
    static bool decode(const boost::json::value &value, const CodingContext &);
    static void write(JsonTextWriter &writer, bool value, const CodingContext &)
    {
        writer.boolean(value);
    }
};

// Integers: a JSON integer, or a number with no fractional part that fits.
template<>
struct JsonCoding<qint64>
{
    static boost::json::value encode(qint64 value, const CodingContext &) { return value; }
    static qint64 decode(const boost::json::value &value, const CodingContext &);
    static void write(JsonTextWriter &writer, qint64 value, const CodingContext &)
    {
        writer.integer(value);
    }
};

template<>
struct JsonCoding<int>
{
    static boost::json::value encode(int value, const CodingContext &) { return value; }
    static int decode(const boost::json::value &value, const CodingContext &);
};

// Doubles: any JSON number. Encoding a value that is not finite fails: JSON has no form for it.
template<>
struct JsonCoding<double>
{
    static boost::json::value encode(double value, const CodingContext &);
    static double decode(const boost::json::value &value, const CodingContext &);
    static void write(JsonTextWriter &writer, double value, const CodingContext &)
    {
        writer.number(value);
    }
};

template<>
struct JsonCoding<Date>
{
    static boost::json::value encode(Date value, const CodingContext &context);
    static Date decode(const boost::json::value &value, const CodingContext &context);
    static void write(JsonTextWriter &writer, Date value, const CodingContext &context);
};

// Canonical upper-case 36-character text; read in either letter case, nothing else accepted.
template<>
struct JsonCoding<QUuid>
{
    static boost::json::value encode(const QUuid &value, const CodingContext &);
    static QUuid decode(const boost::json::value &value, const CodingContext &);
    static void write(JsonTextWriter &writer, const QUuid &value, const CodingContext &);
};

#include "Models/UuidText.h"

// ---------------------------------------------------------------------------
// Containers
// ---------------------------------------------------------------------------

template<typename T>
struct JsonCoding<QList<T>>
{
    static boost::json::value encode(const QList<T> &values, const CodingContext &context)
    {
        boost::json::array array(context.storage);
        array.reserve(std::size_t(values.size()));
        for (const T &value : values)
            array.push_back(JsonCoding<T>::encode(value, context));
        return array;
    }

    static void write(JsonTextWriter &writer, const QList<T> &values, const CodingContext &context)
    {
        writer.beginArray();
        for (const T &value : values)
            writeJson(writer, value, context);
        writer.endArray();
    }

    // Straight from the text, for records that can read an array of themselves that way;
    // none when the text needs the tree.
    static std::optional<QList<T>> decodeText(std::string_view text, const CodingContext &context)
        requires requires { JsonCoding<T>::decodeArrayText(text, context); }
    {
        return JsonCoding<T>::decodeArrayText(text, context);
    }

    static QList<T> decode(const boost::json::value &value, const CodingContext &context)
    {
        const boost::json::array *array = value.if_array();
        if (!array)
            JsonDetail::throwTypeMismatch("an array", value);
        QList<T> result;
        result.reserve(qsizetype(array->size()));
        for (std::size_t i = 0; i < array->size(); ++i) {
            try {
                result.push_back(JsonCoding<T>::decode((*array)[i], context));
            } catch (DecodingError &error) {
                error.prependIndex(i);
                throw;
            }
        }
        return result;
    }
};

// Sets are arrays in no particular order; duplicates collapse on reading.
template<typename T>
struct JsonCoding<QSet<T>>
{
    static boost::json::value encode(const QSet<T> &values, const CodingContext &context)
    {
        boost::json::array array(context.storage);
        array.reserve(std::size_t(values.size()));
        for (const T &value : values)
            array.push_back(JsonCoding<T>::encode(value, context));
        return array;
    }

    static void write(JsonTextWriter &writer, const QSet<T> &values, const CodingContext &context)
    {
        writer.beginArray();
        for (const T &value : values)
            writeJson(writer, value, context);
        writer.endArray();
    }

    static QSet<T> decode(const boost::json::value &value, const CodingContext &context)
    {
        const boost::json::array *array = value.if_array();
        if (!array)
            JsonDetail::throwTypeMismatch("an array", value);
        QSet<T> result;
        result.reserve(qsizetype(array->size()));
        for (std::size_t i = 0; i < array->size(); ++i) {
            try {
                result.insert(JsonCoding<T>::decode((*array)[i], context));
            } catch (DecodingError &error) {
                error.prependIndex(i);
                throw;
            }
        }
        return result;
    }
};

// Maps keyed by text are JSON objects.
template<typename V>
struct JsonCoding<QHash<QString, V>>
{
    static boost::json::value encode(const QHash<QString, V> &values, const CodingContext &context)
    {
        boost::json::object object(context.storage);
        object.reserve(std::size_t(values.size()));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // The same conversion as every other string (U+FFFD for a lone surrogate).
            const QByteArray key = QStringEncoder(QStringEncoder::Utf8).encode(it.key());
            object.insert_or_assign(std::string_view(key.constData(), std::size_t(key.size())),
                JsonCoding<V>::encode(it.value(), context));
        }
        return object;
    }

    static void write(
        JsonTextWriter &writer, const QHash<QString, V> &values, const CodingContext &context)
    {
        // Keys are unique in the hash, so no key needs the tree's duplicate check.
        writer.beginObject();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            writer.key(QStringView(it.key()));
            writeJson(writer, it.value(), context);
        }
        writer.endObject();
    }

    static QHash<QString, V> decode(const boost::json::value &value, const CodingContext &context)
    {
        const boost::json::object *object = value.if_object();
        if (!object)
            JsonDetail::throwTypeMismatch("an object", value);
        QHash<QString, V> result;
        result.reserve(qsizetype(object->size()));
        for (const auto &entry : *object) {
            try {
                result.insert(JsonDetail::sharedShortText(entry.key()),
                    JsonCoding<V>::decode(entry.value(), context));
            } catch (DecodingError &error) {
                error.prependKey(entry.key());
                throw;
            }
        }
        return result;
    }
};

// Maps keyed by UUID are written as one flat array alternating key text and value.
template<typename V>
struct JsonCoding<QHash<QUuid, V>>
{
    static boost::json::value encode(const QHash<QUuid, V> &values, const CodingContext &context)
    {
        boost::json::array array(context.storage);
        array.reserve(std::size_t(values.size()) * 2);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            array.push_back(JsonCoding<QUuid>::encode(it.key(), context));
            array.push_back(JsonCoding<V>::encode(it.value(), context));
        }
        return array;
    }

    static QHash<QUuid, V> decode(const boost::json::value &value, const CodingContext &context)
    {
        const boost::json::array *array = value.if_array();
        if (!array)
            JsonDetail::throwTypeMismatch("an array of alternating keys and values", value);
        if (array->size() % 2 != 0)
            throw DecodingError(QStringLiteral("a keyed array needs an even number of elements"));
        QHash<QUuid, V> result;
        for (std::size_t i = 0; i < array->size(); i += 2) {
            try {
                const QUuid key = JsonCoding<QUuid>::decode((*array)[i], context);
                result.insert(key, JsonCoding<V>::decode((*array)[i + 1], context));
            } catch (DecodingError &error) {
                error.prependIndex(i);
                throw;
            }
        }
        return result;
    }
};

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// Reads the keys of one JSON object. A missing or null optional key reads as absent; a missing
// or null required key fails; unknown keys are ignored. Errors carry the key.
class JsonObjectReader
{
public:
    JsonObjectReader(const boost::json::value &value, const CodingContext &context);

    const CodingContext &context() const { return m_context; }
    const boost::json::object &object() const { return *m_object; }

    // The value under key, or nullptr when the key is missing or null.
    const boost::json::value *find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    template<typename T>
    T required(std::string_view key) const
    {
        const boost::json::value *value = find(key);
        if (!value) {
            DecodingError error(QStringLiteral("required key is missing or null"));
            error.prependKey(key);
            throw error;
        }
        return decodeAt<T>(key, *value);
    }

    template<typename T>
    std::optional<T> optional(std::string_view key) const
    {
        const boost::json::value *value = find(key);
        if (!value)
            return std::nullopt;
        return decodeAt<T>(key, *value);
    }

    template<typename T>
    T valueOr(std::string_view key, T fallback) const
    {
        const boost::json::value *value = find(key);
        if (!value)
            return fallback;
        return decodeAt<T>(key, *value);
    }

    template<typename T>
    T decodeAt(std::string_view key, const boost::json::value &value) const
    {
        try {
            return JsonCoding<T>::decode(value, m_context);
        } catch (DecodingError &error) {
            error.prependKey(key);
            throw;
        }
    }

private:
    const boost::json::object *m_object = nullptr;
    const CodingContext &m_context;
};

// Writes the keys of one JSON object in the order they are added; optionals that are absent
// leave their key out.
class JsonObjectWriter
{
public:
    explicit JsonObjectWriter(const CodingContext &context, std::size_t expectedKeys = 8);

    const CodingContext &context() const { return m_context; }

    template<typename T>
    void add(std::string_view key, const T &value)
    {
        m_object.emplace(key, JsonCoding<T>::encode(value, m_context));
    }

    template<typename T>
    void addOptional(std::string_view key, const std::optional<T> &value)
    {
        if (value)
            add(key, *value);
    }

    void addValue(std::string_view key, boost::json::value value)
    {
        m_object.emplace(key, std::move(value));
    }

    boost::json::value take() { return std::move(m_object); }

private:
    boost::json::object m_object;
    const CodingContext &m_context;
};

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

QByteArray serializeJson(const boost::json::value &value, OutputFormatting formatting);
// Parses bytes; malformed JSON throws DecodingError with the parser's message.
boost::json::value parseJson(const QByteArray &bytes);
// The same, allocating the tree from storage (which must outlive the result).
boost::json::value parseJson(const QByteArray &bytes, boost::json::storage_ptr storage);
// For reading what can still be read of damaged text (RecordSalvage): a UTF-8 byte-order mark,
// trailing NUL bytes and whitespace are dropped, an escaped lone surrogate reads as U+FFFD and
// invalid UTF-8 is let through (it becomes U+FFFD in the decoded text). Throws DecodingError.
boost::json::value parseDamagedJson(const QByteArray &bytes, boost::json::storage_ptr storage);

class JSONEncoder
{
public:
    DateEncodingStrategy dateEncodingStrategy = DateEncodingStrategy::secondsSinceReferenceDate;
    OutputFormatting outputFormatting = OutputFormatting::compact;

    template<typename T>
    QByteArray encode(const T &value) const
    {
        if (outputFormatting == OutputFormatting::compact) {
            JsonTextWriter writer;
            writeJson(writer, value, CodingContext {dateEncodingStrategy});
            return writer.take();
        }
        boost::json::monotonic_resource arena;
        const CodingContext context {dateEncodingStrategy, &arena};
        return serializeJson(JsonCoding<T>::encode(value, context), outputFormatting);
    }
};

class JSONDecoder
{
public:
    DateEncodingStrategy dateDecodingStrategy = DateEncodingStrategy::secondsSinceReferenceDate;

    template<typename T>
    T decode(const QByteArray &bytes) const
    {
        const CodingContext context {dateDecodingStrategy};
        if constexpr (requires(std::string_view text) { JsonCoding<T>::decodeText(text, context); }) {
            std::optional<T> direct = JsonCoding<T>::decodeText(
                std::string_view(bytes.constData(), std::size_t(bytes.size())), context);
            if (direct)
                return std::move(*direct);
        }
        boost::json::monotonic_resource arena;
        return JsonCoding<T>::decode(parseJson(bytes, &arena), context);
    }
};

// The JSON form of an enumeration with stored texts: its raw text, read back exactly.
template<RawValueEnum E>
struct JsonCoding<E>
{
    static boost::json::value encode(E value, const CodingContext &context)
    {
        return boost::json::string(rawValueView(value), context.storage);
    }

    static void write(JsonTextWriter &writer, E value, const CodingContext &)
    {
        writer.string(rawValueView(value));
    }

    static E decode(const boost::json::value &value, const CodingContext &)
    {
        const boost::json::string *string = value.if_string();
        if (!string)
            JsonDetail::throwTypeMismatch("a string", value);
        const std::string_view text(string->data(), string->size());
        if (const auto result = fromRawValue<E>(text))
            return *result;
        const std::string_view type = RawValueTable<E>::typeName;
        throw DecodingError(QStringLiteral("data corrupted: cannot make %1 from the value \"%2\"")
                                .arg(QLatin1StringView(type.data(), qsizetype(type.size())),
                                    QString::fromUtf8(text.data(), qsizetype(text.size()))));
    }
};
