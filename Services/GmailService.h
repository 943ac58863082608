#pragma once

#include "Models/EmailThread.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <optional>

class GoogleAuthManager;

// A read-only client of the Gmail REST API v1: lists the recent threads, then fetches each
// thread's messages (the shown headers, labels and previews only), one request after another.
// A thread is described and sorted by its newest message; unread comes from the UNREAD label;
// drafts are left out, and so are threads holding only the user's own sent mail. The access
// token is read from the session before every request (one refresh when Google turns it
// down); the client keeps no credentials itself.
class GmailService
{
public:
    static constexpr const char *placeholderSenderAddress = "sender@tovrela.invalid";
    static constexpr const char *placeholderRecipientAddress = "me@tovrela.invalid";

    // Setting "GmailAPIBaseURL", defaulting to Google's v1 root.
    static QString defaultBaseURL();

    GmailService();
    GmailService(GoogleAuthManager *authManager, QString baseURL);

    const QString &baseURL() const { return m_baseURL; }

    // Throws GmailError::notAuthenticated when nobody is signed in.
    QCoro::Task<void> authenticate();
    // Throws GmailError for every failure: no token, a transfer error, an HTTP error status of
    // the list, an unreadable response, or a thread that failed to transfer or decode. A
    // thread that answers with another status than 200 is left out.
    QCoro::Task<QList<EmailThread>> fetchMessages(
        const std::optional<QString> &query, int maxResults);

    QCoro::Task<void> sendMessage(const QString &to, const QString &subject, const QString &body);
    QCoro::Task<void> markAsRead(const QString &messageId);
    QCoro::Task<QString> createDraft(
        const QString &to, const QString &subject, const QString &body);
    QCoro::Task<QList<EmailThread>> searchMessages(const QString &query);
    QCoro::Task<QByteArray> getAttachment(const QString &messageId, const QString &attachmentId);

private:
    QCoro::Task<std::optional<EmailThread>> fetchThreadDetail(
        const QString &id, const std::optional<QString> &snippet);
    std::optional<QString> currentAccessToken() const;

    QString m_baseURL;
    QPointer<GoogleAuthManager> m_authManager;
    QNetworkAccessManager m_network;
};
