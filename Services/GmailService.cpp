/*
 * Reads mail threads from Gmail: one request for the list, then one for each listed thread,
 * decoded from JSON into private records and mapped to EmailThread. A failure of the list or of
 * the sign-in throws and ends the fetch, while a failure of one thread comes back as a value, so
 * the loop goes on with the copy last read. Those copies, the failure count and the last reason
 * are members that fetchMessages() rewrites, so one fetch should finish before the next begins.
 */
#include "Services/GmailService.h"

#include "Models/JSONCoding.h"
#include "Services/GmailError.h"
#include "Services/GmailThreadListResponse.h"
#include "Services/GoogleAuthManager.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"
#include "Utilities/TransportError.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

struct GmailHeader
{
    QString name;
    QString value;
};

// One message as sent: internalDate is text holding milliseconds since 1970, and labelIds carries
// the state (UNREAD, SENT, DRAFT) that the mapping reads.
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

// Specializations must stand in the namespace of the JsonCoding template, so the unnamed namespace
// closes before them and opens again after. These only decode, as the records are not written
// back.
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
        // Without labels a message passes as received and read, since none of DRAFT, SENT or
        // UNREAD is found.
        message.labelIds = reader.valueOr<QStringList>("labelIds", {});
        message.snippet = reader.optional<QString>("snippet");
        // Gmail leaves the payload out for some formats and masks, and its headers with it.
        const boost::json::value *payload = reader.find("payload");
        if (!payload)
            return message;
        try {
            message.headers
                = JsonObjectReader(*payload, context).valueOr<QList<GmailHeader>>("headers", {});
        } catch (DecodingError &error) {
            // The inner reader starts at the payload, so its key is put in front here to let the
            // error's path begin at the message.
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

// lowerName must already be lower case, as only the header's own name is folded: "From" and "FROM"
// both match u"from". Of repeated headers the first counts.
std::optional<QString> firstHeader(const QList<GmailHeader> &headers, QStringView lowerName)
{
    for (const GmailHeader &header : headers) {
        if (header.name.toLower() == lowerName)
            return header.value;
    }
    return std::nullopt;
}

// Turns milliseconds since 1970 into a Date: "1700000000000" gives 1700000000 seconds. Text that
// is no finite number gives the start of 1970 instead of failing the thread.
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
    // The digit limits keep each number within the range of toUInt(): at most 9999999 or 0xFFFFFF.
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]+);"));
    static const QHash<QString, QString> named {{QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")}, {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QString(QChar(0x00A0))}};
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = entity.globalMatch(text);
    // One pass from left to right, so replaced text is not read again: "&amp;lt;" becomes "&lt;",
    // not "<". last marks the end of the source already dealt with.
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        QString replacement;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, surrogates and values above 0x10FFFF are refused and leave the replacement
            // empty.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t point = char32_t(code);
                replacement = QString::fromUcs4(&point, 1);
            }
        } else {
            replacement = named.value(name);
        }
        // An unknown or refused entity stays as written: last does not move, so the next copy
        // takes it along with the text around it.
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

GmailError transferError(const TransportError &error)
{
    return GmailError::networkError(
        QStringLiteral("Network"), error.code(), error.localizedDescription());
}

// The HTTP status becomes the code; details are filled only when the response names a time to wait
// for.
GmailError answerError(const GoogleHTTPClient::Response &response)
{
    return GmailError::networkError(QStringLiteral("GmailAPI"), response.status,
        response.retryNotBefore
            ? GoogleHTTPClient::retryLaterDescription(*response.retryNotBefore)
            : QString());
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
    // Paths are appended with a leading slash, so a base ending in "v1/" would otherwise give
    // "v1//users/me/threads".
    while (m_baseURL.endsWith(u'/'))
        m_baseURL.chop(1);
    // Both callbacks capture this, so the service must stay at the address where it was built. The
    // token is asked of the session each time, so a refreshed one is picked up without being
    // stored here.
    m_http.setAccessTokenProvider([this] { return currentAccessToken(); });
    m_http.setTokenRefresher([this](QString rejected) -> QCoro::Task<bool> {
        QPointer<GoogleAuthManager> session = m_authManager;
        // The QPointer turns null when the session object is destroyed; nothing can be refreshed
        // then, and false says so.
        if (!session)
            co_return false;
        QCoro::Task<bool> refreshing = session->refreshRejectedToken(std::move(rejected));
        co_return co_await std::move(refreshing);
    });
}

GmailService::~GmailService() = default;

std::optional<QString> GmailService::currentAccessToken() const
{
    return m_authManager ? m_authManager->accessToken() : std::nullopt;
}

// Looks at the session alone and sends no request. As this is a coroutine, the error reaches the
// caller when the task is awaited.
QCoro::Task<void> GmailService::authenticate()
{
    if (!m_authManager || !m_authManager->user())
        throw GmailError::notAuthenticated();
    Console::print(QStringLiteral("Gmail authentication verified"));
    co_return;
}

// Reads the list, then its threads in turn, and returns them newest first. query is a reference
// and is read only before the first co_await; code further down must not rely on it.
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
        // Encoded before it is added because QUrlQuery leaves a plus sign as it is, and a server
        // may read that as a space: "a+b" goes out as "a%2Bb".
        if (query)
            items.addQueryItem(
                QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(*query)));
        url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);

        // The query can name people and subjects: the full address goes to the detail category.
        Console::print(QStringLiteral("🌐 Gmail API: Making request to ")
            + url.adjusted(QUrl::RemoveQuery).toString(QUrl::FullyEncoded));
        qCDebug(lcDetail).noquote()
            << QStringLiteral("Gmail thread list: ") + logSafeText(url.toString(QUrl::FullyEncoded));
        const GoogleHTTPClient::Request request {"GET", url, {},
            {qMakePair(QByteArray("Content-Type"), QByteArray("application/json"))}, true};
        GoogleHTTPClient::Response response;
        try {
            response = co_await m_http.perform(request);
        } catch (const TransportError &error) {
            throw transferError(error);
        }
        // Zero is no HTTP status; as in fetchThreadDetail(), it is treated as being signed out.
        if (response.status == 0)
            throw GmailError::notAuthenticated();
        Console::print(QStringLiteral("📡 Gmail API Response: ") + QString::number(response.status));
        if (response.status == 401) {
            Console::print(
                QStringLiteral("🔒 Gmail API: Authentication failed - token may be expired"));
            throw GmailError::notAuthenticated();
        }
        if (response.status != 200) {
            Console::print(QStringLiteral("❌ Gmail API: HTTP ") + QString::number(response.status));
            throw answerError(response);
        }

        GmailThreadListResponse list;
        // The decoding error becomes a GmailError because the outer handler, which logs the
        // failure, catches that type alone.
        try {
            list = JSONDecoder().decode<GmailThreadListResponse>(response.body);
        } catch (const DecodingError &error) {
            throw GmailError::invalidResponse(error.description());
        }
        Console::print(QStringLiteral("✅ Gmail Sync: Found %1 threads")
                           .arg(list.threads ? list.threads->size() : 0));
        // Reset only once the list is read: a fetch that fails earlier leaves the count, the
        // reason and the kept copies of the one before.
        m_unfetchedThreads = 0;
        m_lastThreadFailure.reset();
        if (!list.threads)
            co_return QList<EmailThread>();

        // fetched becomes the next set of kept copies. With A read, B known from before but
        // answered by 500, and C by 404, the result is A and the old B, the count is 1, and C is
        // forgotten.
        QList<EmailThread> threads;
        QHash<QString, EmailThread> fetched;
        for (const GmailThread &entry : *list.threads) {
            const ThreadOutcome outcome = co_await fetchThreadDetail(entry.id, entry.snippet);
            if (outcome.thread) {
                threads.append(*outcome.thread);
                fetched.insert(entry.id, *outcome.thread);
            } else if (outcome.failure) {
                // Not this time: the copy read last time stands in, so the thread does not
                // vanish from the list.
                ++m_unfetchedThreads;
                m_lastThreadFailure = outcome.failure->localizedDescription();
                const auto kept = m_lastGoodThreads.constFind(entry.id);
                if (kept != m_lastGoodThreads.constEnd()) {
                    threads.append(*kept);
                    // Put back among the copies, so it outlasts several failed fetches in a row.
                    fetched.insert(entry.id, *kept);
                }
            }
        }
        // Replaced as a whole, so threads no longer listed do not pile up. A sign-in error inside
        // the loop skips this line and keeps the old set.
        m_lastGoodThreads = fetched;
        if (m_unfetchedThreads > 0)
            Console::print(QStringLiteral("⚠️ Gmail Sync: %1 threads could not be fetched: ")
                    .arg(m_unfetchedThreads)
                + *m_lastThreadFailure);
        // Stable, so threads with equal times keep the order of Gmail's list.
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

// Ends in one of three outcomes, apart from a sign-in error, which is thrown: a thread; nothing,
// which the caller drops without counting; or a failure, which the caller counts and covers with
// its kept copy.
QCoro::Task<GmailService::ThreadOutcome> GmailService::fetchThreadDetail(
    const QString &threadID, const std::optional<QString> &listSnippet)
{
    // Copies: the arguments may be gone once the request is awaited.
    const QString id = threadID;
    const std::optional<QString> snippet = listSnippet;
    // The identifier is one path segment whatever it holds ("/", "#", "?" included). Only the
    // headers shown are asked for, with each message's labels and preview.
    const QByteArray address = m_baseURL.toUtf8() + "/users/me/threads/"
        + QUrl::toPercentEncoding(id)
        + "?format=metadata&metadataHeaders=From&metadataHeaders=To&metadataHeaders=Subject"
          "&fields=id%2Cmessages(id%2CinternalDate%2ClabelIds%2Csnippet%2Cpayload%2Fheaders)";
    // The address is encoded already and fromEncoded() takes it as such, so the "%2F" of a slash
    // in the identifier does not become "%252F".
    const GoogleHTTPClient::Request request {
        "GET", QUrl::fromEncoded(address, QUrl::StrictMode), {}, {}, true};
    GoogleHTTPClient::Response response;
    try {
        response = co_await m_http.perform(request);
    } catch (const TransportError &error) {
        co_return ThreadOutcome {std::nullopt, transferError(error)};
    }
    // Signed out meanwhile, or the token is no longer accepted: the whole fetch fails.
    if (response.status == 0 || response.status == 401)
        throw GmailError::notAuthenticated();
    // Gone since the list was read.
    if (response.status == 404)
        co_return ThreadOutcome {};
    if (response.status != 200)
        co_return ThreadOutcome {std::nullopt, answerError(response)};

    GmailThreadDetail detail;
    try {
        // One message without an id or internalDate makes the whole thread unreadable, and it then
        // counts as failed.
        detail = JSONDecoder().decode<GmailThreadDetail>(response.body);
    } catch (const DecodingError &error) {
        co_return ThreadOutcome {std::nullopt, GmailError::invalidResponse(error.description())};
    }
    // Drafts are no mail yet, and a thread of nothing but the user's own sent mail holds
    // nothing received.
    QList<GmailMessage> messages;
    for (const GmailMessage &message : std::as_const(detail.messages)) {
        if (!hasLabel(message, "DRAFT"))
            messages.append(message);
    }
    // One message without the SENT label keeps the whole thread, sent messages included: a sent
    // question and its answer both stay.
    const bool received = std::any_of(messages.cbegin(), messages.cend(),
        [](const GmailMessage &message) { return !hasLabel(message, "SENT"); });
    if (messages.isEmpty() || !received)
        co_return ThreadOutcome {};
    // Oldest first, as Gmail lists them; the thread is described by its newest message.
    std::stable_sort(messages.begin(), messages.end(), [](const GmailMessage &a, const GmailMessage &b) {
        // A message whose date cannot be read counts as 1970 and so sorts before those with a
        // present-day date.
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
        // A message without a Subject says so; its preview is shown as its text, not as its
        // subject.
        QString subject = QStringLiteral("(no subject)");
        // A header that is present but empty is kept as it is; only a missing one leaves the
        // default.
        if (const std::optional<QString> header = firstHeader(message.headers, u"subject"))
            subject = *header;
        const bool isRead = !hasLabel(message, "UNREAD");
        // One unread message makes the whole thread unread.
        unread = unread || !isRead;
        // Without any preview the subject serves as the text too: an older message "Lunch" with no
        // preview shows "Lunch" in both places.
        mapped.append(EmailMessage {message.id, sender, {recipient}, subject,
            preview.value_or(subject), dateFromInternalDate(message.internalDate), isRead, {}});
        if (!senders.contains(sender))
            senders.append(sender);
    }
    // mapped has at least one entry here, which constLast() needs, because an empty message list
    // has already returned.
    const EmailMessage &latest = mapped.constLast();
    // The newest message's sender and recipient take the first two places, then the other senders
    // in the order they first wrote: after mail from Ann, then from Bob to me, the list is Bob,
    // me, Ann.
    QStringList participants {latest.sender, latest.recipient.constFirst()};
    for (const QString &sender : std::as_const(senders)) {
        if (!participants.contains(sender))
            participants.append(sender);
    }
    const QString subject = latest.subject;
    const Date time = latest.timestamp;
    co_return ThreadOutcome {
        EmailThread {detail.id, subject, participants, mapped, time, !unread, false}, std::nullopt};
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
