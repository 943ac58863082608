/*
 * Answers calendar requests from JSON events held in memory, one list per calendar id. The
 * constructor registers the routes, and each request passes check() for its token and any planned
 * failure before its handler runs. Reads of events end in readDone(), which applies changes
 * planned to land right after a read. Inserts and edits are validated by invalidBody(), stored,
 * and answered through answerStored(), which can withhold the answer although the change was made.
 * Etags, made-up ids and timestamps all draw on one serial, so every stored change gives an event
 * a new etag.
 */
#include "tests/fakes/FakeGoogleCalendar.h"

#include <QDateTime>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace {

using Request = FakeGoogleServer::Request;
using Response = FakeGoogleServer::Response;

QByteArray toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An all-day date counts from midnight UTC, which lets all-day and timed events be compared and
// sorted together.
QDateTime instant(const QJsonObject &date)
{
    if (date.contains(u"dateTime"))
        return QDateTime::fromString(date.value(u"dateTime").toString(), Qt::ISODate);
    return QDate::fromString(date.value(u"date").toString(), Qt::ISODate).startOfDay(Qt::UTC);
}

// Offsets as page tokens; anything else is refused as Google refuses a foreign token.
std::optional<int> pageOffset(const Request &request)
{
    // A request without a token wants the first page.
    if (!request.query.hasQueryItem(QStringLiteral("pageToken")))
        return 0;
    const QString token = request.query.queryItemValue(QStringLiteral("pageToken"));
    if (!token.startsWith(u"page-"))
        return std::nullopt;
    bool ok = false;
    // The number must fill the rest of the token: "page-12" gives 12, "page-" and "page-x" are
    // refused.
    const int offset = token.mid(5).toInt(&ok);
    return ok ? std::optional<int>(offset) : std::nullopt;
}

} // namespace

// The handlers rely on the order of the captures: 0 is the calendar id, 1 the event id. The routes
// keep a pointer to this object, so it has to live as long as the server may still call them.
FakeGoogleCalendar::FakeGoogleCalendar(FakeGoogleServer &server) : m_server(server)
{
    const QString events = QStringLiteral("/calendar/v3/calendars/([^/]+)/events");
    const QString event = QStringLiteral("/calendar/v3/calendars/([^/]+)/events/([^/]+)");
    const auto route = [this, &server](const QByteArray &method, const QString &pattern,
                           Response (FakeGoogleCalendar::*handler)(const Request &)) {
        server.addRoute(method, pattern, [this, handler](const Request &request) {
            if (auto refused = check(request))
                return *refused;
            return (this->*handler)(request);
        });
    };
    route("GET", QStringLiteral("/calendar/v3/users/me/calendarList"),
        &FakeGoogleCalendar::listCalendars);
    route("GET", events, &FakeGoogleCalendar::listEvents);
    route("POST", events, &FakeGoogleCalendar::insertEvent);
    route("GET", event, &FakeGoogleCalendar::getEvent);
    route("PUT", event, &FakeGoogleCalendar::updateEvent);
    route("PATCH", event, &FakeGoogleCalendar::patchEvent);
    route("DELETE", event, &FakeGoogleCalendar::deleteEvent);
}

QByteArray FakeGoogleCalendar::errorBody(int status, const QString &message, const QString &reason)
{
    return FakeGoogleServer::errorBody(status, message, reason);
}

// Counts only requests under the calendar path, so whatever else the server was asked for doesn't
// disturb a test's numbers.
int FakeGoogleCalendar::requestCount(const QByteArray &method) const
{
    int count = 0;
    for (const Request &request : m_server.requestsTo(QStringLiteral("/calendar/v3/"))) {
        if (request.method == method)
            ++count;
    }
    return count;
}

// Lets the first "after" requests of the method through and then refuses "count" of them. With
// after 1 and count 2, the first passes, the second and third fail, and the fourth passes again.
// Requests refused for their token don't count.
void FakeGoogleCalendar::failRequests(
    const QByteArray &method, int status, const QByteArray &body, int count, int after)
{
    m_failures.append(Failure {method, after, count, status, body});
}

// The quotes are part of the etag, as in HTTP, and find() compares them along with the rest. A
// serial of 7 gives "3100000007" in quotes.
QString FakeGoogleCalendar::nextEtag()
{
    return QStringLiteral("\"31%1\"").arg(++m_serial, 8, 10, QLatin1Char('0'));
}

// Adding the serial keeps two stamps taken within the same millisecond apart.
QString FakeGoogleCalendar::nowStamp()
{
    // Google's timestamps carry milliseconds.
    return QDateTime::currentDateTimeUtc().addMSecs(++m_serial).toString(Qt::ISODateWithMs);
}

// Stores an event as a test or insertEvent() gives it and fills in what is missing; members
// already present win, except for the etag, which is always new. Returns the event as stored.
QJsonObject FakeGoogleCalendar::addEvent(const QString &calendarId, QJsonObject event)
{
    // The id has to be settled first, since iCalUID below is built from it.
    if (!event.contains(u"id"))
        event.insert(QStringLiteral("id"), QStringLiteral("fake%1").arg(++m_serial));
    const QString stamp = nowStamp();
    const QJsonObject owner {{QStringLiteral("email"), QStringLiteral("ada@example.com")},
        {QStringLiteral("self"), true}};
    const QList<QPair<QString, QJsonValue>> filled {{QStringLiteral("kind"), "calendar#event"},
        {QStringLiteral("status"), "confirmed"},
        {QStringLiteral("htmlLink"), "https://www.google.com/calendar/event?eid=ZmFrZQ"},
        {QStringLiteral("created"), stamp}, {QStringLiteral("updated"), stamp},
        {QStringLiteral("creator"), owner}, {QStringLiteral("organizer"), owner},
        {QStringLiteral("iCalUID"), event.value(u"id").toString() + QStringLiteral("@google.com")},
        {QStringLiteral("sequence"), 0},
        {QStringLiteral("reminders"), QJsonObject {{QStringLiteral("useDefault"), true}}},
        {QStringLiteral("eventType"), "default"}};
    for (const auto &[key, value] : filled) {
        if (!event.contains(key))
            event.insert(key, value);
    }
    event.insert(QStringLiteral("etag"), nextEtag());
    m_events[calendarId].append(event);
    return event;
}

// Returns a copy, so changing it leaves the stored event alone; changeEvent() is the way to edit
// one.
std::optional<QJsonObject> FakeGoogleCalendar::event(
    const QString &calendarId, const QString &id) const
{
    for (const QJsonObject &stored : m_events.value(calendarId)) {
        if (stored.value(u"id").toString() == id)
            return stored;
    }
    return std::nullopt;
}

// Plays a change made elsewhere: members are merged as in a PATCH, and the new etag makes a later
// write with the old one fail with 412. An unknown id changes nothing.
void FakeGoogleCalendar::changeEvent(
    const QString &calendarId, const QString &id, const QJsonObject &members)
{
    for (QJsonObject &stored : m_events[calendarId]) {
        if (stored.value(u"id").toString() != id)
            continue;
        stored = merged(stored, members);
        stored.insert(QStringLiteral("etag"), nextEtag());
        stored.insert(QStringLiteral("updated"), nowStamp());
    }
}

// Null removes a member, objects on both sides are merged member by member, and anything else,
// arrays included, replaces the old value. A patch of start with date null and a dateTime thus
// turns an all-day start into a timed one and keeps its timeZone.
QJsonObject FakeGoogleCalendar::merged(QJsonObject target, const QJsonObject &patch)
{
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value().isNull())
            target.remove(it.key());
        else if (it.value().isObject() && target.value(it.key()).isObject())
            target.insert(
                it.key(), merged(target.value(it.key()).toObject(), it.value().toObject()));
        else
            target.insert(it.key(), it.value());
    }
    return target;
}

// Returns the refusal, or nothing if the handler may go on.
std::optional<Response> FakeGoogleCalendar::check(const Request &request)
{
    const QByteArray token = request.bearerToken();
    const QString issued = m_server.lastIssuedAccessToken();
    // Besides the fixed accessToken, only the token issued last passes, and only while the server
    // still accepts it.
    const bool issuedAndHeld = token == issued.toUtf8() && m_server.acceptsAccessToken(token);
    if (token.isEmpty() || (token != accessToken.toUtf8() && !issuedAndHeld))
        return Response::json(errorBody(401, QStringLiteral("Invalid Credentials")), 401);
    // Comes after the token check, so a 401 doesn't use up a planned failure.
    for (Failure &failure : m_failures) {
        if (failure.method != request.method || failure.remaining == 0)
            continue;
        // The search goes on after a skip, so one request can count down several planned failures;
        // the first that is due answers, and those behind it don't see the request.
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
    // A body set by the test replaces the whole answer, paging included.
    if (!calendarListBody.isEmpty())
        return Response::json(calendarListBody);
    const std::optional<int> offset = pageOffset(request);
    if (!offset)
        return Response::json(errorBody(400, QStringLiteral("Invalid page token")), 400);
    QJsonArray items;
    // The token for the next page is the index where this one ends. Three calendars at a page size
    // of 2 give two items and "page-2", then one item and no token. An offset past the end gives
    // an empty page.
    const int end = std::min<int>(int(calendars.size()), *offset + calendarPageSize);
    for (int i = *offset; i < end; ++i)
        items.append(calendars[i]);
    QJsonObject body {{QStringLiteral("kind"), QStringLiteral("calendar#calendarList")},
        {QStringLiteral("etag"), QStringLiteral("\"p33g\"")}};
    // "items" is optional in Google's description, and left out of an empty page.
    if (!items.isEmpty())
        body.insert(QStringLiteral("items"), items);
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
    // A missing or unreadable bound becomes an invalid date, which leaves that side of the window
    // open below.
    const QDateTime from = QDateTime::fromString(
        request.query.queryItemValue(QStringLiteral("timeMin"), QUrl::FullyDecoded), Qt::ISODate);
    const QDateTime to = QDateTime::fromString(
        request.query.queryItemValue(QStringLiteral("timeMax"), QUrl::FullyDecoded), Qt::ISODate);
    QList<QJsonObject> matching;
    for (const QJsonObject &event : m_events.value(request.captures.value(0))) {
        // A cancelled instance of a series carries only its id and status.
        if (!event.value(u"start").isObject()) {
            // Without times it can't be tested against the window, so it is always listed.
            matching.append(event);
            continue;
        }
        const QDateTime start = instant(event.value(u"start").toObject());
        const QDateTime end = instant(event.value(u"end").toObject());
        // Both bounds are exclusive: an event from 10:00 to 11:00 is left out when timeMin is
        // 11:00 or timeMax is 10:00, but one that only overlaps the window is listed.
        if ((!to.isValid() || start < to) && (!from.isValid() || end > from))
            matching.append(event);
    }
    // Events with equal starts keep their stored order, so an offset means the same place on the
    // next request as long as the events don't change.
    std::stable_sort(
        matching.begin(), matching.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return instant(a.value(u"start").toObject()) < instant(b.value(u"start").toObject());
        });
    int pageSize = eventPageSize;
    // The client can make pages smaller but not larger than eventPageSize; a missing maxResults
    // reads as 0 and is ignored.
    const int requested = request.query.queryItemValue(QStringLiteral("maxResults")).toInt();
    if (requested > 0)
        pageSize = std::min(pageSize, requested);
    QJsonArray items;
    const int end = std::min<int>(int(matching.size()), *offset + pageSize);
    for (int i = *offset; i < end; ++i)
        items.append(matching[i]);
    QJsonObject body {{QStringLiteral("kind"), QStringLiteral("calendar#events")},
        {QStringLiteral("etag"), QStringLiteral("\"p32c\"")},
        {QStringLiteral("summary"), request.captures.value(0)},
        {QStringLiteral("updated"), nowStamp()},
        {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("accessRole"), QStringLiteral("owner")},
        {QStringLiteral("defaultReminders"),
            QJsonArray {QJsonObject {{QStringLiteral("method"), QStringLiteral("popup")},
                {QStringLiteral("minutes"), 10}}}}};
    if (!items.isEmpty())
        body.insert(QStringLiteral("items"), items);
    if (end < matching.size())
        body.insert(QStringLiteral("nextPageToken"), QStringLiteral("page-%1").arg(end));
    QStringList served;
    for (const QJsonValue &item : std::as_const(items))
        served.append(item.toObject().value(u"id").toString());
    // Only events on this page count as read. The body already holds copies, so this answer still
    // shows them as they were before a planned change.
    readDone(request.captures.value(0), served);
    return Response::json(toJson(body));
}

// Judges the event as it would be stored, so storeEdit() calls it after merging and a PATCH
// needn't carry both times. Returns nothing if the event is acceptable.
std::optional<Response> FakeGoogleCalendar::invalidBody(const QJsonObject &event) const
{
    if (!event.value(u"start").isObject() || !event.value(u"end").isObject())
        return Response::json(errorBody(400, QStringLiteral("Missing time")), 400);
    for (const char *side : {"start", "end"}) {
        const QJsonObject date = event.value(QLatin1String(side)).toObject();
        // A day and a time at once (a PATCH that set one without clearing the other) is
        // refused like neither.
        if (date.contains(u"date") == date.contains(u"dateTime"))
            return Response::json(errorBody(400,
                                      QStringLiteral("Invalid %1 time.").arg(QLatin1String(side)),
                                      QStringLiteral("invalid")),
                400);
        // Google takes only IANA zone names.
        const QString zone = date.value(u"timeZone").toString();
        // A slash or plain UTC is required on top of QTimeZone's verdict, because Qt may also know
        // short names such as CET.
        if (date.contains(u"timeZone")
            && ((!zone.contains(u'/') && zone != u"UTC") || !QTimeZone(zone.toUtf8()).isValid()))
            return Response::json(errorBody(400,
                                      QStringLiteral("Invalid time zone definition for %1 time.")
                                          .arg(QLatin1String(side)),
                                      QStringLiteral("invalid")),
                400);
    }
    // Google holds at most five reminders of an event's own.
    if (event.value(u"reminders").toObject().value(u"overrides").toArray().size() > 5)
        return Response::json(errorBody(400, QStringLiteral("Too many reminders"),
                                  QStringLiteral("invalid")),
            400);
    // Only an end before the start is refused; an event of zero length passes.
    if (instant(event.value(u"end").toObject()) < instant(event.value(u"start").toObject()))
        return Response::json(errorBody(400, QStringLiteral("The specified time range is empty."),
                                  QStringLiteral("timeRangeEmpty")),
            400);
    return std::nullopt;
}

Response FakeGoogleCalendar::insertEvent(const Request &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Response::json(errorBody(400, QStringLiteral("Parse Error"), "parseError"), 400);
    QJsonObject event = document.object();
    if (auto refused = invalidBody(event))
        return *refused;
    // Only an id chosen by the client is checked; without one, addEvent() makes one up.
    if (event.contains(u"id")) {
        // base32hex: digits and the letters a to v.
        static const QRegularExpression base32hex(QStringLiteral("^[0-9a-v]{5,1024}$"));
        const QString id = event.value(u"id").toString();
        if (!base32hex.match(id).hasMatch())
            return Response::json(errorBody(400, QStringLiteral("Invalid resource id value.")), 400);
        // Ids stay taken after a deletion.
        bool taken = m_deletedIds.contains(id);
        // Ids are compared across all calendars, not just the one addressed.
        for (const QList<QJsonObject> &calendar : std::as_const(m_events)) {
            for (const QJsonObject &stored : calendar)
                taken = taken || stored.value(u"id").toString() == id;
        }
        if (taken)
            return Response::json(errorBody(409, QStringLiteral("The requested identifier already exists."),
                                      QStringLiteral("duplicate")),
                409);
    }
    // Overrides whatever status the body had.
    event.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    // Counted before the answer can get lost, so an insert whose answer never arrived counts too.
    // A client that repeats it with the same id gets 409 and can tell that the first attempt was
    // stored.
    ++m_inserts;
    return answerStored("POST", Response::json(toJson(addEvent(request.captures.value(0), event))));
}

// Plans for the next "count" stored changes of the method to go unconfirmed. Unlike
// failRequests(), the change itself is made.
void FakeGoogleCalendar::loseAnswers(const QByteArray &method, LostAnswer how, int count)
{
    m_lostAnswers.append(LostAnswers {method, how, count});
}

// Called once the event is stored. Uses up the first planned loss for the method that has some
// left, and otherwise passes the answer on unchanged.
Response FakeGoogleCalendar::answerStored(const QByteArray &method, Response answer)
{
    for (LostAnswers &lost : m_lostAnswers) {
        if (lost.method != method || lost.remaining == 0)
            continue;
        --lost.remaining;
        // The client sees either a broken connection or a 503; neither tells it that the change
        // was stored.
        if (lost.how == LostAnswer::connectionClosed) {
            Response closed;
            closed.closeConnection = true;
            return closed;
        }
        return Response::json(errorBody(503, QStringLiteral("The service is currently unavailable.")), 503);
    }
    return answer;
}

// Sets up a conflict: the client reads the event, the change follows at once, and a write carrying
// the etag just read fails with 412. It happens once.
void FakeGoogleCalendar::changeAfterNextRead(
    const QString &calendarId, const QString &id, const QJsonObject &members)
{
    m_pendingChanges.append(PendingChange {calendarId, id, members});
}

void FakeGoogleCalendar::readDone(const QString &calendarId, const QStringList &ids)
{
    // Works on a copy, since the loop refills the member list with the changes not yet due, in
    // their old order.
    const QList<PendingChange> pending = m_pendingChanges;
    m_pendingChanges.clear();
    for (const PendingChange &change : pending) {
        if (change.calendarId == calendarId && ids.contains(change.id))
            changeEvent(change.calendarId, change.id, change.members);
        else
            m_pendingChanges.append(change);
    }
}

// Looks up the event a request addresses and checks its If-Match header. If the result is null,
// refusal holds the answer to send. The pointer leads into the stored list and is good only until
// events are added or removed there.
QJsonObject *FakeGoogleCalendar::find(const Request &request, Response &refusal)
{
    const QString id = request.captures.value(1);
    for (QJsonObject &stored : m_events[request.captures.value(0)]) {
        if (stored.value(u"id").toString() != id)
            continue;
        const QByteArray ifMatch = request.headers.value("if-match");
        // Without the header, or with "*", any version of the event will do.
        if (!ifMatch.isEmpty() && ifMatch != "*"
            && ifMatch != stored.value(u"etag").toString().toUtf8()) {
            refusal = Response::json(errorBody(412, QStringLiteral("Precondition Failed")), 412);
            return nullptr;
        }
        return &stored;
    }
    // An id once deleted gives 410, one never seen gives 404, so a client can tell the two apart.
    refusal = m_deletedIds.contains(id)
        ? Response::json(errorBody(410, QStringLiteral("Resource has been deleted")), 410)
        : Response::json(errorBody(404, QStringLiteral("Not Found")), 404);
    return nullptr;
}

Response FakeGoogleCalendar::getEvent(const Request &request)
{
    Response refusal;
    const QJsonObject *found = find(request, refusal);
    if (!found)
        return refusal;
    // Built before readDone(), which may change the very event found points to.
    const Response answer = Response::json(toJson(*found));
    readDone(request.captures.value(0), {request.captures.value(1)});
    return answer;
}

Response FakeGoogleCalendar::updateEvent(const Request &request)
{
    return storeEdit(request, true);
}

Response FakeGoogleCalendar::patchEvent(const Request &request)
{
    return storeEdit(request, false);
}

// Shared by PUT and PATCH. All work is done on a copy that replaces the stored event at the very
// end, so a refused edit leaves the event and its etag as they were.
Response FakeGoogleCalendar::storeEdit(const Request &request, bool replaceWhole)
{
    Response refusal;
    QJsonObject *stored = find(request, refusal);
    if (!stored)
        return refusal;
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        return Response::json(errorBody(400, QStringLiteral("Parse Error"), "parseError"), 400);
    QJsonObject event = document.object();
    if (replaceWhole) {
        // The whole resource is replaced: only what Google manages itself survives, and what
        // the body leaves out takes Google's defaults.
        for (const char *kept : {"id", "kind", "htmlLink", "created", "creator", "organizer",
                 "iCalUID", "recurringEventId", "originalStartTime"}) {
            if (stored->contains(QLatin1String(kept)))
                event.insert(QLatin1String(kept), stored->value(QLatin1String(kept)));
        }
        if (!event.contains(u"status"))
            event.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
        if (!event.contains(u"reminders"))
            event.insert(
                QStringLiteral("reminders"), QJsonObject {{QStringLiteral("useDefault"), true}});
        if (!event.contains(u"eventType"))
            event.insert(QStringLiteral("eventType"), QStringLiteral("default"));
    } else {
        // Dropped from the patch so that merging keeps the stored values; etag and updated are
        // renewed below.
        for (const char *managed : {"id", "etag", "created", "updated", "creator", "iCalUID"})
            event.remove(QLatin1String(managed));
        event = merged(*stored, event);
    }
    if (auto refused = invalidBody(event))
        return *refused;
    // Counts on from the stored event, whatever the body says: 0 becomes 1 with the first edit.
    event.insert(QStringLiteral("sequence"), stored->value(u"sequence").toInt() + 1);
    event.insert(QStringLiteral("updated"), nowStamp());
    event.insert(QStringLiteral("etag"), nextEtag());
    *stored = event;
    return answerStored(request.method, Response::json(toJson(event)));
}

Response FakeGoogleCalendar::deleteEvent(const Request &request)
{
    Response refusal;
    const QJsonObject *stored = find(request, refusal);
    if (!stored)
        return refusal;
    // Removal needs an index, and it leaves the stored pointer dangling, so that isn't used from
    // here on.
    QList<QJsonObject> &events = m_events[request.captures.value(0)];
    const QString id = request.captures.value(1);
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].value(u"id").toString() == id) {
            events.removeAt(i);
            break;
        }
    }
    // Remembered so that find() answers 410 from now on and insertEvent() refuses to use the id
    // again.
    m_deletedIds.insert(id);
    // 204 stands for success without a body.
    Response response = Response::json({}, 204);
    response.contentType = "text/plain";
    return response;
}
