#include "Services/GoogleCalendarService.h"

#include "Models/JSONCoding.h"
#include "Models/UuidText.h"
#include "Services/CalendarError.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarModels.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"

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

// Each Google event as this program last read it, under the etag the reader was given: what
// the user saw. An edit is the difference between that and the edited copy, so a change made
// elsewhere meanwhile is not written back over.
struct SeenEvent
{
    QString etag;
    CalendarEvent event;
};

QHash<QString, SeenEvent> &seenEvents()
{
    static QHash<QString, SeenEvent> events;
    return events;
}

QString seenKey(const QString &calendarId, const QString &googleEventId)
{
    return calendarId + QChar(0) + googleEventId;
}

void remember(const QString &calendarId, const CalendarEvent &event)
{
    if (event.googleEventId && event.etag)
        seenEvents().insert(seenKey(calendarId, *event.googleEventId), {*event.etag, event});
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
        try {
            page = JSONDecoder().decode<GoogleEventsWrapper>(body);
        } catch (const DecodingError &error) {
            Console::print(
                QStringLiteral("❌ Failed to decode events response: ") + error.description());
            throw CalendarError::readFailed(
                {QStringLiteral("DecodingError"), 0, error.description()});
        }
        for (const GoogleEvent &item : page.items) {
            if (std::optional<CalendarEvent> event = item.toCalendarEvent(calendarId, color)) {
                remember(calendarId, *event);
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
    GoogleEvent event;
    try {
        event = JSONDecoder().decode<GoogleEvent>(response.body);
    } catch (const DecodingError &error) {
        throw CalendarError::readFailed({QStringLiteral("DecodingError"), 0, error.description()});
    }
    co_return event.toCalendarEvent(calendarId, calendarColor(calendarId));
}

QCoro::Task<bool> GoogleCalendarService::createEvent(CalendarEvent event, QString calendarId)
{
    QPointer<GoogleCalendarService> self(this);
    const QByteArray body = JSONEncoder().encode(GoogleEventCreate::from(event));
    const Call call {"POST", eventsURL(calendarId), Purpose::saving, body, {}};
    const Response response = co_await perform(call);
    if (!self)
        co_return false;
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

QCoro::Task<bool> GoogleCalendarService::updateEvent(CalendarEvent event, QString calendarId)
{
    QPointer<GoogleCalendarService> self(this);
    if (!currentAccessToken())
        throw CalendarError::googleNotSignedIn();
    const QUrl url = eventURL(event, calendarId);
    // Read, then send only the difference under the etag just read; when someone changed the
    // event in between (412), read once more.
    for (int attempt = 0;; ++attempt) {
        const Call read {"GET", url, Purpose::saving, {}, {}};
        const Response stored = co_await perform(read);
        if (!self)
            co_return false;
        if (!isSuccess(stored.status))
            throw failure(stored, Purpose::saving);
        boost::json::value current;
        std::optional<CalendarEvent> before;
        try {
            current = parseJson(stored.body);
            before = decodeJson<GoogleEvent>(current, CodingContext {})
                         .toCalendarEvent(calendarId, calendarColor(calendarId));
        } catch (const DecodingError &error) {
            throw serviceError(-1,
                QStringLiteral("The stored event could not be read: ") + error.description());
        }
        if (!before || !current.is_object())
            throw serviceError(-1, QStringLiteral("The stored event could not be read."));
        // The edit is measured against the copy the user saw when that is the one edited, else
        // against the event as it is now.
        CalendarEvent seen = *before;
        const QString key = seenKey(calendarId, *event.googleEventId);
        const auto found = seenEvents().constFind(key);
        if (event.etag && found != seenEvents().constEnd() && found->etag == *event.etag)
            seen = found->event;
        const boost::json::object patch = googleEventPatch(seen, event, current.get_object());
        if (patch.empty())
            co_return true;
        QByteArray etag;
        if (before->etag)
            etag = before->etag->toUtf8();
        const Call write {
            "PATCH", url, Purpose::saving, serializeJson(patch, OutputFormatting::compact), etag};
        const Response saved = co_await perform(write);
        if (!self)
            co_return false;
        if (saved.status == 412 && attempt == 0)
            continue;
        if (!isSuccess(saved.status))
            throw failure(saved, Purpose::saving);
        // The caller still holds its etag; what it now stands for is the saved event.
        try {
            const GoogleEvent written = JSONDecoder().decode<GoogleEvent>(saved.body);
            std::optional<CalendarEvent> after
                = written.toCalendarEvent(calendarId, calendarColor(calendarId));
            if (after && event.etag)
                seenEvents().insert(key, {*event.etag, *after});
            else
                seenEvents().remove(key);
        } catch (const DecodingError &) {
            seenEvents().remove(key);
        }
        co_return true;
    }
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
