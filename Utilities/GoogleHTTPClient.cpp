/*
 * Sends HTTP requests as coroutines and turns each outcome into a Response or a TransportError.
 * send makes one attempt; perform loops around it: read the token, wait while the host is on hold,
 * send, then return, refresh the token or pause and go round again. The holds live in one map
 * shared by all clients of the process, without a lock, so the clients belong on one thread. The
 * client may be destroyed while a request is suspended, so a QPointer to it is checked before its
 * members are used again.
 */
#include "Utilities/GoogleHTTPClient.h"

#include "Utilities/Clock.h"
#include "Utilities/TransportError.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QLocale>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Marks a reply this client ended itself, so that is not taken for a time-out.
constexpr const char *cancelledProperty = "tovrelaCancelled";

// Back-off pauses are seconds at most and run in real time (tests shorten them through the retry
// policy). Waits Google asked for can be minutes: they run on the program's clock, so tests move
// through them without sleeping.
QCoro::Task<void> pause(double seconds)
{
    // Rounded up, so a pause of a fraction of a millisecond does not become none.
    const auto duration = std::chrono::milliseconds(qint64(std::ceil(seconds * 1000.0)));
    co_await QCoro::sleepFor(duration);
}

QCoro::Task<void> waitOnClock(double seconds)
{
    ClockTimer timer;
    timer.setSingleShot(true);
    timer.start(seconds);
    co_await qCoro(&timer, &ClockTimer::timeout);
}

// An HTTP date in any of the three forms HTTP allows: "Sun, 06 Nov 1994 08:49:37 GMT",
// "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994". Qt's RFC 2822 reading
// refuses the first, which is the one servers send.
std::optional<QDateTime> httpDate(const QString &text)
{
    static const QRegularExpression dayFirst(QStringLiteral(
        R"(^(?:[A-Za-z]+, *)?(\d{1,2})[ -]([A-Za-z]{3})[ -](\d{4}|\d{2}) (\d{2}):(\d{2}):(\d{2}) GMT$)"));
    static const QRegularExpression monthFirst(QStringLiteral(
        R"(^[A-Za-z]{3} ([A-Za-z]{3}) +(\d{1,2}) (\d{2}):(\d{2}):(\d{2}) (\d{4})$)"));
    static const QStringList months {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug",
        "sep", "oct", "nov", "dec"};
    QString day, month, year, hour, minute, second;
    if (const QRegularExpressionMatch match = dayFirst.match(text); match.hasMatch()) {
        day = match.captured(1), month = match.captured(2), year = match.captured(3);
        hour = match.captured(4), minute = match.captured(5), second = match.captured(6);
    } else if (const QRegularExpressionMatch other = monthFirst.match(text); other.hasMatch()) {
        month = other.captured(1), day = other.captured(2), hour = other.captured(3);
        minute = other.captured(4), second = other.captured(5), year = other.captured(6);
    } else {
        return std::nullopt;
    }
    const qsizetype monthIndex = months.indexOf(month.toLower());
    if (monthIndex < 0)
        return std::nullopt;
    int fullYear = year.toInt();
    // Two-digit years split at 70: 69 becomes 2069, 70 becomes 1970 and 94 becomes 1994.
    if (year.size() == 2)
        fullYear += fullYear < 70 ? 2000 : 1900;
    const QDateTime when(QDate(fullYear, int(monthIndex) + 1, day.toInt()),
        QTime(hour.toInt(), minute.toInt(), second.toInt()), Qt::UTC);
    // Catches numbers that fit the pattern but name no real moment, such as 31 Feb or 25:00:00.
    if (!when.isValid())
        return std::nullopt;
    return when;
}

// Retry-After holds seconds or an HTTP date.
double retryAfterSeconds(const QByteArray &value)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return 0;
    bool isNumber = false;
    const double seconds = text.toDouble(&isNumber);
    // "120" gives 120. A negative number, "inf" or "nan" gives 0, which callers treat like a
    // missing header.
    if (isNumber)
        return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    const std::optional<QDateTime> when = httpDate(QString::fromLatin1(text));
    if (!when)
        return 0;
    // A date already past gives 0 and not a negative wait.
    return std::max(0.0, Date::fromDateTime(*when).timeIntervalSince(Clock::now()));
}

// When Google takes requests again, per origin: one answer's Retry-After holds for every
// client of the process that talks to that host (the calendar reloads, the mail poll).
QHash<QString, Date> &hostWaits()
{
    static QHash<QString, Date> waits;
    return waits;
}

QString originOf(const QUrl &url)
{
    // What remains is scheme, host and port, so different paths on one host share a wait while
    // another port has its own.
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
        | QUrl::RemoveUserInfo).toString();
}

void holdHost(const QUrl &url, const Date &until)
{
    // A hold only moves later: a short Retry-After must not cut off a longer one that another
    // request was given.
    Date &held = hostWaits()[originOf(url)];
    if (held < until)
        held = until;
}

// Until when Google asked the URL's host to be left alone; nothing once that has passed.
std::optional<Date> hostWait(const QUrl &url)
{
    // Entries that have passed stay in the map and are ignored here; at the exact end of a hold
    // the host is free.
    const auto found = hostWaits().constFind(originOf(url));
    if (found == hostWaits().cend() || !(Clock::now() < *found))
        return std::nullopt;
    return *found;
}

} // namespace

int GoogleHTTPClient::timeoutMilliseconds()
{
    bool ok = false;
    const double seconds = QSettings()
                               .value(QStringLiteral("GoogleRequestTimeoutSeconds"),
                                   defaultTimeoutSeconds)
                               .toDouble(&ok);
    // An unreadable, zero or negative setting falls back to the default, so it cannot switch the
    // time-out off.
    if (!ok || !std::isfinite(seconds) || seconds <= 0)
        return int(defaultTimeoutSeconds * 1000);
    // Kept between 1 ms and one hour. The lower bound matters: 0.0001 s would be cut to 0, which
    // Qt takes as no time-out at all.
    return int(std::clamp(seconds * 1000.0, 1.0, 3600.0 * 1000.0));
}

QString GoogleHTTPClient::timeoutDescription()
{
    return QStringLiteral("Google did not answer in time (%1 s). Check the connection and try "
                          "again.")
        .arg(QLocale::c().toString(timeoutMilliseconds() / 1000.0, 'g', 3));
}

QString GoogleHTTPClient::cancelledDescription()
{
    return QStringLiteral("The request was cancelled.");
}

QString GoogleHTTPClient::retryLaterDescription(const Date &notBefore)
{
    const double seconds = std::max(0.0, notBefore.timeIntervalSince(Clock::now()));
    // Rounded up, so 61 seconds read as 2 minutes and nobody is told to come back too early.
    const qint64 minutes = qint64(std::ceil(seconds / 60.0));
    const QString time = QLocale().toString(
        notBefore.toDateTime().toLocalTime().time(), QLocale::ShortFormat);
    return QStringLiteral("Google asks to wait until %1 before trying again (about %2 %3).")
        .arg(time)
        .arg(minutes)
        .arg(minutes == 1 ? QStringLiteral("minute") : QStringLiteral("minutes"));
}

bool GoogleHTTPClient::isTransientServerError(int status)
{
    return status == 500 || status == 502 || status == 503 || status == 504;
}

std::optional<QString> GoogleHTTPClient::errorReason(const QByteArray &body)
{
    boost::system::error_code failure;
    // With an error code passed in, text that is not JSON is reported there and does not throw. An
    // empty body ends here too.
    const boost::json::value root
        = boost::json::parse(std::string_view(body.constData(), std::size_t(body.size())), failure);
    if (failure || !root.is_object())
        return std::nullopt;
    const boost::json::value *error = root.get_object().if_contains("error");
    const boost::json::value *errors
        = error && error->is_object() ? error->get_object().if_contains("errors") : nullptr;
    const boost::json::array *list = errors ? errors->if_array() : nullptr;
    if (!list || list->empty() || !list->front().is_object())
        return std::nullopt;
    const boost::json::value *reason = list->front().get_object().if_contains("reason");
    const boost::json::string *text = reason ? reason->if_string() : nullptr;
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

bool GoogleHTTPClient::isRateLimited(int status, const QByteArray &body)
{
    if (status == 429)
        return true;
    if (status != 403)
        return false;
    const std::optional<QString> reason = errorReason(body);
    // A 403 with another reason, or with none that can be read, counts as a plain refusal and is
    // not sent again.
    return reason && (*reason == u"rateLimitExceeded" || *reason == u"userRateLimitExceeded");
}

GoogleHTTPClient::GoogleHTTPClient(QObject *parent) : QObject(parent)
{
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

std::optional<QString> GoogleHTTPClient::currentAccessToken() const
{
    return m_accessToken ? m_accessToken() : std::nullopt;
}

void GoogleHTTPClient::cancelAll()
{
    // abort() emits finished before it returns, which can resume a send() that removes its entry
    // from m_inFlight, so the loop walks a copy.
    const QList<QPointer<QNetworkReply>> replies = m_inFlight;
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (!reply)
            continue;
        // Set before the abort, because send() may read it while abort() is still running.
        reply->setProperty(cancelledProperty, true);
        reply->abort();
    }
}

double GoogleHTTPClient::backoffSeconds(int retry) const
{
    // With the default policy, retries 0 to 3 give full pauses of 1, 2, 4 and 8 s; the pause
    // returned lies between half of that and the whole, so 4 to 8 s for retry 3.
    const double full = std::min(m_retryPolicy.firstPauseSeconds * std::pow(2.0, double(retry)),
        m_retryPolicy.longestPauseSeconds);
    // Half fixed, half random: clients that failed together do not all come back together.
    return full / 2 + QRandomGenerator::global()->bounded(full / 2);
}

QCoro::Task<GoogleHTTPClient::Response> GoogleHTTPClient::send(
    Request call, std::optional<QString> bearerToken)
{
    QPointer<GoogleHTTPClient> self(this);
    QNetworkRequest request(call.url);
    request.setTransferTimeout(timeoutMilliseconds());
    // Also set on the manager; said here again so no request can go without it.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (bearerToken)
        request.setRawHeader("Authorization", "Bearer " + bearerToken->toUtf8());
    // Applied after the token, so an entry of the same name replaces the Authorization header set
    // above.
    for (const auto &[name, value] : std::as_const(call.headers))
        request.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    // GET and DELETE leave call.body out; only the other methods send it.
    if (call.method == "GET")
        reply = m_network.get(request);
    else if (call.method == "DELETE")
        reply = m_network.deleteResource(request);
    else if (call.method == "POST")
        reply = m_network.post(request, call.body);
    else
        reply = m_network.sendCustomRequest(request, call.method, call.body);
    QPointer<QNetworkReply> guard(reply);
    m_inFlight.append(guard);

    co_await reply;
    // The network manager is a member and takes its replies with it, so once the client is gone
    // neither the list nor the reply may be touched.
    if (!self)
        throw TransportError(int(QNetworkReply::OperationCanceledError), cancelledDescription());
    // Removed ahead of the checks below, so that none of their exceptions leaves the entry behind.
    m_inFlight.removeAll(guard);
    if (!guard)
        throw TransportError(int(QNetworkReply::OperationCanceledError), cancelledDescription());
    // Frees the reply on every way out, returns and exceptions alike. It is deleted later and not
    // at once because this code may be running inside the reply's own finished signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::InsecureRedirectError
        || error == QNetworkReply::TooManyRedirectsError) {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // The target may be relative, so it is resolved against the request's URL. Only its host
        // goes into the message, not the path or query.
        throw TransportError(int(error),
            QStringLiteral("The request was sent on to another server (%1); it was not followed.")
                .arg(call.url.resolved(target).host()));
    }
    // Qt ends a reply that ran out of time with this same error, so the property set by
    // cancelAll() is what tells the two apart.
    if (error == QNetworkReply::OperationCanceledError) {
        if (reply->property(cancelledProperty).toBool())
            throw TransportError(int(error), cancelledDescription());
        throw TransportError(int(QNetworkReply::TimeoutError), timeoutDescription());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also sets an error for answers such as 404, so the presence of a status decides: with
    // one, the answer is returned for the caller to judge; without one, the request failed on the
    // way.
    if (!status.isValid())
        throw TransportError(int(error), reply->errorString());
    Response response {status.toInt(), reply->readAll(), 0, std::nullopt};
    response.retryAfterSeconds = retryAfterSeconds(reply->rawHeader("Retry-After"));
    co_return response;
}

void GoogleHTTPClient::forgetHostWaits()
{
    hostWaits().clear();
}

QCoro::Task<GoogleHTTPClient::Response> GoogleHTTPClient::perform(Request call)
{
    QPointer<GoogleHTTPClient> self(this);
    bool refreshed = false;
    int retries = 0;
    // Every pause of this request together, so one request never waits past the bound.
    double waited = 0;
    // The latest answer that led to another try. If the next wait turns out too long, the caller
    // gets this real answer and not a made-up 429.
    std::optional<Response> last;
    for (;;) {
        const std::optional<QString> token = currentAccessToken();
        if (!token)
            co_return Response {};
        if (const std::optional<Date> until = hostWait(call.url)) {
            const double remaining = until->timeIntervalSince(Clock::now());
            // With the bound at 300 s, 200 s already waited and 150 s still to go, the request
            // stops here and returns the time at which the host is free.
            if (waited + remaining > m_retryPolicy.longestRetryAfterSeconds) {
                // Not sent: asking earlier would only be turned down again.
                Response deferred = last.value_or(Response {429, {}, remaining, std::nullopt});
                deferred.retryNotBefore = *until;
                co_return deferred;
            }
            waited += remaining;
            co_await waitOnClock(remaining);
            if (!self)
                throw TransportError(
                    int(QNetworkReply::OperationCanceledError), cancelledDescription());
            // Back to the top and not straight to sending: during the wait the token may have
            // changed or another answer may have extended the hold.
            continue;
        }
        Response response = co_await send(call, token);
        if (!self)
            throw TransportError(int(QNetworkReply::OperationCanceledError), cancelledDescription());
        // Done once per request and not counted as a retry. A second 401 is no passing error, so
        // it is returned further down.
        if (response.status == 401 && !refreshed) {
            refreshed = true;
            // A copy, because the member may be replaced or destroyed while the refresh is
            // suspended, and the running coroutine may still use what the callable holds.
            const TokenRefresher refresher = m_refreshToken;
            bool renewed = false;
            if (refresher) {
                QCoro::Task<bool> refreshing = refresher(*token);
                renewed = co_await std::move(refreshing);
            }
            if (!self)
                throw TransportError(
                    int(QNetworkReply::OperationCanceledError), cancelledDescription());
            if (renewed)
                continue;
            co_return response;
        }
        const Date now = Clock::now();
        // Noted even when this request is not sent again, since the hold also concerns other
        // requests to the host. A successful answer with a Retry-After sets no hold.
        if (response.status >= 400 && response.retryAfterSeconds > 0)
            holdHost(call.url, now.addingTimeInterval(response.retryAfterSeconds));
        // A rate limit turns the request down before it is carried out, so it may be sent again
        // even when not repeatable. After a server error that is uncertain, so the flag decides.
        const bool passing = isRateLimited(response.status, response.body)
            || (call.repeatable && isTransientServerError(response.status));
        // With 4 retries a request goes out at most five times, or six when a token refresh came
        // in between.
        if (!passing || retries >= m_retryPolicy.retries) {
            // This answer is final, but the caller still learns when to ask again if the pause
            // would have passed the bound: 100 s waited plus 250 s asked is more than 300 s.
            if (response.status >= 400 && response.retryAfterSeconds > 0
                && waited + response.retryAfterSeconds > m_retryPolicy.longestRetryAfterSeconds)
                response.retryNotBefore = now.addingTimeInterval(response.retryAfterSeconds);
            co_return response;
        }
        ++retries;
        // With a Retry-After, the host's wait at the top of the loop is the pause.
        if (response.retryAfterSeconds <= 0) {
            // retries was just raised, so the first pause is computed for retry 0.
            const double backoff = backoffSeconds(retries - 1);
            waited += backoff;
            co_await pause(backoff);
            if (!self)
                throw TransportError(
                    int(QNetworkReply::OperationCanceledError), cancelledDescription());
        }
        last = std::move(response);
    }
}
