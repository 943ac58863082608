/*
 * Sends authorised requests to Google and repeats those that may succeed later. perform() runs the
 * loop: it takes the current access token, has send() make one try, then decides from the status,
 * body and Retry-After whether to renew the token, pause or return the response. HTTP errors come
 * back as responses, while cancellation, time-outs, refused redirects and requests without a
 * status are thrown as TransportError. The client may be destroyed during a co_await, so a
 * QPointer to it is checked before members are used again.
 */
#include "Services/GoogleHTTPClient.h"

#include "Services/TransportError.h"
#include "Utilities/Clock.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QLocale>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Marks a reply this client ended itself, so that is not taken for a time-out.
constexpr const char *cancelledProperty = "tovrelaCancelled";

// Real time, not the program's clock: this waits for a server, and tests shorten it through
// the retry policy (and a short Retry-After) instead.
QCoro::Task<void> pause(double seconds)
{
    const auto duration = std::chrono::milliseconds(qint64(std::ceil(seconds * 1000.0)));
    co_await QCoro::sleepFor(duration);
}

// Retry-After holds seconds or an HTTP date.
double retryAfterSeconds(const QByteArray &value)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return 0;
    bool isNumber = false;
    const double seconds = text.toDouble(&isNumber);
    if (isNumber)
        return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!when.isValid())
        return 0;
    return std::max(0.0, Date::fromDateTime(when).timeIntervalSince(Clock::now()));
}

} // namespace

int GoogleHTTPClient::timeoutMilliseconds()
{
    bool ok = false;
    const double seconds = QSettings()
                               .value(QStringLiteral("GoogleRequestTimeoutSeconds"),
                                   defaultTimeoutSeconds)
                               .toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0)
        return int(defaultTimeoutSeconds * 1000);
    // Qt takes a transfer timeout of 0 as none at all, hence the lower bound: 0.0002 s gives 1 ms,
    // not 0. The upper bound is an hour, so 7200 s gives 3600000 ms.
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
    // Rounded up, so the text does not name too short a wait: 61 s left reads as 2 minutes, 60 s
    // as 1 minute.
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

// Reads the first entry of error.errors, as in
// {"error":{"errors":[{"reason":"rateLimitExceeded"}]}}. Bad JSON is reported through the error
// code instead of thrown, and a missing member or one of another type gives nullopt.
std::optional<QString> GoogleHTTPClient::errorReason(const QByteArray &body)
{
    boost::system::error_code failure;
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

// A 403 can also mean plain lack of permission, so it counts only when the body gives one of the
// two rate-limit reasons; a 429 needs no body.
bool GoogleHTTPClient::isRateLimited(int status, const QByteArray &body)
{
    if (status == 429)
        return true;
    if (status != 403)
        return false;
    const std::optional<QString> reason = errorReason(body);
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
    // Walks a copy, since abort() emits finished at once and can resume send(), which takes its
    // entry out of m_inFlight during the loop.
    const QList<QPointer<QNetworkReply>> replies = m_inFlight;
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (!reply)
            continue;
        // Set before abort(), because send() may read it while abort() is still running.
        reply->setProperty(cancelledProperty, true);
        reply->abort();
    }
}

double GoogleHTTPClient::backoffSeconds(int retry) const
{
    // Doubles with each retry up to the cap: with a first pause of 1 s and a longest of 8 s,
    // retries 0 to 4 give 1, 2, 4, 8 and 8, and retry 2 then waits from 2 s to just under 4 s.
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
    for (const auto &[name, value] : std::as_const(call.headers))
        request.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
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
    if (!self)
        throw TransportError(int(QNetworkReply::OperationCanceledError), cancelledDescription());
    // m_inFlight belongs to the client, so self has to be checked first. For a destroyed reply
    // guard is null, and removeAll() drops the null entries.
    m_inFlight.removeAll(guard);
    if (!guard)
        throw TransportError(int(QNetworkReply::OperationCanceledError), cancelledDescription());
    // Frees the reply on each way out below, throws included. deleteLater() is needed because this
    // code may be running inside the reply's own finished signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::InsecureRedirectError
        || error == QNetworkReply::TooManyRedirectsError) {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        throw TransportError(int(error),
            QStringLiteral("The request was sent on to another server (%1); it was not followed.")
                .arg(call.url.resolved(target).host()));
    }
    // Qt reports a transfer time-out and an abort() with the same error; the property set by
    // cancelAll() tells them apart.
    if (error == QNetworkReply::OperationCanceledError) {
        if (reply->property(cancelledProperty).toBool())
            throw TransportError(int(error), cancelledDescription());
        throw TransportError(int(QNetworkReply::TimeoutError), timeoutDescription());
    }
    // Answers such as 404 also set error(), so the test is whether a status arrived: with one the
    // caller gets a Response, without one the network error is thrown.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw TransportError(int(error), reply->errorString());
    Response response {status.toInt(), reply->readAll(), 0, std::nullopt};
    response.retryAfterSeconds = retryAfterSeconds(reply->rawHeader("Retry-After"));
    co_return response;
}

QCoro::Task<GoogleHTTPClient::Response> GoogleHTTPClient::perform(Request call)
{
    QPointer<GoogleHTTPClient> self(this);
    bool refreshed = false;
    int retries = 0;
    for (;;) {
        // Asked for again in each round, so a renewed token is used by the next try. Without a
        // token nothing is sent and the caller gets an empty Response.
        const std::optional<QString> token = currentAccessToken();
        if (!token)
            co_return Response {};
        Response response = co_await send(call, token);
        if (!self)
            throw TransportError(int(QNetworkReply::OperationCanceledError), cancelledDescription());
        // Renewal is tried once per call and does not count as a retry; a second 401 goes back to
        // the caller.
        if (response.status == 401 && !refreshed) {
            refreshed = true;
            // The copy stays in this frame, so the callable outlives the wait even if the client
            // or its m_refreshToken is gone.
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
        // A rate-limited call was turned down, so it may be sent again whatever its kind. After a
        // 5xx the work may already have been done, so only a repeatable call is retried.
        const bool passing = isRateLimited(response.status, response.body)
            || (call.repeatable && isTransientServerError(response.status));
        if (response.status >= 400
            && response.retryAfterSeconds > m_retryPolicy.longestRetryAfterSeconds) {
            // Not waited for: asking earlier would only be turned down again.
            response.retryNotBefore = Clock::now().addingTimeInterval(response.retryAfterSeconds);
            co_return response;
        }
        // With retries set to 3, up to 4 tries are made, plus one if the token was renewed.
        if (!passing || retries >= m_retryPolicy.retries)
            co_return response;
        const double wait = std::max(backoffSeconds(retries), response.retryAfterSeconds);
        ++retries;
        co_await pause(wait);
        if (!self)
            throw TransportError(int(QNetworkReply::OperationCanceledError), cancelledDescription());
    }
}
