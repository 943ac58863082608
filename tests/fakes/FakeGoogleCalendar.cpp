#include "tests/fakes/FakeGoogleCalendar.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

using Request = FakeGoogleServer::Request;
using Response = FakeGoogleServer::Response;

QByteArray toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QDateTime instant(const QJsonObject &date)
{
    if (date.contains(u"dateTime"))
        return QDateTime::fromString(date.value(u"dateTime").toString(), Qt::ISODate);
    return QDate::fromString(date.value(u"date").toString(), Qt::ISODate).startOfDay(Qt::UTC);
}

// Offsets as page tokens; anything else is refused as Google refuses a foreign token.
std::optional<int> pageOffset(const Request &request)
{
    if (!request.query.hasQueryItem(QStringLiteral("pageToken")))
        return 0;
    const QString token = request.query.queryItemValue(QStringLiteral("pageToken"));
    if (!token.startsWith(u"page-"))
        return std::nullopt;
    bool ok = false;
    const int offset = token.mid(5).toInt(&ok);
    return ok ? std::optional<int>(offset) : std::nullopt;
}

} // namespace

FakeGoogleCalendar::FakeGoogleCalendar(FakeGoogleServer &server) : m_server(server)
{
    const QString events = QStringLiteral("/calendar/v3/calendars/([^/]+)/events");
    const QString event = QStringLiteral("/calendar/v3/calendars/([^/]+)/events/([^/]+)");
    server.addRoute("GET", QStringLiteral("/calendar/v3/users/me/calendarList"),
        [this](const Request &request) {
            if (auto refused = check(request))
                return *refused;
            return listCalendars(request);
        });
    server.addRoute("GET", events, [this](const Request &request) {
        if (auto refused = check(request))
            return *refused;
        return listEvents(request);
    });
    server.addRoute("POST", events, [this](const Request &request) {
        if (auto refused = check(request))
            return *refused;
        return insertEvent(request);
    });
    server.addRoute("PUT", event, [this](const Request &request) {
        if (auto refused = check(request))
            return *refused;
        return updateEvent(request);
    });
    server.addRoute("DELETE", event, [this](const Request &request) {
        if (auto refused = check(request))
            return *refused;
        return deleteEvent(request);
    });
}

QByteArray FakeGoogleCalendar::errorBody(int status, const QString &message)
{
    return toJson(QJsonObject {{QStringLiteral("error"),
        QJsonObject {{QStringLiteral("code"), status}, {QStringLiteral("message"), message}}}});
}

void FakeGoogleCalendar::failRequests(
    const QByteArray &method, int status, const QByteArray &body, int count, int after)
{
    m_failures.append(Failure {method, after, count, status, body});
}

QJsonObject FakeGoogleCalendar::addEvent(const QString &calendarId, QJsonObject event)
{
    if (!event.contains(u"id"))
        event.insert(QStringLiteral("id"), QStringLiteral("fake%1").arg(++m_serial));
    event.insert(QStringLiteral("etag"), QStringLiteral("\"%1\"").arg(++m_serial));
    m_events[calendarId].append(event);
    return event;
}

std::optional<Response> FakeGoogleCalendar::check(const Request &request)
{
    const QByteArray token = request.bearerToken();
    const QString issued = m_server.lastIssuedAccessToken();
    if (token.isEmpty() || (token != accessToken.toUtf8() && token != issued.toUtf8()))
        return Response::json(errorBody(401, QStringLiteral("Invalid Credentials")), 401);
    for (Failure &failure : m_failures) {
        if (failure.method != request.method || failure.remaining == 0)
            continue;
        if (failure.skip > 0) {
            --failure.skip;
            continue;
        }
        --failure.remaining;
        return Response::json(failure.body, failure.status);
    }
    return std::nullopt;
}

Response FakeGoogleCalendar::listCalendars(const Request &request)
{
    if (!calendarListBody.isEmpty())
        return Response::json(calendarListBody);
    const std::optional<int> offset = pageOffset(request);
    if (!offset)
        return Response::json(errorBody(400, QStringLiteral("Invalid page token")), 400);
    QJsonArray items;
    const int end = std::min<int>(int(calendars.size()), *offset + calendarPageSize);
    for (int i = *offset; i < end; ++i)
        items.append(calendars[i]);
    QJsonObject body {{QStringLiteral("kind"), QStringLiteral("calendar#calendarList")},
        {QStringLiteral("items"), items}};
    if (end < calendars.size())
        body.insert(QStringLiteral("nextPageToken"), QStringLiteral("page-%1").arg(end));
    return Response::json(toJson(body));
}

Response FakeGoogleCalendar::listEvents(const Request &request)
{
    if (!eventListBody.isEmpty())
        return Response::json(eventListBody);
    const std::optional<int> offset = pageOffset(request);
    if (!offset)
        return Response::json(errorBody(400, QStringLiteral("Invalid page token")), 400);
    const QDateTime from = QDateTime::fromString(
        request.query.queryItemValue(QStringLiteral("timeMin"), QUrl::FullyDecoded), Qt::ISODate);
    const QDateTime to = QDateTime::fromString(
        request.query.queryItemValue(QStringLiteral("timeMax"), QUrl::FullyDecoded), Qt::ISODate);
    QList<QJsonObject> matching;
    for (const QJsonObject &event : m_events.value(request.captures.value(0))) {
        const QDateTime start = instant(event.value(u"start").toObject());
        const QDateTime end = instant(event.value(u"end").toObject());
        if ((!to.isValid() || start < to) && (!from.isValid() || end > from))
            matching.append(event);
    }
    std::stable_sort(
        matching.begin(), matching.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return instant(a.value(u"start").toObject()) < instant(b.value(u"start").toObject());
        });
    int pageSize = eventPageSize;
    const int requested = request.query.queryItemValue(QStringLiteral("maxResults")).toInt();
    if (requested > 0)
        pageSize = std::min(pageSize, requested);
    QJsonArray items;
    const int end = std::min<int>(int(matching.size()), *offset + pageSize);
    for (int i = *offset; i < end; ++i)
        items.append(matching[i]);
    QJsonObject body {{QStringLiteral("kind"), QStringLiteral("calendar#events")},
        {QStringLiteral("items"), items}};
    if (end < matching.size())
        body.insert(QStringLiteral("nextPageToken"), QStringLiteral("page-%1").arg(end));
    return Response::json(toJson(body));
}

Response FakeGoogleCalendar::insertEvent(const Request &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Response::json(errorBody(400, QStringLiteral("Parse Error")), 400);
    QJsonObject event = document.object();
    if (!event.value(u"start").isObject() || !event.value(u"end").isObject())
        return Response::json(errorBody(400, QStringLiteral("Missing time")), 400);
    event.remove(QStringLiteral("id"));
    event.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    ++m_inserts;
    return Response::json(toJson(addEvent(request.captures.value(0), event)));
}

Response FakeGoogleCalendar::updateEvent(const Request &request)
{
    QList<QJsonObject> &events = m_events[request.captures.value(0)];
    const QString id = request.captures.value(1);
    for (QJsonObject &stored : events) {
        if (stored.value(u"id").toString() != id)
            continue;
        QJsonObject event = QJsonDocument::fromJson(request.body).object();
        event.insert(QStringLiteral("id"), id);
        event.insert(QStringLiteral("etag"), QStringLiteral("\"%1\"").arg(++m_serial));
        stored = event;
        return Response::json(toJson(event));
    }
    return Response::json(errorBody(404, QStringLiteral("Not Found")), 404);
}

Response FakeGoogleCalendar::deleteEvent(const Request &request)
{
    QList<QJsonObject> &events = m_events[request.captures.value(0)];
    const QString id = request.captures.value(1);
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].value(u"id").toString() != id)
            continue;
        events.removeAt(i);
        m_deletedIds.insert(id);
        Response response = Response::json({}, 204);
        response.contentType = "text/plain";
        return response;
    }
    if (m_deletedIds.contains(id))
        return Response::json(errorBody(410, QStringLiteral("Resource has been deleted")), 410);
    return Response::json(errorBody(404, QStringLiteral("Not Found")), 404);
}
