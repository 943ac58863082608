#include "Services/GoogleCalendarService.h"

#include "Models/JSONCoding.h"
#include "Services/CalendarError.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarModels.h"
#include "Services/TransportError.h"
#include "Utilities/Console.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QSet>
#include <QSettings>
#include <QUrlQuery>

#include <memory>

namespace {

const QString errorDomain = QStringLiteral("GoogleCalendar");

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// The failure of every operation but createEvent: the bare status. A 401 means Google no
// longer accepts the token, which only a new sign-in mends.
CalendarError statusError(int status)
{
    if (status == 401)
        return CalendarError::googleSignInRequired();
    return CalendarError::saveFailed({errorDomain, status, std::nullopt});
}

CalendarError serviceError(int code, QString description)
{
    return CalendarError::saveFailed({errorDomain, code, std::move(description)});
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
{ }

GoogleCalendarService::GoogleCalendarService(
    AccessTokenProvider accessToken, QString baseURL, QObject *parent)
    : QObject(parent), m_baseURL(std::move(baseURL)), m_accessToken(std::move(accessToken))
{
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
    boost::system::error_code failure;
    const boost::json::value root
        = boost::json::parse(std::string_view(body.constData(), std::size_t(body.size())), failure);
    if (failure)
        return std::nullopt;
    const boost::json::object *object = root.if_object();
    const boost::json::value *error = object ? object->if_contains("error") : nullptr;
    const boost::json::object *errorObject = error ? error->if_object() : nullptr;
    const boost::json::value *message = errorObject ? errorObject->if_contains("message") : nullptr;
    const boost::json::string *text = message ? message->if_string() : nullptr;
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

QUrl GoogleCalendarService::makeURL(const QByteArray &encodedPath) const
{
    return QUrl::fromEncoded(m_baseURL.toUtf8() + '/' + encodedPath, QUrl::StrictMode);
}

QCoro::Task<GoogleCalendarService::Response> GoogleCalendarService::send(
    QByteArray method, QUrl url, QString token, QByteArray contentType, QByteArray body)
{
    QPointer<GoogleCalendarService> self(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMilliseconds);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (method == "GET" && url.path().endsWith(QStringLiteral("/events")))
        request.setRawHeader("Accept", "application/json");
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);

    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = m_network.get(request);
    else if (method == "POST")
        reply = m_network.post(request, body);
    else if (method == "PUT")
        reply = m_network.put(request, body);
    else
        reply = m_network.deleteResource(request);
    QPointer<QNetworkReply> guard(reply);

    co_await reply;
    if (!self || !guard)
        throw TransportError(int(QNetworkReply::OperationCanceledError),
            QStringLiteral("The request was cancelled."));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw TransportError(int(reply->error()), reply->errorString());
    co_return Response {status.toInt(), reply->readAll()};
}

QCoro::Task<QList<Calendar>> GoogleCalendarService::fetchCalendars()
{
    QPointer<GoogleCalendarService> self(this);
    QList<Calendar> calendars;
    std::optional<QString> pageToken;
    QSet<QString> seenTokens;
    do {
        const std::optional<QString> token = currentAccessToken();
        if (!token)
            throw CalendarError::accessDenied();
        QUrl url = makeURL("users/me/calendarList");
        if (pageToken) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("pageToken"),
                QString::fromLatin1(QUrl::toPercentEncoding(*pageToken)));
            url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        }
        const Response response = co_await send("GET", url, *token, {}, {});
        if (!self)
            co_return calendars;
        if (!isSuccess(response.status))
            throw statusError(response.status);
        // An unreadable list is passed on as the decoding error itself.
        const auto page = JSONDecoder().decode<GoogleCalendarListWrapper>(response.body);
        for (const GoogleCalendarItem &item : page.items)
            calendars.append(item.toCalendar());
        pageToken = page.nextPageToken;
        // A server that hands out a token twice would otherwise be asked forever.
        if (pageToken && (pageToken->isEmpty() || seenTokens.contains(*pageToken)))
            pageToken.reset();
        if (pageToken)
            seenTokens.insert(*pageToken);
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
    do {
        const std::optional<QString> token = currentAccessToken();
        if (!token)
            throw CalendarError::accessDenied();
        QUrl url = makeURL("calendars/" + encodedPathSegment(calendarId) + "/events");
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

        const Response response = co_await send("GET", url, *token, {}, {});
        if (!self)
            co_return events;
        if (!isSuccess(response.status))
            throw statusError(response.status);
        GoogleEventsWrapper page;
        try {
            page = JSONDecoder().decode<GoogleEventsWrapper>(response.body);
        } catch (const DecodingError &error) {
            Console::print(
                QStringLiteral("❌ Failed to decode events response: ") + error.description());
            throw CalendarError::saveFailed(
                {QStringLiteral("DecodingError"), 0, error.description()});
        }
        for (const GoogleEvent &item : page.items) {
            if (std::optional<CalendarEvent> event = item.toCalendarEvent(calendarId))
                events.append(std::move(*event));
        }
        pageToken = page.nextPageToken;
        if (pageToken && (pageToken->isEmpty() || seenTokens.contains(*pageToken)))
            pageToken.reset();
        if (pageToken)
            seenTokens.insert(*pageToken);
    } while (pageToken);
    Console::print(QStringLiteral("✅ Successfully loaded %1 events from calendar %2")
                       .arg(events.size())
                       .arg(calendarId));
    co_return events;
}

QCoro::Task<bool> GoogleCalendarService::createEvent(CalendarEvent event, QString calendarId)
{
    QPointer<GoogleCalendarService> self(this);
    const std::optional<QString> token = currentAccessToken();
    if (!token)
        throw CalendarError::accessDenied();
    const QUrl url = makeURL("calendars/" + encodedPathSegment(calendarId) + "/events");
    const QByteArray body = JSONEncoder().encode(GoogleEventCreate::from(event));
    const Response response = co_await send("POST", url, *token, "application/json", body);
    if (!self)
        co_return false;
    const int status = response.status;
    if (status == 400) {
        const std::optional<QString> message = errorMessage(response.body);
        throw serviceError(400,
            message ? QStringLiteral("Bad request: ") + *message
                    : QStringLiteral("Invalid event data"));
    }
    if (status == 403) {
        throw serviceError(403,
            errorMessage(response.body)
                .value_or(QStringLiteral("Insufficient permissions to access calendar")));
    }
    if (status == 401)
        throw CalendarError::googleSignInRequired();
    if (!isSuccess(status)) {
        const std::optional<QString> message = errorMessage(response.body);
        throw serviceError(status,
            message ? QStringLiteral("Google Calendar API error: ") + *message
                    : QStringLiteral("Google Calendar API error (HTTP %1)").arg(status));
    }
    Console::print(
        QStringLiteral("✅ Successfully created event in Google Calendar: ") + event.title);
    co_return true;
}

QUrl GoogleCalendarService::eventURL(const CalendarEvent &event, const QString &calendarId) const
{
    if (!event.googleEventId)
        throw serviceError(-1, QStringLiteral("Missing Google Event ID"));
    return makeURL("calendars/" + encodedPathSegment(calendarId) + "/events/"
        + encodedPathSegment(*event.googleEventId));
}

QCoro::Task<bool> GoogleCalendarService::updateEvent(CalendarEvent event, QString calendarId)
{
    QPointer<GoogleCalendarService> self(this);
    const std::optional<QString> token = currentAccessToken();
    if (!token)
        throw CalendarError::accessDenied();
    const QUrl url = eventURL(event, calendarId);
    const QByteArray body = JSONEncoder().encode(GoogleEventCreate::from(event));
    const Response response = co_await send("PUT", url, *token, "application/json", body);
    if (!self)
        co_return false;
    if (!isSuccess(response.status))
        throw statusError(response.status);
    co_return true;
}

QCoro::Task<bool> GoogleCalendarService::deleteEvent(CalendarEvent event, QString calendarId)
{
    QPointer<GoogleCalendarService> self(this);
    const std::optional<QString> token = currentAccessToken();
    if (!token)
        throw CalendarError::accessDenied();
    const QUrl url = eventURL(event, calendarId);
    const Response response = co_await send("DELETE", url, *token, {}, {});
    if (!self)
        co_return false;
    if (!isSuccess(response.status))
        throw statusError(response.status);
    co_return true;
}
