#include "Services/GmailService.h"

#include "Models/JSONCoding.h"
#include "Services/GmailError.h"
#include "Services/GmailThreadListResponse.h"
#include "Services/GoogleAuthManager.h"
#include "Utilities/Console.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QRegularExpression>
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
    QStringList labelIds;
    std::optional<QString> snippet;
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
        message.labelIds = reader.valueOr<QStringList>("labelIds", {});
        message.snippet = reader.optional<QString>("snippet");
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

// Gmail's snippets are HTML text: "Tom &amp; Jerry&#39;s".
QString htmlUnescaped(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]+);"));
    static const QHash<QString, QString> named {{QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")}, {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QString(QChar(0x00A0))}};
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = entity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        QString replacement;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t point = char32_t(code);
                replacement = QString::fromUcs4(&point, 1);
            }
        } else {
            replacement = named.value(name);
        }
        if (replacement.isEmpty())
            continue;
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += replacement;
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

bool hasLabel(const GmailMessage &message, const char *label)
{
    return message.labelIds.contains(QLatin1String(label));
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

        QPointer<GoogleAuthManager> session = m_authManager;
        std::unique_ptr<QNetworkReply, DeleteLater> reply;
        int status = 0;
        // A token Google turns down is refreshed once and the list asked again.
        for (bool refreshed = false;;) {
            QNetworkRequest request(url);
            request.setTransferTimeout(requestTimeoutMilliseconds);
            const std::optional<QString> token = currentAccessToken();
            if (token)
                request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
            request.setHeader(
                QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            Console::print(QStringLiteral("🌐 Gmail API: Making request to ")
                + url.toString(QUrl::FullyEncoded));

            reply.reset(m_network.get(request));
            co_await reply.get();
            const QVariant statusAttribute
                = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!statusAttribute.isValid())
                throw transferError(*reply);
            status = statusAttribute.toInt();
            Console::print(QStringLiteral("📡 Gmail API Response: ") + QString::number(status));
            if (status != 401)
                break;
            Console::print(
                QStringLiteral("🔒 Gmail API: Authentication failed - token may be expired"));
            if (refreshed || !token || !session)
                throw GmailError::notAuthenticated();
            refreshed = true;
            QCoro::Task<bool> refreshing = session->refreshRejectedToken(*token);
            const bool renewed = co_await std::move(refreshing);
            if (!renewed)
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
    // The identifier is one path segment whatever it holds ("/", "#", "?" included). Only the
    // headers shown are asked for, with each message's labels and preview.
    const QByteArray address = m_baseURL.toUtf8() + "/users/me/threads/"
        + QUrl::toPercentEncoding(id)
        + "?format=metadata&metadataHeaders=From&metadataHeaders=To&metadataHeaders=Subject"
          "&fields=id%2Cmessages(id%2CinternalDate%2ClabelIds%2Csnippet%2Cpayload%2Fheaders)";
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
    // Drafts are no mail yet, and a thread of nothing but the user's own sent mail holds
    // nothing received.
    QList<GmailMessage> messages;
    for (const GmailMessage &message : std::as_const(detail.messages)) {
        if (!hasLabel(message, "DRAFT"))
            messages.append(message);
    }
    const bool received = std::any_of(messages.cbegin(), messages.cend(),
        [](const GmailMessage &message) { return !hasLabel(message, "SENT"); });
    if (messages.isEmpty() || !received)
        co_return std::nullopt;
    // Oldest first, as Gmail lists them; the thread is described by its newest message.
    std::stable_sort(messages.begin(), messages.end(), [](const GmailMessage &a, const GmailMessage &b) {
        return dateFromInternalDate(a.internalDate) < dateFromInternalDate(b.internalDate);
    });
    const std::optional<QString> entrySnippet
        = snippet ? std::optional<QString>(htmlUnescaped(*snippet)) : std::nullopt;

    QList<EmailMessage> mapped;
    QStringList senders;
    bool unread = false;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const GmailMessage &message = messages[i];
        const bool newest = i == messages.size() - 1;
        const QString sender
            = firstHeader(message.headers, u"from").value_or(QStringLiteral("unknown"));
        const QString recipient = firstHeader(message.headers, u"to")
                                      .value_or(QLatin1String(placeholderRecipientAddress));
        // Gmail writes an empty preview for a message without text; the list entry's preview
        // (the newest message's, an empty one included) stands in for the newest.
        std::optional<QString> preview;
        if (message.snippet && !message.snippet->isEmpty())
            preview = htmlUnescaped(*message.snippet);
        else if (newest)
            preview = entrySnippet;
        // Step by step: GCC 12 mishandles nested temporaries in a coroutine's body.
        QString subject = QStringLiteral("(no subject)");
        if (const std::optional<QString> header = firstHeader(message.headers, u"subject"))
            subject = *header;
        else if (preview)
            subject = *preview;
        const bool isRead = !hasLabel(message, "UNREAD");
        unread = unread || !isRead;
        mapped.append(EmailMessage {message.id, sender, {recipient}, subject,
            preview.value_or(subject), dateFromInternalDate(message.internalDate), isRead, {}});
        if (!senders.contains(sender))
            senders.append(sender);
    }
    const EmailMessage &latest = mapped.constLast();
    QStringList participants {latest.sender, latest.recipient.constFirst()};
    for (const QString &sender : std::as_const(senders)) {
        if (!participants.contains(sender))
            participants.append(sender);
    }
    const QString subject = latest.subject;
    const Date time = latest.timestamp;
    co_return EmailThread {detail.id, subject, participants, mapped, time, !unread, false};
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
