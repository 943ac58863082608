/*
 * Reads a whole task file in one pass over its text, without building a JSON tree. The parser
 * calls the handler for each token, and the handler's place decides whether the token is allowed,
 * where its value goes and which place comes next. Tags and properties gather in buffers and move
 * into the task when their array or object closes. Anything outside the expected form stops the
 * parse and read returns nothing, so a partly read list never gets out and the caller can turn to
 * the tree reader.
 */
#include "Models/TaskItemArrayReader.h"

#include "Models/JSONCoding.h"

#include <boost/json/basic_parser_impl.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace json = boost::json;

namespace {

// The members of a stored task, in declaration order.
enum Field : int {
    // Each value is an index into fieldNames and also a bit number in the seen mask, so the order
    // here and in the names must match.
    fieldId,
    fieldListId,
    fieldTitle,
    fieldDescription,
    fieldDueDate,
    fieldPriority,
    fieldStatus,
    fieldIsImportant,
    fieldTags,
    fieldProperties,
    fieldPosition,
    fieldCreatedAt,
    fieldUpdatedAt,
    fieldChildListId,
    fieldChildListColorHex,
    fieldCount,
};

constexpr std::array<std::string_view, fieldCount> fieldNames = {"id", "listId", "title",
    "description", "dueDate", "priority", "status", "isImportant", "tags", "properties",
    "position", "createdAt", "updatedAt", "childListId", "childListColorHex"};

// Gives each field its own bit, for example 1 << 10 = 1024 for fieldPosition. With fifteen fields
// the highest bit is 14, well within an unsigned.
constexpr unsigned bit(Field field)
{
    return 1u << unsigned(field);
}

// Without these a task is not in the form this reader takes (the tree reader supplies the
// defaults of older files, or says what is missing).
constexpr unsigned requiredFields = bit(fieldId) | bit(fieldListId) | bit(fieldTitle)
    | bit(fieldPosition) | bit(fieldCreatedAt) | bit(fieldUpdatedAt);

int fieldIndex(std::string_view key)
{
    for (int i = 0; i < fieldCount; ++i) {
        if (fieldNames[std::size_t(i)] == key)
            return i;
    }
    return -1;
}

// Finds the property kind whose case name is the key, or -1. The cast relies on the kinds being
// numbered from 0 up to kindCount.
int caseIndex(std::string_view key)
{
    for (int i = 0; i < PropertyValue::kindCount; ++i) {
        if (PropertyValue::caseName(PropertyValue::Kind(i)) == key)
            return i;
    }
    return -1;
}

// Where in the file the parser is.
enum class Place {
    // A property takes the longest path. For {"N":{case:{"_0":v}}} the places run properties,
    // propertyOuter, propertyCase, propertyInner, payloadKey, payload, innerEnd, outerEnd and back
    // to properties.
    start, // before the array
    tasks, // in the array, between tasks
    task, // in a task, before a key
    taskValue, // after a task's key
    tags, // in the tags array
    properties, // in the properties object, before a name
    propertyOuter, // after a property's name, before its object
    propertyCase, // in the outer object, before the case key
    propertyInner, // after the case key, before the inner object
    payloadKey, // in the inner object, before "_0"
    payload, // after "_0"
    multiSelect, // in a multi-select payload's array
    innerEnd, // after the payload, before the inner object closes
    outerEnd, // after the inner object, before the outer one closes
    done,
};

struct TaskArrayHandler
{
    // The parser requires these four limits of its handler and stops with an error beyond them.
    // They are the limits of the library's own tree types.
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    QList<TaskItem> tasks;
    // Set when the text holds something this reader does not take; the parse stops there.
    bool unsupported = false;

    Place place = Place::start;
    // Points into tasks, whose storage can move when it grows. That is sound because a task is
    // added only after the previous one has closed, and the pointer is then set anew.
    TaskItem *task = nullptr;
    // One bit for each key met in the current task. It exposes repeated keys at once and missing
    // ones when the task closes.
    unsigned seen = 0;
    // The key last read in a task; it has meaning only while place is taskValue.
    Field field = fieldId;
    std::vector<QUuid> tags;
    std::vector<PropertyValueMap::Entry> entries;
    QString propertyName;
    PropertyValue::Kind kind = PropertyValue::Kind::text;
    PropertyValue payloadValue;
    QStringList multiSelectTexts;
    // Pieces of a string, key or number the parser delivered in more than one part.
    std::string pending;
    // Kept apart from pending because numbers are joined and cleared by their own callbacks.
    std::string pendingNumber;

    // The parser expects an error code whenever a callback returns false. Which code it is does
    // not matter, since read only asks whether one is set.
    bool refuse(boost::system::error_code &ec)
    {
        unsupported = true;
        ec = json::error::syntax;
        return false;
    }

    // The parser calls for these hooks by name. The comment hooks have nothing to do, as the
    // default options used in read admit no comments.
    bool on_document_begin(boost::system::error_code &) { return true; }
    bool on_document_end(boost::system::error_code &) { return true; }
    bool on_comment_part(json::string_view, boost::system::error_code &) { return true; }
    bool on_comment(json::string_view, boost::system::error_code &) { return true; }

    bool on_array_begin(boost::system::error_code &ec)
    {
        switch (place) {
        case Place::start: place = Place::tasks; return true;
        case Place::taskValue:
            // An array is a valid value for the tags alone; after any other task key the file goes
            // to the tree reader.
            if (field != fieldTags)
                return refuse(ec);
            tags.clear();
            place = Place::tags;
            return true;
        case Place::payload:
            if (kind != PropertyValue::Kind::multiSelect)
                return refuse(ec);
            multiSelectTexts.clear();
            place = Place::multiSelect;
            return true;
        default: return refuse(ec);
        }
    }

    bool on_array_end(std::size_t, boost::system::error_code &ec)
    {
        switch (place) {
        case Place::tasks: place = Place::done; return true;
        case Place::tags: {
            // A set: a repeated id counts once.
            TaskItemTags &set = task->tags;
            set.reserve(qsizetype(tags.size()));
            for (const QUuid &id : tags)
                set.insert(id);
            // Room was reserved for every id read, so repeats leave some over: three ids of which
            // two are equal reserve 3 and fill 2.
            set.squeeze();
            place = Place::task;
            return true;
        }
        case Place::multiSelect:
            payloadValue = PropertyValue::multiSelect(std::move(multiSelectTexts));
            // A moved-from list has no promised content, so it is replaced by an empty one.
            multiSelectTexts = QStringList();
            place = Place::innerEnd;
            return true;
        default: return refuse(ec);
        }
    }

    bool on_object_begin(boost::system::error_code &ec)
    {
        switch (place) {
        case Place::tasks:
            // The pointer is taken after the list has grown, never before.
            task = &tasks.emplace_back();
            seen = 0;
            place = Place::task;
            return true;
        case Place::taskValue:
            if (field != fieldProperties)
                return refuse(ec);
            entries.clear();
            place = Place::properties;
            return true;
        case Place::propertyOuter: place = Place::propertyCase; return true;
        case Place::propertyInner: place = Place::payloadKey; return true;
        default: return refuse(ec);
        }
    }

    bool on_object_end(std::size_t, boost::system::error_code &ec)
    {
        switch (place) {
        case Place::task:
            // All six required bits must be set. A task without position, for example, lacks bit
            // 10 and is refused here; the tree reader then derives the position from the creation
            // time.
            if ((seen & requiredFields) != requiredFields)
                return refuse(ec);
            task = nullptr;
            place = Place::tasks;
            return true;
        case Place::properties: {
            PropertyValueMap &map = task->properties;
            // Gathering the entries first gives the exact count to reserve. The names are known to
            // differ, because outerEnd refused any repeat before it was added.
            map.reserve(qsizetype(entries.size()));
            for (PropertyValueMap::Entry &entry : entries)
                map.appendNew(std::move(entry.key), std::move(entry.value));
            entries.clear();
            place = Place::task;
            return true;
        }
        // Reached only after a payload was read, so an empty inner object is refused instead of
        // giving a property without a value.
        case Place::innerEnd: place = Place::outerEnd; return true;
        case Place::outerEnd:
            // A name given twice: the tree keeps one of them; let it decide.
            for (const PropertyValueMap::Entry &entry : entries) {
                if (entry.key == propertyName)
                    return refuse(ec);
            }
            // Both members are moved from here; the next property's name and payload assign them
            // again before they are read.
            entries.push_back({std::move(propertyName), std::move(payloadValue)});
            place = Place::properties;
            return true;
        default: return refuse(ec);
        }
    }

    // Joins the last piece of a key or string to the earlier ones: "ti" and then "tle" give
    // "title". With no earlier piece the parser's own text is used without a copy. The view may
    // point into pending, so callers clear pending only once they have finished with it.
    std::string_view whole(json::string_view last)
    {
        if (pending.empty())
            return std::string_view(last.data(), last.size());
        pending.append(last.data(), last.size());
        return pending;
    }

    bool on_key_part(json::string_view s, std::size_t, boost::system::error_code &)
    {
        pending.append(s.data(), s.size());
        return true;
    }

    bool on_key(json::string_view s, std::size_t, boost::system::error_code &ec)
    {
        const std::string_view key = whole(s);
        bool ok = true;
        switch (place) {
        case Place::task: {
            const int index = fieldIndex(key);
            // An unknown key is refused because only the tree reader keeps such members for
            // writing back. A repeated key is refused as well, since taking it would overwrite the
            // first value.
            if (index < 0 || (seen & bit(Field(index)))) {
                ok = false;
                break;
            }
            field = Field(index);
            seen |= bit(field);
            place = Place::taskValue;
            break;
        }
        case Place::properties:
            // Property names recur from task to task, like the option values below.
            propertyName = JsonDetail::sharedShortText(key);
            place = Place::propertyOuter;
            break;
        case Place::propertyCase: {
            const int index = caseIndex(key);
            if (index < 0) {
                ok = false;
                break;
            }
            kind = PropertyValue::Kind(index);
            place = Place::propertyInner;
            break;
        }
        case Place::payloadKey:
            // The place moves on even for a wrong key, which does no harm because the refusal
            // below ends the parse.
            ok = key == "_0";
            place = Place::payload;
            break;
        default: ok = false;
        }
        pending.clear();
        return ok ? true : refuse(ec);
    }

    bool on_string_part(json::string_view s, std::size_t, boost::system::error_code &)
    {
        pending.append(s.data(), s.size());
        return true;
    }

    static QString text(std::string_view utf8)
    {
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }

    // Stores a string under the current field. False means that the text is no valid id or case,
    // or that the field, such as position or a date, does not take a string; on_string turns that
    // into a refusal.
    bool taskString(std::string_view value)
    {
        switch (field) {
        case fieldId:
        case fieldListId:
        case fieldChildListId: {
            const std::optional<QUuid> id = uuidFromText(value);
            if (!id)
                return false;
            if (field == fieldId)
                task->id = *id;
            else if (field == fieldListId)
                task->listId = *id;
            else
                task->childListId = *id;
            return true;
        }
        case fieldTitle: task->title = text(value); return true;
        case fieldDescription: task->description = text(value); return true;
        case fieldChildListColorHex:
            task->childListColorHex = JsonDetail::sharedShortText(value);
            return true;
        case fieldPriority: {
            const auto priority = fromRawValue<TaskPriority>(value);
            if (!priority)
                return false;
            task->priority = *priority;
            return true;
        }
        case fieldStatus: {
            const auto status = fromRawValue<TaskStatus>(value);
            if (!status)
                return false;
            task->status = *status;
            return true;
        }
        default: return false;
        }
    }

    // Builds the property value the case key announced. Number, date, boolean and multi-select
    // payloads are not strings, so they end in the default.
    bool payloadString(std::string_view value)
    {
        using Kind = PropertyValue::Kind;
        switch (kind) {
        case Kind::text: payloadValue = PropertyValue::text(text(value)); return true;
        // Option values repeat across tasks: share them.
        case Kind::select:
            payloadValue = PropertyValue::select(JsonDetail::sharedShortText(value));
            return true;
        case Kind::url: payloadValue = PropertyValue::url(text(value)); return true;
        case Kind::email: payloadValue = PropertyValue::email(text(value)); return true;
        case Kind::phone: payloadValue = PropertyValue::phone(text(value)); return true;
        case Kind::person:
        case Kind::relation: {
            const std::optional<QUuid> id = uuidFromText(value);
            if (!id)
                return false;
            payloadValue = kind == Kind::person ? PropertyValue::person(*id)
                                                : PropertyValue::relation(*id);
            return true;
        }
        default: return false;
        }
    }

    bool on_string(json::string_view s, std::size_t, boost::system::error_code &ec)
    {
        const std::string_view value = whole(s);
        bool ok = false;
        switch (place) {
        case Place::taskValue:
            ok = taskString(value);
            place = Place::task;
            break;
        // The place stays as it is, for further ids may follow until the array closes.
        case Place::tags:
            if (const std::optional<QUuid> id = uuidFromText(value)) {
                tags.push_back(*id);
                ok = true;
            }
            break;
        case Place::payload:
            ok = payloadString(value);
            place = Place::innerEnd;
            break;
        case Place::multiSelect:
            multiSelectTexts.push_back(text(value));
            ok = true;
            break;
        default: break;
        }
        // Must come after the value has been used, as value may be a view into pending. Left
        // uncleared, the text would run into the next key or string.
        pending.clear();
        return ok ? true : refuse(ec);
    }

    // A number as a double: what the task's dates and number values hold.
    bool number(double value, boost::system::error_code &ec)
    {
        // Infinity and NaN have no JSON form, so a task holding one could not be written back.
        if (!std::isfinite(value))
            return refuse(ec);
        if (place == Place::taskValue) {
            const Date date = Date::fromTimeIntervalSinceReferenceDate(value);
            switch (field) {
            case fieldDueDate: task->dueDate = date; break;
            case fieldCreatedAt: task->createdAt = date; break;
            case fieldUpdatedAt: task->updatedAt = date; break;
            // A number after any other key, the title for instance, is not in the expected form.
            default: return refuse(ec);
            }
            place = Place::task;
            return true;
        }
        if (place == Place::payload) {
            if (kind == PropertyValue::Kind::number)
                payloadValue = PropertyValue::number(value);
            else if (kind == PropertyValue::Kind::date)
                payloadValue = PropertyValue::date(Date::fromTimeIntervalSinceReferenceDate(value));
            else
                return refuse(ec);
            place = Place::innerEnd;
            return true;
        }
        return refuse(ec);
    }

    bool on_number_part(json::string_view s, boost::system::error_code &)
    {
        pendingNumber.append(s.data(), s.size());
        return true;
    }

    bool on_int64(std::int64_t i, json::string_view, boost::system::error_code &ec)
    {
        // The parser has already converted the whole number, so the collected pieces are not
        // needed. They must still go, or they would be put in front of a later number.
        pendingNumber.clear();
        if (place == Place::taskValue && field == fieldPosition) {
            task->position = i;
            place = Place::task;
            return true;
        }
        // Dates and number values written without a fraction arrive as integers, so they are
        // passed on as doubles. Beyond 2^53 this rounds: 9007199254740993 becomes
        // 9007199254740992.
        return number(double(i), ec);
    }

    bool on_uint64(std::uint64_t u, json::string_view, boost::system::error_code &ec)
    {
        // The parser uses this callback for integers above the signed range, from
        // 9223372036854775808 on. A position cannot hold them, while a date or number value can
        // take the nearest double.
        pendingNumber.clear();
        if (place == Place::taskValue && field == fieldPosition)
            return refuse(ec);
        return number(double(u), ec);
    }

    bool on_double(double approximate, json::string_view s, boost::system::error_code &ec)
    {
        // A position has to be written as an integer; even 5.0 is left for the tree reader to
        // judge.
        if (place == Place::taskValue && field == fieldPosition)
            return refuse(ec);
        // Converted from the text by std::from_chars, correctly rounded, as the tree reader
        // does: the parser's own conversion can be one unit off in the last place.
        const char *begin = s.data();
        const char *end = s.data() + s.size();
        // If the number came in pieces, s holds only the last one, so the full text is put
        // together first: "12." and "5" give "12.5".
        if (!pendingNumber.empty()) {
            pendingNumber.append(s.data(), s.size());
            begin = pendingNumber.data();
            end = pendingNumber.data() + pendingNumber.size();
        }
        double exact = approximate;
        const std::from_chars_result result = std::from_chars(begin, end, exact);
        pendingNumber.clear();
        // A text beyond the range of a double, such as 1e400, is reported here and sends the file
        // to the tree reader.
        if (result.ec != std::errc())
            return refuse(ec);
        return number(exact, ec);
    }

    bool on_bool(bool b, boost::system::error_code &ec)
    {
        // Only isImportant and a boolean property take true or false.
        if (place == Place::taskValue && field == fieldIsImportant) {
            task->isImportant = b;
            place = Place::task;
            return true;
        }
        if (place == Place::payload && kind == PropertyValue::Kind::boolean) {
            payloadValue = PropertyValue::boolean(b);
            place = Place::innerEnd;
            return true;
        }
        return refuse(ec);
    }

    // A null reads as an absent member; the tree reader knows which members may be absent.
    bool on_null(boost::system::error_code &ec) { return refuse(ec); }
};

} // namespace

std::optional<QList<TaskItem>> TaskItemArrayReader::read(std::string_view text)
{
    // A UTF-8 byte order mark is not part of JSON, and the parser would stop at it.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    json::basic_parser<TaskArrayHandler> parser(json::parse_options {});
    TaskArrayHandler &handler = parser.handler();
    // A task takes some 500 bytes of text or more; the array grows if they are shorter.
    handler.tasks.reserve(qsizetype(text.size() / 500));
    boost::system::error_code ec;
    // The false says that no more text will follow, so a file cut off in the middle is an error
    // and not a pause.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    // The three tests cover a refusal or syntax error, text left over after the array, and an
    // array that never closed. An empty array passes and gives an empty list, which is not the
    // same as no result.
    if (ec || used < text.size() || handler.place != Place::done)
        return std::nullopt;
    // The estimate above can be too high: 1,000,000 bytes reserve 2000 places, and 1200 tasks
    // would leave 800 of them unused.
    if (handler.tasks.capacity() > handler.tasks.size())
        handler.tasks.squeeze();
    // The handler is a reference into the parser, so without the move the list would be copied.
    return std::move(handler.tasks);
}
