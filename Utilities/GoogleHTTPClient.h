#pragma once

#include "Utilities/Date.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkReply;

// The one way requests reach Google: the calendar and mail clients and the sign-in client all
// send through here, so every request carrying a token or a secret gets the same treatment.
// - Redirects are followed only within the same origin: a token never travels to another host.
// - A request that gets no answer within the time-out (setting "GoogleRequestTimeoutSeconds",
//   60 s by default) fails with a TransportError saying Google did not answer in time.
// - perform() reads the access token right before each attempt, refreshes it once after a 401,
//   and sends again after rate limits (429, 403 with a rate-limit reason) and, for requests that
//   are safe to repeat, after 500/502/503/504: a bounded number of times, with exponential
//   back-off and jitter, or as long as Google's Retry-After asks.
// - A Retry-After (seconds or an HTTP date) holds for the whole host: every later request to it,
//   from any client, waits until then. One request waits at most longestRetryAfterSeconds in
//   all; past that the answer comes back at once with the time from which Google takes
//   requests again, and a request sent while that time is still ahead is not sent at all.
class GoogleHTTPClient : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method = "GET";
        QUrl url;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Sending it twice has the effect of sending it once (reads, deletes, writes guarded by
        // an etag or carrying a client-chosen id); only such requests are sent again after a
        // server error, which may have come after the request was carried out.
        bool repeatable = false;
    };

    struct Response
    {
        int status = 0;
        QByteArray body;
        // What Google's Retry-After asked for, in seconds; 0 when it did not.
        double retryAfterSeconds = 0;
        // Set when Google asked for a pause longer than the client waits: when to ask again.
        std::optional<Date> retryNotBefore;
    };

    struct RetryPolicy
    {
        int retries = 4;
        double firstPauseSeconds = 1.0;
        double longestPauseSeconds = 32.0;
        // The longest one request waits in all (Retry-After and back-off together).
        double longestRetryAfterSeconds = 300.0;
    };

    // Asked right before every attempt; nothing means signed out.
    using AccessTokenProvider = std::function<std::optional<QString>()>;
    // Asked once when Google turned the given token down; true when a fresh one is available.
    using TokenRefresher = std::function<QCoro::Task<bool>(QString rejectedToken)>;

    static constexpr double defaultTimeoutSeconds = 60.0;
    // Setting "GoogleRequestTimeoutSeconds".
    static int timeoutMilliseconds();
    static QString timeoutDescription();
    static QString cancelledDescription();
    // "Google asks to wait until 14:05 before trying again (about 20 minutes)."
    static QString retryLaterDescription(const Date &notBefore);
    // A 5xx answer that may pass.
    static bool isTransientServerError(int status);
    // 429, or 403 with a rate-limit reason.
    static bool isRateLimited(int status, const QByteArray &body);
    // The first errors[].reason of a Google error body ("rateLimitExceeded", ...).
    static std::optional<QString> errorReason(const QByteArray &body);

    explicit GoogleHTTPClient(QObject *parent = nullptr);

    void setAccessTokenProvider(AccessTokenProvider provider) { m_accessToken = std::move(provider); }
    void setTokenRefresher(TokenRefresher refresher) { m_refreshToken = std::move(refresher); }
    void setRetryPolicy(const RetryPolicy &policy) { m_retryPolicy = policy; }
    const RetryPolicy &retryPolicy() const { return m_retryPolicy; }

    // Sends once, with the bearer token when one is given. Returns Google's answer, successful
    // or not; throws TransportError when no HTTP answer came back (no connection, time-out,
    // cancelled, a redirect to another origin).
    QCoro::Task<Response> send(Request request, std::optional<QString> bearerToken = std::nullopt);
    // The token, one refresh after a 401, bounded retries. Status 0 with nothing sent means
    // signed out (no token).
    QCoro::Task<Response> perform(Request request);
    // Ends every request in flight with the cancelled TransportError.
    void cancelAll();

    // For tests: every host is free again.
    static void forgetHostWaits();

private:
    std::optional<QString> currentAccessToken() const;
    // The pause before attempt number `retry` (from 0): exponential, bounded, with jitter.
    double backoffSeconds(int retry) const;

    QNetworkAccessManager m_network;
    AccessTokenProvider m_accessToken;
    TokenRefresher m_refreshToken;
    RetryPolicy m_retryPolicy;
    QList<QPointer<QNetworkReply>> m_inFlight;
};
