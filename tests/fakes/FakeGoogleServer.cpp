/*
 * Answers HTTP on a loopback port as Google's sign-in, userinfo and Gmail thread endpoints do.
 * Each request passes through dispatch, which turns it into a Request, lets a planned fault answer
 * first, then runs the handler of the first matching route and writes its response. The OAuth
 * handlers pass state along: consent stores a code with its challenge, the token endpoint trades
 * it for tokens, and userinfo and Gmail check those tokens against the same list. Routes are
 * matched when a request arrives, and handlers read the public settings then, so a test can change
 * both between requests.
 */
#include "tests/fakes/FakeGoogleServer.h"

#include <QCryptographicHash>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

// Values stay percent-encoded in the result, so callers ask for FullyDecoded where escapes matter.
QUrlQuery FakeGoogleServer::Request::form() const
{
    // application/x-www-form-urlencoded: "+" is a space.
    QByteArray text = body;
    // Must come before percent-decoding, while a real plus is still "%2B": "a+b%2Bc" becomes "a
    // b%2Bc" here and "a b+c" once decoded. The other way round, both would end up as spaces.
    text.replace('+', ' ');
    return QUrlQuery(QString::fromLatin1(text));
}

// Relies on dispatch having stored header names in lower case. A missing header or another scheme
// gives an empty token, which isValidAccessToken refuses.
QByteArray FakeGoogleServer::Request::bearerToken() const
{
    const QByteArray value = headers.value("authorization");
    return value.startsWith("Bearer ") ? value.mid(7) : QByteArray();
}

namespace {

// The order is fixed by HTTP: status line, headers, body. Content-Length is written by hand so
// that the client knows where the body ends on a connection that stays open.
void write(QHttpServerResponder &responder, const FakeGoogleServer::Response &response)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    for (const auto &[name, value] : response.headers)
        responder.writeHeader(name, value);
    responder.writeBody(response.body);
}

} // namespace

FakeGoogleServer::Response FakeGoogleServer::Response::json(const QByteArray &body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    return response;
}

// The location is sent in encoded form, since a header can't carry spaces or non-ASCII characters.
// dispatch may replace the 302 with another 3xx status.
FakeGoogleServer::Response FakeGoogleServer::Response::redirect(const QUrl &location)
{
    Response response;
    response.status = 302;
    response.contentType = "text/plain";
    response.headers.append({"Location", location.toEncoded()});
    return response;
}

FakeGoogleServer::FakeGoogleServer(QObject *parent) : QObject(parent)
{
    // No route is registered with the Qt server itself, so every request lands in this handler and
    // dispatch does the matching. The responder is moved along because it can't be copied and
    // dispatch may need to keep it.
    m_server.setMissingHandler(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            dispatch(request, std::move(responder));
        });
    // Port 0 lets the system pick a free port, so several fakes can run at once. baseURL is built
    // from the port returned here.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    installOAuthRoutes();
    installGmailRoutes();
}

QUrl FakeGoogleServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// Plain joining of text: the path must begin with a slash, and anything special in it must already
// be encoded.
QUrl FakeGoogleServer::url(const QString &path) const
{
    return QUrl(baseURL().toString() + path);
}

// A new route goes to the front, so it overrides an earlier one for the same method and path, the
// built-in ones included. The pattern must match the whole path: "/token" doesn't catch
// "/token/x".
void FakeGoogleServer::addRoute(
    const QByteArray &method, const QString &pathPattern, Handler handler)
{
    m_routes.prepend(Route {method,
        QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)), std::move(handler)});
}

// Gives requests in order of arrival, including those answered by a fault or by no route. The
// prefix is compared with the encoded path, without the query.
QList<FakeGoogleServer::Request> FakeGoogleServer::requestsTo(const QString &pathPrefix) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        if (request.encodedPath.startsWith(pathPrefix))
            matching.append(request);
    }
    return matching;
}

// Replaces what is left of an earlier call; a count of 0 cancels it. The token route uses this up
// before it looks at the form.
void FakeGoogleServer::failTokenRequests(int count, int status)
{
    m_failuresLeft = count;
    m_failureStatus = status;
}

// Each way through records the request exactly once, before anything is answered.
void FakeGoogleServer::dispatch(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    Request recorded;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: recorded.method = "GET"; break;
    case QHttpServerRequest::Method::Post: recorded.method = "POST"; break;
    case QHttpServerRequest::Method::Put: recorded.method = "PUT"; break;
    case QHttpServerRequest::Method::Patch: recorded.method = "PATCH"; break;
    case QHttpServerRequest::Method::Delete: recorded.method = "DELETE"; break;
    default: recorded.method = "OTHER"; break;
    }
    // Kept encoded for matching, so a "%2F" inside an id doesn't split a path segment. The
    // captures are decoded after the match.
    recorded.encodedPath = request.url().path(QUrl::FullyEncoded);
    recorded.query = request.query();
    // HTTP header names ignore case; one spelling makes lookups such as "authorization" reliable.
    for (const auto &[name, value] : request.headers())
        recorded.headers.insert(name.toLower(), value);
    recorded.body = request.body();

    // Faults come before routing, so a faulted request changes nothing a handler keeps: no code is
    // spent and no token is issued.
    if (const std::optional<Fault> fault = takeFault(recorded)) {
        m_requests.append(recorded);
        ++m_faulted;
        if (fault->silent) {
            // Holding the responder leaves the request open with no answer, so the client has to
            // run into its own timeout.
            m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        Response response = Response::json(errorBody(fault->status,
                                               fault->status == 429
                                                   ? QStringLiteral("Rate Limit Exceeded")
                                                   : QStringLiteral("Backend Error")),
            fault->status);
        // A redirect takes the place of the error body. A fault status of 307 is kept, while one
        // outside 300 to 399, such as 503, becomes 302.
        if (fault->redirectTo.isValid()) {
            response = Response::redirect(fault->redirectTo);
            if (fault->status >= 300 && fault->status < 400)
                response.status = fault->status;
        }
        if (!fault->retryAfter.isEmpty())
            response.headers.append({"Retry-After", fault->retryAfter});
        write(responder, response);
        return;
    }

    // Stands when no route matches. A known path with the wrong method also ends up here, as 404
    // and not 405.
    Response response = Response::json(errorBody(404, QStringLiteral("Not Found")), 404);
    bool matched = false;
    for (const Route &route : m_routes) {
        if (route.method != recorded.method)
            continue;
        const QRegularExpressionMatch match = route.pattern.match(recorded.encodedPath);
        if (!match.hasMatch())
            continue;
        // Group 0 is the whole match, so the first group becomes captures[0]. An optional group
        // that took no part still adds an empty string, which keeps the later positions steady.
        for (int i = 1; i <= route.pattern.captureCount(); ++i)
            recorded.captures.append(QUrl::fromPercentEncoding(match.captured(i).toUtf8()));
        // Recorded before the handler runs, so a handler that looks through the recorded requests
        // finds its own among them.
        m_requests.append(recorded);
        response = route.handler(recorded);
        matched = true;
        break;
    }
    if (!matched)
        m_requests.append(recorded);

    // The handler has already done its work by now, so whatever it stored remains although the
    // client only sees the connection drop.
    if (response.closeConnection) {
        if (QTcpSocket *socket = responder.socket())
            socket->abort();
        return;
    }

    write(responder, response);
}

// The first fault in the list that is due wins, and those behind it don't count that request. An
// empty method or path prefix matches everything. A count of 0 is used up; a negative one never
// runs out, as only positive counts are lowered.
std::optional<FakeGoogleServer::Fault> FakeGoogleServer::takeFault(const Request &request)
{
    for (FaultState &state : m_faults) {
        const Fault &fault = state.fault;
        if (fault.count == 0 || (!fault.method.isEmpty() && fault.method != request.method)
            || !request.encodedPath.startsWith(fault.pathPrefix))
            continue;
        // Counts every matching request, let through or not. With after = 2 and count = 1,
        // positions 0 and 1 pass, position 2 fails and later ones pass.
        const int position = state.seen++;
        if (position < fault.after)
            continue;
        // With after = 1 and count = 2, position 1 fails, 2 passes, 3 fails, and then the fault is
        // spent.
        if (fault.everyOther && (position - fault.after) % 2 == 1)
            continue;
        if (fault.count > 0)
            --state.fault.count;
        return fault;
    }
    return std::nullopt;
}

// --- OAuth -------------------------------------------------------------------------------

FakeGoogleServer::Response FakeGoogleServer::issueTokens(
    const QStringList &scopes, bool withRefreshToken)
{
    // The serial is shared with authorization codes, so a first sign-in gives "fake-code-1", then
    // "fake-access-2" and "fake-refresh-2". Tokens issued before stay in the list and go on being
    // valid.
    ++m_serial;
    m_lastAccessToken = QStringLiteral("fake-access-%1").arg(m_serial);
    m_accessTokens.append(m_lastAccessToken);
    if (m_firstAccessToken.isEmpty())
        m_firstAccessToken = m_lastAccessToken;
    // grantedScopes changes only what the client is told. The refresh token below is stored with
    // the scopes passed in.
    QJsonObject body {{"access_token", m_lastAccessToken}, {"expires_in", tokenLifetime},
        {"token_type", "Bearer"}, {"scope", (grantedScopes ? *grantedScopes : scopes).join(u' ')}};
    if (withRefreshToken) {
        const QString refresh = QStringLiteral("fake-refresh-%1").arg(m_serial);
        m_refreshTokens.insert(refresh, scopes);
        body.insert("refresh_token", refresh);
    }
    return Response::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The lifetime sent as expires_in isn't enforced: a token is valid as long as it is in the list.
bool FakeGoogleServer::isValidAccessToken(const QByteArray &token) const
{
    return !token.isEmpty() && m_accessTokens.contains(QString::fromUtf8(token));
}

// With refuseFirstAccessToken set, Gmail answers 401 to the first token until the client gets
// another. Userinfo calls isValidAccessToken directly and still takes it.
bool FakeGoogleServer::acceptsAccessToken(const QByteArray &token) const
{
    if (refuseFirstAccessToken && QString::fromUtf8(token) == m_firstAccessToken)
        return false;
    return isValidAccessToken(token);
}

void FakeGoogleServer::installOAuthRoutes()
{
    addRoute("GET", QStringLiteral("/o/oauth2/v2/auth"), [this](const Request &request) {
        const QUrlQuery &q = request.query;
        const QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        // Any port will do, but the host must be the literal address; "localhost" is refused.
        const bool loopback = redirect.scheme() == u"http" && redirect.host() == u"127.0.0.1";
        // A malformed request gets a plain 400. Only denied consent travels back through the
        // redirect.
        if (q.queryItemValue("client_id", QUrl::FullyDecoded) != clientID || !loopback
            || q.queryItemValue("response_type") != u"code"
            || q.queryItemValue("code_challenge_method") != u"S256"
            || q.queryItemValue("code_challenge").isEmpty())
            return Response::json(R"({"error":"invalid_request"})", 400);
        QUrlQuery answer;
        if (denyConsent) {
            answer.addQueryItem("error", "access_denied");
        } else {
            const QString code = QStringLiteral("fake-code-%1").arg(++m_serial);
            // Keeps what the token request must prove later: the same redirect URI and a verifier
            // that hashes to this challenge.
            m_codes.insert(code,
                AuthorizationCode {clientID, redirect.toString(),
                    q.queryItemValue("code_challenge", QUrl::FullyDecoded),
                    q.queryItemValue("scope", QUrl::FullyDecoded).split(u' ', Qt::SkipEmptyParts)});
            answer.addQueryItem("code", code);
        }
        // Encoded again so that the client gets its state back unchanged: a bare "+" could be read
        // as a space, so "a+b" is sent as "a%2Bb".
        answer.addQueryItem("state",
            QString::fromLatin1(
                QUrl::toPercentEncoding(q.queryItemValue("state", QUrl::FullyDecoded))));
        QUrl location = redirect;
        // Replaces any query the redirect URI already had.
        location.setQuery(answer);
        return Response::redirect(location);
    });

    addRoute("POST", QStringLiteral("/token"), [this](const Request &request) {
        ++m_tokenRequests;
        // Checked before the form, so a planned failure doesn't use up the code and the client can
        // retry with it.
        if (m_failuresLeft > 0) {
            --m_failuresLeft;
            return Response::json(R"({"error":"backend_error"})", m_failureStatus);
        }
        const QUrlQuery form = request.form();
        if (form.queryItemValue("client_id", QUrl::FullyDecoded) != clientID)
            return Response::json(
                R"({"error":"invalid_client","error_description":"The OAuth client was not found."})",
                401);
        // A missing secret is 400 invalid_request, a wrong one 401 invalid_client. An empty
        // "client_secret=" counts as present and goes on to the comparison.
        if (!form.hasQueryItem("client_secret"))
            return Response::json(
                R"({"error":"invalid_request","error_description":"client_secret is missing."})",
                400);
        if (form.queryItemValue("client_secret", QUrl::FullyDecoded) != clientSecret)
            return Response::json(
                R"({"error":"invalid_client","error_description":"Unauthorized"})", 401);
        const QString grant = form.queryItemValue("grant_type");
        if (grant == u"authorization_code") {
            const QString code = form.queryItemValue("code", QUrl::FullyDecoded);
            const auto found = m_codes.constFind(code);
            if (found == m_codes.constEnd())
                return Response::json(R"({"error":"invalid_grant"})", 400);
            // Copied first, because removing the entry invalidates the iterator. The code is spent
            // even if the checks below fail.
            const AuthorizationCode issued = *found;
            m_codes.remove(code); // codes are single-use
            const QByteArray verifier
                = form.queryItemValue("code_verifier", QUrl::FullyDecoded).toLatin1();
            // The S256 rule of PKCE: the unpadded base64url of the verifier's SHA-256 hash, 43
            // characters for 32 bytes.
            const QString challenge = QString::fromLatin1(
                QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            if (verifier.isEmpty() || challenge != issued.challenge
                || form.queryItemValue("redirect_uri", QUrl::FullyDecoded) != issued.redirectURI)
                return Response::json(R"({"error":"invalid_grant"})", 400);
            return issueTokens(issued.scopes, true);
        }
        if (grant == u"refresh_token") {
            // Refused refreshes count too.
            ++m_refreshGrants;
            const QString refresh = form.queryItemValue("refresh_token", QUrl::FullyDecoded);
            if (m_revoked || !m_refreshTokens.contains(refresh))
                return Response::json(
                    R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})",
                    400);
            // The refresh token stays usable and no new one is sent, so the client must keep the
            // one it has.
            return issueTokens(m_refreshTokens.value(refresh), false);
        }
        return Response::json(R"({"error":"unsupported_grant_type"})", 400);
    });

    addRoute("GET", QStringLiteral("/v1/userinfo"), [this](const Request &request) {
        // The token is checked before availability, so a bad token gets 401 even while the service
        // is set to be down.
        if (!isValidAccessToken(request.bearerToken()))
            return Response::json(R"({"error":"invalid_token"})", 401);
        if (!userInfoAvailable)
            return Response::json(R"({"error":"backend_error"})", 503);
        QJsonObject body {{"sub", "1000001"}};
        // An empty profile setting leaves the member out instead of sending an empty string.
        if (!profileEmail.isEmpty())
            body.insert("email", profileEmail);
        if (!profileName.isEmpty())
            body.insert("name", profileName);
        return Response::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
    });
}

// --- Gmail -------------------------------------------------------------------------------

QByteArray FakeGoogleServer::errorBody(int code, const QString &message, const QString &reason)
{
    const auto status = [code]() -> const char * {
        switch (code) {
        case 400: return "INVALID_ARGUMENT";
        case 401: return "UNAUTHENTICATED";
        case 403: return "PERMISSION_DENIED";
        case 404: return "NOT_FOUND";
        case 409: return "ABORTED";
        case 410: return "NOT_FOUND";
        case 412: return "FAILED_PRECONDITION";
        case 429: return "RESOURCE_EXHAUSTED";
        case 500: return "INTERNAL";
        case 502: return "UNAVAILABLE";
        case 503: return "UNAVAILABLE";
        case 504: return "DEADLINE_EXCEEDED";
        default: return "INTERNAL";
        }
    };
    // Used only when the caller gives no reason. Codes without a case of their own, such as 409,
    // get "backendError", so a caller wanting another reason must pass it.
    const auto defaultReason = [code]() -> const char * {
        switch (code) {
        case 400: return "invalid";
        case 401: return "authError";
        case 403: return "forbidden";
        case 404: return "notFound";
        case 410: return "deleted";
        case 412: return "conditionNotMet";
        case 429: return "rateLimitExceeded";
        case 503: return "backendError";
        default: return "backendError";
        }
    };
    const QString why = reason.isEmpty() ? QLatin1String(defaultReason()) : reason;
    const QJsonObject detail {{"domain", code == 403 || code == 429 ? "usageLimits" : "global"},
        {"reason", why}, {"message", message}};
    // The message appears twice, at the top and in the errors entry, so clients reading either
    // form find it.
    const QJsonObject error {{"code", code}, {"message", message},
        {"errors", QJsonArray {detail}}, {"status", QLatin1String(status())}};
    return QJsonDocument(QJsonObject {{"error", error}}).toJson(QJsonDocument::Compact);
}

QString FakeGoogleServer::htmlEscaped(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    // Qt's escaping leaves the apostrophe alone. Doing this first would let Qt escape the new
    // ampersand: "it's" would become "it&amp;#39;s" and not "it&#39;s".
    escaped.replace(u'\'', QStringLiteral("&#39;"));
    return escaped;
}

QByteArray FakeGoogleServer::detailJsonFor(const Thread &thread, const QUrlQuery &query)
{
    QList<Message> messages = thread.messages;
    // A thread given without messages answers with one built from its own fields, so thread "t1"
    // holds message "t1-m1".
    if (messages.isEmpty()) {
        Message only;
        only.id = thread.id + QStringLiteral("-m1");
        only.internalDate = thread.internalDate;
        only.headers = thread.headers;
        only.snippet = thread.snippet.value_or(QString());
        messages.append(only);
    }
    // format=metadata with metadataHeaders gives only those headers (names compared without
    // case); a "fields" mask drops every member it does not name.
    QStringList wanted;
    for (const QString &name : query.allQueryItemValues("metadataHeaders", QUrl::FullyDecoded))
        wanted.append(name.toLower());
    const QString fields = query.queryItemValue("fields", QUrl::FullyDecoded);
    // A plain substring search in the mask, with no parsing of its nesting: "messages(id,snippet)"
    // keeps snippet and drops labelIds. Without a mask nothing is dropped. The id, internalDate
    // and payload members aren't subject to it.
    const auto masked = [&fields](const char *member) {
        return !fields.isEmpty() && !fields.contains(QLatin1String(member));
    };
    QJsonArray list;
    for (const Message &message : messages) {
        QJsonArray headers;
        for (const auto &[name, value] : message.headers) {
            // No metadataHeaders in the query means all headers; the format parameter itself isn't
            // read.
            if (wanted.isEmpty() || wanted.contains(name.toLower()))
                headers.append(QJsonObject {{"name", name}, {"value", value}});
        }
        QJsonObject entry {{"id", message.id}, {"threadId", thread.id},
            {"internalDate", message.internalDate},
            {"payload", QJsonObject {{"mimeType", "multipart/alternative"}, {"headers", headers}}},
            {"labelIds", QJsonArray::fromStringList(message.labelIds)},
            {"snippet", htmlEscaped(message.snippet)}, {"sizeEstimate", 4096},
            {"historyId", "123456"}};
        if (message.withoutPayload)
            entry.remove("payload");
        if (masked("labelIds"))
            entry.remove("labelIds");
        if (masked("snippet"))
            entry.remove("snippet");
        if (masked("threadId"))
            entry.remove("threadId");
        if (masked("sizeEstimate"))
            entry.remove("sizeEstimate");
        if (masked("historyId"))
            entry.remove("historyId");
        list.append(entry);
    }
    QJsonObject body {{"id", thread.id}, {"messages", list}, {"historyId", "123456"}};
    // The same name covers the thread and its messages, so naming historyId anywhere in the mask
    // keeps both.
    if (masked("historyId"))
        body.remove("historyId");
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Both routes check the token first, through acceptsAccessToken, so refuseFirstAccessToken applies
// to the list and to single threads alike.
void FakeGoogleServer::installGmailRoutes()
{
    addRoute("GET", QStringLiteral("/gmail/v1/users/me/threads"), [this](const Request &request) {
        if (!acceptsAccessToken(request.bearerToken()))
            return Response::json(errorBody(401, QStringLiteral("Invalid Credentials")), 401);
        if (threadListStatus != 200)
            return Response::json(
                errorBody(threadListStatus, QStringLiteral("Backend Error")), threadListStatus);
        // Sent as it is with status 200, which allows malformed answers. A threadListStatus other
        // than 200 takes precedence over it.
        if (!threadListBody.isEmpty())
            return Response::json(threadListBody);
        QJsonArray list;
        for (const Thread &thread : threads) {
            QJsonObject entry {{"id", thread.id}};
            // An unset snippet is left out, while one set to an empty string is sent as "".
            if (thread.snippet)
                entry.insert("snippet", htmlEscaped(*thread.snippet));
            entry.insert("historyId", "123456");
            list.append(entry);
        }
        // Gmail leaves "threads" out of an empty answer.
        QJsonObject body {{"resultSizeEstimate", list.size()}};
        if (!list.isEmpty())
            body.insert("threads", list);
        return Response::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
    });

    addRoute("GET", QStringLiteral("/gmail/v1/users/me/threads/([^/]+)"),
        [this](const Request &request) {
            if (!acceptsAccessToken(request.bearerToken()))
                return Response::json(errorBody(401,
                                          QStringLiteral("Request had invalid authentication "
                                                         "credentials.")),
                    401);
            for (const Thread &thread : threads) {
                if (thread.id != request.captures.value(0))
                    continue;
                // One thread can fail while the list and the other threads still answer.
                if (thread.detailStatus != 200)
                    return Response::json(
                        errorBody(thread.detailStatus, QStringLiteral("Requested entity was not found.")),
                        thread.detailStatus);
                // A prepared detailJson is sent untouched, so the query's header filter and mask
                // have no effect on it.
                return Response::json(thread.detailJson.isEmpty()
                        ? detailJsonFor(thread, request.query)
                        : thread.detailJson);
            }
            return Response::json(
                errorBody(404, QStringLiteral("Requested entity was not found.")), 404);
        });
}
