#include "tests/fakes/FakeGoogleServer.h"

#include <QCryptographicHash>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QUrlQuery FakeGoogleServer::Request::form() const
{
    // application/x-www-form-urlencoded: "+" is a space.
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromLatin1(text));
}

QByteArray FakeGoogleServer::Request::bearerToken() const
{
    const QByteArray value = headers.value("authorization");
    return value.startsWith("Bearer ") ? value.mid(7) : QByteArray();
}

FakeGoogleServer::Response FakeGoogleServer::Response::json(const QByteArray &body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    return response;
}

FakeGoogleServer::Response FakeGoogleServer::Response::redirect(const QUrl &location)
{
    Response response;
    response.status = 302;
    response.contentType = "text/plain";
    response.headers.append({ "Location", location.toEncoded() });
    return response;
}

FakeGoogleServer::FakeGoogleServer(QObject *parent) : QObject(parent)
{
    m_server.setMissingHandler(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            dispatch(request, std::move(responder));
        });
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    installOAuthRoutes();
    installGmailRoutes();
}

QUrl FakeGoogleServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl FakeGoogleServer::url(const QString &path) const
{
    return QUrl(baseURL().toString() + path);
}

void FakeGoogleServer::addRoute(const QByteArray &method, const QString &pathPattern, Handler handler)
{
    m_routes.prepend(Route { method,
        QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)), std::move(handler) });
}

QList<FakeGoogleServer::Request> FakeGoogleServer::requestsTo(const QString &pathPrefix) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        if (request.encodedPath.startsWith(pathPrefix))
            matching.append(request);
    }
    return matching;
}

void FakeGoogleServer::failTokenRequests(int count, int status)
{
    m_failuresLeft = count;
    m_failureStatus = status;
}

void FakeGoogleServer::dispatch(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    Request recorded;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        recorded.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        recorded.method = "POST";
        break;
    case QHttpServerRequest::Method::Put:
        recorded.method = "PUT";
        break;
    case QHttpServerRequest::Method::Patch:
        recorded.method = "PATCH";
        break;
    case QHttpServerRequest::Method::Delete:
        recorded.method = "DELETE";
        break;
    default:
        recorded.method = "OTHER";
        break;
    }
    recorded.encodedPath = request.url().path(QUrl::FullyEncoded);
    recorded.query = request.query();
    for (const auto &[name, value] : request.headers())
        recorded.headers.insert(name.toLower(), value);
    recorded.body = request.body();

    Response response = Response::json(R"({"error":{"code":404,"message":"Not Found"}})", 404);
    bool matched = false;
    for (const Route &route : m_routes) {
        if (route.method != recorded.method)
            continue;
        const QRegularExpressionMatch match = route.pattern.match(recorded.encodedPath);
        if (!match.hasMatch())
            continue;
        for (int i = 1; i <= route.pattern.captureCount(); ++i)
            recorded.captures.append(QUrl::fromPercentEncoding(match.captured(i).toUtf8()));
        m_requests.append(recorded);
        response = route.handler(recorded);
        matched = true;
        break;
    }
    if (!matched)
        m_requests.append(recorded);

    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    for (const auto &[name, value] : response.headers)
        responder.writeHeader(name, value);
    responder.writeBody(response.body);
}

// --- OAuth -------------------------------------------------------------------------------

FakeGoogleServer::Response FakeGoogleServer::issueTokens(
    const QStringList &scopes, bool withRefreshToken)
{
    ++m_serial;
    m_lastAccessToken = QStringLiteral("fake-access-%1").arg(m_serial);
    m_accessTokens.append(m_lastAccessToken);
    QJsonObject body { { "access_token", m_lastAccessToken }, { "expires_in", tokenLifetime },
        { "token_type", "Bearer" },
        { "scope", (grantedScopes ? *grantedScopes : scopes).join(u' ') } };
    if (withRefreshToken) {
        const QString refresh = QStringLiteral("fake-refresh-%1").arg(m_serial);
        m_refreshTokens.insert(refresh, scopes);
        body.insert("refresh_token", refresh);
    }
    return Response::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

bool FakeGoogleServer::isValidAccessToken(const QByteArray &token) const
{
    return !token.isEmpty() && m_accessTokens.contains(QString::fromUtf8(token));
}

void FakeGoogleServer::installOAuthRoutes()
{
    addRoute("GET", QStringLiteral("/o/oauth2/v2/auth"), [this](const Request &request) {
        const QUrlQuery &q = request.query;
        const QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        const bool loopback = redirect.scheme() == u"http" && redirect.host() == u"127.0.0.1";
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
            m_codes.insert(code,
                AuthorizationCode { clientID, redirect.toString(),
                    q.queryItemValue("code_challenge", QUrl::FullyDecoded),
                    q.queryItemValue("scope", QUrl::FullyDecoded).split(u' ', Qt::SkipEmptyParts) });
            answer.addQueryItem("code", code);
        }
        answer.addQueryItem("state",
            QString::fromLatin1(QUrl::toPercentEncoding(q.queryItemValue("state", QUrl::FullyDecoded))));
        QUrl location = redirect;
        location.setQuery(answer);
        return Response::redirect(location);
    });

    addRoute("POST", QStringLiteral("/token"), [this](const Request &request) {
        ++m_tokenRequests;
        if (m_failuresLeft > 0) {
            --m_failuresLeft;
            return Response::json(R"({"error":"backend_error"})", m_failureStatus);
        }
        const QUrlQuery form = request.form();
        if (form.queryItemValue("client_id", QUrl::FullyDecoded) != clientID)
            return Response::json(R"({"error":"invalid_client"})", 401);
        const QString grant = form.queryItemValue("grant_type");
        if (grant == u"authorization_code") {
            const QString code = form.queryItemValue("code", QUrl::FullyDecoded);
            const auto found = m_codes.constFind(code);
            if (found == m_codes.constEnd())
                return Response::json(R"({"error":"invalid_grant"})", 400);
            const AuthorizationCode issued = *found;
            m_codes.remove(code); // codes are single-use
            const QByteArray verifier
                = form.queryItemValue("code_verifier", QUrl::FullyDecoded).toLatin1();
            const QString challenge = QString::fromLatin1(
                QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            if (verifier.isEmpty() || challenge != issued.challenge
                || form.queryItemValue("redirect_uri", QUrl::FullyDecoded) != issued.redirectURI)
                return Response::json(R"({"error":"invalid_grant"})", 400);
            return issueTokens(issued.scopes, true);
        }
        if (grant == u"refresh_token") {
            ++m_refreshGrants;
            const QString refresh = form.queryItemValue("refresh_token", QUrl::FullyDecoded);
            if (m_revoked || !m_refreshTokens.contains(refresh))
                return Response::json(
                    R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})",
                    400);
            return issueTokens(m_refreshTokens.value(refresh), false);
        }
        return Response::json(R"({"error":"unsupported_grant_type"})", 400);
    });

    addRoute("GET", QStringLiteral("/v1/userinfo"), [this](const Request &request) {
        if (!isValidAccessToken(request.bearerToken()))
            return Response::json(R"({"error":"invalid_token"})", 401);
        if (!userInfoAvailable)
            return Response::json(R"({"error":"backend_error"})", 503);
        QJsonObject body { { "sub", "1000001" } };
        if (!profileEmail.isEmpty())
            body.insert("email", profileEmail);
        if (!profileName.isEmpty())
            body.insert("name", profileName);
        return Response::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
    });
}

// --- Gmail -------------------------------------------------------------------------------

QByteArray FakeGoogleServer::detailJsonFor(const Thread &thread)
{
    QJsonArray headers;
    for (const auto &[name, value] : thread.headers)
        headers.append(QJsonObject { { "name", name }, { "value", value } });
    const QJsonObject message { { "id", thread.id + QStringLiteral("-m1") },
        { "internalDate", thread.internalDate },
        { "payload", QJsonObject { { "headers", headers } } } };
    return QJsonDocument(QJsonObject { { "id", thread.id }, { "messages", QJsonArray { message } } })
        .toJson(QJsonDocument::Compact);
}

void FakeGoogleServer::installGmailRoutes()
{
    addRoute("GET", QStringLiteral("/gmail/v1/users/me/threads"), [this](const Request &request) {
        if (!isValidAccessToken(request.bearerToken()))
            return Response::json(R"({"error":{"code":401,"message":"Invalid Credentials"}})", 401);
        if (threadListStatus != 200)
            return Response::json(R"({"error":{"code":500,"message":"Backend Error"}})",
                threadListStatus);
        if (!threadListBody.isEmpty())
            return Response::json(threadListBody);
        QJsonArray list;
        for (const Thread &thread : threads) {
            QJsonObject entry { { "id", thread.id } };
            if (thread.snippet)
                entry.insert("snippet", *thread.snippet);
            list.append(entry);
        }
        return Response::json(QJsonDocument(QJsonObject { { "threads", list },
                                                 { "resultSizeEstimate", list.size() } })
                                  .toJson(QJsonDocument::Compact));
    });

    addRoute("GET", QStringLiteral("/gmail/v1/users/me/threads/([^/]+)"),
        [this](const Request &request) {
            if (!isValidAccessToken(request.bearerToken()))
                return Response::json(R"({"error":{"code":401}})", 401);
            for (const Thread &thread : threads) {
                if (thread.id != request.captures.value(0))
                    continue;
                if (thread.detailStatus != 200)
                    return Response::json(R"({"error":{"code":404}})", thread.detailStatus);
                return Response::json(
                    thread.detailJson.isEmpty() ? detailJsonFor(thread) : thread.detailJson);
            }
            return Response::json(R"({"error":{"code":404}})", 404);
        });
}
