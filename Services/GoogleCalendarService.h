#pragma once

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"
#include "Models/Date.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The client of the Google Calendar API v3: the user's calendar list, the events of one
// calendar in a range (recurring events as single instances), and creating, replacing and
// deleting single events. It keeps nothing between calls: the access token is read from the
// session right before each request, each request is sent once, and every failure is thrown
// (CalendarError, TransportError for no answer at all, DecodingError for an unreadable
// calendar list).
class GoogleCalendarService : public QObject
{
    Q_OBJECT

public:
    static constexpr int requestTimeoutMilliseconds = 60000;
    static constexpr int maxResultsPerPage = 2500;

    // Setting "GoogleCalendarAPIBaseURL", defaulting to Google's v3 root.
    static QString defaultBaseURL();

    // Asked right before every request; nothing means signed out.
    using AccessTokenProvider = std::function<std::optional<QString>()>;

    // The token of GoogleAuthManager::shared() and the configured base URL.
    explicit GoogleCalendarService(QObject *parent = nullptr);
    GoogleCalendarService(
        AccessTokenProvider accessToken, QString baseURL, QObject *parent = nullptr);

    const QString &baseURL() const { return m_baseURL; }

    // Every page of the calendar list, in the order Google gives them.
    QCoro::Task<QList<Calendar>> fetchCalendars();
    // Every page of the events in [from, to), ordered by start.
    QCoro::Task<QList<CalendarEvent>> fetchEvents(QString calendarId, Date from, Date to);
    QCoro::Task<bool> createEvent(CalendarEvent event, QString calendarId);
    QCoro::Task<bool> updateEvent(CalendarEvent event, QString calendarId);
    QCoro::Task<bool> deleteEvent(CalendarEvent event, QString calendarId);

    // One path segment: everything outside the path characters is encoded, "/" and "#"
    // included (calendar ids such as "en.usa#holiday@group.v.calendar.google.com").
    static QByteArray encodedPathSegment(const QString &segment);
    // The "message" of a Google error body ({"error": {"message": ...}}), when it has one.
    static std::optional<QString> errorMessage(const QByteArray &body);

private:
    struct Response
    {
        int status = 0;
        QByteArray body;
    };

    std::optional<QString> currentAccessToken() const;
    QUrl makeURL(const QByteArray &encodedPath) const;
    // The address of one stored Google event; throws when the event has no Google id.
    QUrl eventURL(const CalendarEvent &event, const QString &calendarId) const;
    // Sends the request once; throws TransportError when no HTTP answer came back.
    QCoro::Task<Response> send(
        QByteArray method, QUrl url, QString token, QByteArray contentType, QByteArray body);

    QString m_baseURL;
    AccessTokenProvider m_accessToken;
    QNetworkAccessManager m_network;
};
