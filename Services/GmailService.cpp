#include "Services/GmailService.h"

#include "Models/JSONCoding.h"
#include "Services/GmailError.h"
#include "Services/GmailThreadListResponse.h"
#include "Services/GoogleAuthManager.h"
#include "Utilities/Console.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QSettings>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int requestTimeoutMilliseconds = 60000;

// Awaiting code resumes inside the reply's finished signal; the reply goes once that is over.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

struct GmailHeader
{
    QString name;
    QString value;
};

struct GmailMessage
{
    QString id;
    QString internalDate;
    QList<GmailHeader> headers;
};

struct GmailThreadDetail
{
    QString id;
    QList<GmailMessage> messages;
};

} // namespace

template<>
struct JsonCoding<GmailHeader>
{
    static GmailHeader decode(const boost::json::value &value, const CodingContext &context)
    {
        const JsonObjectReader reader(value, context);
        return GmailHeader {reader.required<QString>("name"), reader.required<QString>("value")};
    }
};

template<>
struct JsonCoding<GmailMessage>
{
    static GmailMessage decode(const boost::json::value &value, const CodingContext &context)
    {
        const JsonObjectReader reader(value, context);
        GmailMessage message;
        message.id = reader.required<QString>("id");
        message.internalDate = reader.required<QString>("internalDate");
        const boost::json::value *payload = reader.find("payload");
        if (!payload) {
            DecodingError error(QStringLiteral("required key is missing or null"));
            error.prependKey("payload");
            throw error;
        }
        try {
            message.headers
                = JsonObjectReader(*payload, context).required<QList<GmailHeader>>("headers");
        } catch (DecodingError &error) {
            error.prependKey("payload");
            throw;
        }
        return message;
    }
};

template<>
struct JsonCoding<GmailThreadDetail>
{
    static GmailThreadDetail decode(const boost::json::value &value, const CodingContext &context)
    {
        const JsonObjectReader reader(value, context);
        return GmailThreadDetail {
            reader.required<QString>("id"), reader.required<QList<GmailMessage>>("messages")};
    }
};

namespace {

std::optional<QString> firstHeader(const QList<GmailHeader> &headers, QStringView lowerName)
{
    for (const GmailHeader &header : headers) {
        if (header.name.toLower() == lowerName)
            return header.value;
    }
    return std::nullopt;
}

Date dateFromInternalDate(const QString &text)
{
    bool ok = false;
    const double milliseconds = text.trimmed() == text ? text.toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(milliseconds))
        return Date::fromTimeIntervalSince1970(0);
    return Date::fromTimeIntervalSince1970(milliseconds / 1000.0);
}

GmailError transferError(const QNetworkReply &reply)
{
    return GmailError::networkError(
        QStringLiteral("Network"), int(reply.error()), reply.errorString());
}

} // namespace

QString GmailService::defaultBaseURL()
{
    return QSettings()
        .value(QStringLiteral("GmailAPIBaseURL"),
            QStringLiteral("https://gmail.googleapis.com/gmail/v1"))
        .toString();
}

GmailService::GmailService() : GmailService(&GoogleAuthManager::shared(), defaultBaseURL())
{ }

GmailService::GmailService(GoogleAuthManager *authManager, QString baseURL)
    : m_baseURL(std::move(baseURL)), m_authManager(authManager)
{
    while (m_baseURL.endsWith(u'/'))
        m_baseURL.chop(1);
}

std::optional<QString> GmailService::currentAccessToken() const
{
    return m_authManager ? m_authManager->accessToken() : std::nullopt;
}

QCoro::Task<void> GmailService::authenticate()
{
    if (!m_authManager || !m_authManager->user())
        throw GmailError::notAuthenticated();
    Console::print(QStringLiteral("Gmail authentication verified"));
    co_return;
}

QCoro::Task<QList<EmailThread>> GmailService::fetchMessages(
    const std::optional<QString> &query, int maxResults)
{
    if (!currentAccessToken()) {
        Console::print(QStringLiteral("❌ Gmail Sync: No access token available"));
        throw GmailError::notAuthenticated();
    }
    Console::print(QStringLiteral("🔄 Gmail Sync: Starting fetch with Gmail token…"));
    try {
        QUrl url(m_baseURL + QStringLiteral("/users/me/threads"));
        if (!url.isValid())
            throw GmailError::invalidResponse(QStringLiteral("no valid thread list address"));
        QUrlQuery items;
        items.addQueryItem(QStringLiteral("maxResults"), QString::number(maxResults));
        if (query)
            items.addQueryItem(
                QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(*query)));
        url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);

        QNetworkRequest request(url);
        request.setTransferTimeout(requestTimeoutMilliseconds);
        if (const auto token = currentAccessToken())
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        Console::print(
            QStringLiteral("🌐 Gmail API: Making request to ") + url.toString(QUrl::FullyEncoded));

        std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network.get(request));
        co_await reply.get();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttribute.isValid())
            throw transferError(*reply);
        const int status = statusAttribute.toInt();
        Console::print(QStringLiteral("📡 Gmail API Response: ") + QString::number(status));
        if (status == 401) {
            Console::print(
                QStringLiteral("🔒 Gmail API: Authentication failed - token may be expired"));
            throw GmailError::notAuthenticated();
        }
        if (status != 200) {
            Console::print(QStringLiteral("❌ Gmail API: HTTP ") + QString::number(status));
            throw GmailError::networkError(QStringLiteral("GmailAPI"), status, QString());
        }

        GmailThreadListResponse list;
        try {
            list = JSONDecoder().decode<GmailThreadListResponse>(reply->readAll());
        } catch (const DecodingError &error) {
            throw GmailError::invalidResponse(error.description());
        }
        Console::print(QStringLiteral("✅ Gmail Sync: Found %1 threads")
                           .arg(list.threads ? list.threads->size() : 0));
        if (!list.threads)
            co_return QList<EmailThread>();

        QList<EmailThread> threads;
        for (const GmailThread &entry : *list.threads) {
            if (auto thread = co_await fetchThreadDetail(entry.id, entry.snippet))
                threads.append(*thread);
        }
        std::stable_sort(
            threads.begin(), threads.end(), [](const EmailThread &a, const EmailThread &b) {
                return a.lastUpdated > b.lastUpdated;
            });
        co_return threads;
    } catch (const GmailError &error) {
        Console::print(QStringLiteral("❌ Gmail Sync Failed: ") + error.localizedDescription());
        throw;
    }
}

QCoro::Task<std::optional<EmailThread>> GmailService::fetchThreadDetail(
    const QString &threadID, const std::optional<QString> &listSnippet)
{
    // Copies: the arguments may be gone once the request is awaited.
    const QString id = threadID;
    const std::optional<QString> snippet = listSnippet;
    const auto token = currentAccessToken();
    if (!token)
        co_return std::nullopt;
    // The identifier is one path segment whatever it holds ("/", "#", "?" included).
    const QByteArray address = m_baseURL.toUtf8() + "/users/me/threads/"
        + QUrl::toPercentEncoding(id)
        + "?format=metadata&fields=id%2Cmessages(id%2CinternalDate%2Cpayload(headers))";
    QNetworkRequest request(QUrl::fromEncoded(address, QUrl::StrictMode));
    request.setTransferTimeout(requestTimeoutMilliseconds);
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network.get(request));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw transferError(*reply);
    if (status.toInt() != 200)
        co_return std::nullopt;

    GmailThreadDetail detail;
    try {
        detail = JSONDecoder().decode<GmailThreadDetail>(reply->readAll());
    } catch (const DecodingError &error) {
        throw GmailError::invalidResponse(error.description());
    }
    if (detail.messages.isEmpty())
        co_return std::nullopt;
    const GmailMessage &first = detail.messages.first();
    const Date time = dateFromInternalDate(first.internalDate);
    const QString sender = firstHeader(first.headers, u"from").value_or(QStringLiteral("unknown"));
    const QString recipient
        = firstHeader(first.headers, u"to").value_or(QLatin1String(placeholderRecipientAddress));
    const QString subject = firstHeader(first.headers, u"subject")
                                .value_or(snippet.value_or(QStringLiteral("(no subject)")));
    const QString body = snippet.value_or(subject);

    EmailMessage message {first.id, sender, {recipient}, subject, body, time, false, {}};
    co_return EmailThread {detail.id, subject, {sender, recipient}, {message}, time, false, false};
}

QCoro::Task<void> GmailService::sendMessage(const QString &, const QString &, const QString &)
{
    co_return;
}

QCoro::Task<void> GmailService::markAsRead(const QString &)
{
    co_return;
}

QCoro::Task<QString> GmailService::createDraft(const QString &, const QString &, const QString &)
{
    co_return QString();
}

QCoro::Task<QList<EmailThread>> GmailService::searchMessages(const QString &)
{
    co_return QList<EmailThread>();
}

QCoro::Task<QByteArray> GmailService::getAttachment(const QString &, const QString &)
{
    co_return QByteArray();
}
