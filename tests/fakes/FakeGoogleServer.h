#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Google's OAuth, userinfo and Gmail v1 endpoints on 127.0.0.1 with a random port, speaking
// the real wire format. Further APIs (Calendar v3) plug in through addRoute().
class FakeGoogleServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QString encodedPath; // as sent, percent-encoding kept
        QStringList captures; // percent-decoded route captures
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;

        QUrlQuery form() const;
        QByteArray bearerToken() const;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
        // Close the connection instead of answering.
        bool closeConnection = false;

        static Response json(const QByteArray &body, int status = 200);
        static Response redirect(const QUrl &location);
    };

    using Handler = std::function<Response(const Request &)>;

    explicit FakeGoogleServer(QObject *parent = nullptr);

    QUrl baseURL() const;
    QUrl authorizationEndpoint() const { return url("/o/oauth2/v2/auth"); }
    QUrl tokenEndpoint() const { return url("/token"); }
    QUrl userInfoEndpoint() const { return url("/v1/userinfo"); }
    QString gmailBaseURL() const { return url("/gmail/v1").toString(); }
    QUrl url(const QString &path) const;

    // A route on the encoded path: the pattern must match it whole; its capture groups are
    // handed to the handler decoded. Later routes win over earlier ones.
    void addRoute(const QByteArray &method, const QString &pathPattern, Handler handler);

    // --- transport faults, for every route ---------------------------------------------------
    // What a real network and a busy Google do to a request: the fault applies to requests
    // whose method matches (empty: any) and whose encoded path starts with the prefix, after
    // `after` of them went through; it is used up after `count` of them (-1: never).
    struct Fault
    {
        QByteArray method;
        QString pathPrefix;
        int status = 503;
        int count = 1;
        int after = 0;
        // Sent as the Retry-After header when not empty ("120", or an HTTP date).
        QByteArray retryAfter;
        // No answer at all: the connection stays open and silent.
        bool silent = false;
        // A redirect there instead of an answer (status 302 unless another 3xx is given).
        QUrl redirectTo;
        // Every second matching request only (the first fails).
        bool everyOther = false;
    };
    void addFault(const Fault &fault) { m_faults.append(FaultState {fault, 0}); }
    void clearFaults() { m_faults.clear(); }
    // Requests answered by a fault; held silent ones included.
    int faultedCount() const { return m_faulted; }
    int silentCount() const { return int(m_silent.size()); }

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &pathPrefix) const;
    void clearRequests() { m_requests.clear(); }

    // --- OAuth --------------------------------------------------------------------------
    QString clientID = QStringLiteral("123456789-fakeclient.apps.googleusercontent.com");
    // A Desktop client: the token endpoint wants its secret with every grant.
    QString clientSecret = QStringLiteral("GOCSPX-fake-desktop-secret");
    int tokenLifetime = 3600;
    // Granted scopes; empty means every requested scope.
    std::optional<QStringList> grantedScopes;
    // Answer the authorization request with ?error=access_denied.
    bool denyConsent = false;
    QString profileEmail = QStringLiteral("ada@example.com");
    QString profileName = QStringLiteral("Ada Lovelace");
    bool userInfoAvailable = true;

    // The next n token requests answer with this HTTP status (a 5xx outage).
    void failTokenRequests(int count, int status = 503);
    // Every refresh grant answers invalid_grant, as for a revoked or expired grant.
    void revokeRefreshTokens() { m_revoked = true; }
    // Google stops accepting an access token before its time (revoked elsewhere).
    void rejectAccessToken(const QString &token) { m_accessTokens.removeAll(token); }
    // The first access token issued is turned down by the Calendar and Gmail APIs (401), as
    // one revoked right after it was issued; userinfo still takes it, so the sign-in completes
    // and the first API request has to refresh.
    bool refuseFirstAccessToken = false;
    // What the Calendar and Gmail APIs take.
    bool acceptsAccessToken(const QByteArray &token) const;
    int tokenRequestCount() const { return m_tokenRequests; }
    int refreshGrantCount() const { return m_refreshGrants; }
    QString lastIssuedAccessToken() const { return m_lastAccessToken; }

    // --- Gmail --------------------------------------------------------------------------
    struct Message
    {
        QString id;
        QString internalDate = QStringLiteral("0");
        QList<QPair<QString, QString>> headers;
        QStringList labelIds {QStringLiteral("INBOX")};
        QString snippet; // plain text; served HTML-escaped, as Gmail does
        // Served without "payload" (and so without headers), as Gmail does for some formats.
        bool withoutPayload = false;
    };
    struct Thread
    {
        QString id;
        std::optional<QString> snippet; // of the list entry, served HTML-escaped
        QByteArray detailJson; // the body of threads/<id>; built from fields when empty
        int detailStatus = 200;
        // One message made of these when `messages` is empty.
        QString internalDate = QStringLiteral("0");
        QList<QPair<QString, QString>> headers;
        QList<Message> messages; // oldest first, as Gmail lists them
    };
    QList<Thread> threads;
    int threadListStatus = 200;
    QByteArray threadListBody; // replaces the generated list when set

    // The body Gmail gives for threads.get with that query (format, metadataHeaders, fields).
    static QByteArray detailJsonFor(const Thread &thread, const QUrlQuery &query = {});
    static QString htmlEscaped(const QString &text);
    // An error body as Google's JSON APIs write it: code, message, errors[] with domain and
    // reason, and the status word ("UNAUTHENTICATED", "PERMISSION_DENIED", ...).
    static QByteArray errorBody(int code, const QString &message, const QString &reason = {});

private:
    struct Route
    {
        QByteArray method;
        QRegularExpression pattern;
        Handler handler;
    };
    struct AuthorizationCode
    {
        QString clientID;
        QString redirectURI;
        QString challenge;
        QStringList scopes;
    };

    struct FaultState
    {
        Fault fault;
        int seen = 0;
    };

    void dispatch(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    // The fault that answers this request, if any (counting it).
    std::optional<Fault> takeFault(const Request &request);
    void installOAuthRoutes();
    void installGmailRoutes();
    Response issueTokens(const QStringList &scopes, bool withRefreshToken);
    bool isValidAccessToken(const QByteArray &token) const;

    QHttpServer m_server;
    quint16 m_port = 0;
    QList<Route> m_routes;
    QList<Request> m_requests;

    QHash<QString, AuthorizationCode> m_codes;
    QHash<QString, QStringList> m_refreshTokens;
    QStringList m_accessTokens;
    QString m_lastAccessToken;
    QString m_firstAccessToken;
    int m_failuresLeft = 0;
    int m_failureStatus = 503;
    bool m_revoked = false;
    int m_tokenRequests = 0;
    int m_refreshGrants = 0;
    int m_serial = 0;

    QList<FaultState> m_faults;
    int m_faulted = 0;
    // Declared after the server, so the held answers go before their connections do.
    std::vector<std::unique_ptr<QHttpServerResponder>> m_silent;
};
