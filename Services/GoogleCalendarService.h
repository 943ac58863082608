#pragma once

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"
#include "Services/CalendarError.h"
#include "Services/EventUpdateReport.h"
#include "Utilities/Date.h"
#include "Utilities/GoogleHTTPClient.h"

#include <boost/json/object.hpp>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QHash>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The client of the Google Calendar API v3: the user's calendar list, the events of one
// calendar in a range (recurring events as single instances), and creating, changing and
// deleting single events. Every request goes through GoogleHTTPClient (token read right before
// it is sent, one refresh after a 401, bounded retries of rate limits and of server errors for
// what is safe to repeat, the time-out, no redirect to another origin). Every failure is thrown
// (CalendarError, TransportError for no answer at all, DecodingError for an unreadable calendar
// list), its text saying whether reading or saving failed and carrying Google's message.
//
// An update sends only what the edit changed (PATCH, under the etag of the copy it started
// from), so everything of the event this program does not model, and every change made
// elsewhere meanwhile, is kept.
class GoogleCalendarService : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxResultsPerPage = 2500;

    // Setting "GoogleCalendarAPIBaseURL", defaulting to Google's v3 root.
    static QString defaultBaseURL();

    // Asked right before every request; nothing means signed out.
    using AccessTokenProvider = GoogleHTTPClient::AccessTokenProvider;
    using TokenRefresher = GoogleHTTPClient::TokenRefresher;
    using RetryPolicy = GoogleHTTPClient::RetryPolicy;

    // The token of GoogleAuthManager::shared() and the configured base URL.
    explicit GoogleCalendarService(QObject *parent = nullptr);
    GoogleCalendarService(
        AccessTokenProvider accessToken, QString baseURL, QObject *parent = nullptr);

    const QString &baseURL() const { return m_baseURL; }
    void setTokenRefresher(TokenRefresher refresher) { m_http.setTokenRefresher(std::move(refresher)); }
    void setRetryPolicy(const RetryPolicy &policy) { m_http.setRetryPolicy(policy); }

    // Every page of the calendar list, in the order Google gives them.
    QCoro::Task<QList<Calendar>> fetchCalendars();
    // Every page of the events in [from, to), ordered by start.
    QCoro::Task<QList<CalendarEvent>> fetchEvents(QString calendarId, Date from, Date to);
    // The event gets the Google id googleEventIdFor(event); an insert of an event that is at
    // Google already (409, an earlier attempt whose answer was lost) counts as created.
    QCoro::Task<bool> createEvent(CalendarEvent event, QString calendarId);
    // Sends only what changed from `base` (the copy the edit started from; without it, the
    // copy read under the event's etag) to `event`, under that copy's etag; when Google has a
    // newer version (412), the same changes go onto the version it has, except the members
    // changed there meanwhile: those keep Google's value (the report names the ones the user
    // changed too). Nothing is sent when nothing differs.
    QCoro::Task<bool> updateEvent(CalendarEvent event, QString calendarId,
        std::optional<CalendarEvent> base = std::nullopt, EventUpdateReport *report = nullptr);
    // Already gone (410) counts as deleted.
    QCoro::Task<bool> deleteEvent(CalendarEvent event, QString calendarId);
    // One stored event as Google has it now; nothing when it cannot be shown (cancelled).
    QCoro::Task<std::optional<CalendarEvent>> fetchEvent(QString calendarId, QString googleEventId);

    // The session that read them ended (signed out, or another account signed in): no edit of
    // the next one starts from a copy it read.
    void forgetSeenEvents();

    // The colour an event without one of its own takes: its calendar's, as the calendar list
    // last said (shared by every client in the program).
    static std::optional<QString> calendarColor(const QString &calendarId);

    // The Google id a new event is created under: its own id in base32hex (26 characters),
    // the same at every attempt.
    static QString googleEventIdFor(const CalendarEvent &event);

    // One path segment: everything outside the path characters is encoded, "/" and "#"
    // included (calendar ids such as "en.usa#holiday@group.v.calendar.google.com").
    static QByteArray encodedPathSegment(const QString &segment);
    // The "message" of a Google error body ({"error": {"message": ...}}), or the
    // error_description (else the error word) of an OAuth-style one, when it has one.
    static std::optional<QString> errorMessage(const QByteArray &body);
    // The first errors[].reason of a Google error body ("rateLimitExceeded", ...).
    static std::optional<QString> errorReason(const QByteArray &body);

private:
    enum class Purpose { reading, saving };

    struct Call
    {
        QByteArray method;
        QUrl url;
        Purpose purpose = Purpose::reading;
        QByteArray body; // JSON, sent for POST and PATCH
        QByteArray ifMatch;
    };

    using Response = GoogleHTTPClient::Response;

    static constexpr int maxConflictRetries = 4;

    struct StoredEvent
    {
        CalendarEvent event;
        boost::json::object raw;
    };
    // A stored event from an answer's body, remembered under its etag; nothing when unreadable.
    std::optional<StoredEvent> readStored(const QByteArray &body, const QString &calendarId);
    // Each event as this service read it in this session, under every etag it was read with:
    // what the user saw. An edit is the difference between the copy it started from and the
    // edited copy, so a change made elsewhere meanwhile is not written back over, whichever
    // copy is edited.
    void remember(const QString &calendarId, const CalendarEvent &event, const boost::json::value &raw);
    std::optional<StoredEvent> seenAs(const QString &calendarId, const QString &googleEventId,
        const std::optional<QString> &etag) const;

    std::optional<QString> currentAccessToken() const;
    QUrl makeURL(const QByteArray &encodedPath) const;
    QUrl eventsURL(const QString &calendarId) const;
    // The address of one stored Google event; throws when the event has no Google id.
    QUrl eventURL(const CalendarEvent &event, const QString &calendarId) const;
    // The one request path (GoogleHTTPClient::perform). Returns Google's answer, successful or
    // not; throws CalendarError when signed out, TransportError when no HTTP answer came back.
    QCoro::Task<Response> perform(Call call);
    // One page of a list: the body of a successful answer, else the reading failure.
    QCoro::Task<QByteArray> readPage(QUrl url);
    // The token of the page after this one; nothing at the end (or when a token repeats).
    static std::optional<QString> nextPage(const std::optional<QString> &token, QSet<QString> &seen);
    // What an unsuccessful answer means for the caller.
    static CalendarError failure(const Response &response, Purpose purpose);
    // Whether sending it twice does what sending it once does.
    static bool isRepeatable(const Call &call);

    QString m_baseURL;
    AccessTokenProvider m_accessToken;
    GoogleHTTPClient m_http;
    // Enough for every event of many loaded weeks, each read several times; past it the oldest
    // reads go first.
    static constexpr qsizetype seenLimit = 20000;
    QHash<QString, StoredEvent> m_seen;
    QQueue<QString> m_seenOrder;
};
