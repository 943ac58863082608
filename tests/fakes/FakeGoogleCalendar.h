#pragma once

#include "tests/fakes/FakeGoogleServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

// Google Calendar v3 on the fake server, answering as Google does: calendarList, and the
// events list, get, insert, update (PUT replaces the whole resource: what the body leaves out
// is gone), patch (merges: objects member by member, arrays whole, null clears) and delete of
// a calendar, with paging through nextPageToken, etags (If-Match gives 412 on a stale one),
// 410 for an event deleted before, and failures on demand with Google's error bodies. A start
// or end must hold exactly one of date and dateTime (after a PATCH has been merged in); an
// insert may choose its id (base32hex, 5 to 1024 characters), and one already taken, by a live
// or a deleted event, is 409. More than five reminder overrides are refused ("Too many
// reminders").
// Requests must carry `accessToken` (or the token the fake's OAuth side issued last, while that
// side still takes it).
class FakeGoogleCalendar
{
public:
    explicit FakeGoogleCalendar(FakeGoogleServer &server);

    QString accessToken = QStringLiteral("ya29.fake-calendar-token");

    QString baseURL() const { return m_server.url(QStringLiteral("/calendar/v3")).toString(); }

    // Entries of users/me/calendarList, as Google writes them.
    QList<QJsonObject> calendars;
    int calendarPageSize = 250;
    // Upper bound of events per page, below the request's maxResults.
    int eventPageSize = 2500;
    // Replace the generated bodies of the lists when set (malformed answers).
    QByteArray calendarListBody;
    QByteArray eventListBody;

    // Stores an event as if made in Google; it gets an id (when it has none), an etag and the
    // members Google fills in (kind, status, created/updated with milliseconds, creator and
    // organizer, iCalUID, sequence, reminders, eventType) unless the event has them.
    QJsonObject addEvent(const QString &calendarId, QJsonObject event);
    std::optional<QJsonObject> event(const QString &calendarId, const QString &id) const;
    // Changes a stored event as another device would (new etag).
    void changeEvent(const QString &calendarId, const QString &id, const QJsonObject &members);
    // Google's recursive merge of a PATCH body.
    static QJsonObject merged(QJsonObject target, const QJsonObject &patch);
    QList<QJsonObject> eventsOf(const QString &calendarId) const
    {
        return m_events.value(calendarId);
    }
    int insertCount() const { return m_inserts; }

    // What happens to the answer of a write that was stored: Google kept the event, but the
    // client hears 503 (the answer was lost on the way) or nothing at all (the connection
    // closes before an answer).
    enum class LostAnswer { serviceUnavailable, connectionClosed };
    // The next `count` stored writes of the method ("POST" inserts, "PATCH", "PUT") lose
    // their answer that way.
    void loseAnswers(const QByteArray &method, LostAnswer how, int count = 1);
    // Another device changes the event right after the client's next read of it (a get, or a
    // list page holding it): the client's copy is out of date before it is used.
    void changeAfterNextRead(const QString &calendarId, const QString &id, const QJsonObject &members);

    // Lets `after` requests of the method through, then answers the next `count` of them with
    // status and body.
    void failRequests(const QByteArray &method, int status, const QByteArray &body = {},
        int count = 1, int after = 0);

    static QByteArray errorBody(int status, const QString &message, const QString &reason = {});
    int requestCount(const QByteArray &method) const;

private:
    struct LostAnswers
    {
        QByteArray method;
        LostAnswer how = LostAnswer::serviceUnavailable;
        int remaining = 0;
    };
    struct PendingChange
    {
        QString calendarId;
        QString id;
        QJsonObject members;
    };

    // The answer of a stored write, unless it is to be lost.
    FakeGoogleServer::Response answerStored(const QByteArray &method, FakeGoogleServer::Response answer);
    // Applies the changes waiting for a read of these events.
    void readDone(const QString &calendarId, const QStringList &ids);

    struct Failure
    {
        QByteArray method;
        int skip = 0;
        int remaining = 0;
        int status = 500;
        QByteArray body;
    };

    std::optional<FakeGoogleServer::Response> check(const FakeGoogleServer::Request &request);
    FakeGoogleServer::Response listCalendars(const FakeGoogleServer::Request &request);
    FakeGoogleServer::Response listEvents(const FakeGoogleServer::Request &request);
    FakeGoogleServer::Response insertEvent(const FakeGoogleServer::Request &request);
    FakeGoogleServer::Response getEvent(const FakeGoogleServer::Request &request);
    FakeGoogleServer::Response updateEvent(const FakeGoogleServer::Request &request);
    FakeGoogleServer::Response patchEvent(const FakeGoogleServer::Request &request);
    // PUT (replaceWhole) or PATCH of a stored event.
    FakeGoogleServer::Response storeEdit(const FakeGoogleServer::Request &request, bool replaceWhole);
    // The stored event a request names, or the answer Google gives when there is none.
    QJsonObject *find(const FakeGoogleServer::Request &request, FakeGoogleServer::Response &refusal);
    std::optional<FakeGoogleServer::Response> invalidBody(const QJsonObject &event) const;
    QString nextEtag();
    QString nowStamp();
    FakeGoogleServer::Response deleteEvent(const FakeGoogleServer::Request &request);

    FakeGoogleServer &m_server;
    QHash<QString, QList<QJsonObject>> m_events;
    QSet<QString> m_deletedIds;
    QList<Failure> m_failures;
    QList<LostAnswers> m_lostAnswers;
    QList<PendingChange> m_pendingChanges;
    int m_serial = 0;
    int m_inserts = 0;
};
