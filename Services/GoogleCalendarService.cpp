#include "Services/GoogleCalendarService.h"

#include "Models/JSONCoding.h"
#include "Models/UuidText.h"
#include "Services/CalendarError.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarModels.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"

#include <QQueue>
#include <QSet>
#include <QSettings>
#include <QUrlQuery>

#include <algorithm>

namespace {

const QString errorDomain = QStringLiteral("GoogleCalendar");

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

CalendarError serviceError(int code, QString description)
{
    return CalendarError::saveFailed({errorDomain, code, std::move(description)});
}

QHash<QString, QString> &calendarColors()
{
    static QHash<QString, QString> colors;
    return colors;
}

// An event without a colour of its own is read with its calendar's. Written back, that colour
// is none of the event's: sent, it would become Google's nearest event colour, and a colour
// picked for the event that writes the same id would look like no change at all.
CalendarEvent withOwnColour(CalendarEvent event, const QString &calendarId)
{
    const auto shown = calendarColors().constFind(calendarId);
    if (event.color && shown != calendarColors().constEnd()
        && event.color->compare(*shown, Qt::CaseInsensitive) == 0)
        event.color.reset();
    return event;
}

QString seenKey(const QString &calendarId, const QString &googleEventId, const QString &etag)
{
    return calendarId + QChar(0) + googleEventId + QChar(0) + etag;
}

// base32hex ("0"-"9", "a"-"v"), the alphabet Google takes for ids an insert chooses.
QString base32hex(const QByteArray &bytes)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuv";
    QString text;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text.append(QLatin1Char(alphabet[(buffer >> bits) & 0x1f]));
        }
    }
    if (bits > 0)
        text.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 0x1f]));
    return text;
}

const boost::json::object *errorObject(const boost::json::value &root)
{
    const boost::json::object *object = root.if_object();
    const boost::json::value *error = object ? object->if_contains("error") : nullptr;
    return error ? error->if_object() : nullptr;
}

std::optional<QString> text(const boost::json::value *value)
{
    const boost::json::string *string = value ? value->if_string() : nullptr;
    if (!string)
        return std::nullopt;
    return QString::fromUtf8(string->data(), qsizetype(string->size()));
}

std::optional<boost::json::value> parsed(const QByteArray &body)
{
    boost::system::error_code failure;
    boost::json::value root
        = boost::json::parse(std::string_view(body.constData(), std::size_t(body.size())), failure);
    if (failure)
        return std::nullopt;
    return root;
}

} // namespace

QString GoogleCalendarService::defaultBaseURL()
{
    return QSettings()
        .value(QStringLiteral("GoogleCalendarAPIBaseURL"),
            QStringLiteral("https://www.googleapis.com/calendar/v3"))
        .toString();
}

GoogleCalendarService::GoogleCalendarService(QObject *parent)
    : GoogleCalendarService(
        [] { return GoogleAuthManager::shared().accessToken(); }, defaultBaseURL(), parent)
{
    m_http.setTokenRefresher([](QString rejected) {
        return GoogleAuthManager::shared().refreshRejectedToken(std::move(rejected));
    });
}

GoogleCalendarService::GoogleCalendarService(
    AccessTokenProvider accessToken, QString baseURL, QObject *parent)
    : QObject(parent), m_baseURL(std::move(baseURL)), m_accessToken(std::move(accessToken))
{
    m_http.setAccessTokenProvider([this] { return currentAccessToken(); });
    while (m_baseURL.endsWith(u'/'))
        m_baseURL.chop(1);
}

std::optional<QString> GoogleCalendarService::currentAccessToken() const
{
    return m_accessToken ? m_accessToken() : std::nullopt;
}

QByteArray GoogleCalendarService::encodedPathSegment(const QString &segment)
{
    // pchar of RFC 3986 without "/": sub-delims, ":" and "@" may stay as they are.
    return QUrl::toPercentEncoding(segment, QByteArrayLiteral("!$&'()*+,;=:@"));
}

std::optional<QString> GoogleCalendarService::errorMessage(const QByteArray &body)
{
    const std::optional<boost::json::value> root = parsed(body);
    if (!root)
        return std::nullopt;
    if (const boost::json::object *error = errorObject(*root))
        return text(error->if_contains("message"));
    // {"error": "invalid_token", "error_description": "..."}
    const boost::json::object *object = root->if_object();
    if (!object || !text(object->if_contains("error")))
        return std::nullopt;
    if (std::optional<QString> description = text(object->if_contains("error_description")))
        return description;
    return text(object->if_contains("error"));
}

std::optional<QString> GoogleCalendarService::errorReason(const QByteArray &body)
{
    return GoogleHTTPClient::errorReason(body);
}

std::optional<QString> GoogleCalendarService::calendarColor(const QString &calendarId)
{
    const auto found = calendarColors().constFind(calendarId);
    if (found == calendarColors().constEnd())
        return std::nullopt;
    return *found;
}

QUrl GoogleCalendarService::makeURL(const QByteArray &encodedPath) const
{
    return QUrl::fromEncoded(m_baseURL.toUtf8() + '/' + encodedPath, QUrl::StrictMode);
}

QUrl GoogleCalendarService::eventsURL(const QString &calendarId) const
{
    return makeURL("calendars/" + encodedPathSegment(calendarId) + "/events");
}

QUrl GoogleCalendarService::eventURL(const CalendarEvent &event, const QString &calendarId) const
{
    if (!event.googleEventId)
        throw serviceError(-1, QStringLiteral("Missing Google Event ID"));
    return makeURL("calendars/" + encodedPathSegment(calendarId) + "/events/"
        + encodedPathSegment(*event.googleEventId));
}

CalendarError GoogleCalendarService::failure(const Response &response, Purpose purpose)
{
    const int status = response.status;
    if (status == 401)
        return CalendarError::googleSignInRequired();
    const std::optional<QString> message = errorMessage(response.body);
    QString description;
    if (response.retryNotBefore)
        description = GoogleHTTPClient::retryLaterDescription(*response.retryNotBefore);
    else if (status == 400 && message)
        description = QStringLiteral("Bad request: ") + *message;
    else if (status == 400 && purpose == Purpose::saving)
        description = QStringLiteral("Invalid event data");
    else if (status == 403)
        description = message.value_or(QStringLiteral("Insufficient permissions to access calendar"));
    else if (message)
        description = QStringLiteral("Google Calendar API error: ") + *message;
    else
        description = QStringLiteral("Google Calendar API error (HTTP %1)").arg(status);
    CalendarError::UnderlyingError underlying {errorDomain, status, description};
    return purpose == Purpose::reading ? CalendarError::readFailed(std::move(underlying))
                                       : CalendarError::saveFailed(std::move(underlying));
}

bool GoogleCalendarService::isRepeatable(const Call &call)
{
    if (call.method == "GET" || call.method == "DELETE")
        return true;
    // A write guarded by the etag it was based on is refused (412) once it has been made.
    if (!call.ifMatch.isEmpty())
        return true;
    // An insert with an id of our choosing is refused (409) once it exists.
    if (call.method == "POST") {
        const std::optional<boost::json::value> root = parsed(call.body);
        const boost::json::object *object = root ? root->if_object() : nullptr;
        return object && text(object->if_contains("id"));
    }
    return false;
}

QCoro::Task<GoogleCalendarService::Response> GoogleCalendarService::perform(Call call)
{
    if (!currentAccessToken())
        throw CalendarError::googleNotSignedIn();
    GoogleHTTPClient::Request request {call.method, call.url, call.body, {}, isRepeatable(call)};
    if (call.method == "GET" && call.url.path().endsWith(QStringLiteral("/events")))
        request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    if (call.method == "POST" || call.method == "PATCH" || call.method == "PUT")
        request.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (!call.ifMatch.isEmpty())
        request.headers.append(qMakePair(QByteArray("If-Match"), call.ifMatch));
    const Response response = co_await m_http.perform(request);
    // Signed out while the request waited for its turn.
    if (response.status == 0)
        throw CalendarError::googleNotSignedIn();
    co_return response;
}

QCoro::Task<QByteArray> GoogleCalendarService::readPage(QUrl url)
{
    const Call call {"GET", url, Purpose::reading, {}, {}};
    const Response response = co_await perform(call);
    if (!isSuccess(response.status))
        throw failure(response, Purpose::reading);
    co_return response.body;
}

std::optional<QString> GoogleCalendarService::nextPage(
    const std::optional<QString> &token, QSet<QString> &seen)
{
    // A server that hands out a token twice would otherwise be asked forever.
    if (!token || token->isEmpty() || seen.contains(*token))
        return std::nullopt;
    seen.insert(*token);
    return token;
}

QCoro::Task<QList<Calendar>> GoogleCalendarService::fetchCalendars()
{
    QPointer<GoogleCalendarService> self(this);
    QList<Calendar> calendars;
    std::optional<QString> pageToken;
    QSet<QString> seenTokens;
    do {
        QUrl url = makeURL("users/me/calendarList");
        if (pageToken) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("pageToken"),
                QString::fromLatin1(QUrl::toPercentEncoding(*pageToken)));
            url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        }
        const QByteArray body = co_await readPage(url);
        if (!self)
            co_return calendars;
        // An unreadable list is passed on as the decoding error itself.
        const auto page = JSONDecoder().decode<GoogleCalendarListWrapper>(body);
        for (const GoogleCalendarItem &item : page.items) {
            calendars.append(item.toCalendar());
            calendarColors().insert(calendars.last().id, calendars.last().backgroundColor);
        }
        pageToken = nextPage(page.nextPageToken, seenTokens);
    } while (pageToken);
    co_return calendars;
}

QCoro::Task<QList<CalendarEvent>> GoogleCalendarService::fetchEvents(
    QString calendarId, Date from, Date to)
{
    QPointer<GoogleCalendarService> self(this);
    QList<CalendarEvent> events;
    std::optional<QString> pageToken;
    QSet<QString> seenTokens;
    const std::optional<QString> color = calendarColor(calendarId);
    do {
        QUrl url = eventsURL(calendarId);
        QUrlQuery query;
        const auto add = [&query](const QString &key, const QString &value) {
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        };
        add(QStringLiteral("timeMin"), googleDateTimeText(from));
        add(QStringLiteral("timeMax"), googleDateTimeText(to));
        add(QStringLiteral("singleEvents"), QStringLiteral("true"));
        add(QStringLiteral("orderBy"), QStringLiteral("startTime"));
        add(QStringLiteral("maxResults"), QString::number(maxResultsPerPage));
        add(QStringLiteral("showDeleted"), QStringLiteral("false"));
        if (pageToken)
            add(QStringLiteral("pageToken"), *pageToken);
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);

        const QByteArray body = co_await readPage(url);
        if (!self)
            co_return events;
        GoogleEventsWrapper page;
        boost::json::value root;
        try {
            root = parseJson(body);
            page = decodeJson<GoogleEventsWrapper>(root, CodingContext {});
        } catch (const DecodingError &error) {
            Console::print(
                QStringLiteral("❌ Failed to decode events response: ") + error.description());
            throw CalendarError::readFailed(
                {QStringLiteral("DecodingError"), 0, error.description()});
        }
        // Decoded in the order of the items, so each event sits beside its own raw form.
        const boost::json::value *rawItems
            = root.is_object() ? root.get_object().if_contains("items") : nullptr;
        const boost::json::array *raw = rawItems ? rawItems->if_array() : nullptr;
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const GoogleEvent &item = page.items.at(i);
            if (std::optional<CalendarEvent> event = item.toCalendarEvent(calendarId, color)) {
                if (raw && std::size_t(i) < raw->size())
                    remember(calendarId, *event, (*raw)[std::size_t(i)]);
                events.append(std::move(*event));
            }
        }
        pageToken = nextPage(page.nextPageToken, seenTokens);
    } while (pageToken);
    // Calendar ids are often e-mail addresses: they go to the detail category only.
    Console::print(QStringLiteral("✅ Successfully loaded %1 events from a calendar").arg(events.size()));
    qCDebug(lcCalendarDetail).noquote()
        << QStringLiteral("Loaded %1 events from calendar %2")
               .arg(events.size())
               .arg(logSafeText(calendarId));
    co_return events;
}

QCoro::Task<std::optional<CalendarEvent>> GoogleCalendarService::fetchEvent(
    QString calendarId, QString googleEventId)
{
    QPointer<GoogleCalendarService> self(this);
    CalendarEvent address;
    address.googleEventId = googleEventId;
    const Call call {"GET", eventURL(address, calendarId), Purpose::reading, {}, {}};
    const Response response = co_await perform(call);
    if (!self)
        co_return std::nullopt;
    if (!isSuccess(response.status))
        throw failure(response, Purpose::reading);
    const std::optional<StoredEvent> stored = readStored(response.body, calendarId);
    if (!stored)
        throw CalendarError::readFailed(
            {QStringLiteral("DecodingError"), 0, QStringLiteral("The event could not be read.")});
    co_return stored->event;
}

std::optional<GoogleCalendarService::StoredEvent> GoogleCalendarService::readStored(
    const QByteArray &body, const QString &calendarId)
{
    boost::json::value raw;
    std::optional<CalendarEvent> event;
    try {
        raw = parseJson(body);
        event = decodeJson<GoogleEvent>(raw, CodingContext {})
                    .toCalendarEvent(calendarId, calendarColor(calendarId));
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    if (!event || !raw.is_object())
        return std::nullopt;
    remember(calendarId, *event, raw);
    return StoredEvent {std::move(*event), raw.get_object()};
}

void GoogleCalendarService::remember(
    const QString &calendarId, const CalendarEvent &event, const boost::json::value &raw)
{
    if (!event.googleEventId || !event.etag || !raw.is_object())
        return;
    const QString key = seenKey(calendarId, *event.googleEventId, *event.etag);
    if (!m_seen.contains(key))
        m_seenOrder.enqueue(key);
    m_seen.insert(key, {event, raw.get_object()});
    while (m_seenOrder.size() > seenLimit)
        m_seen.remove(m_seenOrder.dequeue());
}

std::optional<GoogleCalendarService::StoredEvent> GoogleCalendarService::seenAs(
    const QString &calendarId, const QString &googleEventId,
    const std::optional<QString> &etag) const
{
    if (!etag)
        return std::nullopt;
    const auto found = m_seen.constFind(seenKey(calendarId, googleEventId, *etag));
    if (found == m_seen.constEnd())
        return std::nullopt;
    return *found;
}

void GoogleCalendarService::forgetSeenEvents()
{
    m_seen.clear();
    m_seenOrder.clear();
}

QString GoogleCalendarService::googleEventIdFor(const CalendarEvent &event)
{
    return base32hex(event.id.toRfc4122());
}

QCoro::Task<bool> GoogleCalendarService::createEvent(CalendarEvent event, QString calendarId)
{
    QPointer<GoogleCalendarService> self(this);
    // The id is chosen here, from the event's own: sent again after a lost answer or a
    // dropped connection, the insert finds its event already made (409) instead of making a
    // second copy.
    const QString googleId = googleEventIdFor(event);
    boost::json::value body = JsonCoding<GoogleEventCreate>::encode(
        GoogleEventCreate::from(withOwnColour(event, calendarId)), CodingContext {});
    body.as_object()["id"] = googleId.toStdString();
    const Call call {
        "POST", eventsURL(calendarId), Purpose::saving, serializeJson(body, OutputFormatting::compact), {}};
    const Response response = co_await perform(call);
    if (!self)
        co_return false;
    if (response.status == 409) {
        // Taken: by this very event when an earlier attempt reached Google, else (deleted
        // since) the id is spent and the event is not there.
        CalendarEvent address;
        address.googleEventId = googleId;
        const Call read {"GET", eventURL(address, calendarId), Purpose::saving, {}, {}};
        const Response existing = co_await perform(read);
        if (!self)
            co_return false;
        // Only Google's word that the event is gone means it was deleted; any other failure of
        // the read says what it was.
        if (!isSuccess(existing.status) && existing.status != 404 && existing.status != 410)
            throw failure(existing, Purpose::saving);
        const std::optional<StoredEvent> stored
            = isSuccess(existing.status) ? readStored(existing.body, calendarId) : std::nullopt;
        if (!stored || stored->event.status == EventStatus::cancelled)
            throw serviceError(409,
                QStringLiteral("Google Calendar API error: this event was created before and "
                               "has been deleted since"));
        Console::print(QStringLiteral("ℹ️ Event already in Google Calendar: ") + uuidText(event.id));
        co_return true;
    }
    if (!isSuccess(response.status))
        throw failure(response, Purpose::saving);
    // Ordinary lines name the event by id; its title is detail, off unless enabled.
    Console::print(
        QStringLiteral("✅ Successfully created event in Google Calendar: ") + uuidText(event.id));
    qCDebug(lcDetail).noquote()
        << QStringLiteral("✅ Successfully created event in Google Calendar: ")
            + logSafeText(event.title);
    co_return true;
}

QCoro::Task<bool> GoogleCalendarService::updateEvent(CalendarEvent event, QString calendarId,
    std::optional<CalendarEvent> base, EventUpdateReport *report)
{
    EventUpdateReport outcome;
    QPointer<GoogleCalendarService> self(this);
    if (!currentAccessToken())
        throw CalendarError::googleNotSignedIn();
    const QUrl url = eventURL(event, calendarId);
    const QString googleId = *event.googleEventId;
    // What the user changed is measured from the copy the edit started from: the one given,
    // else the read under the edited copy's etag.
    const std::optional<QString> startEtag = base ? base->etag : event.etag;
    std::optional<CalendarEvent> from = base;
    // The version the change is sent against (If-Match): the starting copy's, as long as
    // Google has not moved on from it.
    std::optional<StoredEvent> against;
    if (const std::optional<StoredEvent> seen = seenAs(calendarId, googleId, startEtag)) {
        against = seen;
        if (!from)
            from = seen->event;
    }
    // Only a copy read from Google during this update tells what changed there: a copy seen
    // before may be older than the starting copy (an undo starts from the edit it takes back).
    bool readNow = false;
    for (int attempt = 0; attempt < maxConflictRetries; ++attempt) {
        if (!against) {
            readNow = true;
            const Call read {"GET", url, Purpose::saving, {}, {}};
            const Response current = co_await perform(read);
            if (!self)
                co_return false;
            if (!isSuccess(current.status))
                throw failure(current, Purpose::saving);
            against = readStored(current.body, calendarId);
            if (!against)
                throw serviceError(-1, QStringLiteral("The stored event could not be read."));
        }
        if (!from) {
            // Nothing is known of the copy the edit started from: only the event as it is now
            // can tell, and only when the edit started from it.
            if (event.etag && against->event.etag != event.etag)
                throw serviceError(412,
                    QStringLiteral("The event was changed elsewhere; reload it and edit it again."));
            from = against->event;
        }
        // Members changed at Google since the starting copy keep Google's value; where the
        // user changed one of them to something else, the report says so.
        const CalendarEventFields mine = changedFields(*from, event);
        const CalendarEventFields theirs
            = readNow ? changedFields(*from, against->event) : CalendarEventFields();
        const CalendarEventFields kept
            = readNow ? conflictingFields(*from, event, against->event) : CalendarEventFields();
        outcome.notApplied = kept;
        outcome.applied = mine & ~(theirs | kept);
        boost::json::object patch = googleEventPatch(
            withOwnColour(*from, calendarId), withOwnColour(event, calendarId), against->raw);
        for (const std::string_view key : googleMembersOf((mine & theirs) | kept))
            patch.erase(key);
        if (patch.empty()) {
            outcome.applied = {};
            if (report)
                *report = outcome;
            co_return true;
        }
        QByteArray etag;
        if (against->event.etag)
            etag = against->event.etag->toUtf8();
        const Call write {
            "PATCH", url, Purpose::saving, serializeJson(patch, OutputFormatting::compact), etag};
        const Response saved = co_await perform(write);
        if (!self)
            co_return false;
        if (saved.status == 412) {
            // Changed meanwhile: the same changes go onto the event as it is now.
            against.reset();
            continue;
        }
        if (!isSuccess(saved.status))
            throw failure(saved, Purpose::saving);
        readStored(saved.body, calendarId);
        if (report)
            *report = outcome;
        co_return true;
    }
    throw serviceError(412,
        QStringLiteral("The event keeps changing elsewhere; reload it and edit it again."));
}

QCoro::Task<bool> GoogleCalendarService::deleteEvent(CalendarEvent event, QString calendarId)
{
    QPointer<GoogleCalendarService> self(this);
    if (!currentAccessToken())
        throw CalendarError::googleNotSignedIn();
    const Call call {"DELETE", eventURL(event, calendarId), Purpose::saving, {}, {}};
    const Response response = co_await perform(call);
    if (!self)
        co_return false;
    // Gone already (deleted elsewhere, or a retry after a lost answer): what was wanted.
    if (!isSuccess(response.status) && response.status != 410)
        throw failure(response, Purpose::saving);
    co_return true;
}
