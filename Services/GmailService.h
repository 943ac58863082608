#pragma once

#include "Models/EmailThread.h"
#include "Services/GmailError.h"
#include "Utilities/GoogleHTTPClient.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>

#include <optional>

class GoogleAuthManager;

// A read-only client of the Gmail REST API v1: lists the recent threads, then fetches each
// thread's messages (the shown headers, labels and previews only), one request after another,
// all through GoogleHTTPClient (one token refresh after a 401, bounded retries of rate limits
// and server errors, the time-out, no redirect to another origin).
// A thread is described and sorted by its newest message; unread comes from the UNREAD label;
// drafts are left out, and so are threads holding only the user's own sent mail. The access
// token is read from the session before every request (one refresh when Google turns it
// down); the client keeps no credentials itself. A thread that cannot be fetched this time is
// shown as it was read last time (when it was), and the fetch says how many were not fetched.
class GmailService
{
public:
    static constexpr const char *placeholderSenderAddress = "sender@tovrela.invalid";
    static constexpr const char *placeholderRecipientAddress = "me@tovrela.invalid";

    // Setting "GmailAPIBaseURL", defaulting to Google's v1 root.
    static QString defaultBaseURL();

    GmailService();
    GmailService(GoogleAuthManager *authManager, QString baseURL);
    ~GmailService();

    const QString &baseURL() const { return m_baseURL; }

    // Throws GmailError::notAuthenticated when nobody is signed in.
    QCoro::Task<void> authenticate();
    // Throws GmailError when the list cannot be had: no token, a sign-in Google no longer
    // accepts, a transfer error, an HTTP error status, an unreadable list. A thread that is gone
    // (404) is left out; one that failed otherwise is counted in unfetchedThreadCount() and
    // kept as last read.
    QCoro::Task<QList<EmailThread>> fetchMessages(
        const std::optional<QString> &query, int maxResults);

    // Of the last fetch: threads that could not be fetched, and why (the last reason).
    int unfetchedThreadCount() const { return m_unfetchedThreads; }
    const std::optional<QString> &lastThreadFailure() const { return m_lastThreadFailure; }
    void setRetryPolicy(const GoogleHTTPClient::RetryPolicy &policy) { m_http.setRetryPolicy(policy); }

    QCoro::Task<void> sendMessage(const QString &to, const QString &subject, const QString &body);
    QCoro::Task<void> markAsRead(const QString &messageId);
    QCoro::Task<QString> createDraft(
        const QString &to, const QString &subject, const QString &body);
    QCoro::Task<QList<EmailThread>> searchMessages(const QString &query);
    QCoro::Task<QByteArray> getAttachment(const QString &messageId, const QString &attachmentId);

private:
    // A thread, nothing (gone, or nothing received in it), or why it could not be fetched.
    struct ThreadOutcome
    {
        std::optional<EmailThread> thread;
        std::optional<GmailError> failure;
    };

    QCoro::Task<ThreadOutcome> fetchThreadDetail(
        const QString &id, const std::optional<QString> &snippet);
    std::optional<QString> currentAccessToken() const;

    QString m_baseURL;
    QPointer<GoogleAuthManager> m_authManager;
    GoogleHTTPClient m_http;
    // Every thread of the last fetch as last read.
    QHash<QString, EmailThread> m_lastGoodThreads;
    int m_unfetchedThreads = 0;
    std::optional<QString> m_lastThreadFailure;
};
